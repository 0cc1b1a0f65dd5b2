// The end of a game: totals, bonuses, report, game log and hall-of-fame entry.
#include <gtest/gtest.h>

#include <QDir>

#include "GameFake.h"

namespace {

using namespace Numerella;
using NumerellaTest::Crlf;
using NumerellaTest::ProgramRun;
using NumerellaTest::ReadBytes;

// Plays scripted games through a ProgramRun, which gives access to the rules, the session and a
// window that records what it is told, and compares the results with literal text, often byte for
// byte. A game runs in a fixed order: the pairs are given up front, Play starts it, then answers
// come after a chosen number of ticks, and the last answer or a stop brings the totals. The report
// lines built there are what the memo shows and what the game log holds, and the hall of fame is
// saved after the log. Dates and times in the expected text are constants because the clock of the
// run is fixed. The Totals tests at the end call the percentage and bonus functions directly,
// without a game.
const std::string kUnderscores(50, '_');

// The ten pairs of the reference game, all of weight 1.0 but the last (1.3).
const std::vector<std::pair<int, int>> kTenPairs = {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 3},
                                                    {3, 4}, {3, 5}, {4, 4}, {4, 5}, {4, 6}};

const std::vector<std::string> kHeader = {
    "Numerella di Anna del 01 Marzo 2004 ora 19:05:07", "", "Numerella da 2 a 4", "",
    "Massimo tempo di risposta consentito di 8 sec.",   "",
};

// The answers come after 0 to 9 ticks, and ten ticks fill the 8 seconds, so a tick is 0.8 seconds
// and the shown time is rounded: 3 ticks are 2.4, shown as 2, and 7 ticks are 5.6, shown as 6. An
// answer of weight 1.0 earns 8 less the shown seconds. The last pair offers 8 x 1.3 = 10.4, shown
// as 10. The points add up to 44 of 9 x 8 + 10 = 82, which is 54%, and 44 + 10 + 2 gives 56.
const std::vector<std::string> kTenRightLines = {
    "",
    " 2 x  2 =   4 Esatta in 0 sec.   ( 8 punti su  8)",
    " 2 x  3 =   6 Esatta in 1 sec.   ( 7 punti su  8)",
    " 2 x  4 =   8 Esatta in 2 sec.   ( 6 punti su  8)",
    " 2 x  5 =  10 Esatta in 2 sec.   ( 6 punti su  8)",
    " 3 x  3 =   9 Esatta in 3 sec.   ( 5 punti su  8)",
    " 3 x  4 =  12 Esatta in 4 sec.   ( 4 punti su  8)",
    " 3 x  5 =  15 Esatta in 5 sec.   ( 3 punti su  8)",
    " 4 x  4 =  16 Esatta in 6 sec.   ( 2 punti su  8)",
    " 4 x  5 =  20 Esatta in 6 sec.   ( 2 punti su  8)",
    " 4 x  6 =  24 Esatta in 7 sec.   ( 1 punti su 10)",
    "",
    "Hai totalizzato complessivamente 44 punti su 82.",
    "",
    "Bonus 1 = 10 (x 54% del totale)",
    "Bonus 2 = 2 (x tabellina massima = 4)",
    "",
    "Il tuo punteggio finale \xE8 56.",
    kUnderscores,
};

// Takes the first list by value, so the shared constants stay as they are when the second is
// appended.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds one hall-of-fame line without its line end. In the lines expected here the key is 180
// less the score, padded to three places: 56 gives "124" and 86 gives " 94", so a higher score has
// a smaller key. The caller pads the score too.
std::string Entry(const std::string& key, const std::string& name, const std::string& score) {
    std::string n = name;
    // Fixes the name column at 32 characters; a longer name would be cut, and "(Incompleto)"
    // counts as part of the name.
    n.resize(32, ' ');
    return key + " " + n + "- 01 Marzo 2004     - 19:05 -" + score;
}

TEST(WholeGame, TenRightAnswersByteForByte) {
    ProgramRun run({}, "Anna", kTenPairs);
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

    const auto expected = Join(kHeader, kTenRightLines);
    EXPECT_EQ(run.rules->Report(), expected);
    EXPECT_EQ(run.window.Only("line:"), expected);  // the memo shows the same lines
    EXPECT_EQ(run.session->GameLogPath(), run.Folder() + "Numerella-Anna-20040301-19_05_07.log");
    EXPECT_EQ(run.LogBytes(), Crlf(expected));
    EXPECT_EQ(run.HallOfFameBytes(), Entry("124", "Anna", "  56") + "\r\n");
    // The counters are numbered from 1, one for each question.
    for (int t = 1; t <= 10; ++t) {
        EXPECT_EQ(run.window.counters[t], TileColour::Lime);
    }
    // The window switches after the tenth answer: tiles away, then the report.
    const auto& log = run.window.log;
    // Finds the first hiding of the tiles, so the two entries checked after it are those of the
    // switch itself. The first line after it is empty, which means the heading had already gone to
    // the memo.
    const auto hide = std::find(log.begin(), log.end(), "hideTiles");
    ASSERT_NE(hide, log.end());
    EXPECT_EQ(*(hide + 1), "report");
    EXPECT_EQ(*(hide + 2), "line:");
    EXPECT_FALSE(run.window.timerOn);
    EXPECT_FALSE(run.rules->InAttesa());
}

// Seven answers at once and the first one bring 8 x 8 = 64 points, while the wrong and the missed
// question still add their 8 to the 80 available. 80% earns 20, not 25, because the bonus limits
// are strict. The second bonus follows the highest table of the settings, 4, even though 5 x 5 is
// played.
TEST(WholeGame, WrongAnswersAndTimeoutsMixed) {
    ProgramRun run(
        {}, "Anna",
        {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 3}, {3, 4}, {3, 5}, {4, 4}, {4, 5}, {5, 5}});
    run.Play();
    run.ClickAfter(0, 4);
    run.ClickAfter(1, 7);  // wrong
    run.Tick(10);          // timeout
    run.AnswerRight({0, 0, 0, 0, 0, 0, 0});

    const auto& r = run.rules->Report();
    // Six heading lines and an empty one come first, so the first answer is at index 7 and the
    // second at 8.
    EXPECT_EQ(r.at(8), " 2 x  3 =   7 * Errata *");
    EXPECT_EQ(r.at(9), " 2 x  4 =   - NON eseguita");
    const std::vector<std::string> totals(r.end() - 8, r.end());
    EXPECT_EQ(totals,
              (std::vector<std::string>{"", "Hai totalizzato complessivamente 64 punti su 80.", "",
                                        "Bonus 1 = 20 (x 80% del totale)",
                                        "Bonus 2 = 2 (x tabellina massima = 4)", "",
                                        "Il tuo punteggio finale \xE8 86.", kUnderscores}));
    EXPECT_EQ(run.window.counters[1], TileColour::Lime);
    EXPECT_EQ(run.window.counters[2], TileColour::Red);
    EXPECT_EQ(run.window.counters[3], TileColour::Red);
    EXPECT_EQ(run.window.counters[10], TileColour::Lime);
    // One warning for the wrong answer and one for the timeout.
    EXPECT_EQ(run.window.warnings.size(), 2u);
    EXPECT_EQ(run.HallOfFameBytes(), Entry(" 94", "Anna", "  86") + "\r\n");
}

// A stop is acted on at the next tick, so an answer given before that tick still counts and
// completes the game. The stop is remembered all the same and marks the entry.
TEST(WholeGame, StopInTheTenthQuestionAnsweredBeforeTheTickCountsAsStopped) {
    ProgramRun run({}, "Anna", kTenPairs);
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8});
    run.Tick(9);
    run.rules->BtStopClick();
    run.rules->PnNumero0Click(24);  // before the next tick
    // Ends normally: no stop lines, the same report as an uninterrupted game ...
    EXPECT_EQ(run.rules->Report(), Join(kHeader, kTenRightLines));
    // ... but enters the hall of fame as incomplete (44 points, above 40).
    EXPECT_EQ(run.HallOfFameBytes(), Entry("124", "Anna (Incompleto)", "  56") + "\r\n");
}

// Each answer after 9 ticks earns 8 - 7 = 1 point, and the tenth 1 as well, so the game ends with
// 10 points, below the limit for a stopped game.
TEST(WholeGame, StopInTheTenthQuestionWithFewPointsAddsNoEntry) {
    ProgramRun run({}, "Anna", kTenPairs);
    run.Play();
    run.AnswerRight({9, 9, 9, 9, 9, 9, 9, 9, 9});
    run.Tick(9);
    run.rules->BtStopClick();
    run.rules->PnNumero0Click(24);
    EXPECT_EQ(run.rules->Punti(), 10);
    EXPECT_EQ(run.HallOfFameBytes(), "");  // still written, empty
}

// One stopped game: there is one tick count fewer than pairs, so the last question is still open
// when the stop comes. PrintTo makes a failing case show its name instead of raw bytes.
struct StopCase {
    const char* name;
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> ticks;
    std::int32_t punti;
    std::string hof;
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};
class StoppedGames : public ::testing::TestWithParam<StopCase> {};

// The limit looks at the points before the bonuses: the case with exactly 40 gets no entry
// although bonuses would lift its final score above 40. In the other case the open fifth question
// counts among the 52 available points.
TEST_P(StoppedGames, EnterTheHallOfFameOnlyAbove40Points) {
    const auto& c = GetParam();
    ProgramRun run({}, "Anna", c.pairs);
    run.Play();
    run.AnswerRight(c.ticks);
    run.rules->BtStopClick();
    // The stop takes effect here; without this tick there would be no totals to check.
    run.Tick(1);
    EXPECT_EQ(run.rules->Punti(), c.punti);
    EXPECT_EQ(run.HallOfFameBytes(), c.hof);
    const auto& r = run.rules->Report();
    EXPECT_NE(std::find(r.begin(), r.end(), "* Gioco interrotto! *"), r.end());
}

INSTANTIATE_TEST_SUITE_P(
    Points, StoppedGames,
    ::testing::Values(
        StopCase{"Forty", {{6, 7}, {7, 8}, {2, 2}, {3, 3}, {2, 3}}, {0, 0, 0, 0}, 40, ""},
        // 41 of 52 available: 79 %, bonus 20 + 2, final 63.
        StopCase{"FortyOne",
                 {{6, 7}, {7, 8}, {6, 8}, {4, 5}, {2, 3}},
                 {0, 0, 0, 4},
                 41,
                 Entry("117", "Anna (Incompleto)", "  63") + "\r\n"}));

TEST(WholeGame, TwoGamesRewriteTheSameLog) {
    std::vector<std::pair<int, int>> pairs = kTenPairs;
    // The second game needs a question to stop in, and the first ten pairs are used up by then.
    pairs.push_back({5, 5});
    ProgramRun run({}, "Anna", pairs);
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::string first = run.LogBytes();
    run.PlayAgain();
    run.rules->BtStopClick();
    run.Tick(1);
    const std::string second = run.LogBytes();
    // The log is written again from the whole report, so the first game's bytes must come back
    // unchanged at its start, with the heading once and the totals of both games.
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_EQ(second, Crlf(run.rules->Report()));
    const auto& r = run.rules->Report();
    EXPECT_EQ(std::count(r.begin(), r.end(), "Numerella da 2 a 4"), 1);
    EXPECT_EQ(
        std::count_if(r.begin(), r.end(),
                      [](const std::string& l) { return l.rfind("Hai totalizzato", 0) == 0; }),
        2);
    QDir dir(QString::fromStdString(run.Folder()));
    EXPECT_EQ(dir.entryList({"*.log"}, QDir::Files).size(), 1);
}

// "Cambia giocatore": the next child's games make a report, a game log and hall-of-fame
// entries of their own, and never rewrite the log of a child before, even when the
// children follow each other within one second (the clock here stands still).
class NextChild : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(NextChild, EveryChildOfTheRunHasALogOfItsOwn) {
    const std::vector<std::string>& children = GetParam();
    ProgramRun run({}, children.front());
    std::vector<std::pair<std::string, std::string>> logs;  // path, bytes when written
    for (std::size_t c = 0; c < children.size(); ++c) {
        if (c > 0) {
            run.rules->NuovoGiocatore();
            // The name has to change before Play, which starts the game under it.
            run.name = children[c];
        }
        run.Play();
        run.AnswerRight({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // Keeps the path and bytes right after each game, so that the comparison after the last
        // child can show whether a later game touched an earlier log.
        logs.emplace_back(run.session->GameLogPath(), run.LogBytes());
        const auto& r = run.rules->Report();
        EXPECT_EQ(r.front().rfind("Numerella di " + children[c] + " del ", 0), 0u);
        EXPECT_EQ(std::count_if(r.begin(), r.end(),
                                [](const std::string& l) {
                                    return l.rfind("Il tuo punteggio finale", 0) == 0;
                                }),
                  1);
    }
    QDir dir(QString::fromStdString(run.Folder()));
    EXPECT_EQ(dir.entryList({"*.log"}, QDir::Files).size(), children.size());
    for (std::size_t c = 0; c < logs.size(); ++c) {
        SCOPED_TRACE(logs[c].first);
        // The last digit of the seconds is left out: two games of "Anna" at the same clock time
        // need different names, so that digit may differ from the 7 of the clock.
        EXPECT_NE(logs[c].first.find("Numerella-" + children[c] + "-20040301-19_05_0"),
                  std::string::npos);
        EXPECT_EQ(ReadBytes(logs[c].first), logs[c].second);  // as its child left it
    }
    // The same name twice makes two entries; they are not merged.
    EXPECT_EQ(run.Hof().Count(), children.size());
}

INSTANTIATE_TEST_SUITE_P(Children, NextChild,
                         ::testing::Values(std::vector<std::string>{"Anna", "Bruno"},
                                           std::vector<std::string>{"Anna", "Anna"},
                                           std::vector<std::string>{"Anna", "Bruno", "Anna"}),
                         [](const auto& test) {
                             // Joins the names into letters alone, as GoogleTest requires of a
                             // test name, and differently for each row, such as "AnnaBrunoAnna".
                             std::string name;
                             for (const std::string& child : test.param) {
                                 name += child;
                             }
                             return name;
                         });

// The slash and the colon become underscores while the dots stay; without a separator, the two
// dots are merely part of a file name.
TEST(WholeGame, TheLogNameCannotLeaveItsFolder) {
    ProgramRun run({}, "../x:y", {{2, 3}});
    run.Play();
    run.rules->BtStopClick();
    run.rules->Timer1Timer();
    EXPECT_EQ(run.session->GameLogPath(), run.Folder() + "Numerella-.._x_y-20040301-19_05_07.log");
}

TEST(Failures, ALogThatCannotBeWrittenStopsTheEndOfGame) {
    ProgramRun run({}, "Anna", kTenPairs);
    run.Hof().Add(Entry("100", "Bruno", "  80"));
    // Save gives back an error or nothing, so false means the earlier entry is on disk before the
    // failing game begins.
    ASSERT_FALSE(run.Hof().Save());
    const std::string before = run.HallOfFameBytes();
    // A folder stands where the log goes: the log cannot be created.
    ASSERT_TRUE(QDir().mkdir(
        QString::fromStdString(run.Folder() + "Numerella-Anna-20040301-19_05_07.log")));
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(run.window.errors.size(), 1u);
    EXPECT_EQ(run.window.errors[0], "Cannot create file " + run.session->GameLogPath());
    // The error is the last thing the window hears, so nothing of the end of game follows it.
    EXPECT_EQ(run.window.log.back(), "error:" + run.window.errors[0]);
    EXPECT_EQ(run.Hof().Count(), 1u);          // no entry added
    EXPECT_EQ(run.HallOfFameBytes(), before);  // and nothing saved
}

// The entry is added in memory before the save is tried, and a failed save leaves it there. The
// second game earns no points, so the one line found afterwards can only be the first game's.
TEST(Failures, AHallOfFameThatCannotBeSavedKeepsTheEntryForTheNextSave) {
    std::vector<std::pair<int, int>> pairs = kTenPairs;
    pairs.push_back({5, 5});
    ProgramRun run({}, "Anna", pairs);
    const std::string hofPath = run.Folder() + "Numerella.HoF";
    // Something in the lock's place that is not a lock: the hall of fame cannot be saved.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(hofPath + ".lock")));
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(run.window.errors.size(), 1u);
    EXPECT_EQ(run.window.errors[0], "Cannot create file " + hofPath);
    EXPECT_EQ(run.Hof().Count(), 1u);
    EXPECT_EQ(ReadBytes(hofPath), "<missing>");

    // The obstacle goes; the next game (stopped at once, no entry of its own) saves the
    // entry kept from the first.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(hofPath + ".lock")));
    run.PlayAgain();
    run.rules->BtStopClick();
    run.Tick(1);
    // Still the one error from the first game, so the second save went through.
    EXPECT_EQ(run.window.errors.size(), 1u);
    EXPECT_EQ(ReadBytes(hofPath), Entry("124", "Anna", "  56") + "\r\n");
}

// --- Totals and bonuses ---------------------------------------------------------------

struct TotalCase {
    std::int32_t punti, puntiMax, percent, bonus1;
    friend void PrintTo(const TotalCase& c, std::ostream* os) {
        *os << c.punti << " of " << c.puntiMax;
    }
};
class Totals : public ::testing::TestWithParam<TotalCase> {};

// Halves go to the even neighbour: 81 of 200 is 40.5 and becomes 40, and 5 of 8 is 62.5 and
// becomes 62. Bonus1 takes the rounded value, and a limit itself does not reach the next step: 40
// gives 0 but 41 gives 5, and 90 gives 25 but 92 gives 30. With 0 points available the percentage
// is 0, with no division by zero.
TEST_P(Totals, PercentageRoundsHalfToEvenAndBonus1ComparesStrictly) {
    const auto& c = GetParam();
    EXPECT_EQ(Percentuale(c.punti, c.puntiMax), c.percent);
    EXPECT_EQ(Bonus1(Percentuale(c.punti, c.puntiMax)), c.bonus1);
}

INSTANTIATE_TEST_SUITE_P(Percent, Totals,
                         ::testing::Values(TotalCase{81, 90, 90, 25}, TotalCase{46, 50, 92, 30},
                                           TotalCase{81, 200, 40, 0}, TotalCase{5, 8, 62, 15},
                                           TotalCase{50, 96, 52, 10}, TotalCase{0, 80, 0, 0},
                                           TotalCase{82, 100, 82, 25}, TotalCase{0, 0, 0, 0},
                                           TotalCase{1, 1, 100, 30}, TotalCase{41, 100, 41, 5}));

TEST(Totals, Bonus2ByHighestTable) {
    // The rows include tables outside the usual range: zero and negative ones earn nothing, and
    // above 9 the bonus stays at 20.
    const std::pair<int, int> rows[] = {{-5, 0}, {0, 0},  {3, 0},  {4, 2},   {5, 3},  {6, 5},
                                        {7, 10}, {8, 15}, {9, 20}, {10, 20}, {99, 20}};
    for (auto [table, bonus] : rows) {
        EXPECT_EQ(Bonus2(table), bonus) << "table " << table;
    }
}

}  // namespace
