#include "SettingsFile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QSysInfo>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Files.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "support/Text1252.h"

namespace Numerella {

using K = SettingsKeys;

namespace {

std::string UnableToWrite(const std::string& path) {
    return "Unable to write to " + Utf8ToCp1252(path);
}

// The lock of one settings file in this program, whichever SettingsFile writes it.
std::mutex& WritesOf(const std::string& path) {
    static std::mutex guard;
    static std::map<std::string, std::mutex> writes;
    const std::lock_guard hold(guard);
    return writes[path];
}

// Whom a change of a settings file is held apart from: the other threads of this program
// (the class settings file, on a share that keeps its own ways), or every copy of the
// program on this PC as well (the PC's own file).
enum class Writers { ThisProgram, EveryCopy };

// The copies of the program on this PC held apart while one of them changes the PC's
// settings file: the system's lock of an open file beside it (ProgramFiles::
// SettingsLockPath), waited for a while. The file's mere presence holds nothing, and the
// system lets the lock go when its copy ends, however it ends: a copy killed while it held
// it never keeps the next from writing. Where no lock can be had (a folder that takes no
// file, a file system with no lock, a copy that keeps it past the wait) the change is made
// as it was before there was one, and its save tells what went wrong.
class CopiesApart {
  public:
    static constexpr auto kWait = std::chrono::seconds(2);

    explicit CopiesApart(const std::string& settingsPath) {
        const std::string path = ProgramFiles::SettingsLockPath(settingsPath);
        if (OutsideTheProgramsFolders(path)) {
            return;
        }
        // Opened for reading only: a lock needs no more, and a file another account of
        // this PC made first is still one this account can lock.
        Platform::File file =
            OpenOwnFile(path, Platform::kRead | Platform::kCreate | Platform::kNoBlock);
        if (!file.IsOpen()) {
            return;
        }
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (true) {
            const Platform::Error locked = file.TryLock();
            if (locked == Platform::Error::None) {
                held_ = std::move(file);
                return;
            }
            if (locked != Platform::Error::WouldBlock || std::chrono::steady_clock::now() > until) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~CopiesApart() { held_.Unlock(); }
    CopiesApart(const CopiesApart&) = delete;
    CopiesApart& operator=(const CopiesApart&) = delete;

  private:
    Platform::File held_;
};

// Every change of a settings file in this program, from any thread and through any
// SettingsFile, is one read-modify-write under that file's own lock (and, for the PC's own
// file, under the lock of the program's copies on this PC): the file is read again, the
// change sets only its own keys (false: nothing to set), and the file is saved whole once.
// So no change of one key loses another's made at the same moment (the window's, the
// door's, the class folder's guard's, another copy's). A file that cannot be read is never
// replaced.
std::optional<std::string> Change(const std::string& path, Writers writers,
                                  const std::function<bool(IniDocument&)>& edit) {
    const std::lock_guard hold(WritesOf(path));
    std::optional<CopiesApart> copies;
    if (writers == Writers::EveryCopy) {
        copies.emplace(path);
    }
    const FileBytes file = ReadWholeFile(path);
    if (file.status == ReadStatus::Unreadable) {
        return UnableToWrite(path);
    }
    IniDocument doc = IniDocument::Parse(file.bytes);
    if (!edit(doc)) {
        return std::nullopt;
    }
    if (SaveWholeFile(path, doc.Serialize())) {
        return UnableToWrite(path);
    }
    return std::nullopt;
}

using Edits = std::vector<std::pair<const char*, std::string>>;  // keys of one section

std::optional<std::string> Set(const std::string& path, Writers writers, const char* section,
                               Edits edits) {
    return Change(path, writers, [section, &edits](IniDocument& doc) {
        for (const auto& [key, value] : edits) {
            doc.Set(section, key, value);
        }
        return true;
    });
}

}  // namespace

SettingsFile::SettingsFile(const ProgramFiles& files) : ini_(files.SettingsPath()), files_(files) {
    if (files.HasClassFolder()) {
        classIni_.emplace(files.ClassSettingsPath());
    }
}

StartupSettings SettingsFile::Read(bool classNumbers) const {
    StartupSettings out;
    Settings& s = out.settings;
    out.lastPlayer = ini_.ReadString(K::kGiocatori, K::kLastPlayer, "");
    // The PC's own number serves as the default for the class read. If the class file lacks
    // SecondiMax and the PC's file says 12, the result is 12; if both lack it, the result is 8.
    const auto number = [this, classNumbers](const char* key, std::int32_t fallback) {
        const std::int32_t own = ini_.ReadInteger(K::kParametri, key, fallback);
        return classIni_ && classNumbers ? classIni_->ReadInteger(K::kParametri, key, own) : own;
    };
    s.SecondiMax = number(K::kSecondiMax, Settings::kDefaultSecondiMax);
    s.LineeSecondi = number(K::kLineeSecondi, Settings::kDefaultLineeSecondi);
    s.TabellinaMin = number(K::kTabellinaMin, Settings::kDefaultTabellinaMin);
    s.TabellinaMax = number(K::kTabellinaMax, Settings::kDefaultTabellinaMax);
    s.SuonaMusica = ini_.ReadBool(K::kParametri, K::kSuonaMusica, Settings::kDefaultSuonaMusica);
    s.ColonnaSonora =
        ini_.ReadString(K::kParametri, K::kColonnaSonora, Settings::kDefaultColonnaSonora);
    // This check has to follow both sound reads because it overrides them. Only the returned copy
    // changes.
    if (!FileExists(files_.SoundPath(s.ColonnaSonora))) {
        s.SuonaMusica = false;
        s.ColonnaSonora = files_.FallbackSoundtrack();
    }
    return out;
}

std::optional<Settings> SettingsFile::ReadIfReadable() const {
    if (classIni_) {
        const ReadStatus status = ReadWholeFile(classIni_->Path()).status;
        if (status == ReadStatus::Unreadable ||
            (status == ReadStatus::Missing && !ClassRoot::IsTheClass(files_.ClassFolder()))) {
            return std::nullopt;
        }
    }
    return Read().settings;
}

std::optional<std::string> SettingsFile::WriteLastPlayer(const std::string& name) {
    return Set(ini_.Path(), Writers::EveryCopy, K::kGiocatori, {{K::kLastPlayer, name}});
}

std::optional<std::string> SettingsFile::WriteSettings(const Settings& s,
                                                       const Settings* unchangedFrom) {
    const auto numbers = [](const Settings& of) {
        return std::array<std::pair<const char*, std::int32_t>, 4>{
            {{K::kTabellinaMin, of.TabellinaMin},
             {K::kTabellinaMax, of.TabellinaMax},
             {K::kSecondiMax, of.SecondiMax},
             {K::kLineeSecondi, of.LineeSecondi}}};
    };
    // The class file's numbers first, then the PC's own keys: one change of each file.
    Edits classe;
    Edits own;
    const auto mine = numbers(s);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const auto& [key, value] = mine[i];
        if (classIni_ && unchangedFrom && numbers(*unchangedFrom)[i].second == value) {
            continue;
        }
        (classIni_ ? classe : own).emplace_back(key, std::to_string(value));
    }
    if (!classe.empty()) {
        if (auto e =
                Set(classIni_->Path(), Writers::ThisProgram, K::kParametri, std::move(classe))) {
            return e;
        }
    }
    own.emplace_back(K::kSuonaMusica, s.SuonaMusica ? "1" : "0");
    own.emplace_back(K::kColonnaSonora, s.ColonnaSonora);
    return Set(ini_.Path(), Writers::EveryCopy, K::kParametri, std::move(own));
}

std::string SettingsFile::ReadCartella() const {
    return Cp1252ToUtf8(ini_.ReadString(K::kParametri, K::kCartella, ""));
}

std::optional<std::string> SettingsFile::WriteCartella(const std::string& folder) {
    return Set(ini_.Path(), Writers::EveryCopy, K::kParametri,
               {{K::kCartella, Utf8ToCp1252(folder)}});
}

std::string SettingsFile::Postazione() {
    const auto made = [] {
        return ProgramFiles::StationName(QSysInfo::machineHostName().toStdString(),
                                         QRandomGenerator::system()->generate());
    };
    // Looked for and made in one change: two threads that ask at once keep one name.
    std::string station;
    Change(ini_.Path(), Writers::EveryCopy, [&station, &made](IniDocument& doc) {
        station = IniText(doc.Value(K::kClasse, K::kPostazione), "");
        if (!station.empty()) {
            return false;
        }
        station = made();
        doc.Set(K::kClasse, K::kPostazione, station);
        return true;
    });  // kept when it can be
    if (station.empty()) {
        station = made();  // a file that cannot be read
    }
    return Cp1252ToUtf8(station);
}

ProgramFiles ConLaCartella(const ProgramFiles& own, const std::vector<std::string>& args,
                           const char* fromEnv) {
    SettingsFile settings(own);
    const SceltaCartella chosen = SceltaDellaCartella(args, fromEnv, settings.ReadCartella());
    if (chosen.cartella.empty()) {
        return own;
    }
    // Postazione may write a new name to the PC's file, so it is asked for only once a folder has
    // been chosen.
    ProgramFiles files = own.WithClassFolder(chosen.cartella, settings.Postazione(), chosen.da);
    // The folder is the class's only while it holds the class's marker; a PC that kept no
    // identity for it yet takes the first it finds there, and keeps it.
    const std::string folder = files.ClassFolder();
    // The callback captures own and folder by value and opens its own SettingsFile, so it relies
    // on no local variable of this function.
    ClassRoot::Guard(folder, settings.Identita(folder), [own, folder](const std::string& found) {
        SettingsFile(own).SetIdentita(folder, found);
    });
    return files;
}

std::optional<Adozione> AdottaLaCartella(const ProgramFiles& own,
                                         const std::vector<std::string>& args) {
    const std::optional<std::string> chosen = CartellaDaAdottare(args);
    if (!chosen) {
        return std::nullopt;
    }
    if (chosen->empty()) {
        return Adozione{2, std::string("Uso: Numerella ") + kOpzioneAdotta +
                               " <cartella>: la cartella diventa la cartella della classe."};
    }
    const std::string folder = own.WithClassFolder(*chosen, "pc").ClassFolder();
    const std::string shown =
        Utf8ToCp1252(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder);
    const std::string marker = ProgramFiles::kContrassegno;
    if (const auto point = ClassRoot::UnmountedMountPointOf(folder)) {
        return Adozione{1, "La cartella " + shown + " non \xE8 stata adottata: \xE8 in " +
                               Utf8ToCp1252(*point) +
                               ", un punto di montaggio che ora non \xE8 montato. Montate la "
                               "condivisione e riprovate."};
    }
    const QFileInfo info(QString::fromStdString(folder));
    if (!info.isDir()) {
        return Adozione{1, "La cartella " + shown +
                               " non esiste: createla, o controllate che la condivisione sia "
                               "montata, e riprovate."};
    }
    const std::optional<std::string> before = ClassRoot::MarkerOf(folder);
    const std::optional<std::string> identity = ClassRoot::Mark(folder);
    if (!identity) {
        return Adozione{1, "Impossibile scrivere il contrassegno " + marker + " in " + shown +
                               ": questo utente non pu\xF2 scrivere nella cartella, o al posto "
                               "del contrassegno c'\xE8 un collegamento o una cartella."};
    }
    SettingsFile(own).SetIdentita(folder, *identity);
    if (before) {
        return Adozione{0, "La cartella " + shown + " era gi\xE0 una cartella della classe (" +
                               marker + "): ora anche questo utente la riconosce."};
    }
    return Adozione{0, "La cartella " + shown +
                           " \xE8 ora la cartella della classe: vi \xE8 "
                           "stato scritto il contrassegno " +
                           marker +
                           ". Ogni PC che la usa (Setup, --cartella o NUMERELLA_CARTELLA) la "
                           "riconosce da s\xE9."};
}

std::string SettingsFile::Identita(const std::string& folder) const {
    // The comparison is exact, separator included. A file without the key reads as empty, which
    // matches no real folder.
    if (Cp1252ToUtf8(ini_.ReadString(K::kClasse, K::kIdentitaDi, "")) != folder) {
        return {};  // kept for another folder: this one is new to the PC
    }
    return ini_.ReadString(K::kClasse, K::kIdentita, "");
}

void SettingsFile::SetIdentita(const std::string& folder, const std::string& identity) {
    // Kept when it can be: a PC that cannot keep it takes the folder's again next run.
    Set(ini_.Path(), Writers::EveryCopy, K::kClasse,
        {{K::kIdentitaDi, Utf8ToCp1252(folder)}, {K::kIdentita, identity}});
}

std::optional<std::string> SettingsFile::WritePasswordDigest(const std::string& digest) {
    return Set(Numbers().Path(), classIni_ ? Writers::ThisProgram : Writers::EveryCopy, K::kClasse,
               {{K::kPassword, digest}});
}

// The file is read whole here because its read status is needed: anything but Read gives nullopt,
// while a file that was read but has no Password key gives an empty string.
std::optional<std::string> SettingsFile::ReadPasswordIfReadable() const {
    const FileBytes file = ReadWholeFile(Numbers().Path());
    if (file.status != ReadStatus::Read) {
        return std::nullopt;
    }
    return IniText(IniDocument::Parse(file.bytes).Value(K::kClasse, K::kPassword), "");
}

bool SettingsFile::PasswordVista() const {
    return ini_.ReadBool(K::kClasse, K::kPasswordVista, false);
}

void SettingsFile::SetPasswordVista(bool seen) {
    Change(ini_.Path(), Writers::EveryCopy, [seen](IniDocument& doc) {
        if (IniBool(doc.Value(K::kClasse, K::kPasswordVista), false) == seen) {
            return false;
        }
        doc.Set(K::kClasse, K::kPasswordVista, seen ? "1" : "0");
        return true;
    });  // kept when it can be
}

}  // namespace Numerella
