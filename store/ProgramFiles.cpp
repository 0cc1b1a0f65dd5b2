/*
 * Works out the program's paths from a few values fixed when a ProgramFiles is made. ForExecutable
 * picks the way of running, WithClassFolder returns a copy that also knows the class folder and
 * the PC's name, and the path methods join those values afresh at each call. Hall of fame and log
 * folders look at the class folder first, then at installed_; the PC's settings and spool look at
 * installed_ alone. Names of players, PCs and class folders go through FileNameForm as
 * Windows-1252 text and come back as UTF-8. The functions outside the class only choose which
 * folder text was asked for.
 */
#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

#include "store/PathText.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

ProgramFiles ProgramFiles::BesideExecutable(std::string exePath) {
    return ProgramFiles(std::move(exePath));
}

ProgramFiles ProgramFiles::Installed(std::string exePath, std::string dataFolder,
                                     std::string soundFolder) {
    ProgramFiles files(std::move(exePath));
    files.installed_ = true;
    files.dataFolder_ = std::move(dataFolder);
    files.soundFolder_ = std::move(soundFolder);
    // A relative dataFolder_ is what UserDataFolder gives when there is no home; creating it would
    // put a folder named "$HOME" in the working folder.
    if (QDir::isAbsolutePath(QString::fromStdString(files.dataFolder_))) {
        QDir().mkpath(QString::fromStdString(files.dataFolder_));
    }
    return files;
}

std::string ProgramFiles::UserDataFolder(const char* home, const char* xdgDataHome) {
    auto absolute = [](const char* v) { return v != nullptr && v[0] == '/'; };
    if (absolute(xdgDataHome)) {
        return std::string(xdgDataHome) + "/Numerella/";
    }
    return (absolute(home) ? std::string(home) : std::string("$HOME")) + "/.local/share/Numerella/";
}

ProgramFiles ProgramFiles::ForExecutable(std::string exePath, std::string dataFolder,
                                         std::string installedSounds) {
    if (QFileInfo(QString::fromStdString(FolderOf(exePath) + "suoni")).isDir()) {
        return BesideExecutable(std::move(exePath));
    }
    return Installed(std::move(exePath), std::move(dataFolder), std::move(installedSounds));
}

// player is already Windows-1252 and goes straight to FileNameForm, while station is UTF-8 and
// must be converted first; passing either in the other encoding would garble accented letters.
std::string ProgramFiles::GameLogPath(const std::string& folder, const std::string& player,
                                      double start, const std::string& timeText,
                                      const std::string& station) {
    const std::string pc =
        station.empty() ? std::string() : "-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(station)));
    return folder + "Numerella-" + Cp1252ToUtf8(FileNameForm(player)) + "-" +
           MyPro::DataCompatta(start) + "-" + Cp1252ToUtf8(FileNameForm(timeText)) + pc + ".log";
}

// "Aula3__PC07.scuola.lan" is cut at the first dot, lowered, and its run of other characters
// becomes one "-", giving "aula3-pc07" before the random digits are added.
std::string ProgramFiles::StationName(const std::string& hostName, std::uint32_t random) {
    std::string host;
    for (const char c : hostName.substr(0, hostName.find('.'))) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
        if (kept) {
            host += lower;
        } else if (!host.empty() && host.back() != '-') {
            host += '-';
        }
    }
    host = host.substr(0, 30);
    // Comes after the cut to 30, which can itself leave a "-" at the end; otherwise the name would
    // show two in a row before the digits.
    while (!host.empty() && host.back() == '-') {
        host.pop_back();
    }
    if (host.empty() || host == "localhost") {
        host = "pc";
    }
    static const char* const kHex = "0123456789abcdef";
    std::string digits(8, '0');
    // Fills from the last digit backwards, four bits at a time, so small numbers keep their
    // leading zeros: 0x2b gives "0000002b".
    for (int i = 7; i >= 0; --i, random >>= 4) {
        digits[static_cast<std::size_t>(i)] = kHex[random & 0xF];
    }
    return host + "-" + digits;
}

std::string ProgramFiles::TrainingLogPath(const std::string& folder, const std::string& player,
                                          const std::string& yyyymmdd) {
    return folder + "Training-" + Cp1252ToUtf8(FileNameForm(player)) + "-" + yyyymmdd + ".log";
}

std::string ProgramFiles::ProgressRecordPath(const std::string& folder, const std::string& player) {
    return folder + "Progressi-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(player))) + ".tsv";
}

std::string ProgramFiles::PlayerOfRecordFile(const std::string& fileName) {
    const std::string before = "Progressi-", after = ".tsv";
    // The length is tested first so that the prefix and the ending cannot overlap and the
    // subtraction below cannot wrap. "Progressi-.tsv" passes, yet still gives an empty player.
    if (fileName.size() < before.size() + after.size() || fileName.rfind(before, 0) != 0 ||
        fileName.compare(fileName.size() - after.size(), after.size(), after) != 0) {
        return {};
    }
    // A name written on a share of another character set (Latin-1) is read as such.
    const std::string player =
        fileName.substr(before.size(), fileName.size() - before.size() - after.size());
    return IsUtf8(player) ? player : Cp1252ToUtf8(player);
}

namespace {
// "YYYY-MM-DD", as a file name sorts by day.
std::string IsoDay(std::int32_t day) {
    // Day 45356 gives "2024-03-05"; without the padding to two digits, "2024-10" would sort before
    // "2024-3".
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(day));
    return MyPro::ZeriSinistra(d.year, 4) + "-" + MyPro::ZeriSinistra(d.month, 2) + "-" +
           MyPro::ZeriSinistra(d.day, 2);
}
}  // namespace

std::string ProgramFiles::ExportName(const std::string& player, std::int32_t day) {
    return "Progressi-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(player))) + "-" + IsoDay(day) +
           ".csv";
}

std::string ProgramFiles::ClassExportName(const std::string& classFolder, std::int32_t day) {
    std::string folder = classFolder;
    // SplitFolder takes the name after the last '/', so "/srv/terza/" would give an empty one;
    // stripped to "/srv/terza" it gives "terza". A lone "/" is left as it is.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::string name = SplitFolder(folder).second;
    return "Classe-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(name))) + "-" + IsoDay(day) + ".csv";
}

ProgramFiles ProgramFiles::WithClassFolder(const std::string& folder, const std::string& station,
                                           const std::string& from) const {
    ProgramFiles files = *this;
    files.classFolderFrom_ = folder.empty() ? std::string() : from;
    // Cleared before anything is set, so an empty folder also drops a class folder that the copied
    // object already had.
    files.classFolder_.clear();
    files.station_ = Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(station)));
    // The name becomes a folder under progressi/: empty or "." would mean progressi/ itself, and
    // ".." the class folder above it.
    if (files.station_.empty() || files.station_ == "." || files.station_ == "..") {
        files.station_ = "pc";
    }
    if (!folder.empty()) {
        files.classFolder_ =
            QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(folder)))
                .toStdString();
        // cleanPath drops a trailing '/' except on the root, hence the test. The path methods
        // append names directly and rely on this separator.
        if (files.classFolder_.back() != '/') {
            files.classFolder_ += '/';
        }
    }
    return files;
}

std::string ProgramFiles::ClassSettingsPath() const {
    return HasClassFolder() ? classFolder_ + "Numerella.Ini" : std::string();
}

std::string ProgramFiles::ClassRecordFolder() const {
    return HasClassFolder() ? classFolder_ + kRecordsOfThePcs + station_ + "/" : std::string();
}

std::string ProgramFiles::SpoolFolder() const {
    return (installed_ ? dataFolder_ : ProgramFolder()) + "Numerella-in-attesa/";
}

SceltaCartella SceltaDellaCartella(const std::vector<std::string>& args, const char* fromEnv,
                                   const std::string& fromSettings) {
    static const std::string kOption = "--cartella";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The option as the last argument, with no folder after it, is passed over and the
        // variable or the settings decide.
        if (args[i] == kOption && i + 1 < args.size()) {
            return {args[i + 1], kOption};
        }
        // "--cartella=" with nothing after it still wins and returns an empty folder, which
        // overrides the variable and the settings: a way to run without a class folder.
        if (args[i].rfind(kOption + "=", 0) == 0) {
            return {args[i].substr(kOption.size() + 1), kOption};
        }
    }
    if (fromEnv != nullptr && fromEnv[0] != '\0') {
        return {fromEnv, kVariabileCartella};
    }
    return {fromSettings, {}};
}

std::optional<std::string> CartellaDaAdottare(const std::vector<std::string>& args) {
    const std::string option = kOpzioneAdotta;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == option) {
            // Here, unlike with "--cartella", a missing folder is returned as an empty text, so
            // the caller can tell an incomplete option from an absent one.
            return i + 1 < args.size() ? args[i + 1] : std::string();
        }
        if (args[i].rfind(option + "=", 0) == 0) {
            return args[i].substr(option.size() + 1);
        }
    }
    return std::nullopt;
}

std::string CartellaScelta(const std::vector<std::string>& args, const char* fromEnv,
                           const std::string& fromSettings) {
    return SceltaDellaCartella(args, fromEnv, fromSettings).cartella;
}

std::string ProgramFiles::ProgramFolder() const {
    return FolderOf(exePath_);
}

std::string ProgramFiles::SettingsPath() const {
    // Beside the executable the file follows the executable's own name: "/opt/n/prova" keeps its
    // settings in "/opt/n/prova.Ini". Installed, the name is fixed.
    return installed_ ? dataFolder_ + "Numerella.Ini" : ChangeExtension(exePath_, ".Ini");
}

std::string ProgramFiles::HallOfFamePath() const {
    if (HasClassFolder()) {
        return classFolder_ + kHallOfFameName;
    }
    return installed_ ? dataFolder_ + "Numerella.HoF" : ChangeExtension(exePath_, ".HoF");
}

std::string ProgramFiles::GameLogFolder() const {
    if (HasClassFolder()) {
        return classFolder_;
    }
    return installed_ ? dataFolder_ : ProgramFolder();
}

std::string ProgramFiles::TrainingLogFolder() const {
    if (HasClassFolder()) {
        return classFolder_;
    }
    return installed_ ? dataFolder_ : std::string();
}

std::string ProgramFiles::SoundPath(const std::string& storedPath) const {
    const std::string path = NativePath(storedPath);
    // Tested after the conversion, since '\' is no separator outside Windows. With soundFolder_
    // "/s/", the stored "suoni\gong1.wav" opens "/s/suoni/gong1.wav"; an absolute path is left
    // alone.
    if (installed_ && QFileInfo(QString::fromStdString(path)).isRelative()) {
        return soundFolder_ + path;
    }
    return path;
}

std::string ProgramFiles::FallbackSoundtrack() const {
    // The folder goes back to Windows-1252 because the result is a stored path, which SoundPath
    // will convert again. When the folder is absolute, SoundPath does not put soundFolder_ before
    // it a second time.
    return Utf8ToCp1252(installed_ ? soundFolder_ : ProgramFolder()) + kMusica;
}

std::string ProgramFiles::SoundChooserFolder() const {
    return (installed_ ? soundFolder_ : ProgramFolder()) + "suoni";
}

}  // namespace Numerella
