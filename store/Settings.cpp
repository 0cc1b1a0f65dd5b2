#include "Settings.h"

#include <cmath>
#include <limits>

namespace Numerella {

void KeepTimingUsable(Settings& s) {
    if (s.SecondiMax <= 0) {
        s.SecondiMax = Settings::kDefaultSecondiMax;
    }
    if (s.LineeSecondi <= 0) {
        s.LineeSecondi = Settings::kDefaultLineeSecondi;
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
