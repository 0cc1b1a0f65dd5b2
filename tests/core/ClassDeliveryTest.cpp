// The class folder's receiving side: every item this PC wrote for the class folder lands
// there once and in order, whatever stopped an earlier delivery (the program killed at any
// step, the share full, gone or refusing), and what arrived is told by the items' identity.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/ClassDelivery.h"
#include "store/ClassRoot.h"
#include "store/FileLock.h"
#include "store/HallOfFame.h"
#include "store/HallOfFameLine.h"
#include "store/OutboxItem.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/RecordLine.h"

namespace {

using Numerella::Attempt;
using Numerella::ClassDelivery;
using Numerella::HallOfFame;
using Numerella::OutboxId;
using Numerella::OutboxItem;
using Numerella::OutboxKind;
using Numerella::ProgramFiles;
using Outcome = ClassDelivery::Outcome;
using Step = ClassDelivery::Step;

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to the caller. Binary mode leaves each "\r\n" as it is, since the tests compare exact
// bytes.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes have been handed to
// the system when this returns. It makes no folder and reports no error: a test that writes into a
// PC's own folder calls Mkdir first.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Cuts the bytes at each `end` and drops it. "a\nb\n" gives "a" and "b" with no empty piece after
// the last end, and "a\nb" gives the same two, so the number of pieces is the number of lines.
std::vector<std::string> Split(const std::string& bytes, const std::string& end) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t e = bytes.find(end, at);
        // Text after the last line end is kept as a piece of its own, so a torn tail shows up in
        // what the tests compare.
        if (e == std::string::npos) {
            out.push_back(bytes.substr(at));
            break;
        }
        out.push_back(bytes.substr(at, e - at));
        at = e + end.size();
    }
    return out;
}

// Counts whole pieces only: a line glued to the remains of a torn one, or cut short, does not
// count as that line.
std::size_t Occurrences(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The record lies in the PC's own folder under the class folder. The training and game logs lie in
// the class folder itself, where several PCs can append to the same training log.
constexpr const char* kRecord = "Progressi-Anna.tsv";
constexpr const char* kTraining = "Training-Anna-20270105.log";
constexpr const char* kGameLog = "Numerella-Anna-20270105-0900-aula-1.log";

// A right answer given n seconds after nine o'clock (0.375 of a day is 9 hours). Equal arguments
// give equal bytes, which is how the tests make two answers that only their identity tells apart.
// A different n gives a different time.
std::string AnswerLine(int a, int b, int n) {
    Attempt t;
    t.player = "Anna";
    t.when = 46392.375 + n / 86400.0;
    t.a = a;
    t.b = b;
    t.answer = a * b;
    t.ms = 1234;
    return Numerella::RecordLine::Of(t) + "\n";
}

// One text for the entries of several games, so that dropping equal lines would lose a game.
const std::string kEntry = Numerella::HallOfFameLine::Of("Anna", 46392.375, "09:00", 120);

// A PC of a class: its own folder, the class folder, the hall of fame as its door holds it.
struct Pc {
    std::string pcFolder, classe, station;
    ProgramFiles files;
    HallOfFame hof;
    // The folders are passed with their final slash, because paths are made by putting strings
    // together. `hof` is built from `files`, and members are built in the order they are declared,
    // so `files` must stay declared before `hof`.
    Pc(const std::string& pc, const std::string& share, const std::string& name)
        : pcFolder(pc),
          classe(share),
          station(name),
          files(ProgramFiles::Installed(pc + "Numerella", pc, pc).WithClassFolder(share, name)),
          hof(files.HallOfFamePath()) {
        // This must come before Load: whether the hall of fame is in a class folder decides
        // whether loading keeps equal lines or drops them, as EqualLines below shows.
        hof.InClassFolder(files.ClassRecordFolder(), files.ClassFolder());
        hof.Load();
    }
    // The identity is the PC's name, the run and the number in the run; the bytes have no part in
    // it. As the run is 77 unless given, two Pc objects of the same name make the same identities,
    // so a rebuilt Pc stands for the same outbox after a restart.
    OutboxItem Item(std::uint64_t seq, OutboxKind kind, const std::string& target,
                    const std::string& bytes, std::uint64_t run = 77) const {
        return OutboxItem{OutboxId{station, run, seq}, kind, target, bytes};
    }
    std::string Record() const { return ReadBytes(files.ClassRecordFolder() + kRecord); }
    std::string OwnEntries() const {
        return ReadBytes(files.ClassRecordFolder() + HallOfFame::kOwnEntries);
    }
};

// What one PC's run wrote, in the outbox's order: answers (two of them equal, two games'
// equal entries), training lines, a game log written twice as the report grows.
std::vector<OutboxItem> RunOf(const Pc& pc) {
    // The order matters to other tests. The items go to the record, training log, game log and
    // entries, then round again, so a step can be reached a second time for the same file.
    // ShareFaults counts on two answers, one training item, one game log and one entry coming
    // first, and items[3] and items[8] are taken by position as the two game logs.
    return {
        pc.Item(1, OutboxKind::Answer, kRecord, AnswerLine(3, 4, 1)),
        pc.Item(2, OutboxKind::Answer, kRecord, AnswerLine(7, 8, 2)),
        pc.Item(3, OutboxKind::TrainingLines, kTraining, "3 x 4 = 12\r\n5 x 5 = 25\r\n"),
        pc.Item(4, OutboxKind::GameLog, kGameLog, "Numerella di Anna\r\nprima partita\r\n"),
        pc.Item(5, OutboxKind::HallOfFameEntry, HallOfFame::kOwnEntries, kEntry + "\r\n"),
        pc.Item(6, OutboxKind::Answer, kRecord, AnswerLine(6, 9, 3)),
        pc.Item(7, OutboxKind::Answer, kRecord, AnswerLine(6, 9, 3)),
        pc.Item(8, OutboxKind::TrainingLines, kTraining, "____________________\r\n"),
        pc.Item(9, OutboxKind::GameLog, kGameLog,
                "Numerella di Anna\r\nprima partita\r\nseconda partita\r\n"),
        pc.Item(10, OutboxKind::HallOfFameEntry, HallOfFame::kOwnEntries, kEntry + "\r\n"),
        pc.Item(11, OutboxKind::Answer, kRecord, AnswerLine(9, 9, 4)),
    };
}

// The first n identities, or all of them when n is left out. The order is kept, so comparing with
// `arrived` also checks that items were told in the outbox's order.
std::vector<OutboxId> Ids(const std::vector<OutboxItem>& items, std::size_t n = SIZE_MAX) {
    std::vector<OutboxId> out;
    for (std::size_t i = 0; i < items.size() && i < n; ++i) {
        out.push_back(items[i].id);
    }
    return out;
}

// The server's folder: a temporary folder, or one on a real share when the variable
// NUMERELLA_DELIVERY_SHARE names a folder there (a mounted Samba or sshfs share).
QString ServerTemplate() {
    // A variable that is set but empty counts as not set. QTemporaryDir replaces the XXXXXX with
    // letters of its own, so each test gets a fresh folder on a real share too.
    const char* share = std::getenv("NUMERELLA_DELIVERY_SHARE");
    return share && *share ? QString::fromUtf8(share) + "/consegna-XXXXXX"
                           : QDir::tempPath() + "/ClassDelivery-XXXXXX";
}

// Each test starts with a new PC folder and a new, marked class folder, and can act as one PC or
// several by making Pc objects over them. Both folders go away with the fixture.
class ClassDeliveryTest : public ::testing::Test {
  protected:
    // Declared before the paths below, which are made from them: members are initialised in this
    // order.
    QTemporaryDir pcDir, serverDir{ServerTemplate()};
    std::string pcFolder = pcDir.path().toStdString() + "/";
    std::string classe = serverDir.path().toStdString() + "/classe/";
    void SetUp() override { MakeClass(); }
    void MakeClass() {
        QDir().mkpath(QString::fromStdString(classe));
        Numerella::ClassRoot::Mark(classe);
    }

    // A copy of the program (a real process) on the PC `pc` delivers the items and is
    // killed at the occurrence-th time it reaches the step on the target (any target when
    // it is empty); true when it was.
    bool KilledDelivering(const std::string& pc, const std::vector<OutboxItem>& items, Step at,
                          const std::string& target = {}, int occurrence = 1) {
        // The child gets a copy of whatever output is still buffered. Emptying the buffers before
        // the fork keeps that text from being printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child builds its own Pc after the fork, so its hall of fame is loaded from the
            // disk as a newly started program would load it. Only the items come from the parent's
            // memory.
            Pc copy(pcFolder, classe, pc);
            ClassDelivery delivery(copy.files, copy.hof);
            int reached = 0;
            delivery.SetStepHook([&](Step step, const std::string& where) {
                // The counter goes up only when both step and target match, because && stops at
                // the first false part. With occurrence 2, the first match makes it 1 and lets the
                // delivery go on, and the second kills.
                if (step == at && (target.empty() || where == target) && ++reached == occurrence) {
                    // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed:
                    // the files stay exactly as they were at this step.
                    std::raise(SIGKILL);
                }
            });
            // Coming back from here means the step was not reached. The child then leaves with
            // code 3, which the parent reads as "not killed". Leaving by _exit also keeps the
            // child from going on with the tests as a second copy of the parent.
            delivery.Deliver(items);
            ::_exit(3);
        }
        int status = 0;
        // The fork's result is looked at first, because waitpid given -1 would wait for whichever
        // child there is. The status is read only once waitpid has filled it in for this child.
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
               WTERMSIG(status) == SIGKILL;
    }

    // Every item of the run is in the class folder once and in order.
    void ExpectOnceInOrder(const Pc& pc) {
        // The expected files are built from the items themselves and compared byte for byte, so a
        // lost, doubled, torn or misplaced line all fail. Items 6 and 7 are equal answers: a
        // delivery that recognised items by their text would leave one out and fail here.
        const std::vector<OutboxItem> items = RunOf(pc);
        // The column names stand once at the top, however many deliveries wrote to the record.
        std::string record = std::string(Numerella::RecordLine::Header()) + "\n";
        std::string training;
        for (const OutboxItem& item : items) {
            if (item.kind == OutboxKind::Answer) {
                record += item.bytes;
            } else if (item.kind == OutboxKind::TrainingLines) {
                training += item.bytes;
            }
        }
        EXPECT_EQ(pc.Record(), record);
        EXPECT_EQ(ReadBytes(classe + kTraining), training);
        // A game log is replaced, not added to. Item 9 already holds the text of item 4, so
        // appending would show "prima partita" twice.
        EXPECT_EQ(ReadBytes(classe + kGameLog), items[8].bytes);
        EXPECT_EQ(pc.OwnEntries(), kEntry + "\r\n" + kEntry + "\r\n");
        // A second hall of fame is loaded from the disk, so what is checked is what another reader
        // sees and not what pc.hof holds in memory.
        HallOfFame seen(pc.files.HallOfFamePath());
        seen.InClassFolder(pc.files.ClassRecordFolder(), pc.files.ClassFolder());
        seen.Load();
        EXPECT_EQ(seen.Lines(), (std::vector<std::string>{kEntry, kEntry}))
            << "two games' equal entries are two entries";
    }
};

TEST_F(ClassDeliveryTest, DeliversEveryKindOnceInOrderAndPassesOverWhatArrived) {
    Pc pc(pcFolder, classe, "aula-1");
    const std::vector<OutboxItem> items = RunOf(pc);
    ClassDelivery delivery(pc.files, pc.hof);
    const ClassDelivery::Result first = delivery.Deliver(items);
    EXPECT_EQ(first.outcome, Outcome::Delivered);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.arrived, Ids(items));
    ExpectOnceInOrder(pc);
    // pc.hof is not loaded again by the test: the delivery was given it and has to bring it up to
    // date itself.
    EXPECT_EQ(pc.hof.Count(), 2U) << "the door's hall of fame shows both";
    const std::vector<std::string> shared = Split(ReadBytes(pc.files.HallOfFamePath()), "\r\n");
    EXPECT_EQ(Occurrences(shared, kEntry), 2U) << "the shared file holds both";

    // Handed over again (the outbox kept them): all told as arrived, nothing written twice.
    const ClassDelivery::Result again = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(again.outcome, Outcome::Delivered);
    // Items passed over must still be told as arrived, otherwise the outbox would keep them and
    // hand them over again.
    EXPECT_EQ(again.arrived, Ids(items));
    ExpectOnceInOrder(pc);
    // And the earlier ones of them, after later ones went: an old game log never comes back.
    const std::vector<OutboxItem> old{items[3]};
    // Item 4 is told as arrived although the file now holds item 9's longer text. Writing it again
    // would take "seconda partita" away.
    EXPECT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(old).arrived, Ids(old));
    EXPECT_EQ(ReadBytes(classe + kGameLog), items[8].bytes);
}

TEST_F(ClassDeliveryTest, ItemsOfALaterRunAreNotTakenForThoseOfAnEarlierOne) {
    Pc pc(pcFolder, classe, "aula-1");
    const std::string line = AnswerLine(2, 3, 1);
    // The same PC, number and bytes as the item below; only the run, 5 against 6, makes them two
    // items.
    const std::vector<OutboxItem> earlier{pc.Item(1, OutboxKind::Answer, kRecord, line, 5)};
    const std::vector<OutboxItem> later{pc.Item(1, OutboxKind::Answer, kRecord, line, 6)};
    ClassDelivery delivery(pc.files, pc.hof);
    ASSERT_EQ(delivery.Deliver(earlier).outcome, Outcome::Delivered);
    ASSERT_EQ(delivery.Deliver(later).outcome, Outcome::Delivered);
    // The earlier run comes back after the later one has been marked. Remembering just the last
    // identity for a file would not be enough: run 5 would look new and its answer would be
    // written a second time.
    ASSERT_EQ(delivery.Deliver(earlier).outcome, Outcome::Delivered);
    EXPECT_EQ(pc.Record(), std::string(Numerella::RecordLine::Header()) + "\n" + line + line)
        << "the same line of two runs is two answers; either run's again is none";
}

TEST_F(ClassDeliveryTest, ManyRunsHandedAtOnceAreEachToldAgainAndTheMarksStaySmall) {
    Pc pc(pcFolder, classe, "aula-1");
    std::vector<OutboxItem> items;
    std::string record = std::string(Numerella::RecordLine::Header()) + "\n";
    // Nine runs, each with its item number 1 and the same bytes, go in a single delivery. The
    // record must then hold nine equal lines, and still nine after the second time.
    for (std::uint64_t run = 1; run <= 9; ++run) {
        items.push_back(pc.Item(1, OutboxKind::Answer, kRecord, AnswerLine(2, 5, 1), run));
        record += items.back().bytes;
    }
    ASSERT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(items).outcome, Outcome::Delivered);
    // Handed again (the program stopped before the outbox let them go): none twice.
    EXPECT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(items).arrived, Ids(items));
    EXPECT_EQ(pc.Record(), record);
    // Run after run, the marks of a file keep its last few runs only.
    for (std::uint64_t run = 10; run <= 60; ++run) {
        const std::vector<OutboxItem> one{
            pc.Item(1, OutboxKind::Answer, kRecord, AnswerLine(3, 5, 2), run)};
        ASSERT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(one).outcome, Outcome::Delivered);
    }
    // Sixty runs have written to this record by now. If all were kept, 1024 bytes would leave
    // about 17 for each, so the bound holds only while old runs are let go.
    EXPECT_LT(ReadBytes(pc.files.ClassRecordFolder() + ProgramFiles::kDeliveryMarks).size(), 1024U);
}

// --- A SIGKILL at each step of a delivery -------------------------------------------------

struct KillAt {
    const char* name;
    Step step;
    // Compared with the name the step hook is given, so it is a plain file name and not a path.
    std::string target;
    int occurrence;  // the how-manieth time the step is reached for that target
};

// A case reads by its name in the test names and in failures.
void PrintTo(const KillAt& c, std::ostream* os) {
    *os << c.name;
}

// Joins the folders and helpers of the fixture with a row of the table below, so each row runs in
// a class folder of its own.
class KilledDelivery : public ClassDeliveryTest, public ::testing::WithParamInterface<KillAt> {};

// The delivery runs in a child process that kills itself at the step; then this process,
// as the program started again, delivers the same outbox.
TEST_P(KilledDelivery, EveryItemLandsOnceInOrderAfterTheRestart) {
    const KillAt kill = GetParam();
    const std::vector<OutboxItem> items = RunOf(Pc(pcFolder, classe, "aula-1"));
    // A step that is not reached must fail the test here. Without this check the row would pass as
    // a plain delivery and prove nothing about being killed.
    ASSERT_TRUE(KilledDelivering("aula-1", items, kill.step, kill.target, kill.occurrence))
        << "the delivery never reached the step";

    // Built only after the kill, so that its hall of fame loads what the killed copy left behind.
    Pc pc(pcFolder, classe, "aula-1");
    const ClassDelivery::Result result = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(result.outcome, Outcome::Delivered) << (result.error ? *result.error : "");
    // Items that landed before the kill are told as arrived together with those written now; the
    // caller cannot see the difference.
    EXPECT_EQ(result.arrived, Ids(items));
    ExpectOnceInOrder(pc);
    EXPECT_EQ(pc.hof.Count(), 2U);
}

// A row has to name a step that its file does reach, since the test asserts the kill. Game logs
// have rows only for Saved and Marked, while the files that are appended to also have rows for the
// lock, the saved intent and the half-written append. Occurrence 2 kills when the same file has
// been through that step before, so the marks already hold something that must outlive the kill.
INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledDelivery,
    ::testing::Values(KillAt{"RecordLocked", Step::Locked, kRecord, 1},
                      KillAt{"RecordIntentSaved", Step::IntentSaved, kRecord, 1},
                      KillAt{"RecordHalfWritten", Step::HalfWritten, kRecord, 1},
                      KillAt{"RecordWritten", Step::Written, kRecord, 1},
                      KillAt{"RecordSynced", Step::Synced, kRecord, 1},
                      KillAt{"RecordMarked", Step::Marked, kRecord, 1},
                      KillAt{"SecondRecordBatchHalfWritten", Step::HalfWritten, kRecord, 2},
                      KillAt{"SecondRecordBatchSynced", Step::Synced, kRecord, 2},
                      KillAt{"TrainingLocked", Step::Locked, kTraining, 1},
                      KillAt{"TrainingIntentSaved", Step::IntentSaved, kTraining, 1},
                      KillAt{"TrainingHalfWritten", Step::HalfWritten, kTraining, 1},
                      KillAt{"TrainingWritten", Step::Written, kTraining, 1},
                      KillAt{"TrainingSynced", Step::Synced, kTraining, 1},
                      KillAt{"TrainingMarked", Step::Marked, kTraining, 1},
                      KillAt{"SecondTrainingHalfWritten", Step::HalfWritten, kTraining, 2},
                      KillAt{"GameLogSaved", Step::Saved, kGameLog, 1},
                      KillAt{"GameLogMarked", Step::Marked, kGameLog, 1},
                      KillAt{"SecondGameLogSaved", Step::Saved, kGameLog, 2},
                      KillAt{"EntryLocked", Step::Locked, HallOfFame::kOwnEntries, 1},
                      KillAt{"EntryIntentSaved", Step::IntentSaved, HallOfFame::kOwnEntries, 1},
                      KillAt{"EntryHalfWritten", Step::HalfWritten, HallOfFame::kOwnEntries, 1},
                      KillAt{"EntrySynced", Step::Synced, HallOfFame::kOwnEntries, 1},
                      KillAt{"EntryMarked", Step::Marked, HallOfFame::kOwnEntries, 1},
                      KillAt{"EntrySaved", Step::Saved, HallOfFame::kOwnEntries, 1},
                      KillAt{"SecondEntryHalfWritten", Step::HalfWritten, HallOfFame::kOwnEntries,
                             2},
                      KillAt{"SecondEntrySynced", Step::Synced, HallOfFame::kOwnEntries, 2}),
    [](const ::testing::TestParamInfo<KillAt>& p) { return std::string(p.param.name); });

// --- Every error of the share ---------------------------------------------------------------

struct ShareFault {
    const char* name;
    // Puts the fault in place (for the PC of the fixture) and takes it away again.
    std::function<void(const Pc&)> make, undo;
    Outcome outcome;
    // Follows from the order in RunOf. If items are added or moved there, these numbers change
    // too.
    std::size_t arrived;  // how many of the run's items arrived before it stopped
    bool hofLockText;     // the text is the hall of fame's lock that is no lock
};

// A case reads by its name in the test names and in failures.
void PrintTo(const ShareFault& c, std::ostream* os) {
    *os << c.name;
}

// Each row gets a fresh class folder, so a fault cannot leave anything behind for the next row.
class ShareFaults : public ClassDeliveryTest, public ::testing::WithParamInterface<ShareFault> {};

TEST_P(ShareFaults, StopWithWhatArrivedAndTheTextThenDeliverTheRestOnce) {
    const ShareFault& fault = GetParam();
    Pc pc(pcFolder, classe, "aula-1");
    const std::vector<OutboxItem> items = RunOf(pc);
    fault.make(pc);
    // GTEST_SKIP inside `make` returns from that lambda only, not from the test, so the test has
    // to look for the skip and leave by itself.
    if (IsSkipped()) {
        return;
    }
    const ClassDelivery::Result stopped =
        ClassDelivery(pc.files, pc.hof).Deliver(items, [](std::int64_t) {});
    // The fault is taken away before anything is checked, so a failed check does not leave the
    // share moved away or a lock held.
    fault.undo(pc);
    EXPECT_EQ(stopped.outcome, fault.outcome);
    // What arrived must be exactly the first items of the run: nothing after the one that failed
    // may be told, or the order would be broken.
    EXPECT_EQ(stopped.arrived, Ids(items, fault.arrived));
    if (fault.outcome == Outcome::Unreachable) {
        ASSERT_TRUE(stopped.error);
        EXPECT_EQ(*stopped.error, Numerella::ProgressRecord::kNonRaggiungibile);
    } else if (fault.hofLockText) {
        ASSERT_TRUE(stopped.error);
        // The expected text is asked of the same hall of fame that the delivery used, so the test
        // holds no copy of the wording.
        EXPECT_EQ(*stopped.error, pc.hof.BloccoNonValido());
    } else {
        EXPECT_FALSE(stopped.error);
    }

    // All eleven items are handed over again, those that arrived before the fault included, and
    // each must still be there once.
    const ClassDelivery::Result result = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(result.outcome, Outcome::Delivered) << (result.error ? *result.error : "");
    EXPECT_EQ(result.arrived, Ids(items));
    ExpectOnceInOrder(pc);
}

// Takes off the final slash and adds the ending: ".../classe/" becomes ".../classe-via". It is a
// neighbour in the same temporary folder, so a rename is enough to move the class away and back.
std::string Away(const Pc& pc) {
    return pc.classe.substr(0, pc.classe.size() - 1) + "-via";
}

std::string LockOf(const std::string& path) {
    return ProgramFiles::LockPath(path);
}

// A lock another copy of the program holds meanwhile.
std::unique_ptr<Numerella::FileLock>& HeldLock() {
    // Static because one lambda takes the lock and another lets it go, and they share nothing
    // else. It must be emptied before the second delivery, which needs the same lock.
    static std::unique_ptr<Numerella::FileLock> lock;
    return lock;
}

// Makes the parent folders as well and succeeds when the folder is already there, so callers need
// not look first. A failed assertion ends this helper only; the caller goes on with the failure
// recorded.
void Mkdir(const std::string& path) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
}

// Removes the folder with everything in it, so it does not matter whether the delivery put
// something there.
void Rmdir(const std::string& path) {
    ASSERT_TRUE(QDir(QString::fromStdString(path)).removeRecursively());
}

// Most rows put a folder where the program needs a file. Opening a folder for writing fails for
// root too, whom permission bits would not stop. The counts follow RunOf: a fault at the record
// stops at 0, at the training log after two answers, at the game log after three items. With the
// shared hall of fame's lock it is five, because the entry itself is already in the PC's own file.
INSTANTIATE_TEST_SUITE_P(
    EveryError, ShareFaults,
    ::testing::Values(
        ShareFault{
            "ShareGone",
            [](const Pc& pc) { ASSERT_EQ(std::rename(pc.classe.c_str(), Away(pc).c_str()), 0); },
            [](const Pc& pc) { ASSERT_EQ(std::rename(Away(pc).c_str(), pc.classe.c_str()), 0); },
            Outcome::Unreachable, 0, false},
        ShareFault{"RecordLockIsAFolder",
                   [](const Pc& pc) { Mkdir(LockOf(pc.files.ClassRecordFolder() + kRecord)); },
                   [](const Pc& pc) { Rmdir(LockOf(pc.files.ClassRecordFolder() + kRecord)); },
                   Outcome::Unreachable, 0, false},
        ShareFault{"RecordLockHeldByAnotherCopy",
                   [](const Pc& pc) {
                       // Nothing has been delivered yet, so the folder that is to hold the lock
                       // file has to be made first.
                       Mkdir(pc.files.ClassRecordFolder());
                       HeldLock() = std::make_unique<Numerella::FileLock>(
                           LockOf(pc.files.ClassRecordFolder() + kRecord));
                       // The lock must really be held here; otherwise the delivery would go
                       // through and the row would not test a busy record.
                       ASSERT_EQ(HeldLock()->Take(0, {}), Numerella::FileLock::Outcome::Taken);
                   },
                   [](const Pc&) { HeldLock().reset(); }, Outcome::Busy, 0, false},
        ShareFault{"RecordIsAFolder",
                   [](const Pc& pc) { Mkdir(pc.files.ClassRecordFolder() + kRecord); },
                   [](const Pc& pc) { Rmdir(pc.files.ClassRecordFolder() + kRecord); },
                   Outcome::Unreachable, 0, false},
        ShareFault{"PcFolderIsALink",
                   [](const Pc& pc) {
                       // The folder's path ends with a slash, which is taken off below: symlink
                       // needs the name of the link itself, and a name with a final slash cannot
                       // be made as a link.
                       const std::string own = pc.files.ClassRecordFolder();
                       Mkdir(pc.pcFolder + "altrove");
                       // Only the parent folder is made. The PC's own folder must not exist yet,
                       // since the link takes its name.
                       Mkdir(pc.classe + ProgramFiles::kRecordsOfThePcs);
                       if (::symlink((pc.pcFolder + "altrove").c_str(),
                                     own.substr(0, own.size() - 1).c_str()) != 0) {
                           GTEST_SKIP() << "this share makes no links";
                       }
                   },
                   [](const Pc& pc) {
                       const std::string own = pc.files.ClassRecordFolder();
                       // Without the final slash this removes the link and leaves the folder it
                       // points to. With the slash the path would mean that folder, and unlink
                       // would fail.
                       ASSERT_EQ(::unlink(own.substr(0, own.size() - 1).c_str()), 0);
                   },
                   Outcome::Unreachable, 0, false},
        ShareFault{"MarksAreAFolder",
                   [](const Pc& pc) {
                       Mkdir(pc.files.ClassRecordFolder() + ProgramFiles::kDeliveryMarks);
                   },
                   [](const Pc& pc) {
                       Rmdir(pc.files.ClassRecordFolder() + ProgramFiles::kDeliveryMarks);
                   },
                   Outcome::Unreachable, 0, false},
        ShareFault{"TrainingLogLockIsAFolder",
                   [](const Pc& pc) { Mkdir(LockOf(pc.classe + kTraining)); },
                   [](const Pc& pc) { Rmdir(LockOf(pc.classe + kTraining)); }, Outcome::Unreachable,
                   2, false},
        ShareFault{"GameLogNameIsAFolder", [](const Pc& pc) { Mkdir(pc.classe + kGameLog); },
                   [](const Pc& pc) { Rmdir(pc.classe + kGameLog); }, Outcome::Unreachable, 3,
                   false},
        // The entry is in this PC's own file (the class's hall of fame shows it); only the
        // shared file could not take it.
        ShareFault{"HallOfFameLockIsAFolder",
                   [](const Pc& pc) { Mkdir(LockOf(pc.files.HallOfFamePath())); },
                   [](const Pc& pc) { Rmdir(LockOf(pc.files.HallOfFamePath())); }, Outcome::Refused,
                   5, true}),
    [](const ::testing::TestParamInfo<ShareFault>& p) { return std::string(p.param.name); });

TEST_F(ClassDeliveryTest, MarksTooLargeToBeTheProgramsAreReplacedAndDeliveryGoesOn) {
    Pc pc(pcFolder, classe, "aula-1");
    // WriteBytes makes no folders, and no delivery has made this one yet.
    Mkdir(pc.files.ClassRecordFolder());
    WriteBytes(pc.files.ClassRecordFolder() + ProgramFiles::kDeliveryMarks,
               std::string(3 << 20, 'x'));
    const std::vector<OutboxItem> items = RunOf(pc);
    const ClassDelivery::Result result = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(result.outcome, Outcome::Delivered);
    // Losing the marks must not stop the delivery. Nothing was delivered before, so no item can
    // land twice for want of them.
    EXPECT_EQ(result.arrived, Ids(items));
    ExpectOnceInOrder(pc);
    // From 3 MiB to under 4 KiB: the bytes that were there are replaced, not kept with new marks
    // behind them.
    EXPECT_LT(ReadBytes(pc.files.ClassRecordFolder() + ProgramFiles::kDeliveryMarks).size(), 4096U);
}

// --- A torn record tail, then a new answer ------------------------------------------------

struct TornTail {
    const char* name;
    // It goes straight after a whole answer line, with nothing in between.
    std::string tail;  // what a cut append left after the last whole line
    bool cut;          // cut off (a line of this PC's); else ended, being no line of ours
};

// A case reads by its name in the test names and in failures.
void PrintTo(const TornTail& c, std::ostream* os) {
    *os << c.name;
}

// Each row of the table below is one way a record can end badly.
class TornRecord : public ClassDeliveryTest, public ::testing::WithParamInterface<TornTail> {};

TEST_P(TornRecord, ATornLastLineIsCutNeverTakenForAnAnswer) {
    const TornTail& torn = GetParam();
    Pc pc(pcFolder, classe, "aula-1");
    const std::string header = std::string(Numerella::RecordLine::Header()) + "\n";
    const std::string before = AnswerLine(2, 2, 1);
    Mkdir(pc.files.ClassRecordFolder());
    // Written by hand, with no delivery before it, so no marks tell where the last good append
    // ended. The delivery has to judge the tail by what is in the record.
    WriteBytes(pc.files.ClassRecordFolder() + kRecord, header + before + torn.tail);
    const std::string next = AnswerLine(4, 4, 2);
    const std::vector<OutboxItem> items{pc.Item(1, OutboxKind::Answer, kRecord, next)};
    ASSERT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(items).outcome, Outcome::Delivered);
    if (torn.cut) {
        EXPECT_EQ(pc.Record(), header + before + next);
    } else {
        // Bytes that are no line of this PC's are kept but closed with a line end, so that the new
        // answer starts on a line of its own and can be read.
        EXPECT_EQ(pc.Record(), header + before + torn.tail + "\n" + next);
    }
    std::vector<Attempt> read;
    Numerella::ProgressRecord::ForEachMerged({pc.files.ClassRecordFolder() + kRecord},
                                             [&read](const Attempt& t) { read.push_back(t); });
    // Must stop the test when it fails, because the next check reads the second element.
    ASSERT_EQ(read.size(), 2U) << "no bogus answer";
    // 16 is the new answer, 4 x 4. Had a torn 7 x 7 been taken for an answer, 49 would stand here
    // instead.
    EXPECT_EQ(read[1].answer, 16);
}

// An answer line ends with one '\n'. Taking two bytes off its end drops that and the last digit,
// so 1234 reads as 123, which still looks like a number; taking one off drops only the line end.
// The NUL bytes are given with their length, 4, because a string made from the bare literal would
// stop at the first of them and be empty.
INSTANTIATE_TEST_SUITE_P(
    Tails, TornRecord,
    ::testing::Values(
        // "...giusta\t123" of "...giusta\t1234": a whole answer's look, but torn.
        TornTail{"InsideTheLastField",
                 AnswerLine(7, 7, 3).substr(0, AnswerLine(7, 7, 3).size() - 2), true},
        TornTail{"WithoutItsLineEnd", AnswerLine(7, 7, 3).substr(0, AnswerLine(7, 7, 3).size() - 1),
                 true},
        TornTail{"AfterTheFirstField", "Anna\t4", true},
        TornTail{"NulBytes", std::string("\0\0\0\0", 4), true},
        // Garbage longer than any line, without a line end: ended, not cut.
        TornTail{"GarbageLongerThanAnyLine", std::string(100 << 10, 'z'), false}),
    [](const ::testing::TestParamInfo<TornTail>& p) { return std::string(p.param.name); });

// --- Two PCs, one training log of the day ----------------------------------------------------

TEST_F(ClassDeliveryTest, TwoPcsAppendingToOneTrainingLogEachLandOnce) {
    Pc one(pcFolder, classe, "aula-1");
    // A PC folder of its own and another name. Both PCs number their items from 1 in run 77, so
    // the name alone keeps their identities apart.
    Pc two(pcFolder + "due/", classe, "aula-2");
    const auto lines = [](const Pc& pc, std::uint64_t seq, const std::string& text) {
        return std::vector<OutboxItem>{pc.Item(seq, OutboxKind::TrainingLines, kTraining, text)};
    };
    const std::vector<OutboxItem> a1 = lines(one, 1, "uno: 2 x 3 = 6\r\nuno: 2 x 4 = 8\r\n");
    const std::vector<OutboxItem> b1 = lines(two, 1, "due: 5 x 3 = 15\r\n");
    const std::vector<OutboxItem> a2 = lines(one, 2, "uno: 9 x 9 = 81\r\n");
    const std::vector<OutboxItem> b2 = lines(two, 2, "due: 6 x 6 = 36\r\n");
    // An older copy of the program, or anything else, left a line without its end.
    WriteBytes(classe + kTraining, "vecchia riga");
    EXPECT_EQ(ClassDelivery(one.files, one.hof).Deliver(a1).outcome, Outcome::Delivered);
    EXPECT_EQ(ClassDelivery(two.files, two.hof).Deliver(b1).outcome, Outcome::Delivered);
    // Here the last lines in the log are the other PC's, so looking only at the end of the file
    // would not find these items.
    EXPECT_EQ(ClassDelivery(one.files, one.hof).Deliver(a1).arrived, Ids(a1)) << "by identity";

    // PC one is killed half-way through its append; PC two appends meanwhile, after the
    // line one left torn.
    ASSERT_TRUE(KilledDelivering("aula-1", a2, Step::HalfWritten));
    // The torn piece is not this PC's to cut, so it is closed with a line end and the new line
    // follows it.
    EXPECT_EQ(ClassDelivery(two.files, two.hof).Deliver(b2).outcome, Outcome::Delivered);
    // PC one's half line now has another's line after it and can no longer be cut without losing
    // that line. The whole item is therefore appended again at the end.
    EXPECT_EQ(ClassDelivery(one.files, one.hof).Deliver(a2).arrived, Ids(a2));

    const std::vector<std::string> log = Split(ReadBytes(classe + kTraining), "\r\n");
    EXPECT_EQ(log.front(), "vecchia riga") << "another's torn line is ended, never cut";
    // The closed half line is still in the log as a piece of its own, but being shorter it does
    // not count as the whole one. So each full line must be found exactly once.
    for (const char* line : {"uno: 2 x 3 = 6", "uno: 2 x 4 = 8", "due: 5 x 3 = 15",
                             "uno: 9 x 9 = 81", "due: 6 x 6 = 36"}) {
        EXPECT_EQ(Occurrences(log, line), 1U) << line;
    }
    // The position of the first equal line, or the number of lines when there is none.
    const auto at = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    EXPECT_LT(at("uno: 2 x 4 = 8"), at("due: 5 x 3 = 15"));
    // PC one tried first but was killed, so its line stands after the one that PC two wrote in the
    // meantime.
    EXPECT_LT(at("due: 6 x 6 = 36"), at("uno: 9 x 9 = 81"));
}

TEST_F(ClassDeliveryTest, OurTornPartOfASharedLogIsCutWhenNothingFollowsIt) {
    Pc pc(pcFolder, classe, "aula-1");
    const std::vector<OutboxItem> items{
        pc.Item(1, OutboxKind::TrainingLines, kTraining, "prima\r\n"),
        pc.Item(2, OutboxKind::TrainingLines, kTraining, "seconda riga, lunga abbastanza\r\n")};
    ASSERT_TRUE(KilledDelivering("aula-1", items, Step::HalfWritten));
    // Looked at before the next delivery, to be sure that the kill left a line without its end.
    // Otherwise the rest of the test would have nothing to cut.
    const std::string torn = ReadBytes(classe + kTraining);
    ASSERT_FALSE(torn.empty());
    ASSERT_NE(torn.back(), '\n') << "the kill left a torn line";
    EXPECT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(items).arrived, Ids(items));
    // Nobody wrote after the torn part, so unlike in the test before it is cut off and leaves no
    // trace in the log.
    EXPECT_EQ(ReadBytes(classe + kTraining), "prima\r\nseconda riga, lunga abbastanza\r\n");
}

// --- Two copies of the program on one PC ----------------------------------------------------

TEST_F(ClassDeliveryTest, TwoCopiesOnOnePcDeliveringAtOnceEachLandOnceInOrder) {
    // Two runs of the same PC (two copies started at once), each with its own answers to
    // the same child's record and lines to the same log, delivered in rounds at the same time.
    const auto runOf = [this](std::uint64_t run) {
        Pc pc(pcFolder, classe, "aula-1");
        std::vector<OutboxItem> items;
        for (std::uint64_t n = 1; n <= 40; ++n) {
            // Run 1 gives 101 to 140 and run 2 gives 201 to 240. As this number also sets the
            // answer's time, no two of the eighty answers are the same line, and each can be
            // looked for by its text.
            const int k = static_cast<int>(run * 100 + n);
            // Answers take the odd numbers and training lines the even ones: 1 and 2 for the first
            // n, 79 and 80 for the last. Each run thus has eighty items that switch file at every
            // step.
            items.push_back(
                pc.Item(2 * n - 1, OutboxKind::Answer, kRecord, AnswerLine(k % 10, k % 9, k), run));
            items.push_back(pc.Item(
                2 * n, OutboxKind::TrainingLines, kTraining,
                "copia " + std::to_string(run) + " riga " + std::to_string(n) + "\r\n", run));
        }
        return items;
    };
    // Done before the forks, so that neither child carries a copy of output still waiting to be
    // printed.
    std::fflush(nullptr);
    std::vector<pid_t> copies;
    for (std::uint64_t run : {1, 2}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Pc pc(pcFolder, classe, "aula-1");
            const std::vector<OutboxItem> all = runOf(run);
            // The outbox hands what waits, a few more each time, until all arrived.
            for (std::size_t upTo = 4; upTo <= all.size() + 4; upTo += 4) {
                // Each round hands over the items from the start, four more than the round before,
                // so most of them have arrived already. The size is capped at 80, and rounds 80
                // and 84 both hand over everything, so the last round has nothing new to write.
                const std::vector<OutboxItem> some(
                    all.begin(),
                    all.begin() + static_cast<std::ptrdiff_t>(std::min(upTo, all.size())));
                // Busy only means that the other copy holds a lock at that moment, so the same
                // items are handed over again, up to 51 more times. Any other outcome ends the
                // child at once with code 4, which the parent reports as a failure.
                for (int tries = 0;; ++tries) {
                    const auto result = ClassDelivery(pc.files, pc.hof).Deliver(some);
                    if (result.outcome == Outcome::Delivered) {
                        break;
                    }
                    if (result.outcome != Outcome::Busy || tries > 50) {
                        ::_exit(4);
                    }
                }
            }
            ::_exit(0);
        }
        copies.push_back(child);
    }
    // Both children must have ended before the files are read, or the checks would see a delivery
    // still going on.
    for (const pid_t child : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Pc pc(pcFolder, classe, "aula-1");
    const std::vector<std::string> record = Split(pc.Record(), "\n");
    const std::vector<std::string> log = Split(ReadBytes(classe + kTraining), "\r\n");
    for (std::uint64_t run : {1, 2}) {
        // Kept apart for each run and each file. The two copies may mix their lines in whatever
        // way, but within one run the positions must grow.
        std::ptrdiff_t lastInRecord = -1, lastInLog = -1;
        for (const OutboxItem& item : runOf(run)) {
            const std::vector<std::string>& lines = item.kind == OutboxKind::Answer ? record : log;
            const std::string line =
                Split(item.bytes, item.kind == OutboxKind::Answer ? "\n" : "\r\n")[0];
            ASSERT_EQ(Occurrences(lines, line), 1U) << line;
            const std::ptrdiff_t at = std::find(lines.begin(), lines.end(), line) - lines.begin();
            std::ptrdiff_t& last = item.kind == OutboxKind::Answer ? lastInRecord : lastInLog;
            EXPECT_GT(at, last) << "in its run's order: " << line;
            last = at;
        }
    }
    // One line of column names and 2 x 40 answers. Split adds no empty piece after the last line
    // end, so a stray blank line would make the count 82.
    EXPECT_EQ(record.size(), 81U) << "the column names and eighty answers, nothing else";
    EXPECT_EQ(log.size(), 80U);
}

// --- Two games' equal entries, on two PCs ---------------------------------------------------

TEST_F(ClassDeliveryTest, EqualEntriesOfTwoPcsGamesAreAllKeptAndShownEverywhere) {
    Pc one(pcFolder, classe, "aula-1");
    Pc two(pcFolder + "due/", classe, "aula-2");
    // Both items have the same run, number and bytes as each other; only the PC's name differs.
    const std::vector<OutboxItem> a{
        one.Item(1, OutboxKind::HallOfFameEntry, HallOfFame::kOwnEntries, kEntry + "\r\n")};
    const std::vector<OutboxItem> b{
        two.Item(1, OutboxKind::HallOfFameEntry, HallOfFame::kOwnEntries, kEntry + "\r\n")};
    ASSERT_EQ(ClassDelivery(one.files, one.hof).Deliver(a).outcome, Outcome::Delivered);
    ASSERT_EQ(ClassDelivery(two.files, two.hof).Deliver(b).outcome, Outcome::Delivered);
    // Handed over again after the other PC's equal entry went in: it must be known as PC one's
    // own, already delivered, and add no third entry.
    ASSERT_EQ(ClassDelivery(one.files, one.hof).Deliver(a).outcome, Outcome::Delivered);
    EXPECT_EQ(two.hof.Lines(), (std::vector<std::string>{kEntry, kEntry}));
    // PC two delivered in between, so PC one looks at the class folder again before its lines are
    // compared.
    one.hof.Refresh();
    EXPECT_EQ(one.hof.Lines(), (std::vector<std::string>{kEntry, kEntry}));
    EXPECT_EQ(Occurrences(Split(ReadBytes(one.files.HallOfFamePath()), "\r\n"), kEntry), 2U);

    // A shared file some server shows as it was before (without the second entry): the
    // PCs' own files still count both.
    WriteBytes(one.files.HallOfFamePath(), kEntry + "\r\n");
    // Built after the shared file was set back, so it loads that state. The shared file has the
    // entry once and the two PCs' own files once each; simply adding them up would give three, and
    // the right count is two.
    Pc three(pcFolder + "tre/", classe, "aula-3");
    EXPECT_EQ(three.hof.Count(), 2U);
}

// Without a class folder the hall of fame keeps one of equal lines, as it always has; in one,
// equal lines are two games' entries.
class EqualLines : public ClassDeliveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EqualLines, AreKeptInAClassFolderOnly) {
    const bool inClass = GetParam();
    Pc pc(pcFolder, classe, "aula-1");
    const std::string other = Numerella::HallOfFameLine::Of("Bruno", 46392.375, "09:00", 150);
    WriteBytes(pc.files.HallOfFamePath(),
               kEntry + "\r\n" + other + "\r\n" + kEntry + "\r\n" + kEntry + "\r\n");
    // A hall of fame of its own, because pc.hof was already put in the class folder and loaded
    // before this file was written.
    HallOfFame hof(pc.files.HallOfFamePath());
    if (inClass) {
        // Set before Load, since it is while loading that equal lines are kept or dropped.
        hof.InClassFolder(pc.files.ClassRecordFolder(), pc.files.ClassFolder());
    }
    hof.Load();
    // Bruno's entry with 150 comes before Anna's with 120 although it is second in the file: the
    // lines are put in order of score on loading.
    const std::vector<std::string> expected =
        inClass ? std::vector<std::string>{other, kEntry, kEntry, kEntry}
                : std::vector<std::string>{other, kEntry};
    EXPECT_EQ(hof.Lines(), expected);
    // Added by a game of this run, an equal line is dropped either way.
    EXPECT_FALSE(hof.Add(kEntry));
}

INSTANTIATE_TEST_SUITE_P(ClassFolderOrNot, EqualLines, ::testing::Bool());

// --- A full share -----------------------------------------------------------------------------

// The class folder on a small file system of its own, filled up so that only `pages`
// pages are free when a delivery begins.
class FullShare : public ::testing::TestWithParam<int> {
  protected:
    QTemporaryDir pcDir, serverDir;
    std::string pcFolder = pcDir.path().toStdString() + "/";
    // The class folder lies inside the mounted file system and the PC's folder outside it, so only
    // the share runs out of room.
    std::string mount = serverDir.path().toStdString() + "/disco";
    std::string classe = mount + "/classe/";
    bool mounted = false;
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "a small file system of its own needs root";
        }
        Mkdir(mount);
        if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=512k") != 0) {
            GTEST_SKIP() << "no tmpfs can be mounted here";
        }
        // Set only once the mount has worked. TearDown runs even when SetUp skips the test, and
        // must then unmount nothing.
        mounted = true;
        Mkdir(classe);
        Numerella::ClassRoot::Mark(classe);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the file system is gone
        // before the temporary folder is removed.
        if (mounted) {
            ::umount2(mount.c_str(), MNT_DETACH);
        }
    }
    // Fills the file system but for `pages` pages of 4 KiB.
    void Fill(int pages) {
        // Room is set aside first, the rest is filled up, and then the set-aside files are
        // removed. With 3 pages, 12 KiB are free at the end, whatever the file system uses for
        // itself.
        for (int p = 0; p < pages; ++p) {
            WriteBytes(mount + "/spazio" + std::to_string(p), std::string(4096, 's'));
        }
        std::FILE* filler = std::fopen((mount + "/pieno").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string page(4096, 'p');
        // fwrite alone may only fill the buffer and report success. Flushing after each page makes
        // a full file system show at once and ends the loop.
        while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        for (int p = 0; p < pages; ++p) {
            std::remove((mount + "/spazio" + std::to_string(p)).c_str());
        }
    }
};

TEST_P(FullShare, AnAppendCutShortLeavesNoTornLineAndTheRestFollowsOnce) {
    Pc pc(pcFolder, classe, "aula-1");
    std::vector<OutboxItem> items;
    std::string record = std::string(Numerella::RecordLine::Header()) + "\n";
    // The answers all go to one file, and the training line after them takes 5002 bytes, more than
    // one page. Depending on the free pages, the room can run out at different points of the
    // delivery.
    for (int n = 1; n <= 200; ++n) {
        items.push_back(pc.Item(static_cast<std::uint64_t>(n), OutboxKind::Answer, kRecord,
                                AnswerLine(n % 10, n % 7, n)));
        record += items.back().bytes;
    }
    items.push_back(
        pc.Item(201, OutboxKind::TrainingLines, kTraining, std::string(5000, 't') + "\r\n"));
    // Done after the Pc and its items are made, so that the delivery is the first to meet the full
    // share.
    Fill(GetParam());
    const ClassDelivery::Result full = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(full.outcome, Outcome::Unreachable);
    ASSERT_TRUE(full.error);
    EXPECT_EQ(*full.error, Numerella::ProgressRecord::kNonRaggiungibile);
    EXPECT_LT(full.arrived.size(), items.size());
    // Whatever reached the record are whole lines, the first ones, and exactly those told.
    const std::string there = pc.Record();
    // Compares the start of the expected record with the whole of what is there. An extra or
    // different line fails, and so does a file longer than expected.
    EXPECT_EQ(record.compare(0, there.size(), there), 0) << "only whole lines, in order";
    EXPECT_TRUE(there.empty() || there.back() == '\n');

    // Removing the filler gives the room back without touching what the first delivery left, as
    // when somebody clears space on the server.
    std::remove((mount + "/pieno").c_str());
    const ClassDelivery::Result result = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(result.outcome, Outcome::Delivered);
    EXPECT_EQ(result.arrived, Ids(items));
    EXPECT_EQ(pc.Record(), record);
    EXPECT_EQ(ReadBytes(classe + kTraining), items.back().bytes);
}

// The end is not included, so this runs with 0 to 8 free pages, at most 32 KiB. Even the largest
// must be too little for the whole run, since the test expects the first delivery to stop.
INSTANTIATE_TEST_SUITE_P(FreePages, FullShare, ::testing::Range(0, 9));

TEST_F(ClassDeliveryTest, AReadOnlyShareStopsTheDeliveryUntilItIsWritableAgain) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a file system of its own needs root";
    }
    const std::string mount = serverDir.path().toStdString() + "/disco";
    Mkdir(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=512k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // A class folder on the new mount takes the place of the fixture's own, which cannot be made
    // read-only by itself.
    const std::string share = mount + "/classe/";
    Mkdir(share);
    Numerella::ClassRoot::Mark(share);
    Pc pc(pcFolder, share, "aula-1");
    const std::vector<OutboxItem> items = RunOf(pc);
    const std::vector<OutboxItem> firstTwo(items.begin(), items.begin() + 2);
    // The record and the marks exist before the share turns read-only, so the later delivery stops
    // on files it has written before and not on a new folder.
    ASSERT_EQ(ClassDelivery(pc.files, pc.hof).Deliver(firstTwo).outcome, Outcome::Delivered);
    // A remount changes the flags of the same file system and keeps its files. Leaving MS_RDONLY
    // out, as further down, makes it writable again.
    ASSERT_EQ(::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=512k"), 0);
    const ClassDelivery::Result stopped = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(stopped.outcome, Outcome::Unreachable);
    EXPECT_TRUE(stopped.error);
    ASSERT_EQ(::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT, "size=512k"), 0);
    const ClassDelivery::Result result = ClassDelivery(pc.files, pc.hof).Deliver(items);
    EXPECT_EQ(result.outcome, Outcome::Delivered);
    EXPECT_EQ(result.arrived, Ids(items));
    // The whole run's answers, the two delivered before the share turned read-only among them:
    // they are handed over three times and must stand in the record once.
    std::string record = std::string(Numerella::RecordLine::Header()) + "\n";
    for (const OutboxItem& item : items) {
        if (item.kind == OutboxKind::Answer) {
            record += item.bytes;
        }
    }
    EXPECT_EQ(pc.Record(), record);
    ::umount2(mount.c_str(), MNT_DETACH);
}

}  // namespace
