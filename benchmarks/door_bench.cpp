// What a class PC's window thread spends on the class folder, with the session's door of
// its own as the program has it: the longest stretch of the calling thread for a key
// typed in the name box, a sign-in, an answer, a game's end and the handing of the door's
// answers, and the time until "Classe" is filled (the first time, and again after a game
// more); the same again with 10,000 more (empty) PC folders in the class. The class: 30 children
// with a year of play, spread over 25 PCs. Goals: no stretch over 16 ms; "Classe" filled in under 1
// s.
//   build/bin/numerella_bench_door                         a class in a folder of this PC
//   NUMERELLA_BENCH_SCRIVI=<folder> NUMERELLA_BENCH_LEGGI=<the same folder seen elsewhere>
//   build/bin/numerella_bench_door                         writes there, reads from there
// benchmarks/door_bench.sh runs both, the second through smbnetfs and through sshfs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "ClassData.h"
#include "game/Session.h"
#include "store/ClassRoot.h"
#include "store/HallOfFame.h"
#include "store/SettingsFile.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;
using namespace NumerellaBench;

constexpr int kPostazioni = 25;

// The longest call of the calling thread, in milliseconds.
struct Stretch {
    double longest = 0;
    template <class F>
    void Time(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - t0)
                                        .count());
    }
};

void Measure(benchmark::State& state, bool extraFolders) {
    static int argc = 1;
    static char name[] = "numerella_bench_door";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QTemporaryDir temporary, pcDir;
    const char* scrivi = std::getenv("NUMERELLA_BENCH_SCRIVI");
    const char* leggi = std::getenv("NUMERELLA_BENCH_LEGGI");
    const std::string written = WithSeparator(scrivi ? scrivi : temporary.path().toStdString());
    const std::string read = WithSeparator(leggi ? leggi : written);
    const std::int32_t oggi = GiornoDi(MyPro::Now());
    WriteClass(written, oggi, kPostazioni);
    Numerella::ClassRoot::Mark(written);
    if (extraFolders) {
        for (int pc = kPostazioni; pc < kPostazioni + 10'000; ++pc) {
            QDir().mkpath(QString::fromStdString(PcFolder(written, pc)));
        }
    }
    const std::string own = pcDir.path().toStdString() + "/";
    const ProgramFiles files = ConLaCartella(ProgramFiles::Installed(own + "Numerella", own, own),
                                             {"--cartella", read}, nullptr);
    Stretch key, signIn, answer, gameEnd, handing;
    double classeMs = 0, classeAgainMs = 0, startMs = 0;
    const auto hand = [&handing](Session& s) {
        // The window's event loop: the door's answers handed one burst at a time.
        handing.Time([] { QCoreApplication::processEvents(); });
        s.Finish();
    };
    for (auto _ : state) {
        QElapsedTimer start;
        start.start();
        Session session(files, GameEnvironment::System(), Door::Mode::Worker);
        session.Finish();
        startMs = static_cast<double>(start.elapsed());
        const std::string child = "Alunno 17";
        std::string typed;
        for (char c : child) {
            typed += c;
            key.Time([&] {
                session.SetNomeDigitato(typed);
                session.NomiClasse();
                session.ChiediDaRipassare(session.NomeDelBambino(typed), [](std::size_t) {});
            });
        }
        hand(session);
        signIn.Time([&] { session.SignIn(child); });
        hand(session);
        for (int q = 0; q < 10; ++q) {
            Attempt t{child, MyPro::Now(), false, 7, q, 7 * q, Esito::Giusta, 1200};
            answer.Time([&] { session.Judged(t); });
        }
        const PartitaFinita game{child,
                                 MyPro::Now(),
                                 "12:00:00",
                                 {"Numerella"},
                                 HallOfFameLine::Of(child, MyPro::Now(), "12:00", 90),
                                 false};
        gameEnd.Time([&] { session.GameFinished(game, {}); });
        hand(session);
        // "Classe" opened, and opened again after a game more: the second time the door
        // reads only what was added since.
        bool listed = true;
        for (double* ms : {&classeMs, &classeAgainMs}) {
            QElapsedTimer classe;
            classe.start();
            QFuture<Classe> reading = session.LeggiLaClasse(session.LetturaDellaClasse());
            reading.waitForFinished();
            *ms = static_cast<double>(classe.elapsed());
            listed = listed && reading.result().alunni.size() == kAlunni;
            for (int q = 0; q < 10; ++q) {
                session.Judged(
                    Attempt{child, MyPro::Now(), false, 8, q, 8 * q, Esito::Giusta, 1500});
            }
            session.GameFinished(game, {});
            session.Finish();
        }
        if (!listed) {
            state.SkipWithError("the class view did not list every child");
            break;
        }
    }
    state.counters["start_ms"] = startMs;
    state.counters["key_ms"] = key.longest;
    state.counters["signin_ms"] = signIn.longest;
    state.counters["answer_ms"] = answer.longest;
    state.counters["gameend_ms"] = gameEnd.longest;
    state.counters["handing_ms"] = handing.longest;
    state.counters["classe_ms"] = classeMs;
    state.counters["classe_again_ms"] = classeAgainMs;
    if (scrivi) {
        QDir(QString::fromStdString(written + ProgramFiles::kRecordsOfThePcs)).removeRecursively();
    }
}

void BM_ClassPc(benchmark::State& state) {
    Measure(state, false);
}
void BM_ClassPcWith10000MorePcFolders(benchmark::State& state) {
    Measure(state, true);
}
BENCHMARK(BM_ClassPc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClassPcWith10000MorePcFolders)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
