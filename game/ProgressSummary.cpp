/*
 * Turns a child's attempts, taken one at a time from the oldest, into a verdict on each
 * multiplication and a share of right answers for each day. Add updates the tallies and, through
 * Velocita, a threshold for a fast answer that follows the child's own pace. The verdicts are not
 * stored: Fact works them out on request through Judge and LevelAndTypical, and MostMissed goes
 * through Fact. Attempts must come in order of time, since the threshold, the latest results and
 * the comparison of days all depend on it.
 */
#include "ProgressSummary.h"

#include "store/ProgressRecord.h"

#include <algorithm>
#include <cmath>

namespace Numerella {

// The median, taken on a copy so the caller's order stays. With an even count it is the mean of
// the middle two, rounded down: 900 and 1201 give 1050.
std::optional<std::int64_t> TempoTipico(std::vector<std::int64_t> ms) {
    if (ms.empty()) {
        return std::nullopt;
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t half = ms.size() / 2;
    return ms.size() % 2 ? ms[half] : (ms[half - 1] + ms[half]) / 2;
}

void Velocita::Add(const Attempt& t) {
    if (t.training || t.esito != Esito::Giusta || !DiRegola(t.a, t.b)) {
        return;
    }
    // A ring: once full, the newest time replaces the oldest, so the threshold follows the child's
    // present speed.
    ms_[next_ % kCampioneVelocita] = t.ms;
    ++next_;
    soglia_ = Calcola();
}

std::int64_t Velocita::Calcola() const {
    // Three quarters of the time, in whole milliseconds (secondi is at least one in any
    // settings the game plays).
    const std::int64_t ceiling = std::max<std::int64_t>(secondi_, 1) * 750;
    if (next_ < kPerVelocita) {
        return ceiling;
    }
    // Until the ring is full only its first slots hold times; their order does not matter to the
    // median.
    const std::size_t held = std::min(next_, kCampioneVelocita);
    const std::int64_t typical = *TempoTipico(
        std::vector<std::int64_t>(ms_.begin(), ms_.begin() + static_cast<std::ptrdiff_t>(held)));
    // Twice the typical time, kept between the minimum and the ceiling. With 10 seconds the
    // ceiling is 7500: a typical 5000 would give 10000 and is cut to 7500. The ceiling is itself
    // raised to the minimum, so a very short time limit cannot push the threshold below it.
    return std::min(std::max(2 * typical, kSogliaMinimaMs), std::max(ceiling, kSogliaMinimaMs));
}

bool Velocita::Veloce(const Attempt& t) const {
    return t.esito == Esito::Giusta && t.ms <= SogliaMs();
}

namespace {

struct Giudicata {
    Esito esito;
    std::int64_t ms;
    bool veloce;  // right and fast, as judged when given
};

// The rule over the latest attempts, oldest first: the verdict and the typical time of
// the right ones.
std::pair<Padronanza, std::optional<std::int64_t>> LevelAndTypical(
    const std::vector<Giudicata>& recents) {
    if (recents.empty()) {
        return {Padronanza::MaiChiesta, std::nullopt};
    }
    std::vector<std::int64_t> rightTimes;
    std::size_t fast = 0;
    for (const Giudicata& g : recents) {
        if (g.esito == Esito::Giusta) {
            rightTimes.push_back(g.ms);
            fast += g.veloce ? 1 : 0;
        }
    }
    // The count is taken before rightTimes is moved from on the next statement.
    const std::size_t n = recents.size(), right = rightTimes.size();
    const std::optional<std::int64_t> typical = TempoTipico(std::move(rightTimes));
    if (n < kPerGiudicare) {
        // Too few to judge: the latest result, never "sicura" nor "difficile".
        const Giudicata& last = recents.back();
        return {last.esito != Esito::Giusta ? Padronanza::Incerta
                : last.veloce               ? Padronanza::DaConfermare
                                            : Padronanza::Lenta,
                typical};
    }
    // Four fifths right, in whole numbers: 4 of 5 passes, as 20 >= 20. Then more than half of the
    // right ones must be fast: 3 of 4 gives Sicura, 2 of 4 gives Lenta.
    if (right * 5 >= n * 4) {
        return {2 * fast > right ? Padronanza::Sicura : Padronanza::Lenta, typical};
    }
    // Below that, 3 right of 5 is Incerta and 2 of 5 is Difficile.
    return {right * 2 >= n ? Padronanza::Incerta : Padronanza::Difficile, typical};
}

}  // namespace

// Applies one given threshold to all the attempts, unlike ProgressSummary, which keeps each
// judgement as made at the time. Training is dropped before the cut to the latest kRecenti, so it
// takes no place among them.
Padronanza PadronanzaDi(const std::vector<Attempt>& attempts, std::int64_t sogliaMs) {
    std::vector<Giudicata> recents;
    for (const Attempt& t : attempts) {
        if (!t.training) {
            recents.push_back({t.esito, t.ms, t.esito == Esito::Giusta && t.ms <= sogliaMs});
        }
    }
    if (recents.size() > kRecenti) {
        recents.erase(recents.begin(), recents.end() - static_cast<std::ptrdiff_t>(kRecenti));
    }
    return LevelAndTypical(recents).first;
}

ProgressSummary ProgressSummary::Of(const ProgressRecord& record, const std::string& player,
                                    std::int32_t secondi) {
    ProgressSummary summary(secondi);
    record.ForEach(player, [&summary](const Attempt& t) { summary.Add(t); });
    return summary;
}

void ProgressSummary::Add(const Attempt& t) {
    Tally& tally = facts_[{t.a, t.b}];
    FactProgress& c = tally.counts;
    c.a = t.a;
    c.b = t.b;
    const auto day = static_cast<std::int32_t>(std::floor(t.when));
    // Counted before training is set apart, so the daily shares include it.
    auto& [dayRight, dayAll] = days_[day];
    dayRight += t.esito == Esito::Giusta ? 1 : 0;
    ++dayAll;
    if (t.training) {
        ++c.training;  // counted apart: the table stood on the screen
        return;
    }
    // The answer enters the sample first, so it is judged by a threshold that already takes it
    // into account.
    velocita_.Add(t);
    bool veloce = velocita_.Veloce(t);
    if (c.attempts == 0) {
        tally.primoGiorno = day;
        // A fast first answer given while the child's speed is unknown has only met the general
        // ceiling, so its judgement is put off to a later attempt at the same pair.
        tally.primaDaGiudicare = veloce && !velocita_.Nota();
    } else if (tally.primaDaGiudicare &&
               (velocita_.Nota() || day > tally.ultimoGiorno || !veloce)) {
        // The first sight, against the child's own speed (still unknown on a later day:
        // not fast for this child); it is still among the latest attempts.
        tally.primaDaGiudicare = false;
        const bool primaVeloce = velocita_.Nota() && tally.recent[0].ms <= velocita_.SogliaMs();
        // Slot 0 holds the first attempt until more than kRecenti have been written.
        if (tally.next <= kRecenti) {
            tally.recent[0].veloce = primaVeloce;
        }
        // Overwriting loses nothing: a slow or missed answer settles the wait at once, so those in
        // between were all fast.
        tally.sempreVeloce = primaVeloce;
    }
    tally.ultimoGiorno = day;
    tally.sempreVeloce = tally.sempreVeloce && veloce;
    ++c.attempts;
    if (t.esito == Esito::Giusta) {
        ++c.right;
    } else {
        ++c.misses;
        c.timeouts += t.esito == Esito::Scaduta ? 1 : 0;
        c.lastMiss = std::max(c.lastMiss, t.when);
    }
    tally.recent[tally.next % kRecenti] = {t.esito, t.ms, veloce};
    ++tally.next;
}

// Adds to the recent counts in out, which must come in at zero; Add leaves them untouched in the
// tally's counts.
void ProgressSummary::Judge(const Tally& tally, FactProgress& out) const {
    std::vector<Giudicata> recents;
    const std::size_t held = std::min(tally.next, kRecenti);
    // Walks the ring from the oldest kept. If kRecenti were 5 and next 7, i would run from 2 to 6,
    // reading slots 2, 3, 4, 0, 1.
    for (std::size_t i = tally.next - held; i < tally.next; ++i) {
        const Recent& r = tally.recent[i % kRecenti];
        recents.push_back({r.esito, r.ms, r.veloce});
        out.recentMisses += r.esito == Esito::Giusta ? 0 : 1;
        out.recentTimeouts += r.esito == Esito::Scaduta ? 1 : 0;
        out.latest = r.esito;
        out.recentFast += r.esito == Esito::Giusta && r.veloce ? 1 : 0;
    }
    std::tie(out.level, out.typicalMs) = LevelAndTypical(recents);
    out.provisional = !recents.empty() && recents.size() < kPerGiudicare;
    if (tally.sempreVeloce && !tally.primaDaGiudicare && tally.ultimoGiorno > tally.primoGiorno) {
        out.level = Padronanza::Sicura;  // shown known, and again on a later day
        out.provisional = false;
    }
}

// A pair never met gives a default result carrying just its factors.
FactProgress ProgressSummary::Fact(std::int32_t a, std::int32_t b) const {
    const auto it = facts_.find({a, b});
    if (it == facts_.end()) {
        FactProgress none;
        none.a = a;
        none.b = b;
        return none;
    }
    FactProgress out = it->second.counts;
    Judge(it->second, out);
    return out;
}

std::vector<FactProgress> ProgressSummary::MostMissed(std::size_t most,
                                                      TabelleChieste righe) const {
    std::vector<FactProgress> missed;
    for (const auto& [fact, tally] : facts_) {
        if (fact.first < righe.from || fact.first > righe.to) {
            continue;  // a row not shown: chosen before the first `most` are taken
        }
        const FactProgress f = Fact(fact.first, fact.second);
        // Misses that have left the latest attempts no longer count here, whatever the total.
        if (f.recentMisses > 0) {
            missed.push_back(f);
        }
    }
    std::stable_sort(missed.begin(), missed.end(),
                     [](const FactProgress& x, const FactProgress& y) {
                         // Most recent misses first, then the later last miss; full ties keep the
                         // order of facts_.
                         return x.recentMisses != y.recentMisses ? x.recentMisses > y.recentMisses
                                                                 : x.lastMiss > y.lastMiss;
                     });
    if (missed.size() > most) {
        missed.resize(most);
    }
    return missed;
}

std::string TestoDelleMancate(std::size_t mancate, std::size_t scadute) {
    // The expired ones are part of mancate; the cap keeps the unsigned subtraction below from
    // wrapping. With 3 and 1 the text is "2 errori, tempo scaduto 1 volta"; with none missed it is
    // empty.
    scadute = std::min(scadute, mancate);
    std::string out;
    if (const std::size_t wrong = mancate - scadute; wrong > 0) {
        out = std::to_string(wrong) + (wrong == 1 ? " errore" : " errori");
    }
    if (scadute > 0) {
        out += (out.empty() ? "" : ", ") + std::string("tempo scaduto ") + std::to_string(scadute) +
               (scadute == 1 ? " volta" : " volte");
    }
    return out;
}

std::vector<std::pair<int, double>> ProgressSummary::DailyShares(int today, int days) const {
    std::vector<std::pair<int, double>> out;
    // The window includes today: for today 100 and 7 days it runs from 94 to 100. Days without
    // attempts are absent, so the divisor is at least one.
    for (auto it = days_.lower_bound(today - days + 1); it != days_.end() && it->first <= today;
         ++it) {
        out.emplace_back(it->first, static_cast<double>(it->second.first) /
                                        static_cast<double>(it->second.second));
    }
    return out;
}

}  // namespace Numerella
