// "Su misura": the schedule of a fact from its attempts, and the ten questions planned
// from a child's record.
#include "Asked.h"
#include "game/SuMisura.h"
#include "store/ProgressRecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <limits>
#include <set>

namespace {

using namespace Numerella;

constexpr std::int32_t kOggi = 46000;  // a day of 2025

Attempt On(std::int32_t day, int a, int b, Esito e, std::int64_t ms) {
    Attempt t{"Anna", day + 0.6, false, a, b, std::nullopt, e, ms};
    if (e != Esito::Scaduta) {
        t.answer = e == Esito::Giusta ? a * b : a * b + 1;
    }
    return t;
}

constexpr auto G = Esito::Giusta;
constexpr auto S = Esito::Sbagliata;
constexpr auto T = Esito::Scaduta;

struct Step {
    std::int32_t daysAgo;  // negative: a day after today (a clock that ran ahead)
    Esito esito;
    std::int64_t ms;
    bool training = false;
    int a = 7, b = 8;  // the fact: 7 x 8 unless another (6 x 1 tells the child's speed)
};

// Three right answers to 6 x 1 in 1 s, a given number of days ago: the child's speed is
// known from then, fast within 2.5 s.
std::vector<Step> Speed(std::int32_t daysAgo) {
    return std::vector<Step>(3, Step{daysAgo, Esito::Giusta, 1000, false, 6, 1});
}

std::vector<Step> Steps(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ScheduleCase {
    const char* name;
    std::vector<Step> steps;  // oldest first
    bool nuovo;
    std::int32_t scatola;
    std::int32_t dueInDays;  // from today; negative: overdue
    bool daConfermare = false;
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

// 7 x 8 of a child whose speed is not known yet, unless the case gives it: "fast" is then
// three quarters of the eight seconds a question, 6 s.
TEST_P(Schedule, FollowsTheAttempts) {
    Calendario c;
    for (const Step& s : GetParam().steps) {
        Attempt t = On(kOggi - s.daysAgo, s.a, s.b, s.esito, s.ms);
        t.training = s.training;
        c.Add(t);
    }
    const StatoFatto f = c.Stato(7, 8);
    EXPECT_EQ(f.nuovo, GetParam().nuovo);
    EXPECT_EQ(f.scatola, GetParam().scatola);
    EXPECT_EQ(f.daConfermare, GetParam().daConfermare);
    if (!f.nuovo) {
        EXPECT_EQ(f.Scadenza(kOggi) - kOggi, GetParam().dueInDays);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Facts, Schedule,
    ::testing::Values(
        ScheduleCase{"neverAsked", {}, true, 1, 0},
        ScheduleCase{"knownAtFirstSightComesBackInAWeek", {{0, G, 1500}}, false, 4, 7, true},
        ScheduleCase{"theCeilingIsStillFast", {{0, G, 6000}}, false, 4, 7, true},
        ScheduleCase{"aLaterDayConfirmsIt", Steps(Speed(9), {{8, G, 1500}, {0, G, 1500}}), false, 5,
                     21},
        // A first sight before the child's speed is known is judged at the fact's next
        // answer against that speed, never against the ceiling.
        ScheduleCase{"aQuickFirstSightBeforeTheSpeedIsConfirmedAtIt",
                     Steps(Steps({{8, G, 1500}}, Speed(8)), {{0, G, 1500}}), false, 5, 21},
        ScheduleCase{"aSlowGuessBeforeTheSpeedIsNotKnownAtFirstSight",
                     Steps(Steps({{8, G, 5500}}, Speed(8)), {{0, G, 2000}}), false, 3, 3},
        ScheduleCase{
            "withNoSpeedKnownALaterDayDoesNotConfirm", {{8, G, 1500}, {0, G, 1500}}, false, 3, 3},
        ScheduleCase{"theSameDayBeforeTheSpeedItStillWaits",
                     {{0, G, 1500}, {0, G, 1500}},
                     false,
                     4,
                     7,
                     true},
        ScheduleCase{"theSameDayDoesNot", {{0, G, 1500}, {0, G, 1500}}, false, 4, 7, true},
        ScheduleCase{"aSlowRepeatEndsTheConfirmation", {{7, G, 1500}, {0, G, 7000}}, false, 2, 1},
        ScheduleCase{"aMissEndsIt", {{7, G, 1500}, {0, S, 0}}, false, 1, 0},
        ScheduleCase{"firstRightButSlow", {{0, G, 6001}}, false, 2, 1},
        ScheduleCase{"slowRightAfterAMiss", {{2, S, 0}, {0, G, 7000}}, false, 2, 1},
        ScheduleCase{"fastRightMovesUpOne", {{4, S, 0}, {2, G, 900}, {0, G, 900}}, false, 3, 3},
        ScheduleCase{
            "aTimeoutSendsToBoxOne", {{5, G, 900}, {3, G, 900}, {0, T, 8000}}, false, 1, 0},
        ScheduleCase{"missedTodayIsDueToday", {{0, S, 0}}, false, 1, 0},
        ScheduleCase{"boxFiveIsHeld",
                     {{40, G, 900}, {30, G, 900}, {20, G, 900}, {10, G, 900}, {1, G, 900}},
                     false,
                     5,
                     20},
        ScheduleCase{"missedAgainAfterWeeks",
                     {{60, G, 900}, {50, G, 900}, {40, G, 900}, {30, G, 900}, {2, S, 0}},
                     false,
                     1,
                     -2},
        ScheduleCase{"dueLastWeekIsStillDue", Steps(Speed(31), {{30, G, 900}, {29, G, 900}}), false,
                     5, -8},
        ScheduleCase{"trainingMovesNoBoxAndIsNoAttempt",
                     {{3, S, 0}, {1, G, 1400, true}, {0, G, 900, true}},
                     false,
                     1,
                     -3},
        ScheduleCase{"trainingAloneLeavesAFactNew", {{0, G, 900, true}}, true, 1, 0},
        ScheduleCase{"aMissFiveYearsAheadIsDueToday", {{-1826, S, 0}}, false, 1, 0},
        ScheduleCase{"aRightAnswerAheadCountsFromToday", {{-1826, G, 900}}, false, 4, 7, true}),
    [](const ::testing::TestParamInfo<ScheduleCase>& p) { return std::string(p.param.name); });

// --- A child's own speed -----------------------------------------------------------------

struct SpeedCase {
    const char* name;
    std::vector<Attempt> answers;
    std::int32_t secondi;
    std::int64_t sogliaMs;
};

Attempt Rule(std::int64_t ms, Esito e = G, int a = 6, int b = 1) {
    return On(kOggi, a, b, e, ms);
}

std::vector<Attempt> Times(std::size_t n, std::int64_t ms) {
    return std::vector<Attempt>(n, Rule(ms));
}

std::vector<Attempt> Then(std::vector<Attempt> a, const std::vector<Attempt>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ChildsSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(ChildsSpeed, IsTwiceTheirTimeOnTheFactsOfARuleWithinItsBounds) {
    Velocita v(GetParam().secondi);
    for (const Attempt& t : GetParam().answers) {
        v.Add(t);
    }
    EXPECT_EQ(v.SogliaMs(), GetParam().sogliaMs);
}

Attempt Training(Attempt t) {
    t.training = true;
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildsSpeed,
    ::testing::Values(
        SpeedCase{"unknownIsThreeQuartersOfTheTime", {}, 8, 6000},
        SpeedCase{"unknownAtTenSeconds", {}, 10, 7500},
        SpeedCase{"twoAnswersAreNotEnough", Times(2, 1000), 10, 7500},
        SpeedCase{"threeAreTwiceTheirTypicalTime", Times(3, 2000), 10, 4000},
        SpeedCase{"neverBelowWhatAChildCanType", Times(3, 800), 10, 2500},
        SpeedCase{"neverAboveThreeQuartersOfTheTime", Times(5, 4000), 10, 7500},
        SpeedCase{"aShortTimeHoldsItToo", Times(5, 3000), 5, 3750},
        SpeedCase{"theLatestNineCount", Then(Times(9, 4000), Times(9, 1500)), 10, 3000},
        SpeedCase{"theMedianNotTheMean", {Rule(1500), Rule(1500), Rule(9000)}, 10, 3000},
        SpeedCase{"otherFactsTellNothing",
                  {Rule(1000, G, 7, 8), Rule(1000, G, 6, 6), Rule(1000, G, 3, 4)},
                  10,
                  7500},
        SpeedCase{"trainingTellsNothing",
                  {Training(Rule(1000)), Training(Rule(1000)), Training(Rule(1000))},
                  10,
                  7500},
        SpeedCase{"anyRuleCounts",
                  {Rule(2000, G, 0, 7), Rule(2000, G, 10, 4), Rule(2000, G, 9, 10)},
                  10,
                  4000}),
    [](const ::testing::TestParamInfo<SpeedCase>& p) { return std::string(p.param.name); });

TEST(ChildsSpeedWrong, WrongAnswersToARuleTellNothing) {
    Velocita v(10);
    for (int i = 0; i < 5; ++i) {
        v.Add(Rule(900, S));
        v.Add(Rule(900, T));
    }
    EXPECT_EQ(v.SogliaMs(), 7500);
}

// A slow typist who knows a fact advances; a quick guesser who is wrong, or right only
// slowly for them, does not.
TEST(ChildsSpeed, ASlowTypistAdvancesAQuickGuesserDoesNot) {
    Calendario slow(10), quick(10);
    for (int i = 0; i < 3; ++i) {
        slow.Add(Rule(4000));   // 4 s to type 6 x 1: fast within 7.5 s
        quick.Add(Rule(1000));  // 1 s: fast within 2.5 s
    }
    slow.Add(On(kOggi - 1, 7, 8, G, 7000));
    quick.Add(On(kOggi - 1, 7, 8, S, 800));
    quick.Add(On(kOggi - 1, 6, 7, G, 3000));
    EXPECT_EQ(slow.Stato(7, 8).scatola, kScatolaGiaNota);
    EXPECT_TRUE(slow.Stato(7, 8).notoSubito);
    EXPECT_EQ(quick.Stato(7, 8).scatola, 1);
    EXPECT_EQ(quick.Stato(6, 7).scatola, 2);  // right, but slow for this child
    EXPECT_FALSE(quick.Stato(6, 7).notoSubito);
    slow.Add(On(kOggi, 7, 8, G, 6500));
    EXPECT_EQ(slow.Stato(7, 8).scatola, kScatole);  // again on a later day: known well
}

std::vector<Fatto> Pairs(std::initializer_list<Fatto> l) {
    return l;
}

// 7 x 8 missed yesterday, 2 x 3 known well: 7 x 8 comes first, and 2 x 3 not while the
// placement has facts to find.
TEST(Plan, AMissedFactFirstAKnownOneLast) {
    Calendario c;
    for (int i = 5; i >= 1; --i) {
        c.Add(On(kOggi - i, 2, 3, G, 900));
    }
    c.Add(On(kOggi - 1, 7, 8, S, 0));
    const auto plan = c.Piano(2, 10, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(plan.front(), std::make_pair(7, 8));
    EXPECT_EQ(std::count(plan.begin(), plan.end(), std::make_pair(2, 3)), 0);
}

// The table of 3 past its placement (ten facts met): every group in its place.
TEST(Plan, TheGroupsInTheirOrderAndTheirTies) {
    Calendario c;
    for (int i = 0; i < 3; ++i) {
        c.Add(On(kOggi - 40, 2, 1, G, 500));  // the child's speed: fast within 2.5 s
    }
    c.Add(On(kOggi - 4, 3, 0, S, 0));     // missed: box 1, overdue 4 days
    c.Add(On(kOggi - 1, 3, 1, S, 0));     // missed: box 1, overdue 1 day
    c.Add(On(kOggi - 8, 3, 2, G, 900));   // known at first sight, to confirm: overdue 1 day
    c.Add(On(kOggi - 5, 3, 3, S, 0));     //
    c.Add(On(kOggi - 2, 3, 3, G, 900));   // being learnt: box 2, overdue 1 day
    c.Add(On(kOggi - 30, 3, 4, G, 900));  //
    c.Add(On(kOggi - 25, 3, 4, G, 900));  // known well: box 5, overdue 4 days
    c.Add(On(kOggi, 3, 5, G, 900));       // known at first sight today: due in 7 days
    c.Add(On(kOggi - 3, 3, 6, S, 0));     //
    c.Add(On(kOggi, 3, 6, G, 7000));      // slow: box 2, due tomorrow
    c.Add(On(kOggi - 10, 3, 7, G, 900));  //
    c.Add(On(kOggi - 9, 3, 7, G, 900));   // box 5, due in 12 days
    c.Add(On(kOggi, 3, 8, S, 0));         // missed today
    c.Add(On(kOggi - 2, 3, 9, G, 900));   // known at first sight: due in 5 days
    // 3 x 10 never asked. Half of the first ten met were known at first sight: taught.
    ASSERT_FALSE(c.InPiazzamento(3, 3));
    EXPECT_EQ(c.DaRipassare(3, 3, kOggi), 6u);
    EXPECT_EQ(c.Sbagliati(3, 3, kOggi), 3u);
    EXPECT_EQ(c.Piano(3, 3, kOggi, 11), Pairs({{3, 0},     // misses, longest overdue first
                                               {3, 1},     //
                                               {3, 8},     //
                                               {3, 10},    // new
                                               {3, 3},     // being learnt, the lower box first
                                               {3, 2},     // to confirm
                                               {3, 4},     // known well
                                               {3, 6},     // then the soonest due
                                               {3, 9},     //
                                               {3, 7},     //
                                               {3, 5}}));  // right and fast today: last
    EXPECT_EQ(c.Piano(3, 3, kOggi).size(), 10u);           // ten, no fact twice
}

// A child who knew few facts at the placement is taught two to four new facts a game:
// fewer as the misses waiting grow, never none.
struct TaughtCase {
    std::size_t missed;
    std::size_t expectedNew;
};
class Taught : public ::testing::TestWithParam<TaughtCase> {};

TEST_P(Taught, TwoToFourNewFactsAGameAsTheMissesAllow) {
    Calendario c;
    const std::vector<Fatto> all = FattiDi(2, 10);
    // The placement's twenty: missed at first, then learnt, none due today.
    for (std::size_t i = 0; i < 20; ++i) {
        c.Add(On(kOggi - 3, all[i].first, all[i].second, S, 0));
        c.Add(On(kOggi - 2, all[i].first, all[i].second, G, 900));
        c.Add(On(kOggi - 1, all[i].first, all[i].second, G, 900));
    }
    for (std::size_t i = 0; i < GetParam().missed; ++i) {
        c.Add(On(kOggi - 1, all[20 + i].first, all[20 + i].second, S, 0));
    }
    const std::vector<Fatto> plan = c.Piano(2, 10, kOggi);
    const auto nuovi = std::count_if(plan.begin(), plan.end(), [&c](const Fatto& f) {
        return c.Stato(f.first, f.second).nuovo;
    });
    EXPECT_EQ(static_cast<std::size_t>(nuovi), GetParam().expectedNew);
    EXPECT_EQ(plan.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Taught,
                         ::testing::Values(TaughtCase{0, 4}, TaughtCase{3, 4}, TaughtCase{4, 3},
                                           TaughtCase{6, 3}, TaughtCase{7, 2}, TaughtCase{20, 2}));

// A child who knew the placement is checked on as many new facts as there is room for,
// those of the table they missed first.
TEST(Plan, AChildWhoKnewThePlacementIsCheckedWhereTheyMissed) {
    Calendario c;
    for (const Fatto& f : c.Piano(2, 10, kOggi - 2)) {
        c.Add(On(kOggi - 2, f.first, f.second, G, 1500));
    }
    for (const Fatto& f : c.Piano(2, 10, kOggi - 2)) {
        // The second game of the placement: all known but the table of 7.
        c.Add(On(kOggi - 2, f.first, f.second, f.first == 7 ? S : G, 1500));
    }
    ASSERT_FALSE(c.InPiazzamento(2, 10));
    const std::vector<Fatto> plan = c.Piano(2, 10, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(c.Sbagliati(2, 10, kOggi), 1u);
    EXPECT_EQ(plan[0].first, 7);  // the miss
    EXPECT_EQ(c.Stato(plan[0].first, plan[0].second).scatola, 1);
    EXPECT_TRUE(std::all_of(plan.begin() + 1, plan.end(),
                            [&c](const Fatto& f) { return c.Stato(f.first, f.second).nuovo; }));
    EXPECT_EQ(plan[1].first, 7) << "the table missed is checked first";
}

// The first two games of a child who never played spread over the tables 2 to 10: each
// half of the tables 2 to 9 once, two facts of a rule a game; then the placement is over.
TEST(Plan, ANewChildsPlacementSpreadsOverTheRange) {
    Calendario c;
    std::set<std::pair<std::int32_t, bool>> halves;
    std::set<Fatto> asked;
    for (int game = 0; game < 2; ++game) {
        ASSERT_TRUE(c.InPiazzamento(2, 10));
        const std::vector<Fatto> plan = c.Piano(2, 10, kOggi);
        ASSERT_EQ(plan.size(), 10u);
        std::set<std::int32_t> tables, columns;
        std::size_t rule = 0;
        for (const auto& [a, b] : plan) {
            EXPECT_TRUE(asked.insert({a, b}).second);
            if (DiRegola(a, b)) {
                ++rule;
                continue;
            }
            halves.insert({a, b > 5});
            tables.insert(a);
            columns.insert(b);
        }
        EXPECT_EQ(rule, kRegolaPiazzamento);
        EXPECT_EQ(tables.size(), 8u) << "one fact of each table 2 to 9";
        EXPECT_EQ(columns.size(), 8u) << "and of each second factor 2 to 9";
        for (const auto& [a, b] : plan) {
            c.Add(On(kOggi, a, b, G, 1500));
        }
    }
    EXPECT_EQ(halves.size(), 16u);
    EXPECT_FALSE(c.InPiazzamento(2, 10));
    EXPECT_EQ(FattiDelPiazzamento(2, 10), 20u);
    EXPECT_EQ(FattiDelPiazzamento(2, 4), 10u);
    EXPECT_EQ(FattiDelPiazzamento(10, 10), 10u);  // all of a rule: one game
}

// Every fact is reached whatever the backlog: a child who misses everything still meets
// every fact of the tables 2 to 10 within the bound the schedule promises.
TEST(Plan, EveryFactIsAskedWithinTheBoundWhateverTheBacklog) {
    Calendario c;
    std::set<Fatto> asked;
    std::size_t games = 0;
    for (std::int32_t day = kOggi; asked.size() < 99 && games < 100; ++day) {
        for (int g = 0; g < 2; ++g, ++games) {
            for (const auto& [a, b] : c.Piano(2, 10, day)) {
                asked.insert({a, b});
                c.Add(On(day, a, b, S, 0));
            }
        }
    }
    EXPECT_EQ(asked.size(), 99u);
    EXPECT_LE(games, 45u);
}

TEST(Plan, FewerDueThanTenAreFollowedByTheSoonestDue) {
    Calendario c;
    for (int b = 0; b <= 10; ++b) {
        c.Add(On(kOggi - 2, 3, b, S, 0));
        c.Add(On(kOggi - 1, 3, b, G, 900));  // all in box 2: due today
    }
    c.Add(On(kOggi, 3, 4, G, 900));  // 3 x 4 again today: box 3, due in 3 days
    const auto plan = c.Piano(3, 3, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(c.DaRipassare(3, 3, kOggi), 10u);
    EXPECT_EQ(std::count(plan.begin(), plan.end(), std::make_pair(3, 4)), 0);
    EXPECT_EQ(c.Piano(3, 3, kOggi, 11).back(), std::make_pair(3, 4));
}

// A range with its ends reversed is read in order, for the plan and the count alike.
TEST(Plan, AReversedRangeIsReadInOrder) {
    Calendario c;
    c.Add(On(kOggi - 1, 3, 4, S, 0));
    EXPECT_EQ(c.Piano(4, 2, kOggi), c.Piano(2, 4, kOggi));
    EXPECT_EQ(c.Piano(4, 2, kOggi).front(), std::make_pair(3, 4));
    EXPECT_EQ(c.DaRipassare(4, 2, kOggi), 1u);
}

TEST(Plan, IsReplayedFromTheRecordInFileOrder) {
    QTemporaryDir dir;
    ProgressRecord record(dir.path().toStdString() + "/");
    ASSERT_FALSE(record.Append(On(kOggi - 3, 4, 6, S, 0)));
    ASSERT_FALSE(record.Append(On(kOggi - 2, 4, 6, G, 900)));
    Attempt training = On(kOggi - 1, 4, 6, G, 900);
    training.training = true;
    ASSERT_FALSE(record.Append(training));
    const StatoFatto f = Calendario::Of(record, "Anna").Stato(4, 6);
    EXPECT_EQ(f.scatola, 2);
    EXPECT_EQ(f.Scadenza(kOggi), kOggi - 2 + 1);
}

// --- The order they are asked in ------------------------------------------------------------

bool CountsOn(const std::vector<Fatto>& order) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (order[i].first == order[i - 1].first && order[i].second == order[i - 1].second + 1) {
            return true;
        }
    }
    return false;
}

TEST(Shuffle, NeverTheOrderChosenNorCountingOnAndTheSameForASeed) {
    const std::vector<Fatto> chosen =
        Pairs({{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}});
    std::set<std::vector<Fatto>> orders;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        Generator g;
        g.Randomize(seed);
        const std::vector<Fatto> asked = Mescola(chosen, g);
        EXPECT_NE(asked, chosen);
        EXPECT_FALSE(CountsOn(asked)) << "seed " << seed;
        EXPECT_TRUE(std::is_permutation(asked.begin(), asked.end(), chosen.begin()));
        Generator again;
        again.Randomize(seed);
        EXPECT_EQ(Mescola(chosen, again), asked);
        orders.insert(asked);
    }
    EXPECT_GT(orders.size(), 290u);  // drawn, not fixed
}

TEST(Shuffle, DrawsThatAlwaysGiveTheSameStillNeverCountOn) {
    Generator stuck;
    stuck.draw = [](std::int64_t lo, std::int64_t) { return static_cast<std::int32_t>(lo); };
    const std::vector<Fatto> chosen = Pairs({{2, 0}, {2, 1}, {2, 2}, {3, 5}});
    const std::vector<Fatto> asked = Mescola(chosen, stuck);
    EXPECT_NE(asked, chosen);
    EXPECT_FALSE(CountsOn(asked));
    EXPECT_EQ(Mescola(Pairs({{7, 8}}), stuck), Pairs({{7, 8}}));
}

}  // namespace

#include "GameFake.h"
#include "game/Session.h"

namespace {

// A whole "Su misura" game through the rules: the ten planned questions, shuffled,
// the report says so, the answers are recorded as "su misura", the hall of fame is
// untouched.
TEST(SuMisuraGame, AsksThePlanScoresReportsAndLeavesTheHallOfFame) {
    NumerellaTest::ProgramRun run({}, "Anna");
    const std::string hof =
        " 28 Bruno                           - 01 Marzo 2004     - 19:05 - 152\r\n";
    NumerellaTest::WriteBytes(run.Folder() + "Numerella.HoF", hof);
    run.Restart();  // the hall of fame is read as the program run starts
    const ProgressRecord& record = RecordOf(*run.session);
    const std::vector<std::pair<std::int32_t, std::int32_t>> plan = {
        {7, 8}, {2, 0}, {2, 1}, {4, 4}, {3, 9}, {2, 2}, {9, 9}, {3, 3}, {4, 7}, {2, 5}};
    run.rules->GiocaSuMisura(run.settings, run.name, plan);
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    for (int i = 0; i < 10; ++i) {
        asked.emplace_back(run.rules->Fattore1(), run.rules->Fattore2());
        run.ClickAfter(1, run.rules->Fattore1() * run.rules->Fattore2());
    }
    // The planned ten, in an order drawn with the game's generator (seeded by the run).
    EXPECT_TRUE(std::is_permutation(asked.begin(), asked.end(), plan.begin()));
    EXPECT_NE(asked, plan);
    Generator seeded;
    seeded.Randomize(run.seed);
    EXPECT_EQ(asked, Mescola(plan, seeded));
    EXPECT_EQ(run.window.Only("report").size(), 1u);
    const auto lines = run.window.Only("line:");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Gioco su misura"), lines.end());
    EXPECT_EQ(run.HallOfFameBytes(), hof);
    EXPECT_EQ(run.Hof().Count(), 1u);
    const std::vector<Attempt> told = record.Read("Anna");
    ASSERT_EQ(told.size(), 10u);
    EXPECT_TRUE(std::all_of(told.begin(), told.end(), [](const Attempt& t) { return t.suMisura; }));
    EXPECT_NE(NumerellaTest::ReadBytes(record.PathFor("Anna")).find("\tsu misura\t7\t8\t56\t"),
              std::string::npos);
    // The next ordinary game enters the hall of fame again.
    run.PlayAgain();
    EXPECT_FALSE(run.rules->SuMisura());
}

TEST(SuMisuraGame, TheSessionPlansItFromTheRecordAndTheRange) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    NumerellaTest::WriteBytes(folder + "Numerella.Ini",
                              "[PARAMETRI]\r\nTabellinaMin=7\r\nTabellinaMax=7\r\n");
    NumerellaTest::RecordingWindow window;
    GameEnvironment env;
    const double now = kOggi + 0.7;
    env.now = [now] { return now; };
    env.timeToStr = [](double) { return std::string("16:48:00"); };
    env.seed = [] { return 1u; };
    Session session(ProgramFiles::BesideExecutable(folder + "Numerella"), env);
    EXPECT_EQ(DaRipassareOggi(session, "Anna"), 0u);  // nothing asked yet: all new
    session.SignIn("Anna");
    session.Judged(On(kOggi - 1, 7, 8, S, 0));
    EXPECT_EQ(DaRipassareOggi(session, "Anna"), 1u);
    const std::vector<Fatto> plan = PianoSuMisura(session);
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(plan.front(), std::make_pair(7, 8));
    EXPECT_TRUE(std::all_of(plan.begin(), plan.end(), [](const Fatto& f) { return f.first == 7; }));
    GameRules rules(window, session, session.Environment());
    rules.GiocaSuMisura(session.Impostazioni(), session.NomeGiocatore(), plan);
    EXPECT_TRUE(rules.SuMisura());
    std::vector<Fatto> asked;
    for (int i = 0; i < 10; ++i) {
        asked.emplace_back(rules.Fattore1(), rules.Fattore2());
        rules.Timer1Timer();
        rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
    }
    EXPECT_TRUE(std::is_permutation(asked.begin(), asked.end(), plan.begin()));
}

}  // namespace

namespace {

// A day at the end of what a day can count (a clock gone wild) plans as any other.
TEST(Plan, TheLastDayThatCanBeCountedPlansAsAnyOther) {
    Calendario c;
    for (const Fatto& f : FattiDi(2, 3)) {
        c.Add(On(kOggi, f.first, f.second, G, 1500));
    }
    ASSERT_FALSE(c.InPiazzamento(2, 10));
    const std::vector<Fatto> plan = c.Piano(2, 10, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(plan.size(), 10u);
}

// A hand-edited range of two billion tables: the facts are those the game can ask.
TEST(Plan, AHugeRangeIsTheTablesTheGameAsks) {
    Calendario c;
    c.Add(On(kOggi - 1, 10, 3, S, 0));
    EXPECT_EQ(c.DaRipassare(2, 2147483647, kOggi), 1u);
    EXPECT_EQ(c.Piano(-2147483647 - 1, 2147483647, kOggi).front(), std::make_pair(10, 3));
}

}  // namespace

namespace {

// The progress window's "Che cos'è?" shows the very words the package installs.
TEST(Spiegazione, IsThePackagesLeggimi) {
    const std::string shown = Numerella::Session::SpiegazioneSuMisura();
    EXPECT_EQ(shown, NumerellaTest::ReadBytes(NUMERELLA_LEGGIMI));
    EXPECT_NE(shown.find("scatola 3"), std::string::npos);
}

}  // namespace

namespace {

struct CountText {
    std::size_t due, missed;
    const char* text;
};

class TheCountAboveTheGrid : public ::testing::TestWithParam<CountText> {};

TEST_P(TheCountAboveTheGrid, SaysHowManyAndHowManyMissed) {
    EXPECT_EQ(Numerella::TestoDaRipassare(GetParam().due, GetParam().missed), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TheCountAboveTheGrid,
    ::testing::Values(CountText{0, 0, "Niente da ripassare oggi"},
                      CountText{1, 0, "1 fatto da ripassare oggi"},
                      CountText{1, 1, "1 fatto da ripassare oggi, di cui 1 sbagliato"},
                      CountText{7, 0, "7 fatti da ripassare oggi"},
                      CountText{7, 3, "7 fatti da ripassare oggi, di cui 3 sbagliati"}));

}  // namespace

#include "game/RecordCache.h"

namespace {

// What is kept of a child is judged at the seconds a question asked for: another number
// judges the same record again, in the summary and the schedule alike.
TEST(KnownAtTheSecondsAQuestion, AnotherNumberJudgesTheRecordAgain) {
    QTemporaryDir dir;
    ProgressRecord record(dir.path().toStdString() + "/");
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(record.Append(On(kOggi - 2, 6, 1, G, 4000)));
    }
    ASSERT_FALSE(record.Append(On(kOggi - 2, 7, 8, G, 7000)));
    ASSERT_FALSE(record.Append(On(kOggi - 1, 7, 8, G, 7000)));
    RecordCache kept(record);
    for (const auto& [secondi, known] :
         {std::pair{10, true}, std::pair{5, false}, std::pair{10, true}}) {
        const Progresso& p = kept.Of("Anna", secondi);
        EXPECT_EQ(p.sommario.Fact(7, 8).level == Padronanza::Sicura, known) << secondi;
        EXPECT_EQ(p.calendario.Stato(7, 8).scatola == kScatole, known) << secondi;
        EXPECT_EQ(p.Secondi(), secondi);
    }
}

}  // namespace

namespace {

// --- What a game spends its questions on ------------------------------------------------

// A child past the placement of the tables 2 to 5, its ten facts answered earlier today,
// four of them wrong (they come first again): of the others, those right and fast today
// are not asked again today while anything else may be.
struct TodayCase {
    const char* name;
    std::int64_t ms;      // the right answers: 1.5 s is fast, 7 s is not
    bool allOthersToday;  // every other fact of the range answered right and fast today too
    bool askedAgain;      // a fact of the placement answered right is in the plan
};

class RightAndFastToday : public ::testing::TestWithParam<TodayCase> {};

TEST_P(RightAndFastToday, IsNotAskedAgainTheSameDayUnlessNothingElseIsLeft) {
    Calendario c;
    for (int i = 0; i < 3; ++i) {
        c.Add(On(kOggi - 3, 6, 1, G, 1000));  // the child's speed: fast within 2.5 s
    }
    const std::vector<Fatto> placement = c.Piano(2, 5, kOggi);
    ASSERT_EQ(placement.size(), 10u);
    std::vector<Fatto> right;
    for (std::size_t i = 0; i < placement.size(); ++i) {
        const auto [a, b] = placement[i];
        c.Add(On(kOggi, a, b, i < 4 ? S : G, i < 4 ? 0 : GetParam().ms));
        if (i >= 4) {
            right.push_back(placement[i]);
        }
    }
    ASSERT_FALSE(c.InPiazzamento(2, 5));
    if (GetParam().allOthersToday) {
        for (const Fatto& f : FattiDi(2, 5)) {
            if (c.Stato(f.first, f.second).nuovo) {
                c.Add(On(kOggi, f.first, f.second, G, 1500));
            }
        }
    }
    const std::vector<Fatto> plan = c.Piano(2, 5, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    const bool again = std::any_of(plan.begin(), plan.end(), [&](const Fatto& f) {
        return std::find(right.begin(), right.end(), f) != right.end();
    });
    EXPECT_EQ(again, GetParam().askedAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightAndFastToday,
    ::testing::Values(TodayCase{"rightAndFastIsNotAskedAgain", 1500, false, false},
                      TodayCase{"rightButSlowMayBe", 7000, false, true},
                      TodayCase{"nothingElseLeft", 1500, true, true}),
    [](const ::testing::TestParamInfo<TodayCase>& p) { return std::string(p.param.name); });

// A child taught after the placement (the tables 2 to 10): the new facts of a game are two
// to four that the placement says they likely do not know, from more than one table; the
// facts they likely know already (a rule they showed, a table they knew) are checks in the
// room left, never counted among them.
struct TaughtChild {
    const char* name;
    std::function<bool(const Fatto&)> knows;
};

class TaughtAfterThePlacement : public ::testing::TestWithParam<TaughtChild> {};

TEST_P(TaughtAfterThePlacement, MeetsFactsTheyDoNotKnowEveryGameOverTheTables) {
    Calendario c;
    std::set<Fatto> asked;
    std::int32_t day = kOggi;
    for (int game = 0; game < 16; ++game) {
        day += game % 2 == 0 ? 1 : 0;
        const bool placed = !c.InPiazzamento(2, 10);
        std::size_t unknownWaiting = 0;
        for (const Fatto& f : FattiDi(2, 10)) {
            unknownWaiting += !asked.contains(f) && !GetParam().knows(f) ? 1 : 0;
        }
        const std::vector<Fatto> plan = c.Piano(2, 10, day);
        std::size_t unknownNew = 0;
        std::set<std::int32_t> tables;
        for (const Fatto& f : plan) {
            if (!asked.contains(f) && !GetParam().knows(f)) {
                ++unknownNew;
                tables.insert(f.first);
            }
        }
        if (placed && unknownWaiting >= 2) {
            EXPECT_GE(unknownNew, 2u) << "game " << game + 1;
            EXPECT_LE(unknownNew, 4u) << "game " << game + 1;
            EXPECT_GE(tables.size(), 2u) << "game " << game + 1;
        }
        for (const Fatto& f : plan) {
            asked.insert(f);
            // A fact not known is missed until answered right on a later day.
            const bool right = GetParam().knows(f) || c.Stato(f.first, f.second).scatola > 1;
            c.Add(On(day, f.first, f.second, right ? G : S, 1500));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Children, TaughtAfterThePlacement,
    ::testing::Values(TaughtChild{"knowsOnlyTheRules",
                                  [](const Fatto& f) { return DiRegola(f.first, f.second); }},
                      TaughtChild{"knowsTheRulesAndTheTablesOfTwoAndFive",
                                  [](const Fatto& f) {
                                      return DiRegola(f.first, f.second) || f.first == 2 ||
                                             f.second == 2 || f.first == 5 || f.second == 5;
                                  }}),
    [](const ::testing::TestParamInfo<TaughtChild>& p) { return std::string(p.param.name); });

// The placement covers the range whatever it is: every table of it in both halves and
// every second factor 2 to 9 of them.
class PlacementOfARange : public ::testing::TestWithParam<std::pair<std::int32_t, std::int32_t>> {};

TEST_P(PlacementOfARange, CoversEveryTableAndSecondFactor) {
    const auto [from, to] = GetParam();
    Calendario c;
    std::set<std::pair<std::int32_t, bool>> halves;
    std::set<std::int32_t> columns;
    for (int game = 0; game < 5 && c.InPiazzamento(from, to); ++game) {
        for (const auto& [a, b] : c.Piano(from, to, kOggi)) {
            if (!DiRegola(a, b)) {
                halves.insert({a, b > 5});
                columns.insert(b);
            }
            c.Add(On(kOggi, a, b, G, 1500));
        }
    }
    const std::int32_t tables = std::min(to, 9) - from + 1;
    EXPECT_EQ(halves.size(), static_cast<std::size_t>(2 * tables));
    EXPECT_EQ(columns.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PlacementOfARange,
                         ::testing::Values(std::pair{2, 5}, std::pair{2, 10}, std::pair{6, 9},
                                           std::pair{3, 4}),
                         [](const auto& p) {
                             return std::to_string(p.param.first) + "to" +
                                    std::to_string(p.param.second);
                         });

// What the buttons and the line above the grid say "Su misura" will do.
struct WillDoCase {
    const char* name;
    std::size_t rightToday;  // the first facts of the tables 2 to 10, right and fast today
    bool missedYesterday;
    bool conSbagliati;
    const char* text;
};

class WhatSuMisuraWillDo : public ::testing::TestWithParam<WillDoCase> {};

TEST_P(WhatSuMisuraWillDo, IsSaid) {
    Calendario c;
    const std::vector<Fatto> all = FattiDi(2, 10);
    for (std::size_t i = 0; i < GetParam().rightToday; ++i) {
        c.Add(On(kOggi, all[i].first, all[i].second, G, 1500));
    }
    if (GetParam().missedYesterday) {
        c.Add(On(kOggi - 1, 7, 8, S, 0));
    }
    EXPECT_EQ(TestoSuMisura(c, 2, 10, kOggi, GetParam().conSbagliati), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatSuMisuraWillDo,
    ::testing::Values(WillDoCase{"beforeTheFirstGame", 0, false, true,
                                 "Prima partita: Numerella scopre che cosa sai gi\xE0"},
                      WillDoCase{"duringThePlacement", 10, false, true,
                                 "Numerella scopre ancora che cosa sai gi\xE0"},
                      WillDoCase{"duringThePlacementAMissComesFirst", 10, true, true,
                                 "1 fatto da ripassare oggi, di cui 1 sbagliato"},
                      WillDoCase{"theButtonsCountAlone", 10, true, false,
                                 "1 fatto da ripassare oggi"},
                      WillDoCase{"afterThePlacement", 20, false, true, "Niente da ripassare oggi"}),
    [](const ::testing::TestParamInfo<WillDoCase>& p) { return std::string(p.param.name); });

}  // namespace
