// The hall of fame: entry lines, ranking, loading and saving.
#include "store/HallOfFame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "GameFake.h"
#include "store/FileStore.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;

double Start() {
    return NumerellaTest::FixedStart();
}

// With the date and time fixed, two calls with the same name and score give equal lines, which the
// tests on duplicates rely on.
std::string Line(const std::string& name, std::int32_t score) {
    return HallOfFameLine::Of(name, Start(), "19:05:07", score);
}

class HallOfFameFile : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/Numerella.HoF";

    // SaveWholeFile returns an error or nothing, so false means the bytes were written.
    void Write(const std::string& bytes) { ASSERT_FALSE(SaveWholeFile(path, bytes)); }
    // A new object each time, so the lines can come only from the file. They are returned by value
    // and outlive it.
    std::vector<std::string> Loaded() {
        HallOfFame hof(path);
        hof.Load();
        return hof.Lines();
    }
};

TEST(EntryLine, TheExampleOfAnna) {
    // The columns: key 180 - 152 = 28 in three places, the name from 4 in 32, the date from 38,
    // the time from 58 in five and the score from 65 in four, 69 in all. The dot in the time is
    // kept as given.
    const std::string line = HallOfFameLine::Of("Anna", Start(), "19.05.07", 152);
    EXPECT_EQ(line, " 28 Anna                            - 01 Marzo 2004     - 19.05 - 152");
    EXPECT_EQ(line.size(), 69u);
}

TEST(EntryLine, AnHourWithoutLeadingZeroKeepsTheSeparator) {
    // The time is cut to its first five characters without being parsed, so a one-digit hour
    // leaves the second colon in.
    const std::string line = HallOfFameLine::Of("Anna", Start(), "9:05:07", 100);
    EXPECT_EQ(line.substr(58, 5), "9:05:");
}

TEST(EntryLine, AShortTimeTextGivesAShorterLine) {
    // A time text under five characters is not padded: four give 68 instead of 69, and the score
    // moves one column to the left.
    EXPECT_EQ(HallOfFameLine::Of("Anna", Start(), "9:05", 100).size(), 68u);
}

TEST(EntryLine, ALongNameWithItsSuffixIsCutTo32) {
    // 20 characters and a suffix of 13 make 33, so the cut takes the closing bracket and the later
    // columns stay in place.
    const std::string name = "Massimiliano Rossi 1" + std::string(" (Incompleto)");  // 33
    const std::string line = HallOfFameLine::Of(name, Start(), "19:05:07", 90);
    EXPECT_EQ(line.substr(4, 32), "Massimiliano Rossi 1 (Incompleto");
    EXPECT_EQ(line.size(), 69u);
}

struct KeyCase {
    std::int32_t score;
    std::string key;
    // GoogleTest finds this by the argument's type and uses it to print the case in its messages.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << "score " << c.score; }
};
class RankingKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RankingKeys, Are180MinusTheScore) {
    EXPECT_EQ(Line("Anna", GetParam().score).substr(0, 3), GetParam().key);
    // The score itself is written in full, right-aligned in four columns, even where the key is
    // cut.
    EXPECT_EQ(Line("Anna", GetParam().score).substr(65), MyPro::SpaziSinistra(GetParam().score, 4));
}

// The cases sit at the edges of the three-character key. 279 gives -99, which just fits; 280 gives
// -100 and keeps only its last three characters, "100", and 300 gives "120" in the same way.
INSTANTIATE_TEST_SUITE_P(Scores, RankingKeys,
                         ::testing::Values(KeyCase{0, "180"}, KeyCase{80, "100"},
                                           KeyCase{81, " 99"}, KeyCase{152, " 28"},
                                           KeyCase{180, "  0"}, KeyCase{181, " -1"},
                                           KeyCase{279, "-99"}, KeyCase{280, "100"},
                                           KeyCase{300, "120"}));

TEST(Ranking, BestScoreFirstWhateverTheOrderOfAdding) {
    // The path is never used: the list lives in memory until it is loaded or saved.
    HallOfFame hof("/nonexistent/x.HoF");
    for (int score : {81, 0, 180, 152, 80, 9, 100, 179}) {
        EXPECT_TRUE(hof.Add(Line("Anna", score)));
    }
    std::vector<std::string> keys;
    for (const auto& l : hof.Lines()) {
        keys.push_back(l.substr(0, 3));
    }
    // Keys rank as text. The padding makes this agree with the numbers, because a space sorts
    // before a digit: "  1" comes before " 28", and " 99" before "100".
    EXPECT_EQ(keys,
              (std::vector<std::string>{"  0", "  1", " 28", " 80", " 99", "100", "171", "180"}));
}

TEST(Ranking, ScoresAbove279RankByTheirCutKey) {
    HallOfFame hof("/nonexistent/x.HoF");
    hof.Add(Line("Bruno", 80));
    hof.Add(Line("Anna", 280));   // key "100", like 80: ordered by name
    hof.Add(Line("Carla", 300));  // key "120", among the scores of 60
    // The keys of Dario and Elena are 119 and 121, so Carla's cut key of 120 must fall exactly
    // between them.
    hof.Add(Line("Dario", 61));
    hof.Add(Line("Elena", 59));
    std::vector<std::string> names;
    for (const auto& l : hof.Lines()) {
        names.push_back(l.substr(4, 5));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Anna ", "Bruno", "Dario", "Carla", "Elena"}));
}

TEST(Ranking, LinesEqualButForCaseAreKeptOnce) {
    HallOfFame hof("/nonexistent/x.HoF");
    EXPECT_TRUE(hof.Add(Line("Anna", 100)));
    EXPECT_FALSE(hof.Add(Line("ANNA", 100)));
    EXPECT_FALSE(hof.Add(Line("Anna", 100)));
    // The whole line is compared, not the name, so another score makes another entry. Its key of
    // 79 ranks before 80, which is why the older line is read at index 1 below.
    EXPECT_TRUE(hof.Add(Line("Anna", 101)));
    ASSERT_EQ(hof.Count(), 2u);
    EXPECT_EQ(hof.Line(1).substr(4, 4), "Anna");  // the first one held stays
}

TEST(Ranking, TiesOrderByNameIgnoringCaseAndAccents) {
    HallOfFame hof("/nonexistent/x.HoF");
    // C9 is an accented E in Windows-1252. By plain byte values it would come last, and the small
    // letters after all the capitals. The equal scores leave the order to the names.
    for (const char* name : {"fabio", "\xC9lodie", "Davide", "elena", "Bruno"}) {
        hof.Add(Line(name, 100));
    }
    std::vector<std::string> names;
    for (const auto& l : hof.Lines()) {
        names.push_back(l.substr(4, 6));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Bruno ", "Davide", "elena ", "\xC9lodie", "fabio "}));
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};
class Splitting : public ::testing::TestWithParam<SplitCase> {};

// The splitter does not depend on the platform's line end, so a file edited with another program
// loads too.
TEST_P(Splitting, EndsLinesAtCrLfCrOrLfAndStopsAtNul) {
    EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines);
}

// A CR LF pair counts as one end, but LF CR as two, with an empty line between them. A final line
// end adds no empty line, text without one still counts, and so does text before a NUL: "b" is
// kept in NulEnds.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Splitting,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneCrLf", "a\r\n", {"a"}},
                      SplitCase{"NoFinalEnd", "a\r\nb", {"a", "b"}},
                      SplitCase{"Mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      SplitCase{"EmptyLines", "\r\n\n\r", {"", "", ""}},
                      SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"LfCr", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"NulEnds", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                      SplitCase{"NulFirst", std::string("\0a", 2), {}}));

TEST_F(HallOfFameFile, AHandEditedFileComesBackInOrderWithoutDuplicates) {
    const std::string a = Line("Anna", 100), b = Line("Bruno", 150), c = Line("anna", 100);
    // The ends are mixed on purpose. The empty line is kept and sorts first, Bruno's key 30 comes
    // before Anna's 80, "anna" is dropped as a duplicate, and Zeno is lost behind the NUL.
    Write(a + "\r" + b + "\n" + "\r\n" + c + "\r\n" + std::string("\0", 1) + Line("Zeno", 1));
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"", b, a}));
}

TEST_F(HallOfFameFile, AnOrderedFileWithACaseDuplicateKeepsTheFirst) {
    // The lines are already in rank order, so this shows that duplicates are dropped even when no
    // sorting is needed.
    Write(Line("Bruno", 150) + "\r\n" + Line("Anna", 100) + "\r\n" + Line("ANNA", 100) + "\r\n");
    EXPECT_EQ(Loaded(), (std::vector<std::string>{Line("Bruno", 150), Line("Anna", 100)}));
}

TEST_F(HallOfFameFile, SavingWritesEveryLineWithCrLf) {
    HallOfFame hof(path);
    hof.Load();
    hof.Add(Line("Anna", 100));
    hof.Add(Line("Bruno", 150));
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path), Line("Bruno", 150) + "\r\n" + Line("Anna", 100) + "\r\n");
    // Saving an empty list must leave an empty file, not remove it. ReadBytes tells the two apart,
    // since it gives "<missing>" for a file it cannot open.
    hof.Clear();
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
}

TEST_F(HallOfFameFile, ShortAndEmptyLinesSurviveLoadAndSave) {
    // Lines need not have the length of an entry. They are kept as they are and ranked as text:
    // the empty one, then "ab", then "x".
    Write("x\r\n\r\nab\r\n");
    HallOfFame hof(path);
    hof.Load();
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path), "\r\nab\r\nx\r\n");
}

TEST_F(HallOfFameFile, AFileThatCannotBeReadIsNeverOverwritten) {
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
    HallOfFame hof(path);
    hof.Load();
    EXPECT_TRUE(hof.SavingRefused());
    EXPECT_EQ(hof.Count(), 0u);
    // An entry can still be added after a failed load, but saving it would replace contents that
    // were never read, so Save refuses and the entry stays in memory.
    hof.Add(Line("Anna", 100));
    const auto error = hof.Save();
    ASSERT_TRUE(error);
    // Searching backwards from position 0 tests for a prefix only, so the message may go on with
    // further details.
    EXPECT_EQ(error->rfind("Cannot read file " + path, 0), 0u);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    EXPECT_EQ(hof.Count(), 1u);
}

TEST_F(HallOfFameFile, AMissingFileGivesAnEmptyListAndIsCreatedBySaving) {
    HallOfFame hof(path);
    hof.Load();
    EXPECT_EQ(hof.Count(), 0u);
    // Missing is not unreadable: there is nothing to lose, so saving stays allowed. Loading alone
    // creates no file, which the next check shows.
    EXPECT_FALSE(hof.SavingRefused());
    EXPECT_EQ(ReadBytes(path), "<missing>");
    ASSERT_FALSE(hof.Save());
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(HallOfFameFile, ASaveIntoAMissingFolderFailsAndKeepsTheList) {
    // Saving does not create folders. The entry must survive the failure so that a later save can
    // still write it.
    HallOfFame hof(dir.path().toStdString() + "/no/such/Numerella.HoF");
    hof.Add(Line("Anna", 100));
    const auto error = hof.Save();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "Cannot create file " + dir.path().toStdString() + "/no/such/Numerella.HoF");
    EXPECT_EQ(hof.Count(), 1u);
}

}  // namespace

namespace {

// The page shows the rank in three columns and the entry without its key.
TEST(HallOfFamePage, ShowsTheRankAndTheEntryWithoutItsKey) {
    HallOfFame hof("unused.HoF");
    hof.Add(Line("Zeno", 90));
    hof.Add(Line("Anna", 150));
    // The first four characters of a line are left out on the page, and this one has only three,
    // so nothing follows the rank.
    hof.Add("abc");  // a short hand-edited line: its rank alone
    const std::vector<std::string> page = hof.PageLines();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0], "  1) " + Line("Anna", 150).substr(4));
    // 69 characters less the 4 of key and space, plus 5 for the rank, bracket and space, make 70.
    EXPECT_EQ(page[0].size(), 70u);
    EXPECT_EQ(page[1].substr(0, 9), "  2) Zeno");
    EXPECT_EQ(page[2], "  3) ");  // letters sort after the digits of the keys
}

TEST(HallOfFamePage, RanksFrom1000OnShowTheirLastThreeDigits) {
    HallOfFame hof("unused.HoF");
    for (int i = 0; i < 1000; ++i) {
        // The names run from P1000 to P1999, all four digits long, so their text order is the
        // order of adding. With equal scores, a different name is what keeps each line from being
        // merged.
        hof.Add(Line("P" + std::to_string(1000 + i), 100));
    }
    const std::vector<std::string> page = hof.PageLines();
    ASSERT_EQ(page.size(), 1000u);
    EXPECT_EQ(page[998].substr(0, 5), "999) ");
    // The rank keeps its last three digits, as the keys do, so 1000 shows as "000" and the entries
    // stay aligned.
    EXPECT_EQ(page[999].substr(0, 5), "000) ");
}

}  // namespace
