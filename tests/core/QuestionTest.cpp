// Starting games and posing questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "GameFake.h"

namespace {

using namespace Numerella;
using NumerellaTest::ProgramRun;

// Tests how a game is set up and how its questions are chosen, shown and timed. This helper makes
// the settings, a ProgramRun joins the rules to a fake window, and Play starts a game, which takes
// over the settings and poses the first question. Further questions come from calling
// CreaOperazione directly. The fake window logs what the rules do to it, so several tests compare
// the order of effects as a list of strings. Timer period, weight and text have tables or checks
// of their own.
Settings With(std::int32_t min, std::int32_t max, std::int32_t secondi = 8,
              std::int32_t linee = 10) {
    Settings s;
    s.TabellinaMin = min;
    s.TabellinaMax = max;
    s.SecondiMax = secondi;
    s.LineeSecondi = linee;
    return s;
}

// --- Timer period --------------------------------------------------------------------

struct PeriodCase {
    std::int32_t secondi, linee, intervallo;
    // GoogleTest finds this by the argument's type and uses it to describe the case in its output,
    // in place of raw bytes.
    friend void PrintTo(const PeriodCase& c, std::ostream* os) {
        *os << c.secondi << "s/" << c.linee << " markers";
    }
};
class Period : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(Period, IsTruncatedNotRounded) {
    const auto& c = GetParam();
    ProgramRun run(With(2, 4, c.secondi, c.linee));
    run.Play();  // the settings come with the game
    EXPECT_EQ(run.rules->Intervallo(), c.intervallo);
}

// The period is seconds * 1000 / markers, cut to a whole number: 7000 / 9 = 777.7 gives 777, and
// 1000 / 3000 gives 0. A value of zero or less is replaced by its default, 8 seconds or 10
// markers. The pair -3 and -7 shows that each is checked alone, since their quotient would be a
// positive 428. The largest input times 1000 does not fit in 32 bits, yet must still end at the
// cap.
INSTANTIATE_TEST_SUITE_P(Settings, Period,
                         ::testing::Values(PeriodCase{8, 10, 800}, PeriodCase{7, 9, 777},
                                           PeriodCase{5, 14, 357}, PeriodCase{20, 6, 3333},
                                           // values the dialog cannot give
                                           PeriodCase{0, 10, 800}, PeriodCase{8, 0, 800},
                                           PeriodCase{-3, -7, 800}, PeriodCase{1, 3000, 0},
                                           // held at a minute a marker, so a game ends
                                           PeriodCase{60, 1, 60000}, PeriodCase{61, 1, 60000},
                                           PeriodCase{2147483647, 1, 60000}));

TEST(PeriodRange, EqualsTheIntegerQuotientOverTheUsefulRange) {
    // The largest quotient here is 60 * 1000 / 1 = 60000, exactly the cap, so the plain division
    // holds over the whole range.
    for (std::int32_t s = 1; s <= 60; ++s) {
        for (std::int32_t l = 1; l <= 30; ++l) {
            ASSERT_EQ(CalcolaIntervallo(s, l), s * 1000 / l) << s << "/" << l;
        }
    }
}

TEST(PeriodRange, UnusableTimingReadsAsTheDefaults) {
    ProgramRun run(With(2, 4, 0, -2));
    EXPECT_EQ(run.rules->Impostazioni().SecondiMax, 8);
    EXPECT_EQ(run.rules->Impostazioni().LineeSecondi, 10);
}

// --- Pairs: weight, key, text ---------------------------------------------------------

struct PairCase {
    std::int32_t a, b;
    double peso;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.a << "x" << c.b; }
};
class Weights : public ::testing::TestWithParam<PairCase> {};

TEST_P(Weights, FollowTheRulesInOrder) {
    EXPECT_EQ(PesoDi(GetParam().a, GetParam().b), GetParam().peso);
    // The weight must not depend on the order of the factors.
    EXPECT_EQ(PesoDi(GetParam().b, GetParam().a), GetParam().peso);
}

// The order of the rules shows where two could apply. A zero comes first, so 0 x 10 is 0.5 and not
// 0.7; then a 1 or a 10, so 10 x 8 is 0.7 despite the 8. After that two factors of 6 or more give
// 1.5, one gives 1.3 and none 1.0.
INSTANTIATE_TEST_SUITE_P(Pairs, Weights,
                         ::testing::Values(PairCase{7, 8, 1.5}, PairCase{7, 3, 1.3},
                                           PairCase{4, 5, 1.0}, PairCase{1, 7, 0.7},
                                           PairCase{10, 8, 0.7}, PairCase{10, 10, 0.7},
                                           PairCase{0, 10, 0.5}, PairCase{1, 0, 0.5},
                                           PairCase{6, 6, 1.5}, PairCase{5, 5, 1.0},
                                           PairCase{6, 5, 1.3}, PairCase{0, 0, 0.5}));

TEST(PairTexts, KeyAndQuestionAreFixedWidth) {
    // Each factor is padded to two places, and the key keeps the order given, so swapped factors
    // have different keys.
    EXPECT_EQ(ChiaveDi(7, 8), " 7x 8");
    EXPECT_EQ(ChiaveDi(10, 0), "10x 0");
    EXPECT_EQ(TestoDomanda(7, 8), " 7 x  8 = ");
    EXPECT_EQ(TestoDomanda(10, 10), "10 x 10 = ");
    EXPECT_EQ(TestoDomanda(7, 8).size(), 10u);
}

// --- Posing questions -----------------------------------------------------------------

TEST(Questions, TheDefaultRangeGivesThirtyDistinctPairsThenRepeats) {
    ProgramRun run;
    std::set<std::pair<int, int>> seen;
    // Tables 2 to 4 by 0 to 10 make 33 products; 2 x 3, 2 x 4 and 3 x 4 occur in both orders,
    // which leaves 30 distinct pairs.
    for (int i = 0; i < 30; ++i) {
        run.rules->CreaOperazione();
        const int a = run.rules->Fattore1();
        const int b = run.rules->Fattore2();
        ASSERT_GE(a, 2);
        ASSERT_LE(a, 4);
        ASSERT_GE(b, 0);
        ASSERT_LE(b, 10);
        // The braces matter: given a list, minmax returns copies, while with two separate
        // arguments it returns references, which could outlive temporaries like those used further
        // down.
        const std::pair<int, int> unordered = std::minmax({a, b});
        EXPECT_TRUE(seen.insert({unordered.first, unordered.second}).second)
            << "pair asked twice: " << a << " x " << b << " at question " << i + 1;
    }
    EXPECT_EQ(seen.size(), 30u);
    // With all the pairs used up, the next question has to repeat one and not fail or search
    // without end.
    run.rules->CreaOperazione();
    const std::pair<int, int> again = std::minmax({run.rules->Fattore1(), run.rules->Fattore2()});
    EXPECT_TRUE(seen.count(std::make_pair(again.first, again.second)))
        << run.rules->Fattore1() << " x " << run.rules->Fattore2();
    const auto& ops = run.rules->Operazioni();
    ASSERT_EQ(ops.size(), 31u);
    EXPECT_EQ(ops.back(), ChiaveDi(run.rules->Fattore1(), run.rules->Fattore2()));
    // One entry is the repeat and the other its first asking. The count is two only if both have
    // the same factor order, as the key keeps it.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), ops.back()), 2);
}

TEST(Questions, AskedPairsAreNotAskedAgainInEitherOrder) {
    // Range 3..3 with 11 pairs; 3 x 3 has the same key both ways.
    ProgramRun run(With(3, 3));
    std::set<int> seconds;
    for (int i = 0; i < 11; ++i) {
        // The range 3..3 reaches the rules when the game starts, so the first question must come
        // from Play.
        if (i == 0) {
            run.Play();  // the game poses the first
        } else {
            run.rules->CreaOperazione();
        }
        EXPECT_EQ(run.rules->Fattore1(), 3);
        EXPECT_TRUE(seconds.insert(run.rules->Fattore2()).second);
    }
}

TEST(Questions, PosingSetsWeightTextMarkersThenOpensAfterPendingEvents) {
    NumerellaTest::ProgramRun run(With(2, 4, 8, 6));
    // Starts as true so that the check also fails if the queued event is never run.
    bool openDuringEvents = true;
    run.window.queued.push_back({[&] { openDuringEvents = run.rules->InAttesa(); }});
    run.Play();  // the settings come with the game, which poses its first question
    EXPECT_FALSE(openDuringEvents);
    EXPECT_TRUE(run.rules->InAttesa());
    const int a = run.rules->Fattore1();
    const int b = run.rules->Fattore2();
    EXPECT_EQ(run.rules->Peso(), PesoDi(a, b));
    // What the posing did, from its question text to its pending events.
    const auto from =
        std::find(run.window.log.begin(), run.window.log.end(), "text:" + TestoDomanda(a, b));
    // The search begins at the question text, so an earlier "events" entry cannot match.
    const auto to = std::find(from, run.window.log.end(), "events");
    ASSERT_NE(to, run.window.log.end());
    EXPECT_EQ(std::vector<std::string>(from, to + 1),
              (std::vector<std::string>{"text:" + TestoDomanda(a, b), "marker:1:off",
                                        "marker:2:off", "marker:3:off", "marker:4:off",
                                        "marker:5:off", "marker:6:off", "marker:0:on", "events"}));
}

TEST(Questions, MarkerHidingStopsAtTheLastMarkerThatExists) {
    ProgramRun run(With(2, 4, 8, 2000000000));
    run.Play();  // the settings come with the game
    // Drops what the first question logged, so that the count below covers a single posing.
    run.window.log.clear();
    run.rules->CreaOperazione();
    EXPECT_EQ(run.window.Only("marker:").size(), 15u);  // 1..14 hidden, 0 shown
}

struct RangeCase {
    std::int32_t min, max;
    std::set<int> expected;  // every first factor the range can give
    friend void PrintTo(const RangeCase& c, std::ostream* os) {
        *os << "tables " << c.min << " to " << c.max;
    }
};
class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, FirstFactorComesFromTheRangeCappedAtTen) {
    const auto& c = GetParam();
    std::set<int> got;
    // Forty seeds with ten questions each make it very likely that every possible factor turns up.
    // The sets must be equal, so a missing factor fails as well as one outside the range.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        ProgramRun run(With(c.min, c.max));
        run.seed = seed;
        run.Play();
        for (int i = 0; i < 10; ++i) {
            // Recorded before the next question is posed, so the one posed by Play counts too.
            got.insert(run.rules->Fattore1());
            run.rules->CreaOperazione();
        }
    }
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Ranges,
    ::testing::Values(RangeCase{2, 4, {2, 3, 4}}, RangeCase{9, 12, {9, 10}},
                      RangeCase{5, 4, {5}},       // min = max + 1 always draws min
                      RangeCase{8, 5, {6, 7}},    // min above max + 1: max + 1 .. min - 1
                      RangeCase{12, 11, {10}}));  // capped

// --- Starting games -------------------------------------------------------------------

TEST(GameStart, EffectsComeInOrderWithTheHeaderAtTheFirstGame) {
    ProgramRun run;
    run.Play();
    const auto& log = run.window.log;
    const std::vector<std::string> head(log.begin(), log.begin() + 11);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "playing:Anna let's play!",
                        "line:Numerella di Anna del 01 Marzo 2004 ora 19:05:07",
                        "line:",
                        "line:Numerella da 2 a 4",
                        "line:",
                        "line:Massimo tempo di risposta consentito di 8 sec.",
                        "line:",
                        "line:",
                        "interval:800",
                        "question",
                        "text:" + run.window.questionText,
                    }));
    // The timer starts last, after the pending events, so no tick can come before the first
    // question is ready.
    EXPECT_EQ(log.back(), "timer:on");
    EXPECT_EQ(log[log.size() - 2], "events");
    EXPECT_EQ(run.rules->OraInizio(), NumerellaTest::FixedStart());
    EXPECT_EQ(run.rules->Conta(), 0);
    EXPECT_EQ(run.rules->Scatti(), 0);
    EXPECT_TRUE(run.rules->InAttesa());
}

TEST(GameStart, ALaterGameWritesOnlyAnEmptyLine) {
    ProgramRun run;
    run.Play();
    // Let the game end by Stop, then change the settings and play again.
    run.rules->BtStopClick();
    run.rules->Timer1Timer();
    Settings other = With(5, 9, 12, 10);
    run.settings = other;
    // This length is also the index of the first line the next game adds.
    const std::size_t before = run.rules->Report().size();
    run.window.log.clear();
    run.PlayAgain();
    const auto& report = run.rules->Report();
    ASSERT_GT(report.size(), before);
    EXPECT_EQ(report[before], "");
    EXPECT_EQ(report[0], "Numerella di Anna del 01 Marzo 2004 ora 19:05:07");
    EXPECT_EQ(report[2], "Numerella da 2 a 4");
    // The header stays that of the first game, although the second one is played with tables 5 to
    // 9.
    EXPECT_EQ(std::count(report.begin(), report.end(), "Numerella da 5 a 9"), 0);
    EXPECT_EQ(run.window.log[0], "hideReport");
}

TEST(GameStart, AnotherGameAfterStopClearsTheStopAndTheCounters) {
    ProgramRun run;
    run.Play();
    run.rules->BtStopClick();
    run.rules->Timer1Timer();
    // Without a stop that really took effect, the check after PlayAgain would prove nothing.
    ASSERT_TRUE(run.rules->Interrotto());
    run.PlayAgain();
    EXPECT_FALSE(run.rules->Interrotto());
    for (int t = 1; t <= 10; ++t) {
        EXPECT_EQ(run.window.counters[t], TileColour::BtnFace) << "counter " << t;
    }
    // The log shows ten colours being written, so the counters were reset and not merely found at
    // that colour.
    EXPECT_EQ(run.window.Only("counter:").size(), 10u);
    EXPECT_TRUE(run.rules->InAttesa());
}

}  // namespace
