// The facts the program asks, once for all its parts: a fact is a pair as asked (first
// factor, second factor), 7 x 8 and 8 x 7 being two facts. The first factor is a table,
// the second runs from 0 to 10; a table above 10 is asked as 10 x n, so every fact lies
// in the grid 0..10 by 0..10. The game, training, the "Su misura" schedule, the progress
// summary, the record's reader and the windows all take the grid and the ranges from here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Numerella {

// The grid's bounds: both factors run from kFattoreMinimo to kFattoreMassimo.
inline constexpr std::int32_t kFattoreMinimo = 0;
inline constexpr std::int32_t kFattoreMassimo = 10;
inline constexpr std::int32_t kLatoGriglia = kFattoreMassimo - kFattoreMinimo + 1;  // 11

// The tables the progress window shows as rows: those the setup dialog offers.
inline constexpr std::int32_t kPrimaTabellinaGriglia = 2;

using Fatto = std::pair<std::int32_t, std::int32_t>;

// The first factor a table is asked as: a table above 10 as 10.
constexpr std::int32_t FattoreChiesto(std::int32_t tabellina) {
    return std::min(tabellina, kFattoreMassimo);
}

constexpr bool NellaGriglia(std::int64_t a, std::int64_t b) {
    return a >= kFattoreMinimo && a <= kFattoreMassimo && b >= kFattoreMinimo &&
           b <= kFattoreMassimo;
}

// The first factors a range of tables asks, in order: the tables of the grid within it.
// A range with its ends reversed (only a hand-edited settings file gives one) is read in
// order. from > to in the result means no table.
struct TabelleChieste {
    std::int32_t from, to;
};
constexpr TabelleChieste TabelleDi(std::int32_t tabellinaMin, std::int32_t tabellinaMax) {
    const std::int32_t lo = std::min(tabellinaMin, tabellinaMax);
    const std::int32_t hi = std::max(tabellinaMin, tabellinaMax);
    return {std::clamp(lo, kFattoreMinimo, kFattoreMassimo),
            std::clamp(hi, kFattoreMinimo, kFattoreMassimo)};
}

// The rows of the progress window's grid that a range of tables asks: its tables within
// the grid's rows (a table above 10 is asked as 10 x n, the row of 10). A range that asks
// none of the grid's rows (only a hand-edited settings file gives one) shows them all.
constexpr TabelleChieste RigheDellaGriglia(std::int32_t tabellinaMin, std::int32_t tabellinaMax) {
    const TabelleChieste t = TabelleDi(tabellinaMin, tabellinaMax);
    const std::int32_t from = std::max(t.from, kPrimaTabellinaGriglia);
    if (from > t.to) {
        return {kPrimaTabellinaGriglia, kFattoreMassimo};
    }
    return {from, t.to};
}

// Every fact of a range of tables, by first then second factor.
inline std::vector<Fatto> FattiDi(std::int32_t tabellinaMin, std::int32_t tabellinaMax) {
    const TabelleChieste t = TabelleDi(tabellinaMin, tabellinaMax);
    std::vector<Fatto> out;
    for (std::int32_t a = t.from; a <= t.to; ++a) {
        for (std::int32_t b = kFattoreMinimo; b <= kFattoreMassimo; ++b) {
            out.emplace_back(a, b);
        }
    }
    return out;
}

}  // namespace Numerella
