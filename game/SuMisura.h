// "Su misura": each fact of each child on a schedule of its own, from the child's
// progress record (spaced repetition in five boxes). Nothing new is stored: the state of
// every fact comes from replaying the record in file order, so it is the same at every
// start.
//
// A fact is a pair as asked (first factor, second factor); 7 x 8 and 8 x 7 are two facts.
// "Fast" is the child's own: within their threshold as their answers stood then (Velocita).
//  - never asked: new, and it counts as box 1;
//  - answers given in the training window, where the whole table stands on the screen,
//    are kept in the record but say nothing of what the child remembers: they move no
//    box and are not the fact's latest attempt;
//  - the first attempt ever, right and fast: the child knew it already; box 4, due in a
//    week, to be confirmed. Right and fast again on a later day: confirmed, box 5, and
//    known well (as the progress window says too); again on the same day, it still waits
//    for a later day; right but not fast: not confirmed, box 2. A first sight given before
//    the child's speed is known (fast only against the ceiling) is judged at the fact's
//    next answer against the child's own speed (still unknown: not fast): slow for the
//    child, it was not known at first sight, and the fact is being learnt (box 3 when
//    this answer is fast, else box 2);
//  - otherwise a right and fast answer moves the fact one box up, at most box 5; a right
//    answer that is not fast takes it from box 1 to box 2, otherwise the box stays; a wrong
//    answer or a timeout: box 1;
//  - a fact in box 4 or 5 with nothing left to confirm is known well. The first sight's
//    week (not the day after) leaves room for the facts still to find, and comes back on
//    the same school day a week on, so a child's due count never piles up on a Monday;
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
#include "store/RecordLine.h"

namespace Numerella {

class ProgressRecord;

inline constexpr std::int32_t kScatole = 5;
inline constexpr std::array<std::int32_t, kScatole> kGiorniPerScatola = {0, 1, 3, 7, 21};
inline constexpr std::int32_t kScatolaGiaNota = 4;  // right and fast at its first try
inline constexpr std::int32_t kScatolaSaputa = 4;   // boxes 4 and 5: known well
inline constexpr std::size_t kDomandeSuMisura = kDomandePerGioco;
// What one game takes at most of the facts missed.
inline constexpr std::size_t kMassimoSbagliati = 6;

// The placement: a child's first games find out what they know, with facts spread over
// the range. A game of it takes kRegolaPiazzamento facts of a rule (a factor 0, 1 or 10:
// one of them tells what the rule's whole row and column hold, and two a game tell the
// child's speed, Velocita, after two games) and eight others, one in each of eight halves
// of the tables (second factor 2 to 5, or 6 to 9), each half met once before any twice.
// It lasts as many games as it takes to meet every half once: with the tables 2 to 10
// (sixteen halves, the table of 10 being all rule) two games, 20 of the 99 facts; any
// range at least one game. A child who met that many facts of the range in any game is
// past it.
inline constexpr std::size_t kRegolaPiazzamento = 2;
std::size_t FattiDelPiazzamento(std::int32_t from, std::int32_t to);

// After the placement, facts never asked come in two ways:
//  - a child who knew at first sight at least kQuotaVerifica of the placement's facts (the
//    first ones met) is checked on the others as fast as there is room: the ones the child
//    is least likely to know first (from what they knew at first sight of the same table
//    and the same second factor), so what they do not know is found early; kMassimoNuovi
//    a game before what waits to be confirmed, more while what falls due by tomorrow stays
//    within two games' worth (kTettoRipasso), at least kMinimoNuovi;
//  - any other child is taught the facts they likely do not know yet, kMinimoNuovi to
//    kMassimoNuovi a game, the ones they are likeliest to know first and the hardest for
//    them last, one of each table in turn: four while the facts missed lately are few (at
//    most kSbagliatiPerQuattro), three while they fit in one game, two when more are
//    waiting. The facts they likely know already (a fact of a rule when most of the rule's
//    facts met were known at first sight; a product when most of those met of one of its
//    factors were) are not counted among them: they are checked in the room left, two of a
//    rule a game, one of each table in turn.
// The placement is what decides, as it is spread over the range: what a child is asked
// later is chosen to find or teach what they do not know, and says less of the rest.
// Never fewer than kMinimoNuovi a game while any is left, whatever is due or missed, so
// every fact is asked within a bounded number of games: with the tables 2 to 10, at most
// five games of placement (each takes at least four new facts, as at most six misses go
// first) and then 40 for the other 79 facts, 45 games at worst; a child checked or taught
// four a game, far sooner (the classroom simulation: 35 games for a child who knew only
// the tables of 2, 5 and 10, 39 for one who knew only x 0, x 1 and x 10).
inline constexpr double kQuotaVerifica = 0.75;
inline constexpr std::size_t kMinimoNuovi = 2;
inline constexpr std::size_t kMassimoNuovi = 4;
inline constexpr std::size_t kSbagliatiPerQuattro = 3;
inline constexpr std::size_t kTettoRipasso = 2 * kDomandeSuMisura;

// "N fatti da ripassare oggi", "1 fatto da ripassare oggi" or "Niente da ripassare oggi";
// with missed facts among them, ", di cui M sbagliati" (", di cui 1 sbagliato") after it.
std::string TestoDaRipassare(std::size_t due, std::size_t sbagliati = 0);

class Calendario;
// What "Su misura" will do for a child, over the tables from..to on a day: before any
// fact of them was met "Prima partita: Numerella scopre che cosa sai gi\xE0"; during the
// placement with nothing due "Numerella scopre ancora che cosa sai gi\xE0"; otherwise the
// count (TestoDaRipassare, with the missed ones among them when conSbagliati).
std::string TestoSuMisura(const Calendario& calendario, std::int32_t from, std::int32_t to,
                          std::int32_t today, bool conSbagliati = true);

// Whole local days since 30 December 1899 of a date and time.
std::int32_t GiornoDi(double when);

struct StatoFatto {
    bool nuovo = true;              // never asked (in a game or "Su misura")
    std::int32_t scatola = 1;       // 1..5
    std::int32_t ultimoGiorno = 0;  // the day of the latest attempt
    bool notoSubito = false;        // right and fast the first time it was asked
    bool daConfermare = false;      // known at first sight, not yet again on a later day
    // Known at first sight while the child's speed was not known yet (right within the
    // ceiling): the first sight's time is judged against the child's own speed at the
    // fact's next answer, never against the ceiling.
    bool primaDaGiudicare = false;
    std::int64_t primaMs = 0;
    bool ultimaVeloce = false;   // the latest answer right and fast, as judged when given
    std::uint32_t incontro = 0;  // the order the fact was first met in (1: the first)
    // The day from which the fact is due (a new fact has none); an attempt dated after
    // today counts as made today.
    std::int32_t Scadenza(std::int32_t today) const;
    bool DaRipassare(std::int32_t today) const { return !nuovo && Scadenza(today) <= today; }
};

class Calendario {
  public:
    explicit Calendario(std::int32_t secondi = Settings::kDefaultSecondiMax) : velocita_(secondi) {}
    // Replays the player's record once; secondi: the seconds a question lasts.
    static Calendario Of(const ProgressRecord& record, const std::string& player,
                         std::int32_t secondi = Settings::kDefaultSecondiMax);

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
    //  2. in the placement, facts never asked, spread (see Piazzamento), as many as there
    //     is room for; after it, kMinimoNuovi of them (kMassimoNuovi for a child being
    //     checked; see kQuotaVerifica for which and in what order);
    //  3. the due facts in boxes 2 and 3 (being learnt) and those known at first sight
    //     waiting to be confirmed, the longest overdue first (ties: the lower box, then the
    //     factors);
    //  4. more facts never asked, up to what the child takes in a game;
    //  5. the due facts known well (boxes 4 and 5), in the same order; for a child being
    //     taught, then the facts never asked they likely know (checks, two of a rule);
    //  6. while fewer than count: the remaining misses, then the facts not yet due, the
    //     soonest due first (ties: the lower box, then the factors), then facts never asked
    //     (of a child taught, only those likely known), then the facts answered right and
    //     fast today, then any facts never asked. A fact answered right and fast is so not
    //     asked again the same day while anything else may be.
    std::vector<Fatto> Piano(std::int32_t from, std::int32_t to, std::int32_t today,
                             std::size_t count = kDomandeSuMisura) const;

    // Whether a child this far is still in the placement over the range.
    bool InPiazzamento(std::int32_t from, std::int32_t to) const;

    // The child's speed, as the answers so far tell it.
    const Velocita& VelocitaDelBambino() const { return velocita_; }

  private:
    std::map<Fatto, StatoFatto> fatti_;
    std::uint32_t incontrati_ = 0;  // the facts met so far
    Velocita velocita_;
};

// The planned questions in an order drawn with the game's generator: never the order
// they were chosen in, and never two in counting order (the same table, the second
// factor one more), so a child cannot count on from the last answer.
std::vector<Fatto> Mescola(std::vector<Fatto> piano, Generator& generator);

}  // namespace Numerella
