// What waits on a PC for the class folder reaches a child's record exactly once and in
// order, whatever cut a delivery short: an older version stopped at any step of its own
// delivery (its spool and journal left behind), two copies of the program on one PC
// delivering the same outbox, the PC's own disk full while the share was away.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <iterator>
#include <ostream>
#include <set>
#include <thread>

#include "ClassPc.h"
#include "GameFake.h"
#include "store/ClassDelivery.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;
using NumerellaTest::WriteBytes;

// A PC of a class whose spool folder and own folder in the class folder are there, and
// Anna's record that it delivers to.
struct DeliveringPc : ClassPc {
    ProgramFiles files = Files();
    DeliveringPc() {
        QDir().mkpath(QString::fromStdString(files.ClassRecordFolder()));
        QDir().mkpath(QString::fromStdString(files.SpoolFolder()));
    }
    // A copy of the program's outbox on this PC (each its own run).
    std::unique_ptr<Outbox> MakeOutbox() const {
        return std::make_unique<Outbox>(files.OutboxPath(), files.Station());
    }
    // One delivery of what waits in the outbox, as a copy of the program's door makes it:
    // what arrived leaves the outbox. The outcome; true when everything arrived.
    ClassDelivery::Outcome Deliver(Outbox& outbox) const {
        HallOfFame hof(files.HallOfFamePath());
        hof.InClassFolder(files.ClassRecordFolder(), files.ClassFolder());
        const std::vector<OutboxItem> items = outbox.Pending();
        const ClassDelivery::Result result = ClassDelivery(files, hof).Deliver(items);
        EXPECT_TRUE(outbox.Drop(result.arrived));
        lastError = result.error;
        return result.outcome;
    }
    mutable std::optional<std::string> lastError;
    std::string RecordPath() const {
        return ProgramFiles::ProgressRecordPath(files.ClassRecordFolder(), "Anna");
    }
    std::string SpoolPath() const { return files.SpoolFolder() + "Progressi-Anna.tsv"; }
    std::string JournalPath() const {
        return files.SpoolFolder() + ProgramFiles::JournalName("Progressi-Anna.tsv");
    }
    // The marks (ms) of the answers in the record, in file order.
    std::vector<int> Marks() const {
        std::vector<int> out;
        ProgressRecord::ForEachMerged(
            {RecordPath()}, [&out](const Attempt& t) { out.push_back(static_cast<int>(t.ms)); });
        return out;
    }
};

Attempt AnswerOf(int mark) {
    Attempt t = ClassPc::Answer("Anna", 3, 4, 0);
    t.ms = mark;
    return t;
}

std::string LineOf(int mark) {
    return RecordLine::Of(AnswerOf(mark)) + "\n";
}

std::string Lines(std::initializer_list<int> marks) {
    std::string out;
    for (const int m : marks) {
        out += LineOf(m);
    }
    return out;
}

// Where an older version stopped in a delivery of its spooled answers 1, 2, 3 to a record
// that held answer 0: what was in the record, in its spool, and in the journal beside it.
struct Cut {
    const char* name;
    std::string record;  // after the header
    std::string spool;
    bool journal;  // the journal of the delivery of 1, 2, 3 was written
    std::vector<int> expected;
};

void PrintTo(const Cut& c, std::ostream* os) {
    *os << c.name;
}

class OlderDeliveryCutShort : public ::testing::TestWithParam<Cut> {};

TEST_P(OlderDeliveryCutShort, LeavesEveryAnswerOnceAndInOrder) {
    DeliveringPc c;
    const std::string header = std::string(RecordLine::Header()) + "\n";
    const long long at = static_cast<long long>(header.size() + LineOf(0).size());
    WriteBytes(c.RecordPath(), header + LineOf(0) + GetParam().record);
    if (!GetParam().spool.empty()) {
        WriteBytes(c.SpoolPath(), GetParam().spool);
    }
    if (GetParam().journal) {
        WriteBytes(c.JournalPath(), std::to_string(at) + "\n0\n" + Lines({1, 2, 3}));
    }
    const auto outbox = c.MakeOutbox();
    outbox->ImportOlderSpool(c.files.ClassRecordFolder());
    EXPECT_EQ(c.Deliver(*outbox), ClassDelivery::Outcome::Delivered);
    EXPECT_EQ(c.Marks(), GetParam().expected);
    EXPECT_TRUE(outbox->Empty());
    EXPECT_FALSE(FileExists(c.SpoolPath()));
    EXPECT_FALSE(FileExists(c.JournalPath()));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, OlderDeliveryCutShort,
    ::testing::Values(
        Cut{"nothing_begun", "", Lines({1, 2, 3}), false, {0, 1, 2, 3}},
        Cut{"journal_written_nothing_sent", "", Lines({1, 2, 3}), true, {0, 1, 2, 3}},
        Cut{"cut_off_in_the_third_line",
            Lines({1, 2}) + LineOf(3).substr(0, 20),
            Lines({1, 2, 3}),
            true,
            {0, 1, 2, 3}},
        Cut{"cut_off_in_the_first_line",
            LineOf(1).substr(0, 5),
            Lines({1, 2, 3}),
            true,
            {0, 1, 2, 3}},
        Cut{"all_sent_the_spool_kept", Lines({1, 2, 3}), Lines({1, 2, 3}), true, {0, 1, 2, 3}},
        Cut{"all_sent_and_more_spooled_since",
            Lines({1, 2, 3}),
            Lines({1, 2, 3, 4}),
            true,
            {0, 1, 2, 3, 4}},
        Cut{"the_spool_dropped_the_journal_left",
            Lines({1, 2, 3}),
            Lines({4}),
            true,
            {0, 1, 2, 3, 4}},
        Cut{"sent_by_a_version_without_journal",
            Lines({1, 2, 3}),
            Lines({1, 2, 3}),
            false,
            {0, 1, 2, 3}}),
    [](const auto& row) { return std::string(row.param.name); });

// Two copies of the program on one PC start at once, and each records an answer of its
// own and delivers while what the last run left waits in the outbox: each answer reaches
// the record once, the waiting ones first and in order.
TEST(DeliveryByTwoCopies, SendsEachAnswerOnce) {
    DeliveringPc c;
    std::vector<int> waited;
    std::multiset<int> all;
    for (int round = 0; round < 20; ++round) {
        {
            const auto lastRun = c.MakeOutbox();
            for (int i = 0; i < 10; ++i) {
                const int mark = 1000 + round * 100 + i;
                ASSERT_TRUE(
                    lastRun->Enqueue(OutboxKind::Answer, "Progressi-Anna.tsv", LineOf(mark)));
                waited.push_back(mark);
                all.insert(mark);
            }
        }
        const auto a = c.MakeOutbox();
        const auto b = c.MakeOutbox();
        const int mine = 1000 + round * 100 + 50, theirs = mine + 1;
        all.insert(mine);
        all.insert(theirs);
        const auto copy = [&c](Outbox& outbox, int mark) {
            ProgressRecord record(c.classe);
            record.InClassFolder(c.files.ClassRecordFolder(), outbox);
            record.Accoda(AnswerOf(mark));
            c.Deliver(outbox);  // the other copy may hold the delivery: Busy, tried again
        };
        std::thread first([&] { copy(*a, mine); });
        std::thread second([&] { copy(*b, theirs); });
        first.join();
        second.join();
        EXPECT_EQ(c.Deliver(*a), ClassDelivery::Outcome::Delivered);
        EXPECT_EQ(c.Deliver(*b), ClassDelivery::Outcome::Delivered);
        EXPECT_TRUE(a->Empty());
    }
    const std::vector<int> marks = c.Marks();
    EXPECT_EQ(std::multiset<int>(marks.begin(), marks.end()), all);
    std::vector<int> waitedSeen;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(waitedSeen),
                 [](int m) { return m % 100 < 50; });
    EXPECT_EQ(waitedSeen, waited);
}

// The share went away and the PC's own disk refused the outbox too: the answers wait in
// memory, the child can be told, and they reach the record, in order and once, with the
// first delivery after the share is back.
TEST(DeliveryFromMemory, AnswersThatNoDiskTookArriveWhenTheShareIsBack) {
    DeliveringPc c;
    const auto outbox = c.MakeOutbox();
    ProgressRecord record(c.classe);
    record.InClassFolder(c.files.ClassRecordFolder(), *outbox);
    c.Unreachable();
    // The spool folder's place taken by a file: nothing can be put on the PC's disk.
    const std::string spoolFolder = c.files.SpoolFolder();
    ASSERT_TRUE(QDir(QString::fromStdString(spoolFolder)).removeRecursively());
    WriteBytes(spoolFolder.substr(0, spoolFolder.size() - 1), "pieno");
    for (int mark : {1, 2}) {
        EXPECT_FALSE(record.Append(AnswerOf(mark)));
    }
    EXPECT_TRUE(outbox->NotSaved());
    EXPECT_EQ(record.Waiting("Anna").size(), 2u);
    EXPECT_TRUE(record.Attende());
    EXPECT_EQ(c.Deliver(*outbox), ClassDelivery::Outcome::Unreachable);
    EXPECT_EQ(c.lastError, std::string(ProgressRecord::kNonRaggiungibile));
    EXPECT_EQ(record.Waiting("Anna").size(), 2u) << "nothing arrived, nothing dropped";
    c.Reachable();
    EXPECT_FALSE(record.Append(AnswerOf(3)));
    EXPECT_EQ(c.Deliver(*outbox), ClassDelivery::Outcome::Delivered);
    EXPECT_EQ(c.Marks(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(record.Waiting("Anna").empty());
    EXPECT_FALSE(record.Attende());
}

}  // namespace
