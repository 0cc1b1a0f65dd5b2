#include "SuMisura.h"

#include "store/ProgressRecord.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace Numerella {

std::string TestoDaRipassare(std::size_t due, std::size_t sbagliati) {
    if (due == 0) {
        return "Niente da ripassare oggi";
    }
    std::string text =
        due == 1 ? "1 fatto da ripassare oggi" : std::to_string(due) + " fatti da ripassare oggi";
    if (sbagliati > 0) {
        text += sbagliati == 1 ? ", di cui 1 sbagliato"
                               : ", di cui " + std::to_string(sbagliati) + " sbagliati";
    }
    return text;
}

std::string TestoSuMisura(const Calendario& c, std::int32_t from, std::int32_t to,
                          std::int32_t today, bool conSbagliati) {
    const std::vector<Fatto> fatti = FattiDi(from, to);
    if (std::all_of(fatti.begin(), fatti.end(),
                    [&c](const Fatto& f) { return c.Stato(f.first, f.second).nuovo; })) {
        return "Prima partita: Numerella scopre che cosa sai gi\xE0";
    }
    const std::size_t due = c.DaRipassare(from, to, today);
    if (due == 0 && c.InPiazzamento(from, to)) {
        return "Numerella scopre ancora che cosa sai gi\xE0";
    }
    return TestoDaRipassare(due, conSbagliati ? c.Sbagliati(from, to, today) : 0);
}

std::int32_t GiornoDi(double when) {
    return static_cast<std::int32_t>(std::floor(when));
}

std::int32_t StatoFatto::Scadenza(std::int32_t today) const {
    return std::min(ultimoGiorno, today) + kGiorniPerScatola[static_cast<std::size_t>(scatola - 1)];
}

Calendario Calendario::Of(const ProgressRecord& record, const std::string& player,
                          std::int32_t secondi) {
    Calendario c(secondi);
    record.ForEach(player, [&c](const Attempt& t) { c.Add(t); });
    return c;
}

void Calendario::Add(const Attempt& t) {
    if (t.training) {
        return;  // the table was on the screen: it tells nothing of what the child knows
    }
    velocita_.Add(t);
    StatoFatto& f = fatti_[{t.a, t.b}];
    const bool veloce = velocita_.Veloce(t);
    const std::int32_t giorno = GiornoDi(t.when);
    if (t.esito != Esito::Giusta) {
        f.scatola = 1;
        f.daConfermare = f.primaDaGiudicare = false;
    } else if (veloce && f.nuovo) {
        f.scatola = kScatolaGiaNota;
        f.notoSubito = f.daConfermare = true;
        f.primaDaGiudicare = !velocita_.Nota();
        f.primaMs = t.ms;
    } else if (f.daConfermare && f.primaDaGiudicare && !velocita_.Nota() && veloce &&
               giorno <= f.ultimoGiorno) {
        // Again the same day, the child's speed still unknown: the first sight still waits.
    } else if (f.daConfermare) {
        // A first sight given before the child's speed was known is judged now, against it
        // (still unknown: it was not fast for this child).
        const bool primaVeloce =
            !f.primaDaGiudicare || (velocita_.Nota() && f.primaMs <= velocita_.SogliaMs());
        f.primaDaGiudicare = false;
        if (!primaVeloce) {
            // Slow for this child after all: not known at first sight, it is being learnt.
            f.notoSubito = f.daConfermare = false;
            f.scatola = veloce ? 3 : 2;
        } else if (!veloce) {
            f.daConfermare = false;  // not confirmed: it is being learnt
            f.scatola = 2;
        } else if (giorno > f.ultimoGiorno) {  // again on a later day: known well
            f.scatola = std::min(f.scatola + 1, kScatole);
            f.daConfermare = false;
        }
    } else if (veloce) {
        f.scatola = std::min(f.scatola + 1, kScatole);
    } else {
        f.scatola = std::max(f.scatola, 2);
    }
    f.ultimaVeloce = veloce;
    if (f.nuovo) {
        f.incontro = ++incontrati_;
    }
    f.nuovo = false;
    f.ultimoGiorno = giorno;
}

StatoFatto Calendario::Stato(std::int32_t a, std::int32_t b) const {
    const auto it = fatti_.find({a, b});
    return it == fatti_.end() ? StatoFatto{} : it->second;
}

std::size_t Calendario::DaRipassare(std::int32_t from, std::int32_t to, std::int32_t today) const {
    std::size_t due = 0;
    for (const auto& [a, b] : FattiDi(from, to)) {
        due += Stato(a, b).DaRipassare(today) ? 1 : 0;
    }
    return due;
}

std::size_t Calendario::Sbagliati(std::int32_t from, std::int32_t to, std::int32_t today) const {
    std::size_t missed = 0;
    for (const auto& [a, b] : FattiDi(from, to)) {
        const StatoFatto s = Stato(a, b);
        missed += s.DaRipassare(today) && s.scatola == 1 ? 1 : 0;
    }
    return missed;
}

namespace {

// The half of its table a fact lies in (second factor up to 5, or above).
std::int32_t Meta(const Fatto& f) {
    return f.second > 5 ? 1 : 0;
}

}  // namespace

std::size_t FattiDelPiazzamento(std::int32_t from, std::int32_t to) {
    std::set<std::pair<std::int32_t, std::int32_t>> meta;
    std::size_t fatti = 0;
    for (const Fatto& f : FattiDi(from, to)) {
        ++fatti;
        if (!DiRegola(f.first, f.second)) {
            meta.insert({f.first, Meta(f)});
        }
    }
    const std::size_t perGioco = kDomandeSuMisura - kRegolaPiazzamento;
    const std::size_t giochi = std::max<std::size_t>(1, (meta.size() + perGioco - 1) / perGioco);
    return std::min(fatti, giochi * kDomandeSuMisura);
}

bool Calendario::InPiazzamento(std::int32_t from, std::int32_t to) const {
    const std::vector<Fatto> fatti = FattiDi(from, to);
    const auto met =
        static_cast<std::size_t>(std::count_if(fatti.begin(), fatti.end(), [this](const Fatto& f) {
            return !Stato(f.first, f.second).nuovo;
        }));
    return met < FattiDelPiazzamento(from, to);
}

namespace {

// How many facts of each row (first factor) and column (second factor) of the grid, and
// how many of them the child knew at first sight; apart, the same of the facts of a rule
// (all of them) and of the others (by row and column).
struct Righe {
    std::array<std::size_t, kLatoGriglia> riga{}, colonna{}, rigaNota{}, colonnaNota{};
    std::array<std::size_t, kLatoGriglia> rigaProdotto{}, colonnaProdotto{}, rigaProdottoNota{},
        colonnaProdottoNota{};
    std::size_t regola = 0, regolaNota = 0;
    static std::size_t At(std::int32_t factor) {
        return static_cast<std::size_t>(factor - kFattoreMinimo);
    }
    void Add(const Fatto& f, bool noto) {
        ++riga[At(f.first)];
        ++colonna[At(f.second)];
        rigaNota[At(f.first)] += noto ? 1 : 0;
        colonnaNota[At(f.second)] += noto ? 1 : 0;
        if (DiRegola(f.first, f.second)) {
            ++regola;
            regolaNota += noto ? 1 : 0;
        } else {
            ++rigaProdotto[At(f.first)];
            ++colonnaProdotto[At(f.second)];
            rigaProdottoNota[At(f.first)] += noto ? 1 : 0;
            colonnaProdottoNota[At(f.second)] += noto ? 1 : 0;
        }
    }
    // How likely the child knows a fact never asked, from the first sights of its table
    // and of its second factor (one half when nothing is known of them).
    double Probabile(const Fatto& f) const {
        const std::size_t known = rigaNota[At(f.first)] + colonnaNota[At(f.second)];
        const std::size_t met = riga[At(f.first)] + colonna[At(f.second)];
        return static_cast<double>(known + 1) / static_cast<double>(met + 2);
    }
    // Likely known already: a fact of a rule when most of the facts of a rule met were
    // known at first sight; a product when most of the products met of one of its factors
    // (as the first or the second factor: 7 x 2 and 2 x 7 alike) were, two at least.
    bool Saputo(const Fatto& f) const {
        if (DiRegola(f.first, f.second)) {
            return 2 * regolaNota > regola;
        }
        auto sa = [this](std::size_t n) {
            const std::size_t known = rigaProdottoNota[n] + colonnaProdottoNota[n];
            return known >= 2 && 2 * known > rigaProdotto[n] + colonnaProdotto[n];
        };
        return sa(At(f.first)) || sa(At(f.second));
    }
};

// The facts never asked of a placement game, at most `most`: spread over the tables, the
// halves of each table and the second factors, from what the range already holds
// (righe: the facts met) and each pick counting for the next; kRegolaPiazzamento facts of
// a rule, more only when nothing else is left.
std::vector<Fatto> Piazzamento(const std::vector<Fatto>& nuovi, Righe righe,
                               const std::vector<Fatto>& incontrati, std::size_t most) {
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> perCella;
    for (const Fatto& f : incontrati) {
        ++perCella[{f.first, Meta(f)}];
    }
    std::vector<Fatto> regola, altri;
    for (const Fatto& f : nuovi) {
        (DiRegola(f.first, f.second) ? regola : altri).push_back(f);
    }
    const std::size_t altriPresi =
        std::min(altri.size(), most - std::min({kRegolaPiazzamento, regola.size(), most}));
    const std::size_t regolaPresi = std::min(regola.size(), most - altriPresi);
    std::vector<Fatto> out;
    // Each pick is the first by its key: the facts of a rule in the least met table, then
    // column; the others in the least met half-table, the halves alternating from one
    // table to the next, then in the least met column.
    auto pick = [&](std::vector<Fatto>& from, std::size_t n, bool diRegola) {
        auto key = [&](const Fatto& f) {
            const auto cella = perCella.find({f.first, Meta(f)});
            const std::size_t inCella = cella == perCella.end() ? 0 : cella->second;
            const std::size_t riga = righe.riga[Righe::At(f.first)];
            const std::size_t colonna = righe.colonna[Righe::At(f.second)];
            return diRegola
                       ? std::make_tuple(riga, std::size_t{0}, colonna, f)
                       : std::make_tuple(inCella, static_cast<std::size_t>((f.first + Meta(f)) % 2),
                                         colonna, f);
        };
        for (std::size_t taken = 0; taken < n && !from.empty(); ++taken) {
            const auto best = std::min_element(
                from.begin(), from.end(),
                [&key](const Fatto& x, const Fatto& y) { return key(x) < key(y); });
            const Fatto f = *best;
            from.erase(best);
            out.push_back(f);
            righe.Add(f, false);
            ++perCella[{f.first, Meta(f)}];
        }
    };
    pick(altri, altriPresi, false);
    pick(regola, regolaPresi, true);
    return out;
}

// The facts in the order given, one of each table in turn: the first of each table, then
// the second of each, and so on.
std::vector<Fatto> ATurno(const std::vector<std::tuple<double, double, Fatto>>& ordered) {
    std::map<std::int32_t, std::size_t> perTabella;
    std::vector<std::pair<std::size_t, Fatto>> turni;
    for (const auto& e : ordered) {
        const Fatto& f = std::get<Fatto>(e);
        turni.emplace_back(perTabella[f.first]++, f);
    }
    std::stable_sort(turni.begin(), turni.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Fatto> out;
    for (const auto& e : turni) {
        out.push_back(e.second);
    }
    return out;
}

}  // namespace

std::vector<Fatto> Calendario::Piano(std::int32_t from, std::int32_t to, std::int32_t today,
                                     std::size_t count) const {
    struct Candidato {
        std::int32_t chiave;  // due: the day it fell due; not yet due: the day it will
        std::int32_t scatola;
        Fatto fatto;
    };
    // oggi: answered right and fast today, asked again today only when nothing else is left.
    std::vector<Candidato> sbagliati, imparando, saputi, nonAncora, oggi;
    std::vector<Fatto> nuovi, incontrati;
    // The facts met, in the order they were first met, and whether known at first sight.
    std::vector<std::pair<std::uint32_t, bool>> primeViste;
    Righe righe;
    for (const Fatto& f : FattiDi(from, to)) {
        const StatoFatto s = Stato(f.first, f.second);
        if (s.nuovo) {
            nuovi.push_back(f);
            continue;
        }
        incontrati.push_back(f);
        primeViste.emplace_back(s.incontro, s.notoSubito);
        righe.Add(f, s.notoSubito);
        const Candidato c{s.Scadenza(today), s.scatola, f};
        if (!s.DaRipassare(today)) {
            (s.ultimaVeloce && s.ultimoGiorno >= today ? oggi : nonAncora).push_back(c);
        } else if (s.scatola == 1) {
            sbagliati.push_back(c);
        } else {
            (s.scatola < kScatolaSaputa || s.daConfermare ? imparando : saputi).push_back(c);
        }
    }
    // The longest overdue first is the earliest due day first; the soonest due likewise.
    auto byDay = [](const Candidato& x, const Candidato& y) {
        return std::tie(x.chiave, x.scatola, x.fatto) < std::tie(y.chiave, y.scatola, y.fatto);
    };
    std::sort(sbagliati.begin(), sbagliati.end(), byDay);
    std::sort(imparando.begin(), imparando.end(), byDay);
    std::sort(saputi.begin(), saputi.end(), byDay);
    std::sort(nonAncora.begin(), nonAncora.end(), byDay);
    std::sort(oggi.begin(), oggi.end(), byDay);

    std::vector<Fatto> piano;
    auto has = [&piano](const Fatto& f) {
        return std::find(piano.begin(), piano.end(), f) != piano.end();
    };
    // Takes up to `most` more of a group, from where the last take of it ended.
    auto take = [&piano, count](const std::vector<Candidato>& group, std::size_t& next,
                                std::size_t most) {
        for (std::size_t n = 0; n < most && next < group.size() && piano.size() < count;
             ++n, ++next) {
            piano.push_back(group[next].fatto);
        }
    };
    // Takes up to `most` more facts never asked, of which facts of a rule only while the
    // plan holds fewer than `regola` of them (past them, they are left for later).
    std::size_t diRegola = 0;
    auto takeNew = [&piano, &has, &diRegola, count](const std::vector<Fatto>& group,
                                                    std::size_t most, std::size_t regola) {
        for (std::size_t n = 0, at = 0; n < most && at < group.size() && piano.size() < count;
             ++at) {
            const Fatto& f = group[at];
            const bool rule = DiRegola(f.first, f.second);
            if (!has(f) && (!rule || diRegola < regola)) {
                piano.push_back(f);
                diRegola += rule ? 1 : 0;
                ++n;
            }
        }
    };
    const std::size_t all = count;
    std::size_t s = 0, i = 0, k = 0, a = 0, o = 0;
    take(sbagliati, s, kMassimoSbagliati);

    // The facts never asked that fill what is left, before (prima) and after (dopo) the
    // facts answered right and fast today.
    std::vector<Fatto> prima = nuovi, dopo;
    const std::size_t piazzamento = FattiDelPiazzamento(from, to);
    if (incontrati.size() < piazzamento) {
        takeNew(Piazzamento(nuovi, righe, incontrati, count - piano.size()), all, all);
    } else {
        // What the placement found: the share of the first facts met known at first sight.
        std::sort(primeViste.begin(), primeViste.end());
        const auto noti = std::count_if(
            primeViste.begin(), primeViste.begin() + static_cast<std::ptrdiff_t>(piazzamento),
            [](const auto& e) { return e.second; });
        const bool verifica =
            static_cast<double>(noti) >= kQuotaVerifica * static_cast<double>(piazzamento);
        // What falls due by tomorrow.
        std::size_t presto = 0;
        for (const auto* group : {&sbagliati, &imparando, &saputi, &nonAncora, &oggi}) {
            presto += static_cast<std::size_t>(
                std::count_if(group->begin(), group->end(), [today](const Candidato& c) {
                    // Tomorrow, counted wide: a hand-set day may be the last.
                    return std::int64_t{c.chiave} <= std::int64_t{today} + 1;
                }));
        }
        if (verifica) {
            // Checks: the least likely known first, the hardest first among equals.
            std::vector<std::tuple<double, double, Fatto>> scelti;
            for (const Fatto& f : nuovi) {
                scelti.emplace_back(righe.Probabile(f), -PesoDi(f.first, f.second), f);
            }
            std::sort(scelti.begin(), scelti.end());
            for (std::size_t n = 0; n < scelti.size(); ++n) {
                prima[n] = std::get<Fatto>(scelti[n]);
            }
            // kMassimoNuovi before what is being learnt and confirmed, and more as long as
            // what falls due by tomorrow stays within two games' worth (kTettoRipasso), so
            // the count due never runs away. A check of a fact of a rule tells little more
            // than its rule's others did: two a game, as in the placement.
            const std::size_t quota =
                std::max(kMinimoNuovi, kTettoRipasso - std::min(kTettoRipasso, presto));
            const std::size_t before = piano.size();
            takeNew(prima, std::min(kMassimoNuovi, quota), kRegolaPiazzamento);
            const std::size_t presi = piano.size() - before;
            take(imparando, i, all);
            takeNew(prima, quota - presi, kRegolaPiazzamento);
            take(saputi, k, all);
        } else {
            // Teaching: the facts likely not known yet, kMinimoNuovi to kMassimoNuovi a
            // game, the likeliest known and the easiest first; the facts likely known
            // already are checks, in the room that is left (the least likely first, two of
            // a rule a game); both one of each table in turn.
            std::vector<std::tuple<double, double, Fatto>> insegnare, verificare;
            for (const Fatto& f : nuovi) {
                const double p = righe.Probabile(f), peso = PesoDi(f.first, f.second);
                if (righe.Saputo(f)) {
                    verificare.emplace_back(p, -peso, f);
                } else {
                    insegnare.emplace_back(-p, peso, f);
                }
            }
            std::sort(insegnare.begin(), insegnare.end());
            std::sort(verificare.begin(), verificare.end());
            const std::vector<Fatto> daInsegnare = ATurno(insegnare),
                                     daVerificare = ATurno(verificare);
            // Four while the facts missed lately are few, three while they fit in a game,
            // two beyond.
            const std::size_t quota = sbagliati.size() <= kSbagliatiPerQuattro ? kMassimoNuovi
                                      : sbagliati.size() <= kMassimoSbagliati  ? kMassimoNuovi - 1
                                                                               : kMinimoNuovi;
            const std::size_t before = piano.size();
            takeNew(daInsegnare, kMinimoNuovi, all);
            takeNew(daVerificare, kMinimoNuovi - std::min(kMinimoNuovi, piano.size() - before),
                    all);  // never fewer than two new facts a game
            const std::size_t presi = piano.size() - before;
            take(imparando, i, all);
            takeNew(daInsegnare, quota - std::min(quota, presi), all);
            take(saputi, k, all);
            takeNew(daVerificare, all, kRegolaPiazzamento);
            prima = daVerificare;
            dopo = daInsegnare;
        }
    }
    take(imparando, i, all);
    take(saputi, k, all);
    take(sbagliati, s, all);
    take(nonAncora, a, all);
    takeNew(prima, all, all);
    take(oggi, o, all);
    takeNew(dopo, all, all);
    return piano;
}

namespace {

bool InOrdine(const std::vector<Fatto>& shuffled, const std::vector<Fatto>& chosen) {
    if (shuffled.size() > 1 && shuffled == chosen) {
        return true;
    }
    for (std::size_t i = 1; i < shuffled.size(); ++i) {
        if (shuffled[i].first == shuffled[i - 1].first &&
            shuffled[i].second == shuffled[i - 1].second + 1) {
            return true;  // counting on: 2 x 3, then 2 x 4
        }
    }
    return false;
}

}  // namespace

std::vector<Fatto> Mescola(std::vector<Fatto> piano, Generator& generator) {
    const std::vector<Fatto> chosen = piano;
    std::vector<Fatto> best = piano;
    for (int tries = 0; tries < 100; ++tries) {
        // Fisher-Yates, each draw from the game's generator.
        for (std::size_t i = piano.size(); i > 1; --i) {
            const auto j =
                static_cast<std::size_t>(generator.RandomRange(0, static_cast<std::int64_t>(i)));
            std::swap(piano[i - 1], piano[j]);
        }
        if (!InOrdine(piano, chosen)) {
            return piano;
        }
        best = piano;
    }
    // Only draws that keep giving the same (a test's script) get here: the facts from the
    // last down to the first never count on.
    std::sort(best.begin(), best.end(), std::greater<>());
    return best;
}

}  // namespace Numerella
