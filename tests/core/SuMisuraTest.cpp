// "Su misura": the schedule of a fact from its attempts, and the ten questions planned
// from a child's record.
#include "game/SuMisura.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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
    std::int32_t daysAgo;
    Esito esito;
    std::int64_t ms;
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
        c.Add(On(kOggi - s.daysAgo, 7, 8, s.esito, s.ms));
    }
    const StatoFatto f = c.Stato(7, 8);
    EXPECT_EQ(f.nuovo, GetParam().nuovo);
    EXPECT_EQ(f.scatola, GetParam().scatola);
    if (!f.nuovo) {
        EXPECT_EQ(f.Scadenza() - kOggi, GetParam().dueInDays);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Facts, Schedule,
    ::testing::Values(
        ScheduleCase{"neverAsked", {}, true, 1, 0},
        ScheduleCase{"newRightAndFastGoesToBoxTwo", {{0, G, 1500}}, false, 2, 1},
        ScheduleCase{"fourSecondsIsStillFast", {{0, G, 4000}}, false, 2, 1},
        ScheduleCase{"aSlowRightAnswerKeepsTheBox", {{2, G, 900}, {0, G, 4001}}, false, 2, 1},
        ScheduleCase{
            "aTimeoutSendsToBoxOne", {{5, G, 900}, {3, G, 900}, {0, T, 8000}}, false, 1, 0},
        ScheduleCase{"missedTodayIsDueToday", {{0, S, 0}}, false, 1, 0},
        ScheduleCase{
            "boxFiveIsHeld",
            {{40, G, 900}, {30, G, 900}, {20, G, 900}, {10, G, 900}, {5, G, 900}, {1, G, 900}},
            false,
            5,
            20},
        ScheduleCase{"missedAgainAfterWeeks",
                     {{60, G, 900}, {50, G, 900}, {40, G, 900}, {30, G, 900}, {2, S, 0}},
                     false,
                     1,
                     -2},
        ScheduleCase{"dueLastWeekIsStillDue", {{10, G, 900}, {9, G, 900}}, false, 3, -6}),
    [](const ::testing::TestParamInfo<ScheduleCase>& p) { return std::string(p.param.name); });

std::vector<std::pair<int, int>> Pairs(std::initializer_list<std::pair<int, int>> l) {
    return l;
}

// 7 x 8 missed yesterday, 2 x 3 answered fast five times: 7 x 8 comes first, and 2 x 3
// not while anything else is due or new.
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
    EXPECT_EQ(plan[1], std::make_pair(2, 0));  // then the new facts, in order
    EXPECT_EQ(plan[2], std::make_pair(2, 1));
}

TEST(Plan, TheThreeGroupsAndTheirTies) {
    Calendario c;
    // Table 2 only: 11 facts. Due: 2x5 overdue 4 days (box 1), 2x1 and 2x2 overdue 1 day,
    // in boxes 2 and 1. Not yet due: 2x7 tomorrow, 2x9 in 3 days. New: the rest.
    c.Add(On(kOggi - 4, 2, 5, S, 0));
    c.Add(On(kOggi - 2, 2, 1, G, 900));  // box 2, due in 1 day: overdue by 1
    c.Add(On(kOggi - 1, 2, 2, S, 0));    // box 1, due the same day: overdue by 1
    c.Add(On(kOggi, 2, 7, G, 900));      // box 2, due tomorrow
    c.Add(On(kOggi - 1, 2, 9, G, 900));
    c.Add(On(kOggi, 2, 9, G, 900));  // box 3, due in 3 days
    EXPECT_EQ(c.DaRipassare(2, 2, kOggi), 3u);
    EXPECT_EQ(c.Piano(2, 2, kOggi, 11), Pairs({{2, 5},
                                               {2, 2},
                                               {2, 1},
                                               {2, 0},
                                               {2, 3},
                                               {2, 4},
                                               {2, 6},
                                               {2, 8},
                                               {2, 10},
                                               {2, 7},
                                               {2, 9}}));
    EXPECT_EQ(c.Piano(2, 2, kOggi).size(), 10u);  // ten, no fact twice
}

TEST(Plan, FewerDueThanTenAreFollowedByTheSoonestDue) {
    Calendario c;
    for (int b = 0; b <= 10; ++b) {
        c.Add(On(kOggi - 1, 3, b, G, 900));  // all in box 2: due today
    }
    c.Add(On(kOggi, 3, 4, G, 900));  // 3 x 4 again today: box 3, due in 3 days
    const auto plan = c.Piano(3, 3, kOggi);
    ASSERT_EQ(plan.size(), 10u);
    EXPECT_EQ(c.DaRipassare(3, 3, kOggi), 10u);
    EXPECT_EQ(std::count(plan.begin(), plan.end(), std::make_pair(3, 4)), 0);
    EXPECT_EQ(c.Piano(3, 3, kOggi, 11).back(), std::make_pair(3, 4));
}

TEST(Plan, IsReplayedFromTheRecordInFileOrder) {
    QTemporaryDir dir;
    ProgressRecord record(dir.path().toStdString() + "/");
    ASSERT_FALSE(record.Append(On(kOggi - 3, 4, 6, G, 900)));
    Attempt training = On(kOggi - 2, 4, 6, G, 900);
    training.training = true;
    ASSERT_FALSE(record.Append(training));
    const StatoFatto f = Calendario::Of(record, "Anna").Stato(4, 6);
    EXPECT_EQ(f.scatola, 3);
    EXPECT_EQ(f.Scadenza(), kOggi - 2 + 3);
}

}  // namespace

#include "GameFake.h"
#include "game/Session.h"

namespace {

// A whole "Su misura" game through the rules: the ten questions in the planned order,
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
    EXPECT_EQ(asked, plan);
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
    GameRules rules(window, session, session.Environment());
    rules.GiocaSuMisura(session.Impostazioni(), session.NomeGiocatore(), session.PianoSuMisura());
    EXPECT_TRUE(rules.SuMisura());
    EXPECT_EQ(std::make_pair(rules.Fattore1(), rules.Fattore2()), std::make_pair(7, 8));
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
