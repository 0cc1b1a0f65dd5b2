// What waits on a PC for the class folder reaches a child's record exactly once and in
// order, whatever cut a delivery short: the program stopped at any step, a write the share
// cut off, another copy of the program delivering the same spool, the PC's own disk full
// while the share was away.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <iterator>
#include <set>
#include <thread>

#include "ClassPc.h"
#include "GameFake.h"
#include "store/FileStore.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

// A PC of a class whose spool and own folder in the class folder are there, and Anna's
// record that it delivers to.
struct SpoolingPc : ClassPc {
    ProgramFiles files = Files();
    SpoolingPc() {
        QDir().mkpath(QString::fromStdString(files.ClassRecordFolder()));
        QDir().mkpath(QString::fromStdString(files.SpoolFolder()));
    }
    std::unique_ptr<ProgressRecord> Record() const {
        auto r = std::make_unique<ProgressRecord>(classe);
        r->InClassFolder(files.ClassRecordFolder(), files.SpoolFolder());
        return r;
    }
    std::string RecordPath() const {
        return ProgramFiles::ProgressRecordPath(files.ClassRecordFolder(), "Anna");
    }
    std::string SpoolPath() const { return files.SpoolFolder() + "Progressi-Anna.tsv"; }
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

// Where the program stopped in a delivery of the spooled answers 1, 2, 3 to a record that
// held answer 0: what was in the record, in the spool, and in the journal beside it.
struct Cut {
    const char* name;
    std::string record;  // after the header
    std::string spool;
    bool journal;  // the journal of the delivery of 1, 2, 3 was written
    std::vector<int> expected;
};

class DeliveryCutShort : public ::testing::TestWithParam<Cut> {};

TEST_P(DeliveryCutShort, LeavesEveryAnswerOnceAndInOrder) {
    SpoolingPc c;
    const std::string header = std::string(RecordLine::Header()) + "\n";
    const long long at = static_cast<long long>(header.size() + LineOf(0).size());
    WriteBytes(c.RecordPath(), header + LineOf(0) + GetParam().record);
    if (!GetParam().spool.empty()) {
        WriteBytes(c.SpoolPath(), GetParam().spool);
    }
    if (GetParam().journal) {
        WriteBytes(c.SpoolPath() + ".consegna", std::to_string(at) + "\n0\n" + Lines({1, 2, 3}));
    }
    EXPECT_TRUE(c.Record()->DeliverSpool());
    EXPECT_EQ(c.Marks(), GetParam().expected);
    EXPECT_FALSE(FileExists(c.SpoolPath()));
    EXPECT_FALSE(FileExists(c.SpoolPath() + ".consegna"));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, DeliveryCutShort,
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
// own while the spool of the last session waits: each answer reaches the record once, the
// spooled ones first and in order.
TEST(DeliveryByTwoCopies, SendsEachAnswerOnce) {
    SpoolingPc c;
    std::vector<int> spooled;
    std::multiset<int> all;
    for (int round = 0; round < 20; ++round) {
        std::string spool;
        for (int i = 0; i < 10; ++i) {
            const int mark = 1000 + round * 100 + i;
            spool += LineOf(mark);
            spooled.push_back(mark);
            all.insert(mark);
        }
        WriteBytes(c.SpoolPath(), spool);
        const auto a = c.Record();
        const auto b = c.Record();
        const auto answer = [](ProgressRecord& r, int mark) { r.Append(AnswerOf(mark)); };
        const int mine = 1000 + round * 100 + 50, theirs = mine + 1;
        all.insert(mine);
        all.insert(theirs);
        std::thread first([&] { answer(*a, mine); });
        std::thread second([&] { answer(*b, theirs); });
        first.join();
        second.join();
        a->DeliverSpool();
        b->DeliverSpool();
    }
    const std::vector<int> marks = c.Marks();
    EXPECT_EQ(std::multiset<int>(marks.begin(), marks.end()), all);
    std::vector<int> spooledSeen;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(spooledSeen),
                 [](int m) { return m % 100 < 50; });
    EXPECT_EQ(spooledSeen, spooled);
}

// The share went away and the PC's own disk was full too: the answers wait in memory, and
// reach the record, in order and once, with the first answer after the share is back.
TEST(DeliveryFromMemory, AnswersThatNoDiskTookArriveWhenTheShareIsBack) {
    SpoolingPc c;
    const auto record = c.Record();
    c.Unreachable();
    // The spool's place taken by a file: nothing can be spooled.
    const std::string spoolFolder = c.files.SpoolFolder();
    ASSERT_TRUE(QDir(QString::fromStdString(spoolFolder)).removeRecursively());
    WriteBytes(spoolFolder.substr(0, spoolFolder.size() - 1), "pieno");
    for (int mark : {1, 2}) {
        EXPECT_FALSE(record->Append(AnswerOf(mark)));
    }
    EXPECT_EQ(record->Waiting("Anna").size(), 2u);
    EXPECT_EQ(record->TakeTrouble(), std::string(ProgressRecord::kNonRaggiungibile));
    c.Reachable();
    EXPECT_FALSE(record->Append(AnswerOf(3)));
    EXPECT_EQ(c.Marks(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(record->Waiting("Anna").empty());
}

}  // namespace
