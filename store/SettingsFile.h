// The settings file: the executable's path with the extension ".Ini", section GIOCATORI
// with the last player's name and section PARAMETRI with the six settings.
#pragma once

#include <optional>
#include <string>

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
    StartupSettings Read() const;

    // Each returns "Unable to write to <path>" when a write fails; the settings are
    // written key by key and the first failure stops the rest.
    std::optional<std::string> WriteLastPlayer(const std::string& name);
    std::optional<std::string> WriteSettings(const Settings& s);

  private:
    IniFile ini_;
    ProgramFiles files_;
};

}  // namespace Numerella
