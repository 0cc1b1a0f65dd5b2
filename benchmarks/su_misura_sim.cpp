// The classroom simulation of "Su misura": six children, each played for 40 games (20
// school days) by this program's schedule and by the one it had before, and the games it
// took each of them to reach each goal, side by side. Not timed: it measures a schedule.
//   numerella_su_misura_sim [seeds]   (the goals over that many seeds of the children)
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "Scolaresca.h"

namespace {

using namespace Scolaresca;

// Length of each simulated run, shared by both schedules, and the number shown when a goal isn't
// met within it.
constexpr std::size_t kGiochi = 40;

// An empty optional means the goal was not reached in the run, so the cell reads "oltre 40"
// instead of a number.
std::string Giochi(const std::optional<std::size_t>& g) {
    return g ? std::to_string(*g) : "oltre " + std::to_string(kGiochi);
}

struct Riga {
    // Both pointers are borrowed, not owned: the rows are built from string literals, which
    // outlive them.
    const char* bambino;
    const char* obiettivo;
    // Kept as text because a cell may hold a plain count, "oltre 40" or a range such as "2-4".
    std::string nuovo, ieri;
};

// A template because every measure is a lambda of its own type; it must accept the vector of Dopo
// and give something a std::string can be made from.
template <typename F>
Riga Confronta(const char* bambino, const char* obiettivo, Tipo tipo, std::uint32_t seme,
               F misura) {
    // The flag picks the schedule: false fills nuovo (column "ora"), true fills ieri (column
    // "prima"). Both runs get the same child, length and seed, so the schedule is the only
    // argument that differs.
    return {bambino, obiettivo, misura(Gioca(tipo, false, kGiochi, seme)),
            misura(Gioca(tipo, true, kGiochi, seme))};
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Without an argument only seed 1 is played; with 0 the table has its heading and no rows.
    const std::uint32_t seeds = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 1;
    std::printf("| bambino | obiettivo | seme | ora | prima |\n|---|---|---|---|---|\n");
    for (std::uint32_t seme = 1; seme <= seeds; ++seme) {
        // The games until a condition first holds after one.
        auto finche = [](bool (*vale)(const Dopo&)) {
            // The pointer is captured by value because the returned lambda outlives this call.
            // Since vale is a plain function pointer, the conditions passed in cannot capture
            // anything.
            return [vale](const std::vector<Dopo>& g) { return Giochi(Primo(g, vale)); };
        };
        // The placement as many games as it takes now, for the schedule before too.
        const std::size_t piazzamento =
            GiochiDiPiazzamento(Gioca(Tipo::Nuovo, false, kGiochi, seme));
        // Gives lowest and highest as one cell, so 2 and 4 read "2-4"; both are taken with the
        // same starting point.
        auto finoA = [](const std::vector<Dopo>& g, std::size_t from) {
            return std::to_string(MinimoIgnoti(g, from)) + "-" +
                   std::to_string(Massimo(g, from, &Dopo::nuoviIgnoti));
        };
        // Each kind of child has its own placement length, measured again for every seed and then
        // used for both columns.
        const std::size_t piazzamentoRegole =
            GiochiDiPiazzamento(Gioca(Tipo::Regole, false, kGiochi, seme));
        const std::size_t piazzamentoPiccolo =
            GiochiDiPiazzamento(Gioca(Tipo::Piccolo, false, kGiochi, seme));
        auto ripetuti = [](const std::vector<Dopo>& g) {
            return std::to_string(VelociRipetuti(g));
        };
        // Percentages are compared in whole numbers to avoid rounding. For 90 % of 99 the test is
        // saiBene * 10 >= 891: 90 facts pass with 900, 89 fail with 890. For 80 % of 12 it is >=
        // 96, so 10 are needed. The limits in the labels, such as "entro 20", are only printed,
        // not checked.
        std::vector<Riga> righe = {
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
                          // Starts from 0, so the placement games count here too.
                          return std::to_string(Massimo(g, 0, &Dopo::daRipassare));
                      }),
            Confronta("Nuovo", "ogni fatto chiesto (entro 40)", Tipo::Nuovo, seme,
                      finche([](const Dopo& d) { return d.chiesti == 99; })),
            Confronta("Nuovo",
                      "fatti nuovi ignoti in ogni gioco dopo il piazzamento (da 2, mai oltre 4)",
                      Tipo::Nuovo, seme,
                      [&](const std::vector<Dopo>& g) { return finoA(g, piazzamento); }),
            Confronta("Regole: sa solo x 0, x 1, x 10",
                      "fatti nuovi ignoti in ogni gioco dopo il piazzamento (da 2 a 4)",
                      Tipo::Regole, seme,
                      [&](const std::vector<Dopo>& g) { return finoA(g, piazzamentoRegole); }),
            Confronta("Regole: sa solo x 0, x 1, x 10", "ogni fatto chiesto (entro 40)",
                      Tipo::Regole, seme, finche([](const Dopo& d) { return d.chiesti == 99; })),
            Confronta("Piccolo: nuovo, tabelline 2-5",
                      "fatti nuovi ignoti in ogni gioco dopo il piazzamento (da 2 a 4)",
                      Tipo::Piccolo, seme,
                      [&](const std::vector<Dopo>& g) { return finoA(g, piazzamentoPiccolo); }),
            Confronta("Piccolo: nuovo, tabelline 2-5", "fatti incontrati dopo 3 giochi (su 44)",
                      Tipo::Piccolo, seme,
                      [](const std::vector<Dopo>& g) { return std::to_string(g[2].chiesti); }),
            Confronta("Piccolo: nuovo, tabelline 2-5", "ogni fatto chiesto (entro 12)",
                      Tipo::Piccolo, seme, finche([](const Dopo& d) { return d.chiesti == 44; })),
            Confronta("Piccolo: nuovo, tabelline 2-5",
                      "giochi dopo il piazzamento coi nuovi da una sola tabellina (nessuno)",
                      Tipo::Piccolo, seme,
                      [&](const std::vector<Dopo>& g) {
                          return std::to_string(NuoviDaUnaTabella(g, piazzamentoPiccolo));
                      }),
        };
        for (Tipo t :
             {Tipo::Forte, Tipo::Debole, Tipo::Lenta, Tipo::Nuovo, Tipo::Regole, Tipo::Piccolo}) {
            // Indexed by the numeric value of Tipo, not by loop position: reordering the
            // enumerators means reordering these names, which also have to match the ones in the
            // rows above.
            const char* nomi[] = {"Forte",
                                  "Debole su 7 e 8",
                                  "Lenta",
                                  "Nuovo",
                                  "Regole: sa solo x 0, x 1, x 10",
                                  "Piccolo: nuovo, tabelline 2-5"};
            righe.push_back(
                Confronta(nomi[static_cast<int>(t)],
                          "giusti e in fretta chiesti di nuovo lo stesso giorno (nessuno)", t, seme,
                          ripetuti));
        }
        for (const Riga& r : righe) {
            // Labels go through %s, so the percent sign in "90 % sai bene" is printed as it is.
            std::printf("| %s | %s | %u | %s | %s |\n", r.bambino, r.obiettivo, seme,
                        r.nuovo.c_str(), r.ieri.c_str());
        }
    }
    // A missed goal shows only in the table; the exit code stays 0.
    return 0;
}
