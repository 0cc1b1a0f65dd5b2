// The settings file: the executable's path with the extension ".Ini", section GIOCATORI
// with the last player's name and section PARAMETRI with the six settings.
//
// With a class folder the four numbers (tables, seconds, markers) are the class's: they
// are read from and written to the class settings file ("Numerella.Ini" in the folder,
// same sections), a number it lacks being the PC's own; the last player, the soundtrack
// and the class folder itself stay in the PC's file. The class file's section CLASSE holds
// the teacher's password, as a salted digest only.
//
// Each file has one writer in the program: every write, from any thread and through any
// SettingsFile, reads the file again and sets only its own keys under that file's lock, so
// the door writing the soundtrack and the class folder's guard writing its identity (or
// any two writes at once) both stand. The PC's own file is held so for the copies of the
// program on this PC as well: each change of it is made under the system's lock of a file
// beside it (ProgramFiles::SettingsLockPath), which a copy killed holding it lets go at
// once. The class settings file, on the share, keeps the share's ways and is not locked so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/IniFile.h"
#include "store/ProgramFiles.h"
#include "store/Settings.h"

namespace Numerella {

struct SettingsKeys {
    static constexpr const char* kGiocatori = "GIOCATORI";
    static constexpr const char* kLastPlayer = "LastPlayer";
    static constexpr const char* kParametri = "PARAMETRI";
    static constexpr const char* kSecondiMax = "SecondiMax";
    static constexpr const char* kLineeSecondi = "LineeSecondi";
    static constexpr const char* kTabellinaMin = "TabellinaMin";
    static constexpr const char* kTabellinaMax = "TabellinaMax";
    static constexpr const char* kSuonaMusica = "SuonaMusica";
    static constexpr const char* kColonnaSonora = "ColonnaSonora";
    // The PC's class folder, and the teacher's password in the class settings.
    static constexpr const char* kCartella = "Cartella";
    static constexpr const char* kClasse = "CLASSE";
    static constexpr const char* kPassword = "Password";
    static constexpr const char* kPostazione = "Postazione";
    // In the PC's own file: the class had a password when this PC last read it.
    static constexpr const char* kPasswordVista = "PasswordVista";
    // In the PC's own file: the class folder's identity (its marker) as this PC knows it,
    // and the folder it is of.
    static constexpr const char* kIdentita = "Identita";
    static constexpr const char* kIdentitaDi = "IdentitaDi";
};

struct StartupSettings {
    std::string lastPlayer;  // Windows-1252
    Settings settings;
};

class SettingsFile {
  public:
    explicit SettingsFile(const ProgramFiles& files);

    const std::string& Path() const { return ini_.Path(); }

    // The reading at start-up, in order: the last player, the six settings, then the check
    // of the soundtrack file. A soundtrack that is not there (a relative path is taken
    // from the working folder, or from the installed sounds) switches the soundtrack off
    // and points it at "suoni\musica1.wav" in the executable's folder (or the installed
    // sounds' folder); that is not written back here.
    // classNumbers false: the PC's own numbers alone, for a reading that must not wait
    // on the class folder (the class's come later).
    StartupSettings Read(bool classNumbers = true) const;
    // The settings as Read gives them with the class's numbers, when the class's file
    // could be read (or the class folder is there and holds none: the PC's own numbers
    // are the class's then); nothing while it cannot be (the folder away, the file
    // refused), when the numbers this PC last read stand. Without a class folder, Read's.
    std::optional<Settings> ReadIfReadable() const;

    // Each returns "Unable to write to <path>" when a write fails; the settings change
    // each file in one step (the class file's numbers first, then the PC's keys) and the
    // first failure stops the rest.
    std::optional<std::string> WriteLastPlayer(const std::string& name);
    // unchangedFrom: with a class folder, a number equal to its value there is not
    // written to the class file (the user left it; another PC may have changed it since).
    std::optional<std::string> WriteSettings(const Settings& s,
                                             const Settings* unchangedFrom = nullptr);

    // The PC's class folder ("Cartella=" in section PARAMETRI), UTF-8; empty for none.
    std::string ReadCartella() const;
    std::optional<std::string> WriteCartella(const std::string& folder);
    // This PC's name among the class's PCs ("Postazione=" in section CLASSE of the PC's
    // file): made once (ProgramFiles::StationName), from the host name and a random part,
    // so that two PCs (or two users of one PC) never share one, and two copies of the
    // program that ask at the same moment keep one; a file that cannot keep it
    // gives a new one each run, which is as unique. A name kept by an earlier version, of
    // any form, stays: the PC goes on writing in the folder it wrote in.
    std::string Postazione();
    // The teacher's password digest in the class settings, and its writing. Without a
    // class folder the PC's own file holds it. Reading tells a file that could not be read
    // (a class folder away, the file refused or missing) from one without a password:
    // nothing, or the digest (empty: no password).
    std::optional<std::string> ReadPasswordIfReadable() const;
    std::optional<std::string> WritePasswordDigest(const std::string& digest);
    // Whether the class had a password when this PC last read its file, kept in the PC's
    // own file: what is known of it while the class's file cannot be read.
    bool PasswordVista() const;
    // The identity of the class folder (UTF-8, with its separator) this PC keeps: empty
    // when it keeps none for that folder. Setting it is best effort.
    std::string Identita(const std::string& folder) const;
    void SetIdentita(const std::string& folder, const std::string& identity);
    void SetPasswordVista(bool seen);

  private:
    // Where the four numbers and the password live: the class file, or the PC's own.
    const IniFile& Numbers() const { return classIni_ ? *classIni_ : ini_; }
    IniFile ini_;
    std::optional<IniFile> classIni_;
    ProgramFiles files_;
};

// The program's files with the class folder chosen at start-up (CartellaScelta, the PC's
// settings file read for it), or as they are when none is chosen. args: the command line
// without the program's name; fromEnv: NUMERELLA_CARTELLA, or nullptr.
ProgramFiles ConLaCartella(const ProgramFiles& own, const std::vector<std::string>& args,
                           const char* fromEnv);

// "Numerella --adotta <folder>": a technician makes a folder a class folder without Setup.
// The folder (UTF-8, relative to the working folder) gets the class's marker when it has
// none, and this PC's account keeps its identity, so that every PC that is given the folder
// takes it as the class's. Never a folder at or beneath a mount point the system knows that
// is not mounted now, nor one that does not exist (it is not made). What to print
// (Windows-1252) and the exit code (0 adopted, 1 refused, 2 no folder given); nothing
// without the option.
struct Adozione {
    int esito = 0;
    std::string testo;
};
std::optional<Adozione> AdottaLaCartella(const ProgramFiles& own,
                                         const std::vector<std::string>& args);

}  // namespace Numerella
