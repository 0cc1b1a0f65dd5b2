#include "SuMisura.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

std::int32_t GiornoDi(double when) {
    return static_cast<std::int32_t>(std::floor(when));
}

std::int32_t StatoFatto::Scadenza(std::int32_t today) const {
    return std::min(ultimoGiorno, today) + kGiorniPerScatola[static_cast<std::size_t>(scatola - 1)];
}

Calendario Calendario::Of(const ProgressRecord& record, const std::string& player) {
    Calendario c;
    record.ForEach(player, [&c](const Attempt& t) { c.Add(t); });
    return c;
}

void Calendario::Add(const Attempt& t) {
    if (t.training) {
        return;  // the table was on the screen: it tells nothing of what the child knows
    }
    StatoFatto& f = fatti_[{t.a, t.b}];
    const bool veloce = t.esito == Esito::Giusta && t.ms <= kLentezzaMs;
    if (t.esito != Esito::Giusta) {
        f.scatola = 1;
    } else if (veloce && f.nuovo) {
        f.scatola = kScatolaGiaNota;
    } else if (veloce) {
        f.scatola = std::min(f.scatola + 1, kScatole);
    } else if (f.scatola == 1) {
        f.scatola = 2;
    }
    f.nuovo = false;
    f.ultimoGiorno = GiornoDi(t.when);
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

std::vector<Fatto> Calendario::Piano(std::int32_t from, std::int32_t to, std::int32_t today,
                                     std::size_t count) const {
    struct Candidato {
        std::int32_t chiave;  // due: the day it fell due; not yet due: the day it will
        std::int32_t scatola;
        double peso;
        Fatto fatto;
    };
    std::vector<Candidato> sbagliati, nuovi, ripasso, nonAncora;
    for (const Fatto& f : FattiDi(from, to)) {
        const StatoFatto s = Stato(f.first, f.second);
        if (s.nuovo) {
            nuovi.push_back({0, 1, PesoDi(f.first, f.second), f});
        } else if (s.DaRipassare(today)) {
            (s.scatola == 1 ? sbagliati : ripasso).push_back({s.Scadenza(today), s.scatola, 0, f});
        } else {
            nonAncora.push_back({s.Scadenza(today), s.scatola, 0, f});
        }
    }
    // The longest overdue first is the earliest due day first; the soonest due likewise.
    auto byDay = [](const Candidato& x, const Candidato& y) {
        return std::tie(x.chiave, x.scatola, x.fatto) < std::tie(y.chiave, y.scatola, y.fatto);
    };
    auto byWeight = [](const Candidato& x, const Candidato& y) {
        return std::tie(x.peso, x.fatto) < std::tie(y.peso, y.fatto);
    };
    std::sort(sbagliati.begin(), sbagliati.end(), byDay);
    std::sort(nuovi.begin(), nuovi.end(), byWeight);
    std::sort(ripasso.begin(), ripasso.end(), byDay);
    std::sort(nonAncora.begin(), nonAncora.end(), byDay);

    std::vector<Fatto> piano;
    // Takes up to `most` more of a group, from where the last take of it ended.
    auto take = [&piano, count](const std::vector<Candidato>& group, std::size_t& next,
                                std::size_t most) {
        for (std::size_t n = 0; n < most && next < group.size() && piano.size() < count;
             ++n, ++next) {
            piano.push_back(group[next].fatto);
        }
    };
    std::size_t s = 0, n = 0, r = 0, a = 0;
    const std::size_t all = count;
    take(sbagliati, s, kMassimoSbagliati);
    take(nuovi, n, kMassimoNuovi);
    take(ripasso, r, all);
    take(sbagliati, s, all);
    take(nuovi, n, all);
    take(nonAncora, a, all);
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
