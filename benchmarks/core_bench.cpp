// Speed of posing a question when every pair has been asked, and of a large hall of fame.
//   build/bin/numerella_bench_core
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fstream>

#include <QTemporaryDir>

#include "game/GameRules.h"
#include "game/NoWindow.h"
#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;

// Keeps the question's text, so that a benchmark cannot be optimised away.
class NullWindow : public NoWindow {
  public:
    std::string text;
    void SetQuestionText(const std::string& t) override { text = t; }
};

class NullRun : public RunEffects {
  public:
    void Judged(const Attempt&) override {}
    std::vector<std::string> GameFinished(const PartitaFinita&,
                                          const std::function<void(std::int64_t)>&,
                                          const std::function<void()>& shown) override {
        shown();
        return {};
    }
    std::optional<std::string> TrainingOpened(const std::string&) override { return {}; }
    std::vector<std::string> TrainingClosed(const std::string&,
                                            const std::vector<std::string>&) override {
        return {};
    }
};

// Every pair of the range asked already: each question runs the whole 1001-test search.
void BM_PoseQuestionAllPairsAsked(benchmark::State& state) {
    NullWindow window;
    NullRun run;
    Settings s;
    s.TabellinaMin = 2;
    s.TabellinaMax = 10;
    GameRules rules(window, run, GameEnvironment::System());
    rules.BtSIClick(s, "Bench");
    for (int i = 0; i < 2000; ++i) {
        rules.CreaOperazione();
    }
    for (auto _ : state) {
        rules.CreaOperazione();
    }
    state.counters["asked"] = static_cast<double>(rules.Operazioni().size());
}
BENCHMARK(BM_PoseQuestionAllPairsAsked)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A file of `lines` entries; `inOrder` saves it as the program does, otherwise the
// lines stand in the order of a hand-edited file.
std::string MakeHallOfFameFile(const std::string& path, int lines, bool inOrder) {
    std::string bytes;
    const double start = MyPro::EncodeDateTime({2004, 3, 1, 19, 5, 7, 0});
    for (int i = 0; i < lines; ++i) {
        bytes += HallOfFameLine::Of("Giocatore " + std::to_string(i * 7919 % 100000),
                                    start + i % 500, "19:05:07", i % 200) +
                 "\r\n";
    }
    SaveWholeFile(path, bytes);
    if (inOrder) {
        HallOfFame hof(path);
        hof.Load();
        hof.Save();
    }
    return path;
}

void BM_HallOfFameLoad100k(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path =
        MakeHallOfFameFile(dir.path().toStdString() + "/big.HoF", 100000, state.range(0) != 0);
    for (auto _ : state) {
        HallOfFame hof(path);
        hof.Load();
        benchmark::DoNotOptimize(hof.Count());
    }
}
BENCHMARK(BM_HallOfFameLoad100k)
    ->ArgName("saved_in_order")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

void BM_HallOfFameAddAndSave100k(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path =
        MakeHallOfFameFile(dir.path().toStdString() + "/big.HoF", 100000, true);
    HallOfFame hof(path);
    hof.Load();
    int i = 0;
    const double start = MyPro::EncodeDateTime({2026, 12, 14, 9, 0, 0, 0});
    for (auto _ : state) {
        hof.Add(HallOfFameLine::Of("Nuovo " + std::to_string(i++), start, "09:00:00", 150));
        benchmark::DoNotOptimize(hof.Save());
    }
}
BENCHMARK(BM_HallOfFameAddAndSave100k)->Unit(benchmark::kMillisecond);

}  // namespace

// A year of daily play: 50,000 judged questions of one player, written as the record of
// "Anna"; returns the time of the first.
double WriteYearOfPlay(const ProgressRecord& record) {
    std::string bytes = std::string(RecordLine::Header()) + "\n";
    const double start = MyPro::EncodeDateTime({2026, 1, 1, 16, 0, 0, 0});
    for (int i = 0; i < 50000; ++i) {
        const int a = 2 + i % 9, b = i * 7 % 11;
        bytes += RecordLine::Of(Attempt{"Anna", start + i / 137.0, i % 5 == 0, a, b, a * b,
                                        i % 4 ? Esito::Giusta : Esito::Sbagliata, 900 + i % 4000}) +
                 "\n";
    }
    SaveWholeFile(record.PathFor("Anna"), bytes);
    return start;
}

// The year of play read back for the progress window (goal: well under 100 ms).
void BM_ProgressRead50k(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgressRecord record(dir.path().toStdString() + "/");
    WriteYearOfPlay(record);
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.Read("Anna").size());
    }
}
BENCHMARK(BM_ProgressRead50k)->Unit(benchmark::kMillisecond);

// The progress window's summary of a record of `lines` lines, read once (goals: 50,000
// lines under 30 ms; 10 million under 3 s with a peak memory under 100 MB). The record is
// written in pieces, so the benchmark itself holds little; peak_rss_mb is the process's.
void BM_ProgressSummary(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgressRecord record(dir.path().toStdString() + "/");
    {
        std::ofstream file(record.PathFor("Anna"), std::ios::binary);
        file << RecordLine::Header() << "\n";
        const double start = MyPro::EncodeDateTime({2024, 1, 1, 16, 0, 0, 0});
        std::string piece;
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            const int a = 2 + static_cast<int>(i % 9), b = static_cast<int>(i * 7 % 11);
            piece += RecordLine::Of(
                         Attempt{"Anna", start + static_cast<double>(i) / 9137.0, i % 5 == 0, a, b,
                                 a * b, i % 4 ? Esito::Giusta : Esito::Sbagliata, 900 + i % 4000}) +
                     "\n";
            if (piece.size() > (1 << 20)) {
                file << piece;
                piece.clear();
            }
        }
        file << piece;
    }
    for (auto _ : state) {
        const ProgressSummary summary = ProgressSummary::Of(record, "Anna");
        benchmark::DoNotOptimize(summary.Fact(7, 8).attempts);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ProgressSummary)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The plan of a "Su misura" game for a child with a 50,000-line record, the record read
// once (goal: under 30 ms).
void BM_SuMisuraPlan50k(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgressRecord record(dir.path().toStdString() + "/");
    const double start = WriteYearOfPlay(record);
    const std::int32_t today = GiornoDi(start + 50000 / 137.0);
    for (auto _ : state) {
        const Calendario c = Calendario::Of(record, "Anna");
        benchmark::DoNotOptimize(c.Piano(2, 10, today));
    }
}
BENCHMARK(BM_SuMisuraPlan50k)->Unit(benchmark::kMillisecond);

// The plan alone, the child's schedule already kept (as the session keeps it): a new
// child (the placement's spread picks) and a child with a year of play.
void BM_SuMisuraPlanOnly(benchmark::State& state) {
    QTemporaryDir dir;
    const ProgressRecord record(dir.path().toStdString() + "/");
    Calendario c;
    std::int32_t today = 46006;
    if (state.range(0) == 1) {
        const double start = WriteYearOfPlay(record);
        today = GiornoDi(start + 50000 / 137.0);
        c = Calendario::Of(record, "Anna");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.Piano(2, 10, today));
    }
}
BENCHMARK(BM_SuMisuraPlanOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProgressSummary)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
