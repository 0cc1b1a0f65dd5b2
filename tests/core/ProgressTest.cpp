// The progress record: appending, reading back whatever the file holds, the mastery
// rule, and what the game and the training tell it.
#include "store/ProgressRecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "GameFake.h"
#include "SilentTraining.h"
#include "game/ProgressSummary.h"
#include "game/TrainingRules.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;

// Builds an attempt made in the game. The answer follows from the outcome: for 7 x 8 a right one
// is 56, a wrong one 57, and one out of time has none.
Attempt Try(const std::string& who, int a, int b, Esito e, std::int64_t ms = 2000,
            double when = NumerellaTest::FixedStart()) {
    Attempt t{who, when, false, a, b, std::nullopt, e, ms};
    if (e != Esito::Scaduta) {
        t.answer = e == Esito::Giusta ? a * b : a * b + 1;
    }
    return t;
}

// Each test gets its own temporary folder. The folder is declared before the record because
// members are built in that order and the record's path is taken from it.
class ProgressFile : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    ProgressRecord record{dir.path().toStdString() + "/"};
    // Adds bytes without going through the record. Binary mode keeps line ends and control bytes
    // as given, and the unnamed stream closes at the end of the statement, so a Read that follows
    // sees them.
    void Raw(const std::string& player, const std::string& bytes) {
        std::ofstream(record.PathFor(player), std::ios::binary | std::ios::app) << bytes;
    }
};

TEST_F(ProgressFile, AppendsLinesUnderOneHeaderAndReadsThemBack) {
    ASSERT_FALSE(record.Append(Try("Anna", 7, 8, Esito::Giusta, 1500)));
    ASSERT_FALSE(record.Append(Try("Anna", 3, 4, Esito::Scaduta, 8000)));
    // The comparison is byte for byte: one header for two appends, and two tabs in a row where the
    // answer out of time would stand.
    EXPECT_EQ(ReadBytes(record.PathFor("Anna")),
              std::string(RecordLine::Header()) + "\n" +
                  "Anna\t2004-03-01 19:05:07\tgioco\t7\t8\t56\tgiusta\t1500\n" +
                  "Anna\t2004-03-01 19:05:07\tgioco\t3\t4\t\tscaduta\t8000\n");
    const std::vector<Attempt> back = record.Read("Anna");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].answer, 56);
    // The empty field comes back as no answer, not as 0, which would be a real answer to a
    // question such as 7 x 0.
    EXPECT_EQ(back[1].answer, std::nullopt);
    EXPECT_EQ(back[1].esito, Esito::Scaduta);
    EXPECT_EQ(back[1].ms, 8000);
}

TEST_F(ProgressFile, ATornLastLineIsSkippedAndTheNextAnswerStandsApart) {
    ASSERT_FALSE(record.Append(Try("Anna", 7, 8, Esito::Giusta)));
    Raw("Anna", "Anna\t2004-03-01 19:05:09\tgio");  // the crash came mid-line
    EXPECT_EQ(record.Read("Anna").size(), 1u);
    // The append has to end the torn line first. Written straight after "gio", the 6 x 6 line
    // would melt into the fragment and both would be skipped.
    ASSERT_FALSE(record.Append(Try("Anna", 6, 6, Esito::Sbagliata)));
    const std::vector<Attempt> back = record.Read("Anna");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].a, 6);
}

TEST_F(ProgressFile, EmptyMissingAndForeignContentGiveNothingNotAFailure) {
    EXPECT_TRUE(record.Read("Nessuno").empty());
    Raw("Bea", "");
    EXPECT_TRUE(record.Read("Bea").empty());
    // No header is needed for a line to count. The refused ones have, in turn, no fields, control
    // bytes, month 13, a factor of 11, a right outcome with no answer, and an unknown outcome. The
    // last one is accepted with its CRLF ending.
    Raw("Bea",
        "una riga qualunque\n\x01\x02\x03\nBea\t2004-13-01 10:00:00\tgioco\t2\t3\t6\tgiusta\t1\n"
        "Bea\t2004-03-01 10:00:00\tgioco\t2\t11\t22\tgiusta\t1\n"
        "Bea\t2004-03-01 10:00:00\tgioco\t2\t3\t\tgiusta\t1\n"
        "Bea\t2004-03-01 10:00:00\tgioco\t2\t3\t6\tforse\t1\n"
        "Bea\t2004-03-01 10:00:00\ttraining\t2\t3\t6\tgiusta\t900\r\n");
    const std::vector<Attempt> back = record.Read("Bea");
    ASSERT_EQ(back.size(), 1u);  // only the last line is one
    EXPECT_TRUE(back[0].training);
}

// Different names can lead to the same path, so Read has to choose by the player field of the line
// and not by the file alone.
TEST_F(ProgressFile, NamesThatShareAFileNameStayApart) {
    EXPECT_EQ(record.PathFor("a/b"), record.PathFor("a_b"));
    ASSERT_FALSE(record.Append(Try("a/b", 2, 2, Esito::Giusta)));
    ASSERT_FALSE(record.Append(Try("a_b", 3, 3, Esito::Giusta)));
    ASSERT_FALSE(record.Append(Try("Zoë", 4, 4, Esito::Giusta)));
    EXPECT_EQ(record.Read("a/b").size(), 1u);
    EXPECT_EQ(record.Read("a_b").size(), 1u);
    // The shared file holds 2 x 2 for one player and 3 x 3 for the other; a 3 here shows that the
    // line returned is the player's own.
    EXPECT_EQ(record.Read("a_b")[0].a, 3);
    EXPECT_EQ(record.Read("Zoë").size(), 1u);
}

TEST_F(ProgressFile, AFileThatCannotBeWrittenSaysSo) {
    // Append does not make the missing folder. It hands back an error text, whose beginning is
    // checked with rfind at position 0.
    ProgressRecord nowhere(dir.path().toStdString() + "/missing/");
    const auto error = nowhere.Append(Try("Anna", 2, 2, Esito::Giusta));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("Cannot create file ", 0), 0u);
}

// --- The mastery rule --------------------------------------------------------------------

struct MasteryCase {
    // Used as the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::pair<Esito, std::int64_t>> tries;  // oldest first
    Padronanza expected;
};

class Mastery : public ::testing::TestWithParam<MasteryCase> {};

TEST_P(Mastery, FollowsTheFiveMostRecentAttempts) {
    std::vector<Attempt> tries;
    for (const auto& [e, ms] : GetParam().tries) {
        // The mark -1 becomes 700 ms, a quick time, on purpose: if training answers were counted,
        // trainingLeftOut would have five quick right answers and come out Sicura instead of
        // DaConfermare.
        tries.push_back(Try("Anna", 7, 8, e, ms < 0 ? 700 : ms));
        tries.back().training = ms < 0;  // a time of -1 marks an answer given in training
    }
    EXPECT_EQ(PadronanzaDi(tries, 4000), GetParam().expected);  // a child fast within 4 s
}

constexpr auto G = Esito::Giusta;
constexpr auto S = Esito::Sbagliata;
constexpr auto T = Esito::Scaduta;

// Accuracy weighs before speed: threeOfFive has only quick right answers, yet two misses make it
// Incerta. In oldMissesForgotten the first three of eight attempts fall outside the last five, so
// no miss is left. In recentMissesCount the last five are two right and three missed, the same as
// twoOfFive. With a limit of 4000 ms, 4001 is already slow.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mastery,
    ::testing::Values(
        MasteryCase{"never", {}, Padronanza::MaiChiesta},
        // Fewer than three attempts: too few to judge, the latest result shows: right and
        // fast, to confirm; right, slow; wrong, uncertain.
        MasteryCase{"oneQuickIsNotYetSure", {{G, 1200}}, Padronanza::DaConfermare},
        MasteryCase{"oneSlowIsSlow", {{G, 4001}}, Padronanza::Lenta},
        MasteryCase{"oneMissIsNotYetOften", {{S, 0}}, Padronanza::Incerta},
        MasteryCase{"twoQuick", {{G, 1200}, {G, 900}}, Padronanza::DaConfermare},
        MasteryCase{"twoOfThreeQuickIsSure", {{G, 1200}, {G, 5000}, {G, 900}}, Padronanza::Sicura},
        MasteryCase{"oneOfThreeQuickIsSlow", {{G, 1200}, {G, 5000}, {G, 5900}}, Padronanza::Lenta},
        MasteryCase{"threeQuick", {{G, 1200}, {G, 900}, {G, 800}}, Padronanza::Sicura},
        MasteryCase{"threeMisses", {{S, 0}, {T, 8000}, {S, 0}}, Padronanza::Difficile},
        MasteryCase{"fourOfFiveQuick",
                    {{G, 900}, {S, 0}, {G, 3000}, {G, 4000}, {G, 2000}},
                    Padronanza::Sicura},
        MasteryCase{"rightButSlow", {{G, 5000}, {G, 6000}, {G, 3000}}, Padronanza::Lenta},
        MasteryCase{
            "threeOfFive", {{G, 900}, {S, 0}, {G, 900}, {T, 8000}, {G, 900}}, Padronanza::Incerta},
        MasteryCase{
            "twoOfFive", {{G, 900}, {S, 0}, {T, 8000}, {S, 0}, {G, 900}}, Padronanza::Difficile},
        MasteryCase{"oldMissesForgotten",
                    {{S, 0}, {S, 0}, {S, 0}, {G, 900}, {G, 900}, {G, 900}, {G, 900}, {G, 900}},
                    Padronanza::Sicura},
        MasteryCase{"recentMissesCount",
                    {{G, 900}, {G, 900}, {G, 900}, {S, 0}, {S, 0}, {T, 8000}},
                    Padronanza::Difficile},
        MasteryCase{"halfOfTwo", {{G, 900}, {S, 0}}, Padronanza::Incerta},
        // Training answers (the table on the screen) are left out: one game answer left.
        MasteryCase{"trainingLeftOut",
                    {{G, 900}, {G, -1}, {G, -1}, {G, -1}, {G, -1}},
                    Padronanza::DaConfermare}),
    [](const ::testing::TestParamInfo<MasteryCase>& p) { return std::string(p.param.name); });

// --- What the rules tell it ----------------------------------------------------------------

TEST(ProgressHooks, TheGameTellsEveryJudgedQuestion) {
    // The name is given as a single Latin-1 byte for the last letter, and the attempt must carry
    // it as the two bytes of UTF-8.
    NumerellaTest::ProgramRun run({}, "Zo\xEB", {{3, 4}, {2, 5}, {4, 6}});
    // A reference, not a copy: it is taken before the play starts and sees the attempts as they
    // are added.
    const std::vector<Attempt>& told = run.run.judged;
    run.Play();
    run.ClickAfter(2, 12);  // right
    run.ClickAfter(0, 11);  // wrong
    // Nothing is clicked for 4 x 6, yet the question must still be told, with no answer in it.
    run.Tick(10);           // out of time
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].player, "Zo\xC3\xAB");  // UTF-8
    EXPECT_EQ(told[0].esito, Esito::Giusta);
    EXPECT_EQ(told[0].answer, 12);
    EXPECT_EQ(told[1].esito, Esito::Sbagliata);
    EXPECT_EQ(told[1].answer, 11);
    EXPECT_EQ(told[2].a, 4);
    EXPECT_EQ(told[2].esito, Esito::Scaduta);
    EXPECT_EQ(told[2].answer, std::nullopt);
    EXPECT_FALSE(told[0].training);
}

}  // namespace

namespace {

TEST(ProgressHooks, TrainingTellsItsAnswersToo) {
    NumerellaTest::SilentTraining window;
    NumerellaTest::RunFake run;
    const std::vector<Attempt>& told = run.judged;
    GameEnvironment env;
    double clock = NumerellaTest::FixedStart();
    // Both clocks are captured by reference, so changing the variables below moves the time the
    // rules see.
    env.now = [&] { return clock; };
    std::int64_t steady = 0;
    env.steadyMs = [&] { return steady; };
    env.generator = std::make_shared<Generator>();
    int next = 3;  // 3 first, then 4, 5, ... so no factor repeats
    env.generator->draw = [&](std::int64_t, std::int64_t) { return next++ % 11; };
    TrainingRules rules(window, run, env, "Anna");
    rules.FormActivate();
    rules.ComboBox1Change(5);  // 7 x 3 posed now
    // The wall clock counts in days, hence the division by 86400; the steady clock counts in
    // milliseconds. Both move by the same 2.5 seconds.
    clock += 2.5 / 86400.0;    // answered two and a half seconds later
    steady += 2500;
    // In training the click gives the missing factor, not the product: clicking 3 in the table of
    // 7 is recorded as the answer 21.
    rules.PnNumero0Click(3);
    // Stops here if nothing was told, since the lines below read the first element.
    ASSERT_GE(told.size(), 1u);
    EXPECT_TRUE(told[0].training);
    EXPECT_EQ(told[0].a, 7);
    EXPECT_EQ(told[0].b, 3);
    EXPECT_EQ(told[0].answer, 21);
    EXPECT_EQ(told[0].esito, Esito::Giusta);
    EXPECT_EQ(told[0].ms, 2500);
}

}  // namespace
