// "Su misura": the schedule of a fact from its attempts, and the ten questions planned
// from a child's record.
#include "game/SuMisura.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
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
};

struct ScheduleCase {
    const char* name;
    std::vector<Step> steps;  // oldest first
    bool nuovo;
    std::int32_t scatola;
    std::int32_t dueInDays;  // from today; negative: overdue
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, FollowsTheAttempts) {
    Calendario c;
    for (const Step& s : GetParam().steps) {
        Attempt t = On(kOggi - s.daysAgo, 7, 8, s.esito, s.ms);
        t.training = s.training;
        c.Add(t);
    }
    const StatoFatto f = c.Stato(7, 8);
    EXPECT_EQ(f.nuovo, GetParam().nuovo);
    EXPECT_EQ(f.scatola, GetParam().scatola);
    if (!f.nuovo) {
        EXPECT_EQ(f.Scadenza(kOggi) - kOggi, GetParam().dueInDays);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Facts, Schedule,
    ::testing::Values(
        ScheduleCase{"neverAsked", {}, true, 1, 0},
        ScheduleCase{"firstRightAndFastIsKnownAlready", {{0, G, 1500}}, false, 3, 3},
        ScheduleCase{"fourSecondsIsStillFast", {{0, G, 4000}}, false, 3, 3},
        ScheduleCase{"firstRightButSlowLeavesBoxOne", {{0, G, 4001}}, false, 2, 1},
        ScheduleCase{"slowRightAfterAMissLeavesBoxOne", {{2, S, 0}, {0, G, 5000}}, false, 2, 1},
        ScheduleCase{"slowRightKeepsAHigherBox", {{2, G, 900}, {0, G, 4001}}, false, 3, 3},
        ScheduleCase{"fastRightMovesUpOne", {{4, G, 900}, {0, G, 900}}, false, 4, 7},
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
        ScheduleCase{"dueLastWeekIsStillDue", {{10, G, 900}, {9, G, 900}}, false, 4, -2},
        ScheduleCase{"trainingMovesNoBoxAndIsNoAttempt",
                     {{3, S, 0}, {1, G, 1400, true}, {0, G, 900, true}},
                     false,
                     1,
                     -3},
        ScheduleCase{"trainingAloneLeavesAFactNew", {{0, G, 900, true}}, true, 1, 0},
        ScheduleCase{"aMissFiveYearsAheadIsDueToday", {{-1826, S, 0}}, false, 1, 0},
        ScheduleCase{"aRightAnswerAheadCountsFromToday", {{-1826, G, 900}}, false, 3, 3}),
    [](const ::testing::TestParamInfo<ScheduleCase>& p) { return std::string(p.param.name); });

std::vector<Fatto> Pairs(std::initializer_list<Fatto> l) {
    return l;
}

// 7 x 8 missed yesterday, 2 x 3 known well: 7 x 8 comes first, then the two easiest new
// facts, and 2 x 3 not while anything else is due or new.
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
    EXPECT_EQ(plan[1], std::make_pair(2, 0));  // then the new facts, easiest first
    EXPECT_EQ(plan[2], std::make_pair(3, 0));
}

TEST(Plan, TheGroupsInTheirOrderAndTheirTies) {
    Calendario c;
    // Table 2 only, 11 facts.
    c.Add(On(kOggi - 4, 2, 5, S, 0));    // missed: box 1, overdue 4 days
    c.Add(On(kOggi - 1, 2, 2, S, 0));    // missed: box 1, overdue 1 day
    c.Add(On(kOggi - 5, 2, 1, S, 0));    //
    c.Add(On(kOggi - 2, 2, 1, G, 900));  // review: box 2, overdue 1 day
    c.Add(On(kOggi, 2, 7, G, 900));      // known at once: box 3, due in 3 days
    c.Add(On(kOggi - 3, 2, 9, S, 0));    //
    c.Add(On(kOggi, 2, 9, G, 900));      // box 2, due tomorrow
    // New: 2 x 0 (weight 0.5), 2 x 10 (0.7), 2 x 3, 2 x 4 (1.0), 2 x 6, 2 x 8 (1.3).
    EXPECT_EQ(c.DaRipassare(2, 2, kOggi), 3u);
    EXPECT_EQ(c.Sbagliati(2, 2, kOggi), 2u);
    EXPECT_EQ(c.Piano(2, 2, kOggi, 11), Pairs({{2, 5},   // misses, longest overdue first
                                               {2, 2},   //
                                               {2, 0},   // two new, easiest first
                                               {2, 10},  //
                                               {2, 1},   // review
                                               {2, 3},   // more new, as there is room
                                               {2, 4},   //
                                               {2, 6},   //
                                               {2, 8},   //
                                               {2, 9},   // the soonest due
                                               {2, 7}}));
    EXPECT_EQ(c.Piano(2, 2, kOggi).size(), 10u);  // ten, no fact twice
}

// Eight facts missed yesterday and a backlog of facts known well: six of the misses, two
// new facts and the two most overdue of the backlog.
TEST(Plan, SixMissesTwoNewThenTheBacklog) {
    Calendario c;
    const std::vector<Fatto> missed = {{6, 7}, {7, 8}, {8, 9}, {6, 8},
                                       {7, 6}, {8, 7}, {9, 6}, {9, 8}};
    for (int a = 2; a <= 9; ++a) {
        for (int b = 0; b <= 4; ++b) {
            c.Add(On(kOggi - 30, a, b, G, 900));  // box 3 a month ago: long overdue
        }
    }
    for (const Fatto& f : missed) {
        c.Add(On(kOggi - 1, f.first, f.second, S, 0));
    }
    const auto plan = c.Piano(2, 10, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    const std::vector<Fatto> first6(plan.begin(), plan.begin() + 6);
    EXPECT_EQ(first6, Pairs({{6, 7}, {6, 8}, {7, 6}, {7, 8}, {8, 7}, {8, 9}}));
    EXPECT_EQ(plan[6], std::make_pair(10, 0));  // new, weight 0.5
    EXPECT_EQ(plan[7], std::make_pair(2, 10));  // new, weight 0.7
    EXPECT_EQ(plan[8], std::make_pair(2, 0));   // the backlog, overdue 27 days
    EXPECT_EQ(plan[9], std::make_pair(2, 1));
    EXPECT_EQ(c.DaRipassare(2, 10, kOggi), 48u);
}

// What a child who never played gets: only new facts exist, so after the two of the
// first group the game is filled with more new ones, the easiest first.
TEST(Plan, ABrandNewChildGetsTheEasiestFactsOfTheRange) {
    const Calendario nuovo;
    EXPECT_EQ(
        nuovo.Piano(2, 4, kOggi),
        Pairs({{2, 0}, {3, 0}, {4, 0}, {2, 1}, {2, 10}, {3, 1}, {3, 10}, {4, 1}, {4, 10}, {2, 2}}));
    EXPECT_EQ(nuovo.DaRipassare(2, 4, kOggi), 0u);
}

// A new child's first three games on one day, every answer right and fast: each game
// brings the next easiest facts, as nothing falls due before three days.
TEST(Plan, ANewChildsFirstThreeGames) {
    Calendario c;
    std::vector<std::vector<Fatto>> games;
    for (int game = 0; game < 3; ++game) {
        games.push_back(c.Piano(2, 4, kOggi));
        for (const auto& [a, b] : games.back()) {
            c.Add(On(kOggi, a, b, G, 1500));
        }
    }
    EXPECT_EQ(
        games[1],
        Pairs({{2, 3}, {2, 4}, {2, 5}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 2}, {4, 3}, {4, 4}}));
    EXPECT_EQ(
        games[2],
        Pairs({{4, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {3, 6}, {3, 7}, {3, 8}, {3, 9}, {4, 6}}));
    EXPECT_EQ(c.Stato(2, 0).scatola, 3);
    EXPECT_EQ(c.DaRipassare(2, 4, kOggi + 3), 30u);  // all thirty come back in three days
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
    const ProgressRecord& record = run.session->Record();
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
    EXPECT_EQ(session.DaRipassareOggi("Anna"), 0u);  // nothing asked yet: all new
    session.SignIn("Anna");
    session.Judged(On(kOggi - 1, 7, 8, S, 0));
    EXPECT_EQ(session.DaRipassareOggi("Anna"), 1u);
    const std::vector<Fatto> plan = session.PianoSuMisura();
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
