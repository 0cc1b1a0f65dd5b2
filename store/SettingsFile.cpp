#include "SettingsFile.h"

#include "store/FileStore.h"

namespace Numerella {

using K = SettingsKeys;

SettingsFile::SettingsFile(const ProgramFiles& files) : ini_(files.SettingsPath()), files_(files) {}

StartupSettings SettingsFile::Read() const {
    StartupSettings out;
    Settings& s = out.settings;
    out.lastPlayer = ini_.ReadString(K::kGiocatori, K::kLastPlayer, "");
    s.SecondiMax = ini_.ReadInteger(K::kParametri, K::kSecondiMax, Settings::kDefaultSecondiMax);
    s.LineeSecondi =
        ini_.ReadInteger(K::kParametri, K::kLineeSecondi, Settings::kDefaultLineeSecondi);
    s.TabellinaMin =
        ini_.ReadInteger(K::kParametri, K::kTabellinaMin, Settings::kDefaultTabellinaMin);
    s.TabellinaMax =
        ini_.ReadInteger(K::kParametri, K::kTabellinaMax, Settings::kDefaultTabellinaMax);
    s.SuonaMusica = ini_.ReadBool(K::kParametri, K::kSuonaMusica, Settings::kDefaultSuonaMusica);
    s.ColonnaSonora =
        ini_.ReadString(K::kParametri, K::kColonnaSonora, Settings::kDefaultColonnaSonora);
    if (!FileExists(files_.SoundPath(s.ColonnaSonora))) {
        s.SuonaMusica = false;
        s.ColonnaSonora = files_.FallbackSoundtrack();
    }
    return out;
}

std::optional<std::string> SettingsFile::WriteLastPlayer(const std::string& name) {
    return ini_.WriteString(K::kGiocatori, K::kLastPlayer, name);
}

std::optional<std::string> SettingsFile::WriteSettings(const Settings& s) {
    const std::pair<const char*, std::int32_t> numbers[] = {{K::kTabellinaMin, s.TabellinaMin},
                                                            {K::kTabellinaMax, s.TabellinaMax},
                                                            {K::kSecondiMax, s.SecondiMax},
                                                            {K::kLineeSecondi, s.LineeSecondi}};
    for (const auto& [key, value] : numbers) {
        if (auto e = ini_.WriteInteger(K::kParametri, key, value)) {
            return e;
        }
    }
    if (auto e = ini_.WriteBool(K::kParametri, K::kSuonaMusica, s.SuonaMusica)) {
        return e;
    }
    return ini_.WriteString(K::kParametri, K::kColonnaSonora, s.ColonnaSonora);
}

}  // namespace Numerella
