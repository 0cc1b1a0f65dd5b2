// The session and the PC's outbox: a game's end is on the PC's disk while the door is held,
// so a kill then loses nothing; with the PC's disk full and the class folder away the child
// is told that the answers are not saved before the program may end, and they are kept and
// written once there is room.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "ClassPc.h"
#include "game/Session.h"
#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/Outbox.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;

void MakeApp() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "OutboxSessionTest";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
    }
}

bool Has(const std::vector<std::string>& told, const std::string& text) {
    return std::find(told.begin(), told.end(), text) != told.end();
}

std::size_t Kinds(const ProgramFiles& files, OutboxKind kind) {
    const Outbox outbox(files.OutboxPath(), files.Station());
    const auto items = outbox.Pending();
    return static_cast<std::size_t>(std::count_if(
        items.begin(), items.end(), [kind](const OutboxItem& i) { return i.kind == kind; }));
}

// A game ends while another copy holds the class's hall of fame and this PC's record (the
// door waits there, as behind a share that hangs); the program is killed then. The answers,
// the game's log and its entry were on the PC's disk: the next run delivers each once.
TEST(GameEndWhileTheDoorIsHeld, ThenAKillLosesNothing) {
    ClassPc c;
    const ProgramFiles files = c.Files();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(files.ClassRecordFolder())));
    const std::string record =
        ProgramFiles::ProgressRecordPath(files.ClassRecordFolder(), "Giulia");
    std::optional<FileLock> hof(std::in_place, ProgramFiles::LockPath(files.HallOfFamePath()));
    std::optional<FileLock> rec(std::in_place, ProgramFiles::LockPath(record));
    ASSERT_EQ(hof->Take(0, {}), FileLock::Outcome::Taken);
    ASSERT_EQ(rec->Take(0, {}), FileLock::Outcome::Taken);
    const pid_t child = ::fork();
    if (child == 0) {
        MakeApp();
        Session own(files, GameEnvironment::System(), Door::Mode::Worker);
        for (int n = 0; n < 3; ++n) {
            own.Judged(ClassPc::Answer("Giulia", 3, n, n));
        }
        own.GameFinished(ClassPc::GiuliasGame(), {});
        // Killed as soon as the game's end is on the PC's disk, the door still held.
        for (int waited = 0; waited < 10'000; waited += 5) {
            if (Kinds(files, OutboxKind::HallOfFameEntry) == 1 &&
                Kinds(files, OutboxKind::GameLog) == 1) {
                ::raise(SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(Kinds(files, OutboxKind::Answer), 3u);
    EXPECT_TRUE(c.RecordLines("Giulia").empty()) << "the door was held";
    hof.reset();
    rec.reset();

    Session next(files, c.Env());                   // its start delivers what waits
    EXPECT_EQ(c.RecordLines("Giulia").size(), 4u);  // the column names and three answers
    const std::string log = ProgramFiles::GameLogPath(files.GameLogFolder(), "Giulia", 46370.5,
                                                      "12:00:00", files.Station());
    EXPECT_EQ(ReadWholeFile(log).bytes, "Numerella di Giulia\r\n");
    HallOfFame saved(files.HallOfFamePath());
    saved.InClassFolder(files.ClassRecordFolder(), files.ClassFolder());
    saved.Load();
    EXPECT_EQ(saved.Count(), 1u);
    EXPECT_TRUE(Outbox(files.OutboxPath(), files.Station()).Pending().empty());
}

// The report of a game shows once its log and entry are on the PC's disk, from the disk
// writer's answer on the window's thread, while the door still waits on the class folder.
TEST(TheReportOfAGame, ShowsOnceItsLogAndEntryAreOnThePcsDisk) {
    MakeApp();
    ClassPc c;
    const ProgramFiles files = c.Files();
    std::optional<FileLock> hof(std::in_place, ProgramFiles::LockPath(files.HallOfFamePath()));
    ASSERT_EQ(hof->Take(0, {}), FileLock::Outcome::Taken);
    Session own(files, GameEnvironment::System(), Door::Mode::Worker);
    bool shown = false, onDisk = false;
    own.GameFinished(ClassPc::GiuliasGame(), {}, [&] {
        shown = true;
        onDisk = Kinds(files, OutboxKind::GameLog) == 1 &&
                 Kinds(files, OutboxKind::HallOfFameEntry) == 1;
    });
    EXPECT_FALSE(shown) << "the window's thread never waits for the disk";
    for (int waited = 0; waited < 5'000 && !shown; waited += 5) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(onDisk);
    hof.reset();
    own.Finish();
}

// An outbox over the read bound (a line of 100 MB in it): set aside, told once to the child,
// named among the notes of the class view, and what follows is delivered.
TEST(AnOutboxSetAside, IsToldOnceNamedInTheClassViewAndWhatFollowsArrives) {
    ClassPc c;
    const ProgramFiles files = c.Files();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(files.SpoolFolder())));
    std::ofstream(files.OutboxPath(), std::ios::binary) << std::string(100 << 20, 'x') << "\n";
    Session session(files, c.Env());
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 0));
    const auto told = session.GameFinished(ClassPc::GiuliasGame(), {});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Alcuni risultati in attesa su questo computer non si possono "
                            "leggere: sono stati messi da parte in " +
                                files.SpoolFolder() + "Messo-da-parte-",
                            0),
              0u)
        << told[0];
    EXPECT_EQ(c.RecordLines("Giulia").size(), 2u);  // the column names and the answer
    session.Judged(ClassPc::Answer("Giulia", 3, 5, 1));
    EXPECT_TRUE(session.TrainingClosed("Giulia", {}).empty()) << "told once";
    const Classe classe = session.LeggiLaClasse(session.LetturaDellaClasse()).result();
    const auto note =
        std::find_if(classe.avvisi.begin(), classe.avvisi.end(), [](const std::string& a) {
            return a.find(Outbox::kNotaMessoDaParte) != std::string::npos;
        });
    ASSERT_NE(note, classe.avvisi.end());
    EXPECT_EQ(note->rfind(files.SpoolFolder() + "Messo-da-parte-", 0), 0u) << *note;
}

// The PC's own spool folder on a small file system that is full, and the class folder away.
struct DiskFullFolderAway : ::testing::Test {
    ClassPc c;
    ProgramFiles files = c.Files();
    std::string filler = files.SpoolFolder() + "filler";
    bool mounted = false;
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(files.SpoolFolder())));
        if (::mount("tmpfs", files.SpoolFolder().c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "a small file system for a full disk needs root here";
        }
        mounted = true;
        std::ofstream(filler, std::ios::binary) << std::string(64 << 10, 'f');
    }
    void TearDown() override {
        if (mounted) {
            ::umount2(files.SpoolFolder().c_str(), MNT_DETACH);
        }
    }
    void Room() const { ::unlink(filler.c_str()); }
};

TEST_F(DiskFullFolderAway, TheChildIsToldAtTheReportThatTheAnswersAreNotSaved) {
    Session session(files, c.Env());
    c.Unreachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 0));
    const auto told = session.GameFinished(ClassPc::GiuliasGame(), {});
    EXPECT_TRUE(Has(told, Outbox::kNonSalvate)) << (told.empty() ? "" : told.front());
    EXPECT_FALSE(session.AvvisoAllaChiusura()) << "told already";
    // Room again and the folder back: nothing was dropped.
    Room();
    c.Reachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 5, 1));
    EXPECT_EQ(c.RecordLines("Giulia").size(), 3u);  // the column names and both answers
}

TEST_F(DiskFullFolderAway, TheChildIsToldAtTheTrainingsClosing) {
    Session session(files, c.Env());
    c.Unreachable();
    session.TrainingOpened("Giulia");
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 0));
    const auto told = session.TrainingClosed("Giulia", {"3 x 4 = 12"});
    EXPECT_TRUE(Has(told, Outbox::kNonSalvate));
}

TEST_F(DiskFullFolderAway, TheChildIsToldAsTheProgramEndsWhenNotToldYet) {
    Session session(files, c.Env());
    c.Unreachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 0));
    EXPECT_EQ(session.AvvisoAllaChiusura(), std::optional<std::string>(Outbox::kNonSalvate));
    EXPECT_FALSE(session.AvvisoAllaChiusura()) << "once";
}

TEST_F(DiskFullFolderAway, NothingIsToldAtTheEndWhenTheDiskTookThemAfterAll) {
    Session session(files, c.Env());
    c.Unreachable();
    session.Judged(ClassPc::Answer("Giulia", 3, 4, 0));
    Room();
    EXPECT_FALSE(session.AvvisoAllaChiusura());
    EXPECT_EQ(Kinds(files, OutboxKind::Answer), 1u) << "on the PC's disk now";
}

}  // namespace
