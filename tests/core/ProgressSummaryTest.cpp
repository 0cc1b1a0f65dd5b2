// The summary of a progress record: the typical time, each fact's level and counts over
// the same attempts, the most missed facts and the share of right answers day by day.
#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/Fatti.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "GameFake.h"

namespace {

using namespace Numerella;

constexpr double kDay = 46000;  // a day of 2025, whole

Attempt Try(int a, int b, Esito e, std::int64_t ms, double when = kDay + 0.5) {
    Attempt t{"Anna", when, false, a, b, std::nullopt, e, ms};
    if (e != Esito::Scaduta) {
        t.answer = e == Esito::Giusta ? a * b : a * b + 1;
    }
    return t;
}

constexpr auto G = Esito::Giusta;
constexpr auto S = Esito::Sbagliata;
constexpr auto T = Esito::Scaduta;

struct TypicalCase {
    const char* name;
    std::vector<std::int64_t> ms;
    std::optional<std::int64_t> typical;
};

class Typical : public ::testing::TestWithParam<TypicalCase> {};

TEST_P(Typical, IsTheOrdinaryMedian) {
    EXPECT_EQ(TempoTipico(GetParam().ms), GetParam().typical);
}

INSTANTIATE_TEST_SUITE_P(
    Times, Typical,
    ::testing::Values(TypicalCase{"none", {}, std::nullopt}, TypicalCase{"one", {2670}, 2670},
                      TypicalCase{"twoTheMean", {7310, 2670}, 4990},
                      TypicalCase{"threeTheMiddle", {900, 8000, 1200}, 1200},
                      TypicalCase{"fourTheMeanOfTheMiddleTwo", {4000, 900, 3000, 2000}, 2500},
                      TypicalCase{"halfRoundsDown", {1000, 1001}, 1000}),
    [](const ::testing::TestParamInfo<TypicalCase>& p) { return std::string(p.param.name); });

struct FactCase {
    const char* name;
    std::vector<std::pair<Esito, std::int64_t>> tries;  // oldest first
    Padronanza level;
    std::optional<std::int64_t> typical;
    std::size_t attempts, right, misses;
};

class Facts : public ::testing::TestWithParam<FactCase> {};

// The level and the typical time come from the same latest attempts, so the colour and
// the tooltip never disagree.
TEST_P(Facts, LevelAndTypicalTimeAgree) {
    ProgressSummary summary;
    std::vector<Attempt> tries;
    for (const auto& [e, ms] : GetParam().tries) {
        tries.push_back(Try(7, 8, e, ms));
        summary.Add(tries.back());
    }
    const FactProgress f = summary.Fact(7, 8);
    EXPECT_EQ(f.level, GetParam().level);
    EXPECT_EQ(f.level, PadronanzaDi(tries, summary.VelocitaDelBambino().SogliaMs()));
    EXPECT_EQ(f.typicalMs, GetParam().typical);
    EXPECT_EQ(f.attempts, GetParam().attempts);
    EXPECT_EQ(f.right, GetParam().right);
    EXPECT_EQ(f.misses, GetParam().misses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Facts,
    ::testing::Values(
        FactCase{"neverAsked", {}, Padronanza::MaiChiesta, std::nullopt, 0, 0, 0},
        FactCase{"slowThenQuickIsToConfirm",
                 {{G, 7310}, {G, 2670}},
                 Padronanza::DaConfermare,
                 4990,
                 2,
                 2,
                 0},
        FactCase{"quickThenSlowIsSlow", {{G, 2670}, {G, 7310}}, Padronanza::Lenta, 4990, 2, 2, 0},
        FactCase{"quick", {{G, 900}, {G, 1500}, {G, 3000}}, Padronanza::Sicura, 1500, 3, 3, 0},
        FactCase{"oldSlowAnswersForgotten",
                 {{G, 9000}, {G, 9000}, {G, 900}, {G, 900}, {G, 900}, {G, 900}, {G, 900}},
                 Padronanza::Sicura,
                 900,
                 7,
                 7,
                 0},
        FactCase{"recentMisses",
                 {{G, 900}, {G, 900}, {G, 900}, {S, 0}, {T, 8000}, {S, 0}},
                 Padronanza::Difficile,
                 900,
                 6,
                 3,
                 3},
        FactCase{"halfRight", {{G, 2000}, {T, 8000}}, Padronanza::Incerta, 2000, 2, 1, 1}),
    [](const ::testing::TestParamInfo<FactCase>& p) { return std::string(p.param.name); });

TEST(Summary, MostMissedFirstThenTheLatestMiss) {
    ProgressSummary s;
    s.Add(Try(3, 4, S, 0, kDay + 0.1));
    s.Add(Try(3, 4, T, 8000, kDay + 0.2));
    s.Add(Try(6, 7, S, 0, kDay + 0.3));
    s.Add(Try(2, 9, S, 0, kDay + 0.4));  // as many misses as 6 x 7, but later
    s.Add(Try(5, 5, G, 900, kDay + 0.5));
    const std::vector<FactProgress> missed = s.MostMissed(5);
    ASSERT_EQ(missed.size(), 3u);
    EXPECT_EQ(std::make_pair(missed[0].a, missed[0].b), std::make_pair(3, 4));
    EXPECT_EQ(missed[0].misses, 2u);
    EXPECT_EQ(std::make_pair(missed[1].a, missed[1].b), std::make_pair(2, 9));
    EXPECT_EQ(std::make_pair(missed[2].a, missed[2].b), std::make_pair(6, 7));
    EXPECT_EQ(s.MostMissed(1).size(), 1u);
}

// A timeout is told apart from a wrong answer, in all and among the latest five, and the
// latest result is kept, so the window says "tempo scaduto" where the time ran out.
struct TimeoutCase {
    const char* name;
    std::vector<Esito> tries;  // oldest first
    std::size_t timeouts, recentMisses, recentTimeouts;
    Esito latest;
};

class Timeouts : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(Timeouts, AreToldApartFromWrongAnswers) {
    ProgressSummary s;
    for (Esito e : GetParam().tries) {
        s.Add(Try(7, 8, e, e == T ? 8000 : 1500));
    }
    const FactProgress f = s.Fact(7, 8);
    EXPECT_EQ(f.timeouts, GetParam().timeouts);
    EXPECT_EQ(f.misses - f.timeouts,
              std::size_t(std::count(GetParam().tries.begin(), GetParam().tries.end(), S)));
    EXPECT_EQ(f.recentMisses, GetParam().recentMisses);
    EXPECT_EQ(f.recentTimeouts, GetParam().recentTimeouts);
    EXPECT_EQ(f.latest, GetParam().latest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Timeouts,
    ::testing::Values(TimeoutCase{"oneTimeout", {T}, 1, 1, 1, T},
                      TimeoutCase{"oneWrong", {S}, 0, 1, 0, S},
                      TimeoutCase{"wrongThenRight", {S, G}, 0, 1, 0, G},
                      TimeoutCase{"mixed", {S, T, S}, 1, 3, 1, S},
                      TimeoutCase{
                          "oldTimeoutsLeaveTheLatestFive", {T, T, G, S, G, T, G}, 3, 2, 1, G}),
    [](const ::testing::TestParamInfo<TimeoutCase>& p) { return std::string(p.param.name); });

// The progress window's grid shows the rows of the range being played.
struct RowsCase {
    const char* name;
    std::int32_t min, max, from, to;
};

class GridRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(GridRows, AreTheTablesOfTheRange) {
    const TabelleChieste rows = RigheDellaGriglia(GetParam().min, GetParam().max);
    EXPECT_EQ(rows.from, GetParam().from);
    EXPECT_EQ(rows.to, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, GridRows,
    ::testing::Values(RowsCase{"theDefault", 2, 4, 2, 4}, RowsCase{"oneTable", 7, 7, 7, 7},
                      RowsCase{"reversed", 6, 3, 3, 6}, RowsCase{"all", 2, 10, 2, 10},
                      RowsCase{"belowTheGridStartsAtTwo", 0, 3, 2, 3},
                      RowsCase{"aboveTenIsTheRowOfTen", 9, 12, 9, 10},
                      RowsCase{"onlyAboveTen", 11, 12, 10, 10},
                      RowsCase{"noneOfTheGridShowsAll", 0, 1, 2, 10}),
    [](const ::testing::TestParamInfo<RowsCase>& p) { return std::string(p.param.name); });

// "Le cinque più sbagliate" follow the rows the window shows: the five are taken among the
// tables being played (or every row, with "Mostra tutto"), never the class's first five
// overall cut down to the range afterwards.
struct MissedRowsCase {
    const char* name;
    TabelleChieste righe;
    std::vector<Fatto> listed;  // in order
};

class MostMissedOfTheRows : public ::testing::TestWithParam<MissedRowsCase> {};

TEST_P(MostMissedOfTheRows, AreTakenAmongTheRowsShown) {
    ProgressSummary s;
    double when = kDay;
    // Five facts of the tables 5 to 9 missed three times each, the later the higher.
    for (const Fatto& f : std::vector<Fatto>{{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 3}}) {
        for (int i = 0; i < 3; ++i) {
            s.Add(Try(f.first, f.second, S, 0, when += 0.01));
        }
    }
    s.Add(Try(3, 4, S, 0, when += 0.01));
    s.Add(Try(3, 4, T, 8000, when += 0.01));
    s.Add(Try(2, 9, S, 0, when += 0.01));
    s.Add(Try(4, 4, G, 900, when += 0.01));
    std::vector<Fatto> listed;
    for (const FactProgress& f : s.MostMissed(5, GetParam().righe)) {
        listed.emplace_back(f.a, f.b);
    }
    EXPECT_EQ(listed, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MostMissedOfTheRows,
    ::testing::Values(
        MissedRowsCase{"theDefaultTwoToFour", RigheDellaGriglia(2, 4), {{3, 4}, {2, 9}}},
        MissedRowsCase{"oneTable", RigheDellaGriglia(9, 9), {{9, 3}}},
        MissedRowsCase{"aboveTenIsTheRowOfTen", RigheDellaGriglia(11, 12), {}},
        MissedRowsCase{"threeToSix", RigheDellaGriglia(3, 6), {{6, 6}, {5, 5}, {3, 4}}},
        MissedRowsCase{"mostraTuttoTheFiveOfEveryRow",
                       RigheDellaGriglia(2, 10),
                       {{9, 3}, {8, 8}, {7, 7}, {6, 6}, {5, 5}}},
        MissedRowsCase{"noRowMissed", RigheDellaGriglia(10, 10), {}}),
    [](const ::testing::TestParamInfo<MissedRowsCase>& p) { return std::string(p.param.name); });

// A fact's misses in words, wrong answers apart from those out of time, as the progress
// window and "Classe" both say them.
struct MancateCase {
    const char* name;
    std::size_t mancate, scadute;
    const char* said;
};

class MissesInWords : public ::testing::TestWithParam<MancateCase> {};

TEST_P(MissesInWords, TellTimeoutsApart) {
    EXPECT_EQ(TestoDelleMancate(GetParam().mancate, GetParam().scadute), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissesInWords,
    ::testing::Values(MancateCase{"oneWrong", 1, 0, "1 errore"},
                      MancateCase{"wrongOnly", 5, 0, "5 errori"},
                      MancateCase{"oneTimeout", 1, 1, "tempo scaduto 1 volta"},
                      MancateCase{"timeoutsOnly", 3, 3, "tempo scaduto 3 volte"},
                      MancateCase{"both", 3, 1, "2 errori, tempo scaduto 1 volta"},
                      MancateCase{"oneOfEach", 2, 1, "1 errore, tempo scaduto 1 volta"},
                      MancateCase{"none", 0, 0, ""},
                      MancateCase{"moreTimeoutsThanMissesAreAllTimeouts", 2, 4,
                                  "tempo scaduto 2 volte"}),
    [](const ::testing::TestParamInfo<MancateCase>& p) { return std::string(p.param.name); });

// Misses are counted among each fact's latest five attempts, as its colour is: a fact
// missed often long ago and known now drops out of the list.
TEST(Summary, MostMissedCountsTheLatestFiveOnly) {
    ProgressSummary s;
    for (int i = 0; i < 6; ++i) {
        s.Add(Try(8, 9, S, 0, kDay - 30 + i * 0.1));  // missed six times a month ago
    }
    for (int i = 0; i < 5; ++i) {
        s.Add(Try(8, 9, G, 900, kDay - 1 + i * 0.1));  // right five times since
    }
    s.Add(Try(6, 7, S, 0, kDay + 0.2));
    const std::vector<FactProgress> missed = s.MostMissed(5);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(std::make_pair(missed[0].a, missed[0].b), std::make_pair(6, 7));
    EXPECT_EQ(s.Fact(8, 9).misses, 6u);  // the whole count stays for the tooltip
    EXPECT_EQ(s.Fact(8, 9).recentMisses, 0u);
    EXPECT_EQ(s.Fact(8, 9).level, Padronanza::Sicura);
}

// What the summary and the schedule say of 7 x 8: the verdict, whether it is provisional,
// and whether the schedule holds it known well (box 4 or 5, nothing left to confirm).
template <typename Case>
void ExpectVerdictOf78(const ProgressSummary& summary, const Calendario& calendario,
                       const Case& expected) {
    const FactProgress f = summary.Fact(7, 8);
    EXPECT_EQ(f.level, expected.level);
    EXPECT_EQ(f.provisional, expected.provisional);
    const StatoFatto s = calendario.Stato(7, 8);
    EXPECT_EQ(s.scatola >= kScatolaSaputa && !s.daConfermare, expected.knownWellInTheSchedule);
}

// Training answers are counted apart and judge nothing; two attempts are too few to
// judge, and say so.
TEST(Summary, TrainingApartAndFewAttemptsProvisional) {
    ProgressSummary s;
    Attempt inTraining = Try(7, 6, G, 1400);
    inTraining.training = true;
    s.Add(inTraining);
    EXPECT_EQ(s.Fact(7, 6).level, Padronanza::MaiChiesta);
    EXPECT_EQ(s.Fact(7, 6).training, 1u);
    EXPECT_EQ(s.Fact(7, 6).attempts, 0u);
    s.Add(Try(7, 6, S, 0));
    EXPECT_EQ(s.Fact(7, 6).level, Padronanza::Incerta);
    EXPECT_TRUE(s.Fact(7, 6).provisional);
    s.Add(Try(7, 6, S, 0));
    s.Add(Try(7, 6, T, 8000));
    EXPECT_EQ(s.Fact(7, 6).level, Padronanza::Difficile);
    EXPECT_FALSE(s.Fact(7, 6).provisional);
}

TEST(Summary, DailySharesOfTheLastDaysOnly) {
    ProgressSummary s;
    s.Add(Try(2, 2, G, 900, kDay - 40 + 0.5));  // too old
    s.Add(Try(2, 3, G, 900, kDay - 27 + 0.5));  // the first of 28 days
    s.Add(Try(2, 3, S, 0, kDay - 27 + 0.6));
    s.Add(Try(2, 4, G, 900, kDay + 0.5));      // today
    s.Add(Try(2, 5, G, 900, kDay + 1 + 0.5));  // tomorrow: not shown
    EXPECT_EQ(s.DailyShares(static_cast<int>(kDay), 28),
              (std::vector<std::pair<int, double>>{{static_cast<int>(kDay) - 27, 0.5},
                                                   {static_cast<int>(kDay), 1.0}}));
}

TEST(Summary, IsReadFromTheRecordOnce) {
    QTemporaryDir dir;
    ProgressRecord record(dir.path().toStdString() + "/");
    ASSERT_FALSE(record.Append(Try(7, 8, G, 7310)));
    ASSERT_FALSE(record.Append(Try(7, 8, G, 2670)));
    Attempt other = Try(7, 8, S, 0);
    other.player = "Bea";
    ASSERT_FALSE(record.Append(other));
    const FactProgress f = ProgressSummary::Of(record, "Anna").Fact(7, 8);
    EXPECT_EQ(f.attempts, 2u);
    EXPECT_EQ(f.typicalMs, 4990);
    EXPECT_EQ(f.level, Padronanza::DaConfermare);  // the latest right and fast
}

}  // namespace

namespace {

// Known when shown known: right and fast the first time, and again on a later day, is
// "sai bene" at once, in the summary and in the schedule alike; anything else on the way
// leaves the ordinary rule.
struct ShownCase {
    const char* name;
    std::vector<std::tuple<int, Esito, std::int64_t>> tries;  // day, result, ms
    Padronanza level;
    bool provisional;
    bool knownWellInTheSchedule;  // box 4 or 5, nothing left to confirm
};

class ShownKnown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownKnown, IsKnownWellEverywhere) {
    ProgressSummary summary;  // eight seconds a question
    Calendario calendario;
    for (int i = 0; i < 3; ++i) {  // 3 s on 6 x 1: fast within 6 s, known before 7 x 8
        const Attempt rule = Try(6, 1, G, 3000, kDay - 1 + 0.5);
        summary.Add(rule);
        calendario.Add(rule);
    }
    for (const auto& [day, e, ms] : GetParam().tries) {
        const Attempt t = Try(7, 8, e, ms, kDay + day + 0.5);
        summary.Add(t);
        calendario.Add(t);
    }
    ExpectVerdictOf78(summary, calendario, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownKnown,
    ::testing::Values(
        ShownCase{"firstSightAndALaterDay",
                  {{0, G, 1500}, {1, G, 2000}},
                  Padronanza::Sicura,
                  false,
                  true},
        ShownCase{"aWeekLater", {{0, G, 1500}, {7, G, 5900}}, Padronanza::Sicura, false, true},
        ShownCase{
            "twiceTheSameDay", {{0, G, 1500}, {0, G, 1500}}, Padronanza::DaConfermare, true, false},
        ShownCase{
            "slowTheSecondTime", {{0, G, 1500}, {1, G, 7000}}, Padronanza::Lenta, true, false},
        ShownCase{"missedFirst",
                  {{0, S, 0}, {1, G, 1500}, {2, G, 1500}},
                  Padronanza::Incerta,
                  false,
                  false},
        ShownCase{"missedAfterwards",
                  {{0, G, 1500}, {1, G, 1500}, {2, S, 0}},
                  Padronanza::Incerta,
                  false,
                  false}),
    [](const ::testing::TestParamInfo<ShownCase>& p) { return std::string(p.param.name); });

// A slow typist who knows the fact: 4 s on the facts of a rule, so 7 s is fast for them
// at ten seconds a question; the same answers at five seconds a question are not.
TEST(ShownKnown, JudgesEachChildByTheirOwnSpeed) {
    for (const auto& [secondi, known] : {std::pair{10, true}, std::pair{5, false}}) {
        ProgressSummary summary(secondi);
        for (int i = 0; i < 3; ++i) {
            summary.Add(Try(6, 1, G, 4000));
        }
        summary.Add(Try(7, 8, G, 7000, kDay + 0.5));
        summary.Add(Try(7, 8, G, 6800, kDay + 1.5));
        EXPECT_EQ(summary.Fact(7, 8).level == Padronanza::Sicura, known) << secondi;
        EXPECT_EQ(summary.VelocitaDelBambino().SogliaMs(), secondi == 10 ? 7500 : 3750);
    }
}

}  // namespace

namespace {

// Each answer judged fast or slow when it is given: a first sight before the child's speed
// is known counts as fast only against that speed, at the fact's next answer, and two
// lucky answers make no "sai bene". Three answers to 6 x 1 in 2 s give the speed (fast
// within 4 s) where a case says so; until then "fast" is the ceiling, 6 s.
struct JudgedCase {
    const char* name;
    std::vector<std::tuple<int, bool, Esito, std::int64_t>> tries;  // day, speed first, ms
    Padronanza level;
    bool provisional;
    bool knownWellInTheSchedule;
};

class JudgedWhenGiven : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(JudgedWhenGiven, InTheSummaryAndTheSchedule) {
    ProgressSummary summary;
    Calendario calendario;
    auto add = [&](const Attempt& t) {
        summary.Add(t);
        calendario.Add(t);
    };
    for (const auto& [day, speedFirst, e, ms] : GetParam().tries) {
        if (speedFirst) {
            for (int i = 0; i < 3; ++i) {
                add(Try(6, 1, G, 2000, kDay + day + 0.4));
            }
        }
        add(Try(7, 8, e, ms, kDay + day + 0.5));
    }
    ExpectVerdictOf78(summary, calendario, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgedWhenGiven,
    ::testing::Values(
        // A guess in 5.5 s, fast only against the ceiling, then a quicker one on a later day.
        JudgedCase{"twoLuckyAnswersAreNotKnownWell",
                   {{0, false, G, 5500}, {1, true, G, 3900}},
                   Padronanza::DaConfermare,
                   true,
                   false},
        JudgedCase{"aSlowGuessTwiceIsSlow",
                   {{0, false, G, 5500}, {1, true, G, 5500}},
                   Padronanza::Lenta,
                   true,
                   false},
        JudgedCase{"aQuickFirstSightIsConfirmedAtTheChildsSpeed",
                   {{0, false, G, 1500}, {1, true, G, 2000}},
                   Padronanza::Sicura,
                   false,
                   true},
        JudgedCase{"withNoSpeedKnownTwoDaysShowNothing",
                   {{0, false, G, 1500}, {1, false, G, 1500}},
                   Padronanza::DaConfermare,
                   true,
                   false},
        JudgedCase{"aFirstSightAloneIsToConfirm",
                   {{0, false, G, 1500}},
                   Padronanza::DaConfermare,
                   true,
                   false},
        JudgedCase{"aFirstSightAtTheChildsSpeedIsToConfirm",
                   {{0, true, G, 3900}},
                   Padronanza::DaConfermare,
                   true,
                   false},
        JudgedCase{"aFirstSightSlowForTheChildIsSlow",
                   {{0, true, G, 4100}},
                   Padronanza::Lenta,
                   true,
                   false}),
    [](const ::testing::TestParamInfo<JudgedCase>& p) { return std::string(p.param.name); });

// A fact's verdict changes only when the fact is answered: the child's threshold moving
// with other answers leaves it as it was.
TEST(JudgedWhenGiven, AVerdictChangesOnlyWhenItsFactIsAnswered) {
    ProgressSummary summary;
    for (int i = 0; i < 3; ++i) {
        summary.Add(Try(6, 1, G, 2000, kDay + 0.1));  // fast within 4 s
    }
    for (int i = 0; i < 3; ++i) {
        summary.Add(Try(7, 8, G, 3500, kDay + 0.2));  // 3.5 s: fast for now
        summary.Add(Try(3, 4, G, 5000, kDay + 0.2));  // 5 s: slow for now
    }
    ASSERT_EQ(summary.Fact(7, 8).level, Padronanza::Sicura);
    ASSERT_EQ(summary.Fact(3, 4).level, Padronanza::Lenta);
    for (int i = 0; i < 9; ++i) {
        summary.Add(Try(6, 1, G, 1000, kDay + 1.1));  // quicker: fast within 2.5 s
    }
    EXPECT_EQ(summary.VelocitaDelBambino().SogliaMs(), 2500);
    EXPECT_EQ(summary.Fact(7, 8).level, Padronanza::Sicura);
    EXPECT_EQ(summary.Fact(3, 4).level, Padronanza::Lenta);
    for (int i = 0; i < 9; ++i) {
        summary.Add(Try(6, 1, G, 3000, kDay + 2.1));  // slower: fast within 6 s
    }
    EXPECT_EQ(summary.Fact(3, 4).level, Padronanza::Lenta);
    summary.Add(Try(3, 4, G, 5000, kDay + 2.2));  // answered again: now 5 s is fast
    summary.Add(Try(3, 4, G, 5000, kDay + 2.3));
    summary.Add(Try(3, 4, G, 5000, kDay + 2.4));
    EXPECT_EQ(summary.Fact(3, 4).level, Padronanza::Sicura);
}

}  // namespace
