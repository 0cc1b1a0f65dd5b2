// "Su misura": each fact of each child on a schedule of its own, from the child's
// progress record (spaced repetition in five boxes). Nothing new is stored: the state of
// every fact comes from replaying the record in file order, so it is the same at every
// start.
//
// A fact is a pair as asked (first factor, second factor); 7 x 8 and 8 x 7 are two facts.
//  - never asked: new, and it counts as box 1;
//  - answers given in the training window, where the whole table stands on the screen,
//    are kept in the record but say nothing of what the child remembers: they move no
//    box and are not the fact's latest attempt;
//  - the first attempt ever, right in at most kLentezzaMs: box 3 (the child knew it
//    already); a later right answer in at most kLentezzaMs: one box up, at most box 5; a
//    right answer slower than that: from box 1 to box 2, otherwise the box stays; a wrong
//    answer or a timeout: box 1;
//  - a fact is due from the calendar day (local time) of its latest attempt plus 0, 1, 3,
//    7 or 21 days for boxes 1 to 5, and stays due until it is answered again. An attempt
//    dated after today (a clock that ran ahead) counts as made today.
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
inline constexpr std::int32_t kScatolaGiaNota = 3;  // a fact right and fast at its first try
inline constexpr std::size_t kDomandeSuMisura = kDomandePerGioco;
// What one game takes at most of the facts missed and of the facts never asked.
inline constexpr std::size_t kMassimoSbagliati = 6;
inline constexpr std::size_t kMassimoNuovi = 2;

// "N fatti da ripassare oggi", "1 fatto da ripassare oggi" or "Niente da ripassare oggi";
// with missed facts among them, ", di cui M sbagliati" (", di cui 1 sbagliato") after it.
std::string TestoDaRipassare(std::size_t due, std::size_t sbagliati = 0);

// Whole local days since 30 December 1899 of a date and time.
std::int32_t GiornoDi(double when);

struct StatoFatto {
    bool nuovo = true;              // never asked (in a game or "Su misura")
    std::int32_t scatola = 1;       // 1..5
    std::int32_t ultimoGiorno = 0;  // the day of the latest attempt
    // The day from which the fact is due (a new fact has none); an attempt dated after
    // today counts as made today.
    std::int32_t Scadenza(std::int32_t today) const;
    bool DaRipassare(std::int32_t today) const { return !nuovo && Scadenza(today) <= today; }
};

class Calendario {
  public:
    // Replays the player's record once.
    static Calendario Of(const ProgressRecord& record, const std::string& player);

    // Takes one attempt, in file order.
    void Add(const Attempt& attempt);

    StatoFatto Stato(std::int32_t a, std::int32_t b) const;

    // The facts of the tables from..to (second factor 0 to 10) due on or before today, and
    // how many of them are in box 1 (missed the last time).
    std::size_t DaRipassare(std::int32_t from, std::int32_t to, std::int32_t today) const;
    std::size_t Sbagliati(std::int32_t from, std::int32_t to, std::int32_t today) const;

    // The questions of a "Su misura" game, at most `count`, no fact twice, in the order
    // chosen (the game then asks them shuffled, see Mescola):
    //  1. misses: the due facts in box 1, the longest overdue first (ties: the smaller first
    //     factor, then the smaller second), at most kMassimoSbagliati;
    //  2. new: facts never asked, at most kMassimoNuovi, the easiest first by the game's
    //     difficulty weight (PesoDi), ties by first then second factor;
    //  3. review: the other due facts (boxes 2 to 5), the longest overdue first (ties: the
    //     lower box, then the factors);
    //  4. while fewer than count: the remaining misses, then more new facts (same order),
    //     then the facts not yet due, the soonest due first (ties: the lower box, then the
    //     factors).
    std::vector<Fatto> Piano(std::int32_t from, std::int32_t to, std::int32_t today,
                             std::size_t count = kDomandeSuMisura) const;

  private:
    std::map<Fatto, StatoFatto> fatti_;
};

// The planned questions in an order drawn with the game's generator: never the order
// they were chosen in, and never two in counting order (the same table, the second
// factor one more), so a child cannot count on from the last answer.
std::vector<Fatto> Mescola(std::vector<Fatto> piano, Generator& generator);

}  // namespace Numerella
