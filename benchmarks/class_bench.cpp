// The teacher's class view read from a class of 30 children with a year of play each
// (50,000 answers a child, given at three PCs of the room), the way the "Classe" window
// reads it (goals: under 1 s on a folder of this PC, under 3 s on the school's share).
//   build/bin/numerella_bench_class                       a class in a folder of this PC
//   NUMERELLA_BENCH_SCRIVI=<folder> NUMERELLA_BENCH_LEGGI=<the same folder seen elsewhere>
//   build/bin/numerella_bench_class                       writes there, reads from there
// benchmarks/class_bench.sh runs both, the second on a Samba share of this machine.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "game/Classe.h"
#include "game/SuMisura.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;

constexpr int kAlunni = 30;
constexpr int kRisposte = 50'000;
constexpr int kPostazioni = 3;

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Writes the class: each child's answers spread over the files of three PCs, a year of
// play that ends on `oggi`. Plain writes: the benchmark measures the reading only.
void WriteClass(const std::string& cartella, std::int32_t oggi) {
    const double end = oggi + 0.7;
    const double step = 365.0 / kRisposte;
    for (int pc = 0; pc < kPostazioni; ++pc) {
        QDir().mkpath(QString::fromStdString(cartella + ProgramFiles::kRecordsOfThePcs + "pc" +
                                             std::to_string(pc)));
    }
    for (int k = 0; k < kAlunni; ++k) {
        const std::string name = "Alunno " + std::to_string(k + 1);
        std::vector<std::ofstream> files;
        for (int pc = 0; pc < kPostazioni; ++pc) {
            files.emplace_back(
                ProgramFiles::ProgressRecordPath(
                    cartella + ProgramFiles::kRecordsOfThePcs + "pc" + std::to_string(pc) + "/",
                    name),
                std::ios::binary);
            files.back() << ProgressRecord::Header() << "\n";
        }
        for (int i = 0; i < kRisposte; ++i) {
            const int a = 2 + (i + k) % 9, b = (i * 7 + k) % 11;
            const bool right = (i + k) % 4 != 0;
            files[static_cast<std::size_t>(i / 40 % kPostazioni)]
                << ProgressRecord::Line(Attempt{
                       name, end - 365.0 + i * step, i % 5 == 0, a, b, right ? a * b : a * b + 1,
                       right ? Esito::Giusta : Esito::Sbagliata, 900 + (i * 31 + k) % 6000})
                << "\n";
        }
    }
}

void BM_ClassView30x50k(benchmark::State& state) {
    QTemporaryDir temporary;
    const char* scrivi = std::getenv("NUMERELLA_BENCH_SCRIVI");
    const char* leggi = std::getenv("NUMERELLA_BENCH_LEGGI");
    const std::string written = WithSeparator(scrivi ? scrivi : temporary.path().toStdString());
    const std::string read = WithSeparator(leggi ? leggi : written);
    const std::int32_t oggi = GiornoDi(MyPro::EncodeDateTime({2026, 12, 15, 12, 0, 0, 0}));
    WriteClass(written, oggi);

    LetturaClasse how;
    how.cartella = read;
    how.oggi = oggi;
    double first = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const Classe classe = LeggiClasse(how);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (first < 0) {
            first = ms;
        }
        if (classe.alunni.size() != kAlunni) {
            state.SkipWithError("the class view did not list every child");
            break;
        }
        benchmark::DoNotOptimize(classe.alunni.front().risposte7);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["first_read_ms"] = first;
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!scrivi) {
        return;
    }
    QDir(QString::fromStdString(written + ProgramFiles::kRecordsOfThePcs)).removeRecursively();
}
BENCHMARK(BM_ClassView30x50k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
