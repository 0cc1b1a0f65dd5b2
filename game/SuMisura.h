// "Su misura": each fact of each child on a schedule of its own, from the child's
// progress record (spaced repetition in five boxes). Nothing new is stored: the state of
// every fact comes from replaying the record in file order, games, training and "Su
// misura" alike, so it is the same at every start.
//
// A fact is a pair as asked (first factor, second factor); 7 x 8 and 8 x 7 are two facts.
//  - never asked: new, and it counts as box 1;
//  - a right answer in at most kLentezzaMs: one box up, at most box 5; a right answer
//    slower than that: the box stays; a wrong answer or a timeout: box 1;
//  - a fact is due from the calendar day (local time) of its latest attempt plus 0, 1, 3,
//    7 or 21 days for boxes 1 to 5, and stays due until it is answered again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/ProgressSummary.h"
#include "game/RulesShared.h"
#include "store/Fatti.h"
#include "store/ProgressRecord.h"

namespace Numerella {

inline constexpr std::int32_t kScatole = 5;
inline constexpr std::array<std::int32_t, kScatole> kGiorniPerScatola = {0, 1, 3, 7, 21};
inline constexpr std::size_t kDomandeSuMisura = kDomandePerGioco;

// "N fatti da ripassare oggi", "1 fatto da ripassare oggi" or "Niente da ripassare oggi".
std::string TestoDaRipassare(std::size_t due);

// Whole local days since 30 December 1899 of a date and time.
std::int32_t GiornoDi(double when);

struct StatoFatto {
    bool nuovo = true;              // never asked
    std::int32_t scatola = 1;       // 1..5
    std::int32_t ultimoGiorno = 0;  // the day of the latest attempt
    // The day from which the fact is due (a new fact has none).
    std::int32_t Scadenza() const;
};

class Calendario {
  public:
    // Replays the player's record once.
    static Calendario Of(const ProgressRecord& record, const std::string& player);

    // Takes one attempt, in file order.
    void Add(const Attempt& attempt);

    StatoFatto Stato(std::int32_t a, std::int32_t b) const;

    // The facts of the tables from..to (second factor 0 to 10) due on or before today.
    std::size_t DaRipassare(std::int32_t from, std::int32_t to, std::int32_t today) const;

    // The questions of a "Su misura" game, at most `count`, no fact twice: first the due
    // facts, the longest overdue first (ties: the lower box, then the smaller first
    // factor, then the smaller second factor); then the new facts by first and second
    // factor; then the facts not yet due, the soonest due first (the same ties).
    std::vector<std::pair<std::int32_t, std::int32_t>> Piano(
        std::int32_t from, std::int32_t to, std::int32_t today,
        std::size_t count = kDomandeSuMisura) const;

  private:
    std::map<std::pair<std::int32_t, std::int32_t>, StatoFatto> fatti_;
};

}  // namespace Numerella
