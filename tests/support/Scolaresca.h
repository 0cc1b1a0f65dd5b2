// A classroom of simulated children playing "Su misura" through the real session and
// rules (no window): two games a school day, Monday to Friday, the tables 2 to 10 (99
// facts; Piccolo the tables 2 to 5, 44 facts) at ten seconds a question. Each child answers from a
// seeded model; what they are asked comes from the schedule of this program, or from the schedule
// it had before it placed a new child and judged each child by their own speed (kept below as Ieri,
// to compare). The benchmark prints what each child reached and when; the tests hold the goals and
// the first games.
#pragma once

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Asked.h"
#include "game/GameRules.h"
#include "game/NoWindow.h"
#include "game/Session.h"
#include "store/Fatti.h"
#include "store/ProgramFiles.h"

namespace Scolaresca {

using Numerella::Attempt;
using Numerella::Esito;
using Numerella::Fatto;

inline constexpr std::int32_t kDaTabellina = 2, kATabellina = 10, kSecondi = 10;
inline constexpr std::int32_t kPrimoLunedi = 46006;  // Monday 15 December 2025

// --- The schedule as it was: a fixed 4 s for "fast", a fact right and fast at first sight
// straight to box 3, two new facts a game, the easiest first, and "sai bene" only from
// three answers of which 80 % right with a typical time of at most 4 s. ---------------------
namespace Ieri {

inline constexpr std::int64_t kLentezzaMs = 4000;
inline constexpr std::array<std::int32_t, 5> kGiorni = {0, 1, 3, 7, 21};

struct Stato {
    bool nuovo = true;
    std::int32_t scatola = 1, ultimo = 0;
    std::int32_t Scadenza(std::int32_t oggi) const {
        return std::min(ultimo, oggi) + kGiorni[static_cast<std::size_t>(scatola - 1)];
    }
};

class Calendario {
  public:
    void Add(const Attempt& t) {
        if (t.training) {
            return;
        }
        Stato& f = fatti_[{t.a, t.b}];
        const bool veloce = t.esito == Esito::Giusta && t.ms <= kLentezzaMs;
        if (t.esito != Esito::Giusta) {
            f.scatola = 1;
        } else if (veloce && f.nuovo) {
            f.scatola = 3;
        } else if (veloce) {
            f.scatola = std::min(f.scatola + 1, 5);
        } else if (f.scatola == 1) {
            f.scatola = 2;
        }
        f.nuovo = false;
        f.ultimo = Numerella::GiornoDi(t.when);
        tentativi_[{t.a, t.b}].push_back(t);
    }
    Stato Of(const Fatto& f) const {
        const auto it = fatti_.find(f);
        return it == fatti_.end() ? Stato{} : it->second;
    }
    std::size_t DaRipassare(std::int32_t oggi) const {
        std::size_t n = 0;
        for (const Fatto& f : Numerella::FattiDi(kDaTabellina, kATabellina)) {
            const Stato s = Of(f);
            n += !s.nuovo && s.Scadenza(oggi) <= oggi ? 1 : 0;
        }
        return n;
    }
    bool SaiBene(const Fatto& f) const {
        const auto it = tentativi_.find(f);
        return it != tentativi_.end() &&
               Numerella::PadronanzaDi(it->second, kLentezzaMs) == Numerella::Padronanza::Sicura;
    }
    std::vector<Fatto> Piano(std::int32_t oggi) const {
        struct C {
            std::int32_t chiave, scatola;
            double peso;
            Fatto f;
        };
        std::vector<C> sbagliati, nuovi, ripasso, nonAncora;
        for (const Fatto& f : Numerella::FattiDi(kDaTabellina, kATabellina)) {
            const Stato s = Of(f);
            if (s.nuovo) {
                nuovi.push_back({0, 1, Numerella::PesoDi(f.first, f.second), f});
            } else if (s.Scadenza(oggi) <= oggi) {
                (s.scatola == 1 ? sbagliati : ripasso)
                    .push_back({s.Scadenza(oggi), s.scatola, 0, f});
            } else {
                nonAncora.push_back({s.Scadenza(oggi), s.scatola, 0, f});
            }
        }
        auto byDay = [](const C& x, const C& y) {
            return std::tie(x.chiave, x.scatola, x.f) < std::tie(y.chiave, y.scatola, y.f);
        };
        std::sort(sbagliati.begin(), sbagliati.end(), byDay);
        std::sort(nuovi.begin(), nuovi.end(), [](const C& x, const C& y) {
            return std::tie(x.peso, x.f) < std::tie(y.peso, y.f);
        });
        std::sort(ripasso.begin(), ripasso.end(), byDay);
        std::sort(nonAncora.begin(), nonAncora.end(), byDay);
        std::vector<Fatto> piano;
        auto take = [&piano](const std::vector<C>& g, std::size_t& next, std::size_t most) {
            for (std::size_t n = 0; n < most && next < g.size() && piano.size() < 10; ++n, ++next) {
                piano.push_back(g[next].f);
            }
        };
        std::size_t s = 0, n = 0, r = 0, a = 0;
        take(sbagliati, s, 6);
        take(nuovi, n, 2);
        take(ripasso, r, 10);
        take(sbagliati, s, 10);
        take(nuovi, n, 10);
        take(nonAncora, a, 10);
        return piano;
    }

  private:
    std::map<Fatto, Stato> fatti_;
    std::map<Fatto, std::vector<Attempt>> tentativi_;
};

}  // namespace Ieri

// --- The children ---------------------------------------------------------------------------

enum class Tipo { Forte, Debole, Lenta, Nuovo, Regole, Piccolo };

// The tables a child plays: Piccolo, a new child, the tables 2 to 5; the others 2 to 10.
inline std::pair<std::int32_t, std::int32_t> Tabelline(Tipo tipo) {
    return {kDaTabellina, tipo == Tipo::Piccolo ? 5 : kATabellina};
}

// What a child knows, and how they answer.
class Bambino {
  public:
    Bambino(Tipo tipo, std::uint32_t seme) : tipo_(tipo), caso_(seme) {}

    // The facts the child gets wrong until corrected on three different days.
    bool DaImparare(const Fatto& f) const {
        const auto [a, b] = f;
        switch (tipo_) {
            case Tipo::Debole:
                return (a == 7 || a == 8) && b >= 4 && b <= 9;
            case Tipo::Regole:  // knows only what needs no product: x 0, x 1, x 10
                return !Numerella::DiRegola(a, b);
            case Tipo::Nuovo:
            case Tipo::Piccolo: {
                auto noto = [](std::int32_t n) {
                    return n == 0 || n == 1 || n == 2 || n == 5 || n == 10;
                };
                return !noto(a) && !noto(b);
            }
            default:
                return false;
        }
    }
    // Knows the fact now.
    bool Sa(const Fatto& f) const {
        if (!DaImparare(f)) {
            return true;
        }
        const auto it = corretto_.find(f);
        return it != corretto_.end() && it->second.size() >= 3;
    }
    // The answer to a question on a day: right or not, and the milliseconds it took.
    std::pair<bool, std::int64_t> Risponde(const Fatto& f, std::int32_t giorno) {
        auto tra = [this](std::int64_t lo, std::int64_t hi) {
            return std::uniform_int_distribution<std::int64_t>(lo, hi)(caso_);
        };
        if (!Sa(f)) {
            // Debole: wrong 70 % of the time, right with a slow guess otherwise; Nuovo: wrong.
            const bool giusta =
                tipo_ == Tipo::Debole && std::uniform_real_distribution<double>(0, 1)(caso_) >= 0.7;
            if (!giusta) {
                corretto_[f].insert(giorno);  // the game shows the right product
            }
            return {giusta, giusta ? tra(5000, 6500) : tra(2000, 6000)};
        }
        if (DaImparare(f)) {
            return {true, tra(2700, 3300)};  // learnt: right in about 3 s
        }
        if (tipo_ == Tipo::Lenta) {
            // A slow typist: 4 s on what needs no product, 5 to 7 s on the others.
            return {true,
                    Numerella::DiRegola(f.first, f.second) ? tra(3800, 4200) : tra(5000, 7000)};
        }
        return {true, tra(1500, 2500)};
    }

  private:
    Tipo tipo_;
    std::mt19937 caso_;
    std::map<Fatto, std::set<std::int32_t>> corretto_;  // the days a fact was corrected
};

// What is known of a child after each game.
struct Dopo {
    std::vector<Fatto> piano;                 // as planned
    bool piazzamento = false;                 // the game was one of the placement
    std::size_t daRipassare = 0;              // due before the game
    std::array<std::size_t, 6> perScatola{};  // of them, by box (this program's schedule)
    std::size_t saiBene = 0;                  // facts known well after it
    std::size_t chiesti = 0;                  // facts asked at least once after it
    std::size_t nuoviIgnoti = 0;      // facts asked for the first time the child did not know
    std::size_t ignotiInAttesa = 0;   // before the game: facts never asked the child does not know
    std::size_t tabelleNuove = 0;     // the tables of the facts asked for the first time
    std::size_t tabelleInAttesa = 0;  // before the game: the tables with facts never asked
    // Facts planned that were answered right and fast earlier the same day.
    std::size_t velociRipetuti = 0;
    std::size_t nuovi = 0;                            // facts asked for the first time
    std::size_t deboliChiesti = 0, deboliSaputi = 0;  // of the facts to learn
};

// One child's games, planned by this program's schedule or by Ieri's.
inline std::vector<Dopo> Gioca(Tipo tipo, bool ieri, std::size_t giochi, std::uint32_t seme = 1) {
    using namespace Numerella;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const auto [da, a] = Tabelline(tipo);
    {
        std::FILE* ini = std::fopen((folder + "Numerella.Ini").c_str(), "wb");
        const std::string testo = "[PARAMETRI]\r\nTabellinaMin=" + std::to_string(da) +
                                  "\r\nTabellinaMax=" + std::to_string(a) + "\r\nSecondiMax=10\r\n";
        std::fputs(testo.c_str(), ini);
        std::fclose(ini);
    }
    double now = kPrimoLunedi + 0.4;
    std::int64_t steady = 0;
    GameEnvironment env;
    env.now = [&now] { return now; };
    env.steadyMs = [&steady] { return steady; };
    env.timeToStr = [](double) { return std::string("10:00:00"); };
    env.seed = [seme] { return std::uint64_t{seme}; };
    Session session(ProgramFiles::BesideExecutable(folder + "Numerella"), env);
    const std::string nome = "Alunno";
    session.SignIn(nome);
    NoWindow window;
    GameRules rules(window, session, session.Environment());
    Bambino bambino(tipo, seme);
    Ieri::Calendario vecchio;
    const std::vector<Fatto> tutti = FattiDi(da, a);
    std::set<Fatto> chiesti;
    std::map<Fatto, std::int32_t> veloce;  // facts answered right and fast: the day
    std::vector<Dopo> out;
    std::int32_t giorno = kPrimoLunedi;
    for (std::size_t g = 0; g < giochi; ++g) {
        if (g > 0 && g % 2 == 0) {
            giorno += giorno % 7 == 6 ? 3 : 1;  // Friday (day % 7 == 6) to Monday
        }
        now = giorno + 0.4 + 0.05 * static_cast<double>(g % 2);
        Dopo d;
        d.daRipassare = ieri ? vecchio.DaRipassare(giorno) : DaRipassareOggi(session, nome);
        if (!ieri) {
            const Calendario c = CalendarioDi(session, nome);
            d.piazzamento = c.InPiazzamento(da, a);
            for (const Fatto& f : tutti) {
                const StatoFatto st = c.Stato(f.first, f.second);
                if (st.DaRipassare(giorno)) {
                    ++d.perScatola[static_cast<std::size_t>(st.scatola)];
                }
            }
        }
        std::set<std::int32_t> tabelleInAttesa;
        for (const Fatto& f : tutti) {
            if (!chiesti.contains(f)) {
                d.ignotiInAttesa += bambino.Sa(f) ? 0 : 1;
                tabelleInAttesa.insert(f.first);
            }
        }
        d.tabelleInAttesa = tabelleInAttesa.size();
        d.piano = ieri ? vecchio.Piano(giorno) : PianoSuMisura(session);
        for (const Fatto& f : d.piano) {
            const auto v = veloce.find(f);
            d.velociRipetuti += v != veloce.end() && v->second == giorno ? 1 : 0;
        }
        std::set<std::int32_t> tabelleNuove;
        rules.GiocaSuMisura(session.Impostazioni(), session.NomeGiocatore(), d.piano);
        for (int q = 0; q < 10; ++q) {
            const Fatto f{rules.Fattore1(), rules.Fattore2()};
            if (!chiesti.contains(f)) {
                d.nuoviIgnoti += bambino.Sa(f) ? 0 : 1;
                tabelleNuove.insert(f.first);
            }
            chiesti.insert(f);
            const auto [giusta, ms] = bambino.Risponde(f, giorno);
            // Right and fast as the schedule judged it when given (the child's own speed).
            const Attempt risposta{nome,          now, false, f.first, f.second, f.first * f.second,
                                   Esito::Giusta, ms,  true};
            if (giusta &&
                (ieri ? ms <= Ieri::kLentezzaMs
                      : CalendarioDi(session, nome).VelocitaDelBambino().Veloce(risposta))) {
                veloce[f] = giorno;
            } else {
                veloce.erase(f);
            }
            steady += ms;
            now += 0.0001;
            rules.PnNumero0Click(giusta ? f.first * f.second : f.first * f.second + 1);
            vecchio.Add(Attempt{nome, now, false, f.first, f.second,
                                giusta ? f.first * f.second : f.first * f.second + 1,
                                giusta ? Esito::Giusta : Esito::Sbagliata, ms, true});
        }
        const ProgressSummary sommario = SommarioDi(session, nome);
        for (const Fatto& f : tutti) {
            const bool sa = ieri ? vecchio.SaiBene(f)
                                 : sommario.Fact(f.first, f.second).level == Padronanza::Sicura;
            d.saiBene += sa ? 1 : 0;
            if (bambino.DaImparare(f)) {
                d.deboliChiesti += chiesti.contains(f) ? 1 : 0;
                d.deboliSaputi += sa ? 1 : 0;
            }
        }
        d.chiesti = chiesti.size();
        d.tabelleNuove = tabelleNuove.size();
        d.nuovi = chiesti.size() - (out.empty() ? 0 : out.back().chiesti);
        out.push_back(std::move(d));
    }
    return out;
}

// The first game (1-based) after which a condition holds; nothing when it never does.
inline std::optional<std::size_t> Primo(const std::vector<Dopo>& giochi,
                                        const std::function<bool(const Dopo&)>& vale) {
    for (std::size_t g = 0; g < giochi.size(); ++g) {
        if (vale(giochi[g])) {
            return g + 1;
        }
    }
    return std::nullopt;
}

// The most a measure reached over the games from the one at `from` (0-based) on.
inline std::size_t Massimo(const std::vector<Dopo>& giochi, std::size_t from,
                           std::size_t Dopo::*misura) {
    std::size_t most = 0;
    for (std::size_t g = from; g < giochi.size(); ++g) {
        most = std::max(most, giochi[g].*misura);
    }
    return most;
}

// The fewest facts new to the child (never asked, not known) that a game from the one at
// `from` (0-based) on brought, among the games before which at least two were waiting.
inline std::size_t MinimoIgnoti(const std::vector<Dopo>& giochi, std::size_t from) {
    std::size_t least = SIZE_MAX;
    for (std::size_t g = from; g < giochi.size(); ++g) {
        if (giochi[g].ignotiInAttesa >= 2) {
            least = std::min(least, giochi[g].nuoviIgnoti);
        }
    }
    return least == SIZE_MAX ? 0 : least;
}

// The games from the one at `from` on whose facts asked for the first time (two or more)
// all came from one table while another table had facts never asked.
inline std::size_t NuoviDaUnaTabella(const std::vector<Dopo>& giochi, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t g = from; g < giochi.size(); ++g) {
        n += giochi[g].nuovi >= 2 && giochi[g].tabelleNuove < 2 && giochi[g].tabelleInAttesa >= 2
                 ? 1
                 : 0;
    }
    return n;
}

// The facts planned, over all the games, that were answered right and fast earlier the
// same day.
inline std::size_t VelociRipetuti(const std::vector<Dopo>& giochi) {
    std::size_t n = 0;
    for (const Dopo& d : giochi) {
        n += d.velociRipetuti;
    }
    return n;
}

// How many games the placement took.
inline std::size_t GiochiDiPiazzamento(const std::vector<Dopo>& giochi) {
    return static_cast<std::size_t>(
        std::count_if(giochi.begin(), giochi.end(), [](const Dopo& d) { return d.piazzamento; }));
}

}  // namespace Scolaresca
