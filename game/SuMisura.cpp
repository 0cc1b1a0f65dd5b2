#include "SuMisura.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Numerella {

std::int32_t GiornoDi(double when) {
    return static_cast<std::int32_t>(std::floor(when));
}

std::int32_t StatoFatto::Scadenza() const {
    return ultimoGiorno + kGiorniPerScatola[static_cast<std::size_t>(scatola - 1)];
}

Calendario Calendario::Of(const ProgressRecord& record, const std::string& player) {
    Calendario c;
    record.ForEach(player, [&c](const Attempt& t) { c.Add(t); });
    return c;
}

void Calendario::Add(const Attempt& t) {
    StatoFatto& f = fatti_[{t.a, t.b}];
    if (t.esito != Esito::Giusta) {
        f.scatola = 1;
    } else if (t.ms <= kLentezzaMs) {
        f.scatola = std::min(f.scatola + 1, kScatole);
    }
    f.nuovo = false;
    f.ultimoGiorno = GiornoDi(t.when);
}

StatoFatto Calendario::Stato(std::int32_t a, std::int32_t b) const {
    const auto it = fatti_.find({a, b});
    return it == fatti_.end() ? StatoFatto{} : it->second;
}

std::string TestoDaRipassare(std::size_t due) {
    if (due == 0) {
        return "Niente da ripassare oggi";
    }
    return due == 1 ? "1 fatto da ripassare oggi"
                    : std::to_string(due) + " fatti da ripassare oggi";
}

std::size_t Calendario::DaRipassare(std::int32_t from, std::int32_t to, std::int32_t today) const {
    std::size_t due = 0;
    for (const auto& [a, b] : FattiDi(from, to)) {
        const StatoFatto s = Stato(a, b);
        due += !s.nuovo && s.Scadenza() <= today ? 1 : 0;
    }
    return due;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Calendario::Piano(std::int32_t from,
                                                                     std::int32_t to,
                                                                     std::int32_t today,
                                                                     std::size_t count) const {
    struct Candidato {
        int gruppo;           // 0 due, 1 new, 2 not yet due
        std::int32_t chiave;  // due: days overdue, negated; not yet due: the due day
        std::int32_t scatola, a, b;
    };
    std::vector<Candidato> tutti;
    for (const auto& [a, b] : FattiDi(from, to)) {
        const StatoFatto s = Stato(a, b);
        if (s.nuovo) {
            tutti.push_back({1, 0, 1, a, b});
        } else if (s.Scadenza() <= today) {
            tutti.push_back({0, -(today - s.Scadenza()), s.scatola, a, b});
        } else {
            tutti.push_back({2, s.Scadenza(), s.scatola, a, b});
        }
    }
    std::sort(tutti.begin(), tutti.end(), [](const Candidato& x, const Candidato& y) {
        return std::tie(x.gruppo, x.chiave, x.scatola, x.a, x.b) <
               std::tie(y.gruppo, y.chiave, y.scatola, y.a, y.b);
    });
    std::vector<std::pair<std::int32_t, std::int32_t>> piano;
    for (std::size_t i = 0; i < tutti.size() && piano.size() < count; ++i) {
        piano.emplace_back(tutti[i].a, tutti[i].b);
    }
    return piano;
}

}  // namespace Numerella
