// The classroom simulation of "Su misura": four children, each played for 40 games (20
// school days) by this program's schedule and by the one it had before, and the games it
// took each of them to reach each goal, side by side. Not timed: it measures a schedule.
//   numerella_su_misura_sim [seeds]   (the goals over that many seeds of the children)
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "Scolaresca.h"

namespace {

using namespace Scolaresca;

constexpr std::size_t kGiochi = 40;

std::string Giochi(const std::optional<std::size_t>& g) {
    return g ? std::to_string(*g) : "oltre " + std::to_string(kGiochi);
}

struct Riga {
    const char* bambino;
    const char* obiettivo;
    std::string nuovo, ieri;
};

template <typename F>
Riga Confronta(const char* bambino, const char* obiettivo, Tipo tipo, std::uint32_t seme,
               F misura) {
    return {bambino, obiettivo, misura(Gioca(tipo, false, kGiochi, seme)),
            misura(Gioca(tipo, true, kGiochi, seme))};
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::uint32_t seeds = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 1;
    std::printf("| bambino | obiettivo | seme | ora | prima |\n|---|---|---|---|---|\n");
    for (std::uint32_t seme = 1; seme <= seeds; ++seme) {
        // The games until a condition first holds after one.
        auto finche = [](bool (*vale)(const Dopo&)) {
            return [vale](const std::vector<Dopo>& g) { return Giochi(Primo(g, vale)); };
        };
        // The placement as many games as it takes now, for the schedule before too.
        const std::size_t piazzamento =
            GiochiDiPiazzamento(Gioca(Tipo::Nuovo, false, kGiochi, seme));
        const std::vector<Riga> righe = {
            Confronta("Forte", "90 % sai bene (entro 20)", Tipo::Forte, seme,
                      finche([](const Dopo& d) { return d.saiBene * 10 >= 99 * 9; })),
            Confronta("Debole su 7 e 8", "ogni fatto debole chiesto (entro 6)", Tipo::Debole, seme,
                      finche([](const Dopo& d) { return d.deboliChiesti == 12; })),
            Confronta("Debole su 7 e 8", "80 % dei deboli sai bene (entro 30)", Tipo::Debole, seme,
                      finche([](const Dopo& d) { return d.deboliSaputi * 10 >= 12 * 8; })),
            Confronta("Lenta", "80 % sai bene (entro 30)", Tipo::Lenta, seme,
                      finche([](const Dopo& d) { return d.saiBene * 10 >= 99 * 8; })),
            Confronta("Lenta", "da ripassare al massimo (mai oltre 25)", Tipo::Lenta, seme,
                      [](const std::vector<Dopo>& g) {
                          return std::to_string(Massimo(g, 0, &Dopo::daRipassare));
                      }),
            Confronta("Nuovo", "ogni fatto chiesto (entro 40)", Tipo::Nuovo, seme,
                      finche([](const Dopo& d) { return d.chiesti == 99; })),
            Confronta("Nuovo", "fatti nuovi ignoti in un gioco dopo il piazzamento (mai oltre 4)",
                      Tipo::Nuovo, seme,
                      [piazzamento](const std::vector<Dopo>& g) {
                          return std::to_string(Massimo(g, piazzamento, &Dopo::nuoviIgnoti));
                      }),
        };
        for (const Riga& r : righe) {
            std::printf("| %s | %s | %u | %s | %s |\n", r.bambino, r.obiettivo, seme,
                        r.nuovo.c_str(), r.ieri.c_str());
        }
    }
    return 0;
}
