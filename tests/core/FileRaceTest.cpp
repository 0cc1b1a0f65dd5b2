// The file layer against what changes between a look and an act: a link swapped in while
// the program saves, a lock path that is no lock, a lock another copy holds, files that
// are links when they are read, a clock that jumps, and a home that is no home.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>

#include "GameFake.h"
#include "SilentTraining.h"
#include "game/Session.h"
#include "game/TrainingRules.h"
#include "store/FileLock.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/IniFile.h"
#include "store/ProgressExport.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

struct Folder {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/";
};

// A stand-in for a system file the program must never touch: root's own, mode 600.
struct StandIn {
    std::string path;
    ino_t inode = 0;
    explicit StandIn(const std::string& at) : path(at) {
        WriteBytes(path, "root:x:0:0:root:/root:/bin/bash\n");
        chmod(path.c_str(), 0600);
        struct stat st {};
        lstat(path.c_str(), &st);
        inode = st.st_ino;
    }
    void ExpectUntouched() const {
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << "the stand-in was replaced";
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(ReadBytes(path), "root:x:0:0:root:/root:/bin/bash\n");
    }
};

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// ---- The check and the write look at the name once --------------------------------------

// A second thread keeps putting, by atomic renames, a regular file and then a link to the
// stand-in at the file's name, while the program saves over it again and again.
class Swapper {
  public:
    Swapper(std::string target, std::string standIn)
        : target_(std::move(target)), standIn_(std::move(standIn)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }
    long Swaps() const { return swaps_; }

  private:
    void Run() {
        const std::string link = target_ + ".link";
        const std::string plain = target_ + ".plain";
        while (!stop_) {
            unlink(link.c_str());
            symlink(standIn_.c_str(), link.c_str());
            WriteBytes(plain, "x\r\n");
            rename(plain.c_str(), target_.c_str());
            rename(link.c_str(), target_.c_str());
            ++swaps_;
        }
    }
    std::string target_, standIn_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

TEST(SaveRace, ALinkSwappedInNeverReplacesWhatItPointsAt) {
    Folder f;
    const StandIn shadow(f.path + "shadow");
    const std::string target = f.path + "Numerella.HoF";
    {
        Swapper swapper(target, shadow.path);
        // Bounded by the swaps, not by the saves nor by time: a refused save is much quicker
        // than a swap, so on a slow machine a million saves met fewer than 5,000 swaps.
        // 5,000 swaps meet every moment of a save many times over.
        while (swapper.Swaps() < 5'000) {
            SaveWholeFile(target, "  1 Anna\r\n");
        }
    }
    shadow.ExpectUntouched();
}

TEST(SaveRace, TheHallOfFameSavedUnderTheLockHoldsToo) {
    Folder f;
    const StandIn shadow(f.path + "shadow");
    HallOfFame hof(f.path + "Numerella.HoF");
    {
        Swapper swapper(hof.FilePath(), shadow.path);
        for (int i = 0; swapper.Swaps() < 5'000; ++i) {
            hof.Add(HallOfFameLine::Of("Anna " + std::to_string(i % 100), 38047.5, "19:05", 90));
            hof.Save();
        }
    }
    shadow.ExpectUntouched();
}

TEST(SaveRace, TheSavedFileKeepsItsPermissionsAndLeavesNoTemporary) {
    Folder f;
    const std::string target = f.path + "Numerella.Ini";
    WriteBytes(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_FALSE(SaveWholeFile(target, "new"));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Numerella.Ini"});
}

TEST(SaveRace, AFolderThatIsALinkIsNotWrittenInto) {
    Folder f;
    Folder elsewhere;
    const std::string linked = f.path + "dati";
    ASSERT_EQ(symlink(elsewhere.dir.path().toStdString().c_str(), linked.c_str()), 0);
    EXPECT_TRUE(SaveWholeFile(linked + "/Numerella.HoF", "x"));
    EXPECT_TRUE(QDir(elsewhere.dir.path()).isEmpty());
}

// ---- The lock path --------------------------------------------------------------------

struct LockObstacle {
    const char* name;
    std::function<void(const std::string& lock, const std::string& folder)> make;
};

class LockPathObstacle : public ::testing::TestWithParam<LockObstacle> {};

// Nothing but a regular file can be a lock: the save is the error box at once, without a
// single wait, and the obstacle stays as it was.
TEST_P(LockPathObstacle, IsTheErrorAtOnceAndStaysAsItWas) {
    Folder f;
    HallOfFame hof(f.path + "Numerella.HoF");
    hof.Load();
    hof.Add(HallOfFameLine::Of("Anna", 38047.5, "19:05", 90));
    GetParam().make(hof.LockPath(), f.path);
    struct stat before {};
    ASSERT_EQ(lstat(hof.LockPath().c_str(), &before), 0);
    int pauses = 0;
    EXPECT_EQ(hof.Save([&](std::int64_t) { ++pauses; }), CannotCreate(hof.FilePath()));
    EXPECT_EQ(pauses, 0);
    struct stat after {};
    ASSERT_EQ(lstat(hof.LockPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadBytes(hof.FilePath()), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockPathObstacle,
    ::testing::Values(
        LockObstacle{"NamedPipe",
                     [](const std::string& l, const std::string&) {
                         ASSERT_EQ(mkfifo(l.c_str(), 0600), 0);
                     }},
        LockObstacle{"Folder", [](const std::string& l,
                                  const std::string&) { ASSERT_EQ(mkdir(l.c_str(), 0700), 0); }},
        LockObstacle{"LinkToAFile",
                     [](const std::string& l, const std::string& folder) {
                         WriteBytes(folder + "shadow", "1\nNumerella\nnowhere\n");
                         ASSERT_EQ(symlink((folder + "shadow").c_str(), l.c_str()), 0);
                     }},
        LockObstacle{"LinkToAPipe",
                     [](const std::string& l, const std::string& folder) {
                         ASSERT_EQ(mkfifo((folder + "pipe").c_str(), 0600), 0);
                         ASSERT_EQ(symlink((folder + "pipe").c_str(), l.c_str()), 0);
                     }},
        LockObstacle{"DanglingLink",
                     [](const std::string& l, const std::string& folder) {
                         ASSERT_EQ(symlink((folder + "nothing").c_str(), l.c_str()), 0);
                     }}),
    [](const auto& row) { return std::string(row.param.name); });

std::string LockOf(long pid, const std::string& host) {
    return std::to_string(pid) + "\nNumerella\n" + host + "\n";
}

std::string ThisHost() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The id of a process that has just ended.
long EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

void AgeBy(const std::string& path, int seconds) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct HeldLock {
    const char* name;
    std::function<std::string()> contents;
    int ageSeconds;
    bool takenAtOnce;
};

class LockHeld : public ::testing::TestWithParam<HeldLock> {};

// A lock of a process that is gone, or one nobody touched for longer than a save can take,
// is taken over at once; a fresh lock of a live copy, or of another computer, is waited
// for, pause after pause, and the wait ends.
TEST_P(LockHeld, IsTakenOverOrWaitedFor) {
    Folder f;
    const std::string path = f.path + "Numerella.HoF.lock";
    WriteBytes(path, GetParam().contents());
    AgeBy(path, GetParam().ageSeconds);
    FileLock lock(path);
    int pauses = 0;
    const auto outcome = lock.Take(300, [&](std::int64_t ms) {
        ++pauses;
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    if (GetParam().takenAtOnce) {
        EXPECT_EQ(outcome, FileLock::Outcome::Taken);
        EXPECT_EQ(pauses, 0);
        EXPECT_EQ(ReadBytes(path), FileLock::Contents());
    } else {
        EXPECT_EQ(outcome, FileLock::Outcome::Busy);
        EXPECT_GE(pauses, 2);
        EXPECT_EQ(ReadBytes(path), GetParam().contents());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockHeld,
    ::testing::Values(
        HeldLock{"LiveCopyHere", [] { return LockOf(getppid(), ThisHost()); }, 0, false},
        HeldLock{"EndedCopyHere", [] { return LockOf(EndedProcess(), ThisHost()); }, 0, true},
        // This copy's own, left behind by a folder that went while it held it and came
        // back: this copy holds no lock there now.
        HeldLock{"ThisCopysOwnLeftBehind", [] { return LockOf(getpid(), ThisHost()); }, 0, true},
        HeldLock{"CopyOnAnotherComputer", [] { return LockOf(1, "altro-pc"); }, 0, false},
        HeldLock{"AnotherComputerLongAgo", [] { return LockOf(1, "altro-pc"); }, 31, true},
        HeldLock{"LiveCopyLongAgo", [] { return LockOf(getppid(), ThisHost()); }, 31, true},
        HeldLock{"HalfWritten", [] { return std::string("12"); }, 0, false},
        HeldLock{"HalfWrittenLongAgo", [] { return std::string("12"); }, 31, true},
        HeldLock{"DatedInTheFuture", [] { return LockOf(1, "altro-pc"); }, -365 * 86400, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A lock of another computer, dated a year ahead.
void LockFromTheFuture(const std::string& path, int pid) {
    WriteBytes(path, LockOf(pid, "altro-pc-" + std::to_string(pid)));
    AgeBy(path, -365 * 86400);
}

// A lock dated in the future (a server or a PC whose clock is wrong) is never old by its
// stamp: once this copy has seen it unchanged for as long as a stale lock's age, it is
// taken over all the same. Judging it leaves nothing beside it.
TEST(LockDatedInTheFuture, IsTakenOverOnceSeenUnchangedLongEnough) {
    Folder f;
    const std::string path = f.path + "Numerella.HoF.lock";
    LockFromTheFuture(path, 1);
    std::int64_t now = 1'000'000;
    const auto clock = [&now] { return now; };
    EXPECT_EQ(FileLock(path, clock).Take(0, {}), FileLock::Outcome::Busy);
    now += FileLock::kStaleMs;
    EXPECT_EQ(FileLock(path, clock).Take(0, {}), FileLock::Outcome::Busy);
    EXPECT_EQ(QDir(QString::fromStdString(f.path)).entryList(QDir::Files),
              QStringList({"Numerella.HoF.lock"}));
    now += 1;
    FileLock taken(path, clock);
    EXPECT_EQ(taken.Take(0, {}), FileLock::Outcome::Taken);
    EXPECT_EQ(ReadBytes(path), FileLock::Contents());
}

// A lock that changes meanwhile (another copy took it again) is seen anew: its time seen
// unchanged starts again.
TEST(LockDatedInTheFuture, ALockThatChangedIsSeenAnew) {
    Folder f;
    const std::string path = f.path + "Numerella.HoF.lock";
    LockFromTheFuture(path, 1);
    std::int64_t now = 5'000'000;
    const auto clock = [&now] { return now; };
    EXPECT_EQ(FileLock(path, clock).Take(0, {}), FileLock::Outcome::Busy);
    now += FileLock::kStaleMs / 2;
    LockFromTheFuture(path, 22);  // another holder, another file
    EXPECT_EQ(FileLock(path, clock).Take(0, {}), FileLock::Outcome::Busy);
    now += FileLock::kStaleMs / 2 + 1;
    EXPECT_EQ(FileLock(path, clock).Take(0, {}), FileLock::Outcome::Busy);
}

TEST(LockHeldByAnotherCopy, TheSaveWaitsForItAndKeepsBothEntries) {
    Folder f;
    HallOfFame mine(f.path + "Numerella.HoF");
    mine.Load();
    mine.Add(HallOfFameLine::Of("Anna", 38047.5, "19:05", 90));
    WriteBytes(mine.LockPath(), LockOf(getppid(), ThisHost()));
    int pauses = 0;
    // The other copy saves its entry and gives the lock back while this one waits.
    const auto error = mine.Save([&](std::int64_t ms) {
        if (++pauses == 3) {
            HallOfFame other(mine.FilePath());
            other.Load();
            other.Add(HallOfFameLine::Of("Bea", 38047.5, "19:06", 80));
            ASSERT_FALSE(SaveWholeFile(other.FilePath(), JoinCrLf(other.Lines())));
            unlink(mine.LockPath().c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    EXPECT_FALSE(error);
    EXPECT_EQ(pauses, 3);
    ASSERT_EQ(mine.Count(), 2u);
    EXPECT_EQ(ReadBytes(mine.LockPath()), "<missing>");  // given back after the save
}

// Four copies taking one lock in turn, `rounds` times each, each trying again at once
// while another holds it. `leave(copy)` runs as each copy ends its turn, before its lock
// object goes. Counts the turns when two copies held it together, and the refusals.
struct Turns {
    int together = 0, refused = 0;
};
Turns TakeInTurns(const std::string& path, int rounds, const std::function<void(int copy)>& leave) {
    std::atomic<int> inside{0}, together{0}, refused{0};
    std::vector<std::thread> copies;
    for (int c = 0; c < 4; ++c) {
        copies.emplace_back([&, c] {
            for (int i = 0; i < rounds; ++i) {
                FileLock lock(path);
                FileLock::Outcome outcome;
                while ((outcome = lock.Take(0, {})) == FileLock::Outcome::Busy) {
                }
                if (outcome != FileLock::Outcome::Taken) {
                    ++refused;
                    continue;
                }
                if (++inside > 1) {
                    ++together;
                }
                std::this_thread::yield();
                --inside;
                leave(c);
            }
        });
    }
    for (std::thread& t : copies) {
        t.join();
    }
    return {together.load(), refused.load()};
}

// A lock that goes while a copy looks at it is tried again, never judged stale and
// removed (which would remove the lock a third copy made meanwhile), and never an error.
TEST(LockHeldByAnotherCopy, CopiesTakingItInTurnNeverHoldItTogether) {
    Folder f;
    const Turns turns = TakeInTurns(f.path + "Numerella.HoF.lock", 1000, [](int) {});
    EXPECT_EQ(turns.refused, 0);
    EXPECT_EQ(turns.together, 0) << "a live lock was removed as stale";
}

// Copies that each end without giving the lock back (as a copy that crashed), so the
// next must take over a lock whose process is gone: two copies that judge the same dead
// lock at once must not both get it, the second removing the lock the first made.
TEST(LockHeldByAnotherCopy, ADeadLockIsTakenOverByOneCopyOnly) {
    Folder f;
    const std::string path = f.path + "Numerella.HoF.lock";
    const std::string dead = LockOf(EndedProcess(), ThisHost());
    const Turns turns = TakeInTurns(path, 500, [&](int copy) {
        // Crashed: the lock stays, naming a process that is gone.
        const std::string left = path + "." + std::to_string(copy);
        WriteBytes(left, dead);
        rename(left.c_str(), path.c_str());
    });
    EXPECT_EQ(turns.refused, 0);
    EXPECT_EQ(turns.together, 0) << "a lock just made was removed as the dead one";
}

TEST(LockHeldByAnotherCopy, ALockTakenOverMeanwhileIsNotRemovedByTheFirstHolder) {
    Folder f;
    const std::string path = f.path + "Numerella.HoF.lock";
    {
        FileLock first(path);
        ASSERT_EQ(first.Take(0, {}), FileLock::Outcome::Taken);
        // Judged stale by a copy that then made its own (a new file, so a new inode).
        WriteBytes(path + ".new", LockOf(getppid(), ThisHost()));
        ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    }
    EXPECT_EQ(ReadBytes(path), LockOf(getppid(), ThisHost()));
}

TEST(LockHeldByAnotherCopy, TheGameWaitsWithTheWindowPaintedAndSaves) {
    NumerellaTest::ProgramRun run;
    WriteBytes(run.Hof().LockPath(), LockOf(getppid(), ThisHost()));
    run.window.duringPause = [&] {
        if (run.window.pauses == 2) {
            unlink(run.Hof().LockPath().c_str());
        }
    };
    run.Play();
    run.AnswerRight({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_GE(run.window.pauses, 2);
    EXPECT_TRUE(run.window.errors.empty());
    EXPECT_EQ(run.Hof().Count(), 1u);
    EXPECT_NE(run.HallOfFameBytes().find("Anna"), std::string::npos);
}

// ---- Reads do not follow links ---------------------------------------------------------

struct LinkedRead {
    const char* name;
    // Puts a link to the secret at the file's place, reads it the program's way, and gives
    // back all the text the program took from it.
    std::function<std::string(const std::string& folder, const std::string& secret)> read;
};

class ReadThroughALink : public ::testing::TestWithParam<LinkedRead> {};

TEST_P(ReadThroughALink, ShowsNothingOfWhatItPointsAt) {
    Folder f;
    const std::string secret = f.path + "secret";
    WriteBytes(secret,
               "[GIOCATORI]\r\nLastPlayer=SEGRETO\r\n[PARAMETRI]\r\nTabellinaMax=7\r\n"
               "SEGRETO\t2004-03-01 19:05:07\tgioco\t7\t8\t56\tgiusta\t900\n"
               "  1 SEGRETO\r\n");
    chmod(secret.c_str(), 0600);
    EXPECT_EQ(GetParam().read(f.path, secret).find("SEGRETO"), std::string::npos);
    EXPECT_TRUE(IsLink(f.path + "link-made")) << "the case made no link";
}

void LinkAt(const std::string& folder, const std::string& name, const std::string& secret) {
    ASSERT_EQ(symlink(secret.c_str(), (folder + name).c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), (folder + "link-made").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadThroughALink,
    ::testing::Values(
        LinkedRead{
            "Settings",
            [](const std::string& folder, const std::string& secret) {
                LinkAt(folder, "Numerella.Ini", secret);
                const StartupSettings s =
                    SettingsFile(ProgramFiles::BesideExecutable(folder + "Numerella")).Read();
                EXPECT_EQ(s.settings.TabellinaMax, Settings::kDefaultTabellinaMax);
                return s.lastPlayer;
            }},
        LinkedRead{"HallOfFame",
                   [](const std::string& folder, const std::string& secret) {
                       LinkAt(folder, "Numerella.HoF", secret);
                       HallOfFame hof(folder + "Numerella.HoF");
                       hof.Load();
                       EXPECT_TRUE(hof.SavingRefused());
                       std::string all;
                       for (const std::string& line : hof.PageLines()) {
                           all += line;
                       }
                       return all;
                   }},
        LinkedRead{"ProgressRecord",
                   [](const std::string& folder, const std::string& secret) {
                       ProgressRecord record(folder);
                       LinkAt(folder, "Progressi-SEGRETO.tsv", secret);
                       return std::to_string(record.Read("SEGRETO").size()) == "0" ? std::string()
                                                                                   : "SEGRETO";
                   }},
        LinkedRead{"Export",
                   [](const std::string& folder, const std::string& secret) {
                       ProgressRecord record(folder);
                       LinkAt(folder, "Progressi-SEGRETO.tsv", secret);
                       return ProgressCsv(record, "SEGRETO").substr(60);  // past the header
                   }},
        LinkedRead{"WholeFile",
                   [](const std::string& folder, const std::string& secret) {
                       LinkAt(folder, "file", secret);
                       const FileBytes file = ReadWholeFile(folder + "file");
                       EXPECT_EQ(file.status, ReadStatus::Unreadable);
                       return file.bytes;
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Answer times from a clock that only goes forward -----------------------------------

// The local wall clock of Rome at an instant given in seconds since 1970 (UTC).
double RomeAt(std::int64_t unixSeconds) {
    return static_cast<double>(LocalMillisAt(unixSeconds * 1000)) / 86'400'000.0;
}

struct ClockStep {
    const char* name;
    std::int64_t askedUtc;  // the question posed, 2 s before the change of the clocks
};

class DaylightSaving : public ::testing::TestWithParam<ClockStep> {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        oldTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Rome", 1);
        tzset();
    }
    void TearDown() override {
        if (oldTz_) {
            setenv("TZ", oldTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> oldTz_;
};

// Seven seconds across the change of the clocks are seven seconds, in a game and in
// training, whatever the wall clock showed.
TEST_P(DaylightSaving, AnAnswerTakesTheTimeItTook) {
    std::int64_t unix = GetParam().askedUtc;
    std::int64_t steady = 5'000'000;
    const double before = RomeAt(unix);
    ASSERT_NEAR(std::abs(RomeAt(unix + 7) - before) * 24.0, 1.0, 0.01) << "no step in Rome here";

    NumerellaTest::ProgramRun run;
    run.env_.now = [&] { return RomeAt(unix); };
    run.env_.steadyMs = [&] { return steady; };
    run.Restart();
    const std::vector<Attempt>& told = run.run.judged;

    NumerellaTest::SilentTraining window;
    TrainingRules training(window, run.run, run.session->Environment(), "Anna");
    training.FormActivate();
    training.ComboBox1Change(5);
    unix += 7;
    steady += 7000;
    training.PnNumero0Click(training.Fattore2());

    unix -= 7;
    run.Play();
    unix += 7;
    steady += 7000;
    run.rules->PnNumero0Click(run.rules->Fattore1() * run.rules->Fattore2());

    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].ms, 7000) << "training";
    EXPECT_EQ(told[1].ms, 7000) << "game";
    EXPECT_TRUE(told[0].training);
    EXPECT_FALSE(told[1].training);
}

INSTANTIATE_TEST_SUITE_P(Cases, DaylightSaving,
                         ::testing::Values(
                             // 25 October 2026, 02:59:58 summer time, then back to 02:00.
                             ClockStep{"Autumn", 1'792'889'998},
                             // 29 March 2026, 01:59:58, then on to 03:00.
                             ClockStep{"Spring", 1'774'745'998}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- A home that is no home ---------------------------------------------------------------

// With HOME empty, the data folder's text is relative; a working folder that happens to
// hold a folder by that very name receives nothing, and each save says it failed.
TEST(NoHome, NothingIsWrittenWhateverTheWorkingFolderHolds) {
    Folder work;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(work.path + "$HOME/.local/share/Numerella")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.dir.path()));
    {
        const std::string data = ProgramFiles::UserDataFolder("", nullptr);
        ASSERT_EQ(data, "$HOME/.local/share/Numerella/");
        GameEnvironment env;
        env.now = [] { return NumerellaTest::FixedStart(); };
        env.timeToStr = [](double) { return std::string("19:05:07"); };
        env.seed = [] { return 42u; };
        NumerellaTest::RecordingWindow window;
        Session session(
            ProgramFiles::Installed("/usr/bin/Numerella", data, "/usr/share/numerella/"), env);
        EXPECT_TRUE(session.SignIn("Anna").error);
        EXPECT_TRUE(session.ApplySettings(Settings{}));
        GameRules rules(window, session, session.Environment());
        rules.BtSIClick(session.Impostazioni(), "Anna");
        for (int i = 0; i < 10; ++i) {
            rules.Timer1Timer();
            rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
        }
        EXPECT_FALSE(window.errors.empty());  // the game log could not be written: the box
        EXPECT_TRUE(FileLock(data + "Numerella.HoF.lock").Take(0, {}) ==
                    FileLock::Outcome::NoRight);
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(QString::fromStdString(work.path + "$HOME/.local/share/Numerella")).isEmpty());
    EXPECT_EQ(
        QDir(work.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"$HOME"});
}

}  // namespace
