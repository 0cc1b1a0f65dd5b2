// The class folder's door: jobs run in order on the door's thread and answers come back on
// the thread that built it; a session with a door of its own never keeps its caller
// waiting on the share; the class's index looks again only at folders that changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ClassPc.h"
#include "GameFake.h"
#include "game/ClassIndex.h"
#include "game/Door.h"
#include "game/Session.h"
#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/Outbox.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;

// Answers travel by the event loop of the thread that built the door.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "DoorTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct DoorCase {
    const char* name;
    Door::Mode mode;
    bool answeredAtOnce;
    bool ownThread;
};

class DoorRuns : public ::testing::TestWithParam<DoorCase> {
  protected:
    void SetUp() override { App(); }
};

TEST_P(DoorRuns, JobsInOrderAnswersOnTheCallersThread) {
    Door door(GetParam().mode);
    std::vector<int> done;      // written by the jobs, in the door's order
    std::vector<int> answered;  // written by the answers
    std::atomic<bool> elsewhere{false};
    const QThread* caller = QThread::currentThread();
    for (int i = 0; i < 200; ++i) {
        door.Ask<int>(
            [&, i] {
                done.push_back(i);
                if (QThread::currentThread() != caller) {
                    elsewhere = true;
                }
                return i * 2;
            },
            [&](int r) {
                EXPECT_EQ(QThread::currentThread(), caller);
                answered.push_back(r / 2);
            });
    }
    EXPECT_EQ(!answered.empty(), GetParam().answeredAtOnce);
    door.Finish();
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) {
        expected[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(done, expected);
    EXPECT_EQ(answered, expected);
    EXPECT_EQ(elsewhere.load(), GetParam().ownThread);
}

INSTANTIATE_TEST_SUITE_P(Modes, DoorRuns,
                         ::testing::Values(DoorCase{"Inline", Door::Mode::Inline, true, false},
                                           DoorCase{"Worker", Door::Mode::Worker, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// An answer that gives the door more work is waited for too.
TEST(Door, FinishWaitsForWorkGivenByAnAnswer) {
    App();
    Door door(Door::Mode::Worker);
    bool second = false;
    door.Ask<int>([] { return 1; },
                  [&](int) { door.Ask<int>([] { return 2; }, [&](int) { second = true; }); });
    door.Finish();
    EXPECT_TRUE(second);
}

// A class PC whose session has a door of its own, as the program has it; what the door
// tells later is noted. The start-up's look is done.
struct SessionWithItsOwnDoor : ::testing::Test {
    ClassPc c;
    std::vector<std::string> told;
    std::optional<Session> own;
    void SetUp() override {
        App();
        own.emplace(c.Files(), GameEnvironment::System(), Door::Mode::Worker);
        own->Ascolta({[this](const std::vector<std::string>& e) {
                          told.insert(told.end(), e.begin(), e.end());
                      },
                      {},
                      {},
                      {}});
        own->Finish();
    }
    static PartitaFinita Giulia() { return ClassPc::GiuliasGame(); }
};

// Another copy holds the hall of fame's lock while a game ends: the caller (the window)
// is not kept waiting; the answers, the game's end and the count follow once the lock is
// given back, and nothing is told.
TEST_F(SessionWithItsOwnDoor, TheCallerNeverWaitsOnTheClassFolder) {
    std::optional<FileLock> other(std::in_place,
                                  ProgramFiles::LockPath(c.Files().HallOfFamePath()));
    ASSERT_EQ(other->Take(0, {}), FileLock::Outcome::Taken);

    for (int n = 0; n < 10; ++n) {
        own->Judged(ClassPc::Answer("Giulia", 3, n, n));
    }
    EXPECT_TRUE(own->GameFinished(Giulia(), {}).empty());
    std::optional<std::size_t> due;
    own->ChiediDaRipassare("Giulia", [&due](std::size_t n) { due = n; });
    // The door is stuck behind the lock: nothing of it has come back yet (a game's end
    // that waited for the lock here would have come back with the lock's error).
    EXPECT_FALSE(due);
    EXPECT_EQ(own->ListaHoF().Count(), 1u) << "the entry is shown at once";

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.reset();
    own->Finish();
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(c.RecordLines("Giulia").size(), 11u);  // the column names and ten answers
    ASSERT_TRUE(due);
    HallOfFame saved(c.Files().HallOfFamePath());
    saved.InClassFolder(c.Files().ClassRecordFolder(), c.Files().ClassFolder());
    saved.Load();
    EXPECT_EQ(saved.Count(), 1u);
}

// The door waits on the share (here behind the hall of fame's lock, as behind a server
// that stopped answering, and the record's lock is another copy's) while the child goes
// on answering: each answer is on the PC's own disk within moments, so a program stopped
// then loses none, and once the door moves on they reach the record once and in order,
// and the spool is emptied.
TEST_F(SessionWithItsOwnDoor, AnswersReachThePcsDiskWhileTheDoorWaits) {
    const std::string record =
        ProgramFiles::ProgressRecordPath(c.Files().ClassRecordFolder(), "Giulia");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(c.Files().ClassRecordFolder())));
    std::optional<FileLock> recordHeld(std::in_place, ProgramFiles::LockPath(record));
    ASSERT_EQ(recordHeld->Take(0, {}), FileLock::Outcome::Taken);
    std::optional<FileLock> other(std::in_place,
                                  ProgramFiles::LockPath(c.Files().HallOfFamePath()));
    ASSERT_EQ(other->Take(0, {}), FileLock::Outcome::Taken);
    EXPECT_TRUE(own->GameFinished(Giulia(), {}).empty());  // the door now waits for the lock

    std::vector<std::string> lines;
    for (int n = 0; n < 10; ++n) {
        const Attempt answer = ClassPc::Answer("Giulia", 4, n, n);
        lines.push_back(RecordLine::Of(answer));
        own->Judged(answer);
    }
    // Read from the PC's outbox as another run of the program would find it.
    const Outbox outbox(c.Files().OutboxPath(), c.Files().Station());
    std::vector<std::string> spooled;
    for (int waited = 0; waited < 5'000 && spooled.size() < lines.size(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        spooled.clear();
        for (const OutboxItem& item : outbox.Pending()) {
            if (item.kind == OutboxKind::Answer && item.target == "Progressi-Giulia.tsv") {
                spooled.push_back(item.bytes.substr(0, item.bytes.size() - 1));
            }
        }
    }
    EXPECT_EQ(spooled, lines);
    EXPECT_TRUE(c.RecordLines("Giulia").empty());

    recordHeld.reset();
    other.reset();
    own->Finish();
    EXPECT_TRUE(told.empty()) << told.front();
    std::vector<std::string> recorded = c.RecordLines("Giulia");
    ASSERT_FALSE(recorded.empty());
    recorded.erase(recorded.begin());  // the column names
    EXPECT_EQ(recorded, lines);
    EXPECT_TRUE(outbox.Pending().empty());  // the outbox emptied
}

// What the door cannot do comes through Ascolto, not as the call's result.
TEST_F(SessionWithItsOwnDoor, AnUnreachableFolderIsToldOnceThroughAscolto) {
    c.Unreachable();
    own->Judged(ClassPc::Answer("Giulia", 3, 4, 1));
    EXPECT_TRUE(own->GameFinished(Giulia(), {}).empty());
    EXPECT_TRUE(own->GameFinished(Giulia(), {}).empty());
    own->Finish();
    EXPECT_EQ(told, std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
}

// The folder comes back while nobody plays: the session's own timer tries again within
// seconds, the window's thread only turning its event loop; the child hears it once, and
// hears why the folder could not be used while it could not.
TEST_F(SessionWithItsOwnDoor, WhatWaitsIsDeliveredByTheTimerWithoutANewAnswer) {
    int changes = 0;
    own->SeguiLaCartella([&changes] { ++changes; });
    c.Unreachable();
    own->Judged(ClassPc::Answer("Giulia", 3, 4, 1));
    EXPECT_TRUE(own->GameFinished(Giulia(), {}).empty());
    own->Finish();
    ASSERT_EQ(told, std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
    QElapsedTimer clock;
    clock.start();
    while (own->CartellaNonRaggiungibile().empty() && clock.elapsed() < 15'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(own->CartellaNonRaggiungibile(), ProgressRecord::kNonRaggiungibile);
    c.Reachable();
    clock.restart();
    while ((c.RecordLines("Giulia").size() < 2 || told.size() < 2) && clock.elapsed() < 30'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_LE(clock.elapsed(), Session::kRiprovaMassimaMs + 2'000);
    EXPECT_EQ(c.RecordLines("Giulia").size(), 2u);
    EXPECT_EQ(told, (std::vector<std::string>{ProgressRecord::kNonRaggiungibile,
                                              Session::kDiNuovoRaggiungibile}));
    EXPECT_TRUE(own->CartellaNonRaggiungibile().empty());
    EXPECT_EQ(changes, 2) << "away, then back";
    clock.restart();
    while (clock.elapsed() < Session::kRiprovaMs + 1'000) {  // the next try: nothing to say
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    own->Finish();
    EXPECT_EQ(told.size(), 2u) << "told once";
}

// The PC's own settings file is written at the door too (its writing waits for the disk):
// a child signs in at once, and a file that cannot take the name is told once a run.
TEST_F(SessionWithItsOwnDoor, SignInNeverWaitsForThePcsSettingsFile) {
    const std::string settings = c.Files().SettingsPath();
    std::remove(settings.c_str());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settings)));  // a folder in its place
    for (const char* child : {"Giulia", "Bruno"}) {
        const Session::SignedIn in = own->SignIn(child);
        EXPECT_FALSE(in.error);
        EXPECT_EQ(own->NomeGiocatore(), child);
    }
    own->Finish();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().find("Numerella.Ini"), std::string::npos) << told.front();
}

// The door writes the PC's settings file (the name, the class folder's choice, the
// soundtrack) while another thread keeps the class folder's identity in it, as the folder's
// guard does on whichever thread reaches the folder first, all the time the door works:
// the guard finds its identity right after each change, and every last change stands.
TEST_F(SessionWithItsOwnDoor, TheDoorsSettingsAndTheGuardsIdentityBothStand) {
    constexpr int kTimes = 100;
    const ProgramFiles files = c.Files();
    const auto identity = [](int i) { return "0000000000" + std::to_string(100000 + i); };
    std::atomic<bool> go{false};
    std::atomic<bool> doorDone{false};
    int kept = 0;
    std::string lost;
    std::thread guard([&] {
        while (!go) {
            std::this_thread::yield();
        }
        for (int i = 0; (i < kTimes || !doorDone) && lost.empty(); ++i) {
            SettingsFile file(files);
            file.SetIdentita("/altra/classe/", identity(i));
            if (file.Identita("/altra/classe/") != identity(i)) {
                lost = "identity " + std::to_string(i) + " taken back";
            }
            kept = i;
        }
    });
    Settings s = own->Impostazioni();
    go = true;
    for (int i = 0; i < kTimes; ++i) {
        own->SignIn("Bambino" + std::to_string(i));
        EXPECT_FALSE(own->ScegliCartella("/scuola/classe" + std::to_string(i)));
        s.SuonaMusica = i % 2 == 0;
        s.ColonnaSonora = "suoni\\musica" + std::to_string(i) + ".wav";
        EXPECT_FALSE(own->ApplySettings(s, s));
    }
    own->Finish();
    doorDone = true;
    guard.join();
    EXPECT_EQ(lost, "");
    EXPECT_TRUE(told.empty()) << told.front();
    const IniFile ini(files.SettingsPath());
    const std::string last = std::to_string(kTimes - 1);
    EXPECT_EQ(ini.ReadString("GIOCATORI", "LastPlayer", ""), "Bambino" + last);
    EXPECT_EQ(ini.ReadString("PARAMETRI", "Cartella", ""), "/scuola/classe" + last);
    EXPECT_EQ(ini.ReadString("PARAMETRI", "ColonnaSonora", ""), "suoni\\musica" + last + ".wav");
    EXPECT_FALSE(ini.ReadBool("PARAMETRI", "SuonaMusica", true));
    EXPECT_EQ(SettingsFile(files).Identita("/altra/classe/"), identity(kept));
}

// Whatever the door, an asking takes one way: what an inline door's work finds is the
// call's result, what a door of its own finds comes later through Ascolto, and in both the
// child is told the same, once, and the answers read back are the same.
struct EitherDoor : ::testing::TestWithParam<Door::Mode> {};

TEST_P(EitherDoor, TellsTheSameAndAnswersTheSame) {
    App();
    ClassPc c;
    std::vector<std::string> told;
    const auto tell = [&told](const std::vector<std::string>& e) {
        told.insert(told.end(), e.begin(), e.end());
    };
    Session session(c.Files(), GameEnvironment::System(), GetParam());
    session.Ascolta({tell, {}, {}, {}});
    session.Finish();
    ASSERT_FALSE(session.SignIn("Giulia").error);
    for (int n = 0; n < 3; ++n) {
        session.Judged(ClassPc::Answer("Giulia", 3, n, n));
    }
    tell(session.GameFinished(ClassPc::GiuliasGame(), {}));
    session.Finish();
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(SommarioDi(session, "Giulia").Fact(3, 1).attempts, 1u);
    EXPECT_EQ(session.CartellaNonRaggiungibile(), "");

    c.Unreachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 3));
    tell(session.GameFinished(ClassPc::GiuliasGame(), {}));
    tell(session.GameFinished(ClassPc::GiuliasGame(), {}));
    session.Finish();
    EXPECT_EQ(told, std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
    EXPECT_EQ(SommarioDi(session, "Giulia").Fact(3, 4).attempts, 1u) << "waiting in the spool";
    session.CartellaNonRaggiungibile();
    session.Finish();
    EXPECT_NE(session.CartellaNonRaggiungibile(), "");
}

INSTANTIATE_TEST_SUITE_P(Doors, EitherDoor,
                         ::testing::Values(Door::Mode::Inline, Door::Mode::Worker),
                         [](const ::testing::TestParamInfo<Door::Mode>& door) {
                             return door.param == Door::Mode::Inline ? "Inline" : "Worker";
                         });

// --- The class's index ---------------------------------------------------------------------

struct ClassIndex : ::testing::Test {
    ClassPc c;
    std::int64_t steady = 0;
    Numerella::ClassIndex indice{c.classe, [this] { return steady; }};
    std::string Pc(const std::string& pc) const {
        return c.classe + ProgramFiles::kRecordsOfThePcs + pc + "/";
    }
    void Record(const std::string& pc, const std::string& player) const {
        QDir().mkpath(QString::fromStdString(Pc(pc)));
        ProgressRecord record(Pc(pc));
        ASSERT_FALSE(record.Append(ClassPc::Answer(player, 2, 3, 1)));
    }
    // The folder's time as it was, as a change within one tick of the server's clock
    // leaves it.
    static void SameTime(const std::string& folder, const struct stat& was) {
        const struct timespec times[2] = {was.st_atim, was.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    }
};

TEST_F(ClassIndex, LooksAgainOnlyAtFoldersThatChanged) {
    Record("pc1", "Giulia");
    Record("pc2", " bruno ");
    Record("pc2", "Anna");
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.Names(), (std::vector<std::string>{"Anna", "bruno", "Giulia"}));
    EXPECT_EQ(indice.Find("GIULIA"), "Giulia");
    EXPECT_EQ(indice.Find("Carla"), std::nullopt);

    steady += Numerella::ClassIndex::kSettleMs;
    EXPECT_FALSE(indice.Refresh());  // the times settled: listed once more
    steady += Numerella::ClassIndex::kSettleMs;
    EXPECT_FALSE(indice.Refresh());
    EXPECT_EQ(indice.FoldersListed(), 0u) << "nothing changed, nothing listed";

    Record("pc1", "Carla");
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.FoldersListed(), 1u);
    EXPECT_EQ(indice.Find("carla"), "Carla");

    ASSERT_TRUE(QDir(QString::fromStdString(Pc("pc2"))).removeRecursively());
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.Names(), (std::vector<std::string>{"Carla", "Giulia"}));
}

// A record made in the same tick as the last listing leaves the folder's time as it was:
// the folder is listed again until its time has settled.
TEST_F(ClassIndex, AChangeInTheSameTickIsSeenBeforeTheTimeSettles) {
    Record("pc1", "Giulia");
    ASSERT_TRUE(indice.Refresh());
    struct stat was {};
    ASSERT_EQ(stat(Pc("pc1").c_str(), &was), 0);
    Record("pc1", "Dario");
    SameTime(Pc("pc1"), was);
    steady += Numerella::ClassIndex::kSettleMs / 2;
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.Find("dario"), "Dario");
}

TEST_F(ClassIndex, TenThousandEmptyPcFoldersCostNoListingOnceSettled) {
    for (int i = 0; i < 10'000; ++i) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Pc("pc" + std::to_string(i)))));
    }
    Record("pc42", "Giulia");
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.Names(), std::vector<std::string>{"Giulia"});
    steady += Numerella::ClassIndex::kSettleMs;
    indice.Refresh();
    steady += Numerella::ClassIndex::kSettleMs;
    indice.Refresh();
    EXPECT_EQ(indice.FoldersListed(), 0u);
    EXPECT_LE(indice.FoldersLookedAt(), 3u) << "the empty ones are not even looked at";

    // A record made in one of them is found once the minute is over.
    Record("pc7", "Dario");
    steady += Numerella::ClassIndex::kEmptyMs;
    EXPECT_TRUE(indice.Refresh());
    EXPECT_EQ(indice.Find("dario"), "Dario");
}

// Ten thousand children's records: every name once, found by its key (not compared with
// every other), and a look when nothing changed lists nothing.
TEST_F(ClassIndex, TenThousandRecordFiles) {
    const std::string pc = Pc("pc1");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(pc)));
    for (int i = 0; i < 10'000; ++i) {
        const std::string name = "Alunno " + std::to_string(i);
        NumerellaTest::WriteBytes(ProgramFiles::ProgressRecordPath(pc, name),
                                  std::string(RecordLine::Header()) + "\n" +
                                      RecordLine::Of(ClassPc::Answer(name, 2, 3, i)) + "\n");
    }
    ASSERT_TRUE(indice.Refresh());
    ASSERT_EQ(indice.Names().size(), 10'000u);
    EXPECT_EQ(indice.Names()[2], "Alunno 2") << "as a person sorts them";
    EXPECT_EQ(indice.Find(" alunno 9999 "), "Alunno 9999");
    steady += Numerella::ClassIndex::kSettleMs;
    indice.Refresh();
    steady += Numerella::ClassIndex::kSettleMs;
    EXPECT_FALSE(indice.Refresh());
    EXPECT_EQ(indice.FoldersListed(), 0u);
}

// The hall of fame of a class with ten thousand PCs' folders, one of them with entries of
// its own: after the first reading, a refresh looks into that one only; an entries file
// that comes in a folder seen empty is taken a minute later at the latest.
TEST_F(ClassIndex, TheHallOfFameLooksIntoEmptyPcFoldersOnceAMinute) {
    for (int i = 0; i < 10'000; ++i) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Pc("pc" + std::to_string(i)))));
    }
    const auto entries = [this](const std::string& pc, const std::string& name) {
        NumerellaTest::WriteBytes(Pc(pc) + HallOfFame::kOwnEntries,
                                  HallOfFameLine::Of(name, 46370.5, "09:00:00", 70) + "\r\n");
    };
    entries("pc42", "Carla");
    HallOfFame hof(c.Files().HallOfFamePath());
    hof.InClassFolder(c.Files().ClassRecordFolder(), c.Files().ClassFolder());
    hof.SetClock([this] { return steady; });
    hof.Load();
    EXPECT_EQ(hof.Count(), 1u);
    EXPECT_GE(hof.CartelleGuardate(), 10'000u);

    steady += 1'000;
    hof.Refresh();
    EXPECT_EQ(hof.CartelleGuardate(), 1u);
    entries("pc7", "Dario");
    hof.Refresh();
    EXPECT_EQ(hof.Count(), 1u) << "pc7 was seen empty less than a minute ago";
    steady += HallOfFame::kSenzaVociMs;
    hof.Refresh();
    EXPECT_EQ(hof.Count(), 2u);
}

}  // namespace
