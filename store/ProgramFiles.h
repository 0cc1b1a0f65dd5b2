// Where the program keeps its files: the one place that knows it.
//
// Two ways of running, told apart by what lies beside the executable, never by guessing
// from write permissions:
//  - run from a folder that holds its files (its "suoni" folder beside it: the build
//    folder, or any folder the program was copied into), the program keeps its settings
//    file and hall of fame beside the executable, writes its game logs there too and its
//    training logs in the working folder, and finds relative sound paths from the working
//    folder, as it always has;
//  - installed (no "suoni" beside it: the executable lies in a system folder such as
//    /usr/bin), it keeps every file it writes in the user's data folder and finds its
//    sounds where they were installed, so the stored "suoni\musica1.wav" keeps working
//    from any working folder.
// A class folder (a folder on the school's file server that every PC of a computer room
// mounts) moves the class's files there: the hall of fame, the progress records, the game
// and training logs, and the class settings. What belongs to the PC stays on the PC: its
// own settings file, and the spool where results wait while the class folder cannot be
// reached.
// Every other part of the program asks this type and never works a path out itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Numerella {

class ProgramFiles {
  public:
    // Run from its own folder. exePath: the running executable's full path, UTF-8, '/'
    // as separator.
    static ProgramFiles BesideExecutable(std::string exePath);
    // Installed: dataFolder is where the files it writes go (created when missing),
    // soundFolder where its "suoni" folder lies; both end in '/'.
    static ProgramFiles Installed(std::string exePath, std::string dataFolder,
                                  std::string soundFolder);
    // Chooses between the two: installed when no "suoni" folder lies beside the
    // executable. installedSounds is where an installation keeps them.
    static ProgramFiles ForExecutable(std::string exePath, std::string dataFolder,
                                      std::string installedSounds);

    // The user's data folder of an installed program, with its trailing separator:
    // $XDG_DATA_HOME/Numerella/, or $HOME/.local/share/Numerella/ when XDG_DATA_HOME is
    // unset, empty or relative (a relative one is ignored, as the desktop's rules for these
    // variables ask). With HOME unset, empty or relative there is no such folder: the text
    // "$HOME/.local/share/Numerella/" then stands for it, a relative path that is never
    // created, so every write fails with the error box and nothing lands at the root of
    // the file system or in the working folder. Arguments: the two variables' values, or
    // nullptr when unset.
    static std::string UserDataFolder(const char* home, const char* xdgDataHome);

    // The same program keeping the class's files in a folder (UTF-8; a relative one is
    // taken from the working folder; a trailing separator is added). An empty text: no
    // class folder. station: the PC's name among the class's PCs (see ClassRecordFolder).
    // from: what chose it, when it was not the PC's settings file ("--cartella" or
    // kVariabileCartella), which Setup then cannot change.
    ProgramFiles WithClassFolder(const std::string& folder, const std::string& station,
                                 const std::string& from = {}) const;
    bool HasClassFolder() const { return !classFolder_.empty(); }
    // What chose the class folder in use when not the PC's settings file; empty otherwise.
    const std::string& ClassFolderFrom() const { return classFolderFrom_; }
    // The class folder with its trailing separator, empty when there is none.
    const std::string& ClassFolder() const { return classFolder_; }
    // The class settings (range of tables, seconds, markers, the teacher's password):
    // "Numerella.Ini" in the class folder; empty without one.
    std::string ClassSettingsPath() const;
    // The PC's own folder of results waiting for the class folder, with its separator.
    std::string SpoolFolder() const;
    // The PC's outbox in it (store/Outbox): everything waiting for the class folder.
    std::string OutboxPath() const { return SpoolFolder() + kOutboxName; }
    static constexpr const char* kOutboxName = "Numerella-da-consegnare.txt";
    // A file of the spool folder that could not be read, kept under this name beside it
    // (stamp: when, "YYYYMMDD-HHMMSS-mmm"), and the wildcard of such names.
    static std::string SetAsideName(const std::string& name, const std::string& stamp) {
        return "Messo-da-parte-" + stamp + "-" + name;
    }
    static constexpr const char* kSetAside = "Messo-da-parte-*";
    // The folder in the spool folder where this PC's answers waiting are kept as records,
    // for the class view while the class folder is away.
    std::string OwnAnswersFolder() const { return SpoolFolder() + "risposte-in-attesa/"; }
    // Where this PC appends the children's progress records in the class folder:
    // "progressi/<station>/" in it. Each PC appends only to its own files: the clients of a
    // file server show a file as it was for a while (sshfs for 20 s), so two PCs appending
    // to one file would write at an end that is already past. A child's record is all the
    // files of that name (kRecordsOfThePcs), merged when read.
    std::string ClassRecordFolder() const;
    static constexpr const char* kRecordsOfThePcs = "progressi/";
    // Why a PC's folder is passed over (PcFoldersOf, store/PcFolders).
    static constexpr const char* kCollegamento =
        "\xC3\xA8 un collegamento, non una cartella: non letto";
    static constexpr const char* kNonCartella = "non \xC3\xA8 una cartella: non letto";
    static constexpr const char* kEstranea =
        "appartiene a un utente che non \xC3\xA8 della classe: non letto";

    bool IsInstalled() const { return installed_; }
    const std::string& ExePath() const { return exePath_; }
    // The executable's folder with its trailing separator (UTF-8).
    std::string ProgramFolder() const;

    std::string SettingsPath() const;    // Numerella.Ini
    std::string HallOfFamePath() const;  // Numerella.HoF
    // Folder of the game logs, with its trailing separator.
    std::string GameLogFolder() const;
    // Folder of the training logs, with its trailing separator, or empty for the
    // working folder.
    std::string TrainingLogFolder() const;
    // The gong's stored path: the sounds' folder, as the settings store the soundtrack.
    static constexpr const char* kGong = "suoni\\gong1.wav";
    // The soundtrack's stored path, the setting's default (Settings::kDefaultColonnaSonora).
    static constexpr const char* kMusica = "suoni\\musica1.wav";
    // Where a sound given by its stored path (Windows-1252, "\" as separator, relative
    // or absolute) is opened: a UTF-8 path in the platform's form.
    std::string SoundPath(const std::string& storedPath) const;
    // The stored form of the soundtrack that the program falls back to when the
    // configured one is missing (Windows-1252).
    std::string FallbackSoundtrack() const;
    // The folder the setup dialog's file chooser starts in: the folder of the sounds
    // followed by "suoni", no separator after it.
    std::string SoundChooserFolder() const;

    // --- The names of the files, in the folders above ------------------------------------
    // folder: with its trailing separator, or empty for the working folder. A player's
    // name enters a file name in its file-name form, so the file always lies in the
    // folder named.
    // "Numerella-<player>-<YYYYMMDD>-<time>.log": the game log of a program run started
    // at `start`, timeText being TimeToStr(start). player in Windows-1252. In a class
    // folder "-<PC>" comes before ".log" (station, UTF-8): two PCs that start in the same
    // second with the same player (two "Anonimo") write two logs, not one over the other.
    static std::string GameLogPath(const std::string& folder, const std::string& player,
                                   double start, const std::string& timeText,
                                   const std::string& station = {});
    // The PC's name among the class's PCs (UTF-8); empty without a class folder.
    const std::string& Station() const { return station_; }
    // The name a PC takes the first time it uses a class folder, for its folder in
    // progressi/: the host name as a teacher reads it on the PC's label, then 8 hexadecimal
    // digits of a random number (two PCs of one name, or two accounts of one PC, stay
    // apart): "aula3-pc07-1a2b3c4d". Of the host name only its first part ("aula3-pc07" of
    // "aula3-pc07.scuola.lan"), in lower case, letters, digits and "-" only, at most 30
    // characters; "pc" for none or "localhost". A name kept from before stays as it was.
    static std::string StationName(const std::string& hostName, std::uint32_t random);
    // "Training-<player>-<YYYYMMDD>.log": a player's training of a day (Windows-1252).
    static std::string TrainingLogPath(const std::string& folder, const std::string& player,
                                       const std::string& yyyymmdd);
    // "Progressi-<player>.tsv": a player's progress record (player in UTF-8).
    static std::string ProgressRecordPath(const std::string& folder, const std::string& player);
    // The wildcard of the progress records' names, and the name part of one ("<player>"
    // in its file-name form; empty for a name that is not a record's).
    static constexpr const char* kProgressRecords = "Progressi-*.tsv";
    // The wildcards of the game logs' and the training logs' names.
    static constexpr const char* kGameLogs = "Numerella-*.log";
    static constexpr const char* kTrainingLogs = "Training-*.log";
    // The name of the hall of fame's file in a class folder, of a PC's own file of
    // entries there, and of the entries that wait in the PC's spool.
    static constexpr const char* kHallOfFameName = "Numerella.HoF";
    // (A file name that is not UTF-8 is read as Windows-1252: its player in UTF-8.)
    static std::string PlayerOfRecordFile(const std::string& fileName);
    // The names the exports for the teacher suggest (UTF-8, without folder), which say
    // whose and of which day (days since 30 December 1899): "Progressi-<player>-<YYYY-MM-DD>.csv"
    // (player in UTF-8) and "Classe-<the class folder's name>-<YYYY-MM-DD>.csv".
    static std::string ExportName(const std::string& player, std::int32_t day);
    static std::string ClassExportName(const std::string& classFolder, std::int32_t day);
    // The copy of a file kept before a save over it, and the lock of a shared file.
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }
    static std::string LockPath(const std::string& path) { return path + ".lock"; }
    // The lock that holds the copies of the program on this PC apart while one of them
    // changes the PC's settings file: a file beside it that only the system's lock of an
    // open file holds (never its mere presence: a copy killed holding it lets it go).
    static std::string SettingsLockPath(const std::string& settingsPath) {
        return settingsPath + ".lck";
    }
    // The explanation for parents ("Che cos'è?"), built into the program as a resource.
    static constexpr const char* kLeggimi = ":/testi/LEGGIMI";
    // The class folder's marker, which holds the class's identity (store/ClassRoot).
    static constexpr const char* kContrassegno = "Numerella-classe.id";
    // The marks of what this PC delivered to the class folder (store/ClassDelivery), in its
    // own folder there (ClassRecordFolder): no listing of the class takes it.
    static constexpr const char* kDeliveryMarks = "Numerella-consegnati.txt";
    // The journal an older version kept of a record's delivery, beside the record's name in
    // its spool (read once, when its spool joins the outbox).
    static std::string JournalName(const std::string& name) { return name + ".consegna"; }
    // The file made beside a lock to learn the file server's clock; unique: this
    // process's and this moment's own text.
    static std::string ClockProbePath(const std::string& lockPath, const std::string& unique) {
        return lockPath + "." + unique + ".ora";
    }
    // A lock as it is written before it takes the lock's name (unique: this try's own text).
    static std::string LockTemporaryPath(const std::string& lockPath, const std::string& unique) {
        return lockPath + "." + unique + ".new";
    }
    // The temporary a file is written as before it takes its name, hidden beside it;
    // unique: this save's own text.
    static std::string TemporaryName(const std::string& name, const std::string& unique) {
        return "." + name + "." + unique + ".tmp";
    }

  private:
    explicit ProgramFiles(std::string exePath) : exePath_(std::move(exePath)) {}
    std::string exePath_;
    bool installed_ = false;
    std::string dataFolder_;   // installed only
    std::string soundFolder_;  // installed only
    std::string classFolder_;
    std::string classFolderFrom_;
    std::string station_;
};

// The class folder chosen at start-up, in order: the command line's "--cartella <folder>"
// (or "--cartella=<folder>"), the variable NUMERELLA_CARTELLA, then "Cartella=" in the PC's
// settings file. A relative folder is taken from the working folder. Empty: none.
// args: the command line without the program's name; fromEnv: the variable or nullptr.
std::string CartellaScelta(const std::vector<std::string>& args, const char* fromEnv,
                           const std::string& fromSettings);
// The same, with what chose it: "--cartella", kVariabileCartella, or empty for the
// settings file (or none).
inline constexpr const char* kVariabileCartella = "NUMERELLA_CARTELLA";
struct SceltaCartella {
    std::string cartella;
    std::string da;
};
SceltaCartella SceltaDellaCartella(const std::vector<std::string>& args, const char* fromEnv,
                                   const std::string& fromSettings);
// The folder the command line's "--adotta <folder>" (or "--adotta=<folder>") asks to adopt
// as a class folder (AdottaLaCartella); empty when the option has no folder; nothing
// without the option.
inline constexpr const char* kOpzioneAdotta = "--adotta";
std::optional<std::string> CartellaDaAdottare(const std::vector<std::string>& args);

}  // namespace Numerella
