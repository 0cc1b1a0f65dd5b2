#include "ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

#include "store/FileStore.h"
#include "store/Settings.h"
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

std::string ProgramFiles::GameLogPath(const std::string& folder, const std::string& player,
                                      double start, const std::string& timeText) {
    return folder + "Numerella-" + Cp1252ToUtf8(FileNameForm(player)) + "-" +
           MyPro::DataCompatta(start) + "-" + Cp1252ToUtf8(FileNameForm(timeText)) + ".log";
}

std::string ProgramFiles::TrainingLogPath(const std::string& folder, const std::string& player,
                                          const std::string& yyyymmdd) {
    return folder + "Training-" + Cp1252ToUtf8(FileNameForm(player)) + "-" + yyyymmdd + ".log";
}

std::string ProgramFiles::ProgressRecordPath(const std::string& folder, const std::string& player) {
    return folder + "Progressi-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(player))) + ".tsv";
}

std::string ProgramFiles::ExportName(const std::string& player) {
    return "progressi-" + Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(player))) + ".csv";
}

ProgramFiles ProgramFiles::WithClassFolder(const std::string& folder,
                                           const std::string& station) const {
    ProgramFiles files = *this;
    files.classFolder_.clear();
    files.station_ = Cp1252ToUtf8(FileNameForm(Utf8ToCp1252(station)));
    if (files.station_.empty() || files.station_ == "." || files.station_ == "..") {
        files.station_ = "pc";
    }
    if (!folder.empty()) {
        files.classFolder_ =
            QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(folder)))
                .toStdString();
        if (files.classFolder_.back() != '/') {
            files.classFolder_ += '/';
        }
    }
    return files;
}

std::string ProgramFiles::ClassSettingsPath() const {
    return HasClassFolder() ? classFolder_ + "Numerella.Ini" : std::string();
}

std::vector<std::string> ProgramFiles::PcFoldersOf(const std::string& classFolder) {
    const std::string pcs = classFolder + kRecordsOfThePcs;
    std::vector<std::string> out;
    for (const std::string& pc : NamesIn(pcs, "*", true)) {
        out.push_back(pcs + pc + "/");
    }
    return out;
}

std::string ProgramFiles::ClassRecordFolder() const {
    return HasClassFolder() ? classFolder_ + kRecordsOfThePcs + station_ + "/" : std::string();
}

std::string ProgramFiles::SpoolFolder() const {
    return (installed_ ? dataFolder_ : ProgramFolder()) + "Numerella-in-attesa/";
}

std::string CartellaScelta(const std::vector<std::string>& args, const char* fromEnv,
                           const std::string& fromSettings) {
    static const std::string kOption = "--cartella";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == kOption && i + 1 < args.size()) {
            return args[i + 1];
        }
        if (args[i].rfind(kOption + "=", 0) == 0) {
            return args[i].substr(kOption.size() + 1);
        }
    }
    if (fromEnv != nullptr && fromEnv[0] != '\0') {
        return fromEnv;
    }
    return fromSettings;
}

std::string ProgramFiles::ProgramFolder() const {
    return FolderOf(exePath_);
}

std::string ProgramFiles::SettingsPath() const {
    return installed_ ? dataFolder_ + "Numerella.Ini" : ChangeExtension(exePath_, ".Ini");
}

std::string ProgramFiles::HallOfFamePath() const {
    if (HasClassFolder()) {
        return classFolder_ + "Numerella.HoF";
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
    if (installed_ && QFileInfo(QString::fromStdString(path)).isRelative()) {
        return soundFolder_ + path;
    }
    return path;
}

std::string ProgramFiles::FallbackSoundtrack() const {
    return Utf8ToCp1252(installed_ ? soundFolder_ : ProgramFolder()) +
           Settings::kDefaultColonnaSonora;
}

std::string ProgramFiles::SoundChooserFolder() const {
    return (installed_ ? soundFolder_ : ProgramFolder()) + "suoni";
}

}  // namespace Numerella
