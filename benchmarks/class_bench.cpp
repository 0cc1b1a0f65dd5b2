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

#include "ClassData.h"
#include "game/Classe.h"
#include "game/SuMisura.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;

using namespace NumerellaBench;

// Three PCs of the room.
constexpr int kPostazioni = 3;

void BM_ClassView30x50k(benchmark::State& state) {
    QTemporaryDir temporary;
    const char* scrivi = std::getenv("NUMERELLA_BENCH_SCRIVI");
    const char* leggi = std::getenv("NUMERELLA_BENCH_LEGGI");
    const std::string written = WithSeparator(scrivi ? scrivi : temporary.path().toStdString());
    const std::string read = WithSeparator(leggi ? leggi : written);
    const std::int32_t oggi = GiornoDi(MyPro::EncodeDateTime({2026, 12, 15, 12, 0, 0, 0}));
    WriteClass(written, oggi, kPostazioni);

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
