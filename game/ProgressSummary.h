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

#include "store/Fatti.h"
#include "store/RecordLine.h"
#include "store/Settings.h"

namespace Numerella {

class ProgressRecord;

// How well a fact is known, from its kRecenti most recent attempts.
enum class Padronanza { MaiChiesta, Sicura, DaConfermare, Lenta, Incerta, Difficile };

// The rule, over the attempts of games and "Su misura" (training, where the table stands
// on the screen, does not count), each answer judged fast or not when it was given (the
// child's threshold then, Velocita), so that a fact's verdict changes only when the fact
// is answered: no attempt, never asked; fewer than kPerGiudicare, too few to judge, and
// the latest result shows: "da confermare" when it was right and fast, "lenta" when right
// but not fast, "incerta" when not right; otherwise at least 80 % right, "sicura" when
// most of the right ones were fast, else "lenta"; at least 50 % right, "incerta"; below
// that, "difficile". A fact shown known also counts as "sicura", however few its
// attempts: every attempt of it right and fast, on at least two days (right and fast the
// first time it was ever asked, and again on a later day). A first sight given before the
// child's speed is known (when "fast" is only the ceiling) is judged at the fact's next
// answer, against the child's own speed; until then it is "da confermare".
inline constexpr std::size_t kRecenti = 5;
inline constexpr std::size_t kPerGiudicare = 3;

// A child's own speed: how long they take to read a question and type an answer they
// know without thinking, from their latest kCampioneVelocita right answers to the facts of
// a rule (a factor 0, 1 or 10) in games and "Su misura". "Fast" is at most twice their
// typical time there, so a slow typist who knows a fact is fast for themselves, while a
// wrong answer is never fast however quick. The threshold is never below kSogliaMinimaMs
// (nobody reads and types a product faster: below it a knowing child would be judged slow
// for a key pressed late) and never above three quarters of the teacher's seconds a
// question (an answer in the last quarter of the time is never fast). Until the child has
// kPerVelocita such answers, it is that ceiling: a first game is judged with the benefit
// of the doubt, and a fact it shows known is confirmed on a later day at the child's own
// speed before it counts as known well.
inline constexpr std::size_t kCampioneVelocita = 9;
inline constexpr std::size_t kPerVelocita = 3;
inline constexpr std::int64_t kSogliaMinimaMs = 2500;

// A fact of a rule: a factor 0, 1 or 10, answered without working out a product.
constexpr bool DiRegola(std::int32_t a, std::int32_t b) {
    return a == 0 || a == 1 || a == 10 || b == 0 || b == 1 || b == 10;
}

class Velocita {
  public:
    // secondi: the seconds a question lasts (the teacher's setting).
    explicit Velocita(std::int32_t secondi = Settings::kDefaultSecondiMax) : secondi_(secondi) {}
    // Takes one attempt, in file order (only right answers to facts of a rule count).
    void Add(const Attempt& attempt);
    // The most milliseconds a right answer takes to be fast, as the answers so far say.
    std::int64_t SogliaMs() const { return soglia_; }
    // The child's own speed is known (kPerVelocita samples): until then SogliaMs is the
    // ceiling.
    bool Nota() const { return next_ >= kPerVelocita; }
    // A right answer within the threshold.
    bool Veloce(const Attempt& attempt) const;
    std::int32_t Secondi() const { return secondi_; }

  private:
    std::int64_t Calcola() const;

    std::int32_t secondi_;
    std::array<std::int64_t, kCampioneVelocita> ms_{};  // a ring: next_ is the oldest when full
    std::size_t next_ = 0;
    std::int64_t soglia_ = Calcola();  // worked out again as each answer counts
};

// The typical time: the median of the times, the mean of the two middle ones for an even
// count (rounded down to the millisecond); nothing for no time.
std::optional<std::int64_t> TempoTipico(std::vector<std::int64_t> ms);

// The rule over a fact's attempts, oldest first (only the latest kRecenti count), with
// the threshold of a child who answers at the given speed (the same for every answer).
Padronanza PadronanzaDi(const std::vector<Attempt>& attemptsOfTheFact, std::int64_t sogliaMs);

struct FactProgress {
    std::int32_t a = 0, b = 0;
    std::size_t attempts = 0;  // all of them, in games and "Su misura"
    std::size_t right = 0;     // all of them
    std::size_t misses = 0;    // wrong or out of time, all of them
    std::size_t timeouts = 0;  // out of time ("tempo scaduto"), all of them
    double lastMiss = 0;       // when the latest miss came
    std::size_t training = 0;  // answers given in training, counted apart
    // The latest kRecenti attempts, oldest first: what the level, the typical time and the
    // recent misses are judged on, so they never disagree.
    Padronanza level = Padronanza::MaiChiesta;
    bool provisional = false;               // fewer than kPerGiudicare attempts: the latest result
    std::optional<std::int64_t> typicalMs;  // of the right ones among them
    std::size_t recentMisses = 0;
    std::size_t recentTimeouts = 0;  // of the recent misses, those out of time
    Esito latest = Esito::Giusta;    // the latest attempt's result
    std::size_t recentFast = 0;      // of the right ones among them, fast when given
};

// A fact's misses among its latest answers in words, the wrong ones apart from those whose
// time ran out: "2 errori, tempo scaduto 1 volta", "1 errore", "tempo scaduto 3 volte".
// mancate counts both; scadute, those out of time among them.
std::string TestoDelleMancate(std::size_t mancate, std::size_t scadute);

class ProgressSummary {
  public:
    explicit ProgressSummary(std::int32_t secondi = Settings::kDefaultSecondiMax)
        : velocita_(secondi) {}
    // Reads the player's record once; secondi: the seconds a question lasts.
    static ProgressSummary Of(const ProgressRecord& record, const std::string& player,
                              std::int32_t secondi = Settings::kDefaultSecondiMax);

    // Takes one attempt, in file order.
    void Add(const Attempt& attempt);

    // The fact as asked (first factor, second factor); a fact never asked has no attempt.
    FactProgress Fact(std::int32_t a, std::int32_t b) const;

    // The facts missed among their latest kRecenti attempts, most such misses first, the
    // latest miss first among equals; at most `most` of them, of the tables of `righe`
    // alone (the rows the progress window shows: a first factor from righe.from to
    // righe.to). A fact now known drops out.
    std::vector<FactProgress> MostMissed(std::size_t most,
                                         TabelleChieste righe = {kFattoreMinimo,
                                                                 kFattoreMassimo}) const;

    // The share of right answers of each day played among the `days` days up to today
    // (whole days since 30 December 1899), oldest first.
    std::vector<std::pair<int, double>> DailyShares(int today, int days) const;

    // The child's speed, as the answers so far tell it.
    const Velocita& VelocitaDelBambino() const { return velocita_; }

  private:
    struct Recent {
        Esito esito = Esito::Giusta;
        std::int64_t ms = 0;
        bool veloce = false;  // right and fast, as judged when it was given
    };
    struct Tally {
        FactProgress counts;
        std::array<Recent, kRecenti> recent{};  // a ring: next_ is the oldest when full
        std::size_t next = 0;
        // Shown known: every attempt right and fast as judged when it was given, and the
        // days of the first and the latest.
        bool sempreVeloce = true;
        std::int32_t primoGiorno = 0, ultimoGiorno = 0;
        // The first attempt, right within the ceiling before the child's speed was known:
        // judged at the next attempt against the child's own speed.
        bool primaDaGiudicare = false;
    };
    void Judge(const Tally& tally, FactProgress& out) const;

    std::map<std::pair<std::int32_t, std::int32_t>, Tally> facts_;
    std::map<int, std::pair<std::size_t, std::size_t>> days_;  // day -> right, all
    Velocita velocita_;
};

}  // namespace Numerella
