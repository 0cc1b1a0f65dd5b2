// The six game and sound settings, with their keys and defaults declared once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/ProgramFiles.h"

namespace Numerella {

struct Settings {
    static constexpr std::int32_t kDefaultTabellinaMin = 2;
    static constexpr std::int32_t kDefaultTabellinaMax = 4;
    static constexpr std::int32_t kDefaultSecondiMax = 8;
    static constexpr std::int32_t kDefaultLineeSecondi = 10;
    static constexpr bool kDefaultSuonaMusica = true;
    static constexpr const char* kDefaultColonnaSonora = ProgramFiles::kMusica;

    std::int32_t TabellinaMin = kDefaultTabellinaMin;
    std::int32_t TabellinaMax = kDefaultTabellinaMax;
    std::int32_t SecondiMax = kDefaultSecondiMax;
    std::int32_t LineeSecondi = kDefaultLineeSecondi;
    bool SuonaMusica = kDefaultSuonaMusica;
    std::string ColonnaSonora = kDefaultColonnaSonora;  // Windows-1252, "\" as separator

    bool operator==(const Settings&) const = default;
};

// A range of whole numbers, both ends included.
struct Range {
    std::int32_t min, max;
    // The number held within the range.
    std::int32_t Hold(std::int64_t n) const {
        return static_cast<std::int32_t>(n < min ? min : n > max ? max : n);
    }
};

// What the setup dialog offers: the tables, the seconds a question lasts and the markers
// shown (LineeSecondi + 1, the marker of the start included). The settings file may hold
// anything; only the timing rule below applies to it.
inline constexpr Range kTabelline{2, 10};
inline constexpr Range kSecondi{5, 20};
inline constexpr Range kSegnatempo{7, 15};

// The time markers that exist on the main window; steps beyond them are never shown.
inline constexpr std::int32_t kMarcatori = 14;

// The setup dialog's numbers as OK stores them: each held to its range (an empty or
// unreadable number counts as the range's end the dialog shows for it), the lowest table
// at most the highest, the markers shown turned into LineeSecondi. The other settings
// pass through; the timing rule then holds as everywhere else.
struct NumeriDigitati {
    std::optional<std::int32_t> tabellinaMin, tabellinaMax, secondi, segnatempo;
};
Settings ImpostazioniDaDialogo(Settings base, const NumeriDigitati& typed);

// The one judgement of settings: what in them cannot be played as it stands, one text per
// fault, none when all is well. A question needs at least one second and one marker step
// (zero or negative values, which only a hand-edited settings file gives, would leave the
// timer period without a value); a range of tables with its ends reversed is read in
// order.
std::vector<std::string> ProblemiDi(const Settings& s);

// The timing faults above mended: each such value reads as its key's default. Every
// place where a setting enters the program (the settings file, the setup dialog, the
// rules) passes it through here.
void KeepTimingUsable(Settings& s);

// The longest timer period: one minute a marker. The setup dialog gives at most 3333 ms
// (20 seconds over 6 steps); a hand-edited SecondiMax of millions would otherwise set a
// period so long that neither a timeout nor Stop (handled at a tick) ever ends the game.
inline constexpr std::int32_t kIntervalloMassimo = 60'000;

// Timer period in milliseconds: SecondiMax / LineeSecondi x 1000, truncated toward zero,
// at most kIntervalloMassimo.
std::int32_t CalcolaIntervallo(std::int32_t secondiMax, std::int32_t lineeSecondi);

}  // namespace Numerella
