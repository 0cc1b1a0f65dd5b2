#include "Settings.h"

#include <cmath>
#include <limits>

namespace Numerella {

namespace {

// The timing values a question needs above zero, and what they read as otherwise.
struct RegolaTempo {
    const char* key;
    std::int32_t Settings::*value;
    std::int32_t fallback;
};
constexpr RegolaTempo kRegoleTempo[] = {
    {"SecondiMax", &Settings::SecondiMax, Settings::kDefaultSecondiMax},
    {"LineeSecondi", &Settings::LineeSecondi, Settings::kDefaultLineeSecondi},
};

}  // namespace

std::vector<std::string> ProblemiDi(const Settings& s) {
    std::vector<std::string> out;
    for (const RegolaTempo& r : kRegoleTempo) {
        if (s.*r.value <= 0) {
            out.push_back(std::string(r.key) + "=" + std::to_string(s.*r.value) +
                          " non si pu\xF2 giocare: vale " + std::to_string(r.fallback));
        }
    }
    if (s.TabellinaMin > s.TabellinaMax) {
        out.push_back("TabellinaMin=" + std::to_string(s.TabellinaMin) + " supera TabellinaMax=" +
                      std::to_string(s.TabellinaMax) + ": le tabelline sono lette in ordine");
    }
    return out;
}

void KeepTimingUsable(Settings& s) {
    for (const RegolaTempo& r : kRegoleTempo) {
        if (s.*r.value <= 0) {
            s.*r.value = r.fallback;
        }
    }
}

Settings ImpostazioniDaDialogo(Settings base, const NumeriDigitati& typed) {
    base.TabellinaMax = kTabelline.Hold(typed.tabellinaMax.value_or(kTabelline.max));
    base.TabellinaMin =
        Range{kTabelline.min, base.TabellinaMax}.Hold(typed.tabellinaMin.value_or(kTabelline.min));
    base.SecondiMax = kSecondi.Hold(typed.secondi.value_or(kSecondi.min));
    base.LineeSecondi = kSegnatempo.Hold(typed.segnatempo.value_or(kSegnatempo.min)) - 1;
    KeepTimingUsable(base);
    return base;
}

std::int32_t CalcolaIntervallo(std::int32_t secondiMax, std::int32_t lineeSecondi) {
    if (lineeSecondi <= 0 || secondiMax <= 0) {
        // KeepTimingUsable keeps these out; should one slip through, a period of 0 is
        // still a value the timer can take.
        return 0;
    }
    // Evaluated in extended precision, as the rest of the game arithmetic.
    const long double value =
        std::trunc(static_cast<long double>(secondiMax) / lineeSecondi * 1000.0L);
    if (value >= kIntervalloMassimo) {
        return kIntervalloMassimo;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace Numerella
