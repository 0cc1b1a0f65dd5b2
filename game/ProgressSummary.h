// What a child's progress record says, fact by fact: built by reading the record once, in
// file order, keeping per fact only the counts and its latest attempts, so that memory
// grows with the number of facts and days played, never with the number of lines.
//
// The progress window shows it; nothing here knows a widget.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/ProgressRecord.h"

namespace Numerella {

// How well a fact is known, from its kRecenti most recent attempts.
enum class Padronanza { MaiChiesta, Sicura, Lenta, Incerta, Difficile };

// The rule, over the attempts of games and "Su misura" (training, where the table stands
// on the screen, does not count): no attempt, never asked; fewer than kPerGiudicare, too
// few to judge, and the latest result shows, "lenta" when it was right, "incerta" when not;
// otherwise at least 80 % right, "sicura" when the typical time of the right ones is at
// most kLentezzaMs, else "lenta"; at least 50 % right, "incerta"; below that, "difficile".
inline constexpr std::int64_t kLentezzaMs = 4000;
inline constexpr std::size_t kRecenti = 5;
inline constexpr std::size_t kPerGiudicare = 3;

// The typical time: the median of the times, the mean of the two middle ones for an even
// count (rounded down to the millisecond); nothing for no time.
std::optional<std::int64_t> TempoTipico(std::vector<std::int64_t> ms);

// The rule over a fact's attempts, oldest first (only the latest kRecenti count).
Padronanza PadronanzaDi(const std::vector<Attempt>& attemptsOfTheFact);

struct FactProgress {
    std::int32_t a = 0, b = 0;
    std::size_t attempts = 0;  // all of them, in games and "Su misura"
    std::size_t right = 0;     // all of them
    std::size_t misses = 0;    // wrong or out of time, all of them
    double lastMiss = 0;       // when the latest miss came
    std::size_t training = 0;  // answers given in training, counted apart
    // The latest kRecenti attempts, oldest first: what the level, the typical time and the
    // recent misses are judged on, so they never disagree.
    Padronanza level = Padronanza::MaiChiesta;
    bool provisional = false;               // fewer than kPerGiudicare attempts: the latest result
    std::optional<std::int64_t> typicalMs;  // of the right ones among them
    std::size_t recentMisses = 0;
};

class ProgressSummary {
  public:
    // Reads the player's record once.
    static ProgressSummary Of(const ProgressRecord& record, const std::string& player);

    // Takes one attempt, in file order.
    void Add(const Attempt& attempt);

    // The fact as asked (first factor, second factor); a fact never asked has no attempt.
    FactProgress Fact(std::int32_t a, std::int32_t b) const;

    // The facts missed among their latest kRecenti attempts, most such misses first, the
    // latest miss first among equals; at most `most` of them. A fact now known drops out.
    std::vector<FactProgress> MostMissed(std::size_t most) const;

    // The share of right answers of each day played among the `days` days up to today
    // (whole days since 30 December 1899), oldest first.
    std::vector<std::pair<int, double>> DailyShares(int today, int days) const;

  private:
    struct Recent {
        Esito esito = Esito::Giusta;
        std::int64_t ms = 0;
    };
    struct Tally {
        FactProgress counts;
        std::array<Recent, kRecenti> recent{};  // a ring: next_ is the oldest when full
        std::size_t next = 0;
    };
    static void Judge(const Tally& tally, FactProgress& out);

    std::map<std::pair<std::int32_t, std::int32_t>, Tally> facts_;
    std::map<int, std::pair<std::size_t, std::size_t>> days_;  // day -> right, all
};

}  // namespace Numerella
