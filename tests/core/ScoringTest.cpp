// Answer timing, input and scoring of one question.
#include <gtest/gtest.h>

#include "GameFake.h"

namespace {

using namespace Numerella;
using NumerellaTest::ProgramRun;

Settings Timing(std::int32_t secondi, std::int32_t linee) {
    Settings s;
    s.SecondiMax = secondi;
    s.LineeSecondi = linee;
    return s;
}

// A right answer: the report line and the points, for settings, pair and markers elapsed.
struct RightCase {
    const char* name;
    std::int32_t secondi, linee;
    int a, b, ticks;
    std::string line;
    std::int32_t punti, puntiMax;
    friend void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }
};

class RightAnswers : public ::testing::TestWithParam<RightCase> {};

TEST_P(RightAnswers, ScoreBySpeedAndWeight) {
    const auto& c = GetParam();
    // A second pair, 2 x 3, is there because the answer opens the next question. Only the first is
    // answered, so Punti and PuntiMax still hold that one question's points, and its line comes at
    // index 7, after the seven lines that head the report.
    ProgramRun run(Timing(c.secondi, c.linee), "Anna", {{c.a, c.b}, {2, 3}});
    run.Play();
    run.ClickAfter(c.ticks, c.a * c.b);
    EXPECT_EQ(run.rules->Report().at(7), c.line);
    EXPECT_EQ(run.rules->Punti(), c.punti);
    EXPECT_EQ(run.rules->PuntiMax(), c.puntiMax);
    EXPECT_EQ(run.window.counters[1], TileColour::Lime);
    EXPECT_TRUE(run.window.warnings.empty());
}

// The rows fit this sum: (10 - markers elapsed) x seconds per marker x weight, rounded half to
// even. Example7x8After3 gives 7 x 0.8 x 1.5 = 8.4, so 8 of the 12 from 10 x 0.8 x 1.5. At marker
// 10 nothing is left; beyond it, with 14 markers, the credit is half the weight whatever the
// seconds: 0.75 goes to 1 for weight 1.5, 0.65 to 1 for 1.3, and 0.5 to 0 for 1.0. The seconds in
// the line follow the same rounding, 2.5 becoming 2.
INSTANTIATE_TEST_SUITE_P(
    Table, RightAnswers,
    ::testing::Values(
        RightCase{"Example7x8After3", 8, 10, 7, 8, 3,
                  " 7 x  8 =  56 Esatta in 2 sec.   ( 8 punti su 12)", 8, 12},
        RightCase{"AtZeroMarkersAllPoints", 8, 10, 7, 8, 0,
                  " 7 x  8 =  56 Esatta in 0 sec.   (12 punti su 12)", 12, 12},
        RightCase{"Weight1After9", 8, 10, 4, 5, 9,
                  " 4 x  5 =  20 Esatta in 7 sec.   ( 1 punti su  8)", 1, 8},
        RightCase{"FourteenStepsAtMarker10NoCredit", 8, 14, 7, 8, 10,
                  " 7 x  8 =  56 Esatta in 6 sec.   ( 0 punti su  9)", 0, 9},
        RightCase{"HalfCreditWeight15", 8, 14, 7, 8, 11,
                  " 7 x  8 =  56 Esatta in 6 sec.   ( 1 punti su  9)", 1, 9},
        RightCase{"HalfCreditWeight13", 8, 14, 7, 3, 12,
                  " 7 x  3 =  21 Esatta in 7 sec.   ( 1 punti su  7)", 1, 7},
        RightCase{"HalfCreditWeight10GoesToEven", 8, 14, 4, 5, 13,
                  " 4 x  5 =  20 Esatta in 7 sec.   ( 0 punti su  6)", 0, 6},
        RightCase{"HalfCreditWeight07", 8, 14, 1, 7, 11,
                  " 1 x  7 =   7 Esatta in 6 sec.   ( 0 punti su  4)", 0, 4},
        RightCase{"HalfCreditWeight05", 8, 14, 0, 3, 12,
                  " 0 x  3 =   0 Esatta in 7 sec.   ( 0 punti su  3)", 0, 3},
        RightCase{"SecondsShownHalfToEven", 5, 10, 4, 5, 5,
                  " 4 x  5 =  20 Esatta in 2 sec.   ( 2 punti su  5)", 2, 5},
        RightCase{"Weight13JustAboveHalf", 5, 10, 7, 3, 0,
                  " 7 x  3 =  21 Esatta in 0 sec.   ( 7 punti su  7)", 7, 7},
        RightCase{"DoubleSecondsPerMarkerRoundsDown", 7, 10, 0, 4, 1,
                  " 0 x  4 =   0 Esatta in 1 sec.   ( 3 punti su  3)", 3, 3},
        // 10 x 0.7 lies exactly halfway between two doubles and is stored as 7.0, so the
        // credit of 3.5 goes to 4 while the points available, from the double 0.7, are 3.
        RightCase{"CreditStoredAsDouble", 7, 10, 0, 4, 0,
                  " 0 x  4 =   0 Esatta in 0 sec.   ( 4 punti su  3)", 4, 3}));

TEST(WrongAnswer, ShowsTheProductInAParagraphOfItsOwn) {
    ProgramRun run({}, "Anna", {{7, 8}, {2, 3}});
    run.Play();
    run.Tick(2);
    run.window.log.clear();
    run.rules->PnNumero0Click(55);
    const std::vector<std::string> head(run.window.log.begin(), run.window.log.begin() + 7);
    // The timer goes off first, so no tick can time the question out while the warning is up. The
    // seven entries end at the pause; what follows in the log belongs to the next question.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "timer:off",
                        "text: 7 x  8 =  55",
                        "counter:1:red",
                        "line: 7 x  8 =  55 * Errata *",
                        "warning:ATTENZIONE\r\n\r\nIl risultato corretto \xE8 \r\n\r\n7 * 8 = 56",
                        "events",
                        "wait:2",
                    }));
    EXPECT_EQ(run.rules->Punti(), 0);
    EXPECT_EQ(run.rules->PuntiMax(), 12);
    EXPECT_EQ(run.rules->Conta(), 1);
    EXPECT_TRUE(run.rules->InAttesa());  // the next question is open
    EXPECT_EQ(run.window.Only("gong").size(), 0u);
}

TEST(Timeout, GongFirstThenWarningPauseNextQuestionAndSoundtrack) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.Tick(9);
    run.window.log.clear();
    run.Tick(1);
    const auto& log = run.window.log;
    const std::vector<std::string> head(log.begin(), log.begin() + 9);
    // Marker 10 lights and the gong sounds before the first events entry, and the warning comes
    // later still. Unlike after a wrong answer, the product stands on the same line as the words
    // before it.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "timer:off", "marker:10:on", "gong", "counter:1:red", "events",
                        "line: 3 x  4 =   - NON eseguita",
                        "warning:ATTENZIONE\r\n\r\nIl risultato corretto \xE8 3 * 4 = 12", "events",
                        "wait:2"}));
    EXPECT_EQ(log[log.size() - 2], "timer:on");  // the next question runs ...
    EXPECT_EQ(log.back(), "soundtrack");         // ... before the soundtrack restarts
    EXPECT_EQ(run.rules->PuntiMax(), 8);
    EXPECT_EQ(run.rules->Punti(), 0);
}

TEST(Timeout, WithTheSoundtrackOffOnlyTheGong) {
    Settings s;
    s.SuonaMusica = false;
    ProgramRun run(s, "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.Tick(10);
    EXPECT_EQ(run.window.Only("gong").size(), 1u);
    EXPECT_EQ(run.window.Only("soundtrack").size(), 0u);
}

// 10 x 0.7 x 0.5 is 3.5 on paper. The double nearest to 0.7 lies just below it, which takes an
// answered question down to 3; a timeout keeps the finer value and the 3.5 goes to 4. Using one
// path for both would change the points.
TEST(Timeout, KeepsSecondsPerMarkerExtendedForThePointsAvailable) {
    // 700 ms and weight 0.5: 4 points available here, 3 when answered.
    ProgramRun run(Timing(7, 10), "Anna", {{0, 4}, {2, 5}});
    run.Play();
    run.Tick(10);
    EXPECT_EQ(run.rules->PuntiMax(), 4);
}

TEST(Timeout, FourteenMarkersTimeOutAtTheFourteenth) {
    ProgramRun run(Timing(8, 14), "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.Tick(13);
    EXPECT_EQ(run.rules->Conta(), 0);
    // Markers are numbered from 1, so this is the thirteenth and last but one. With 14 of them the
    // limit comes from LineeSecondi: the tenth tick, where the points run out, does not close the
    // question.
    EXPECT_TRUE(run.window.markers[13]);
    run.Tick(1);
    EXPECT_EQ(run.rules->Conta(), 1);
    EXPECT_EQ(run.window.counters[1], TileColour::Red);
}

TEST(Stop, TakesEffectAtTheNextTickWithoutColouringTheCounter) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.Tick(2);
    run.rules->BtStopClick();
    EXPECT_TRUE(run.rules->InAttesa());  // still open until the tick
    run.window.log.clear();
    run.Tick(1);
    const auto& report = run.rules->Report();
    const std::vector<std::string> tail(report.begin() + 7, report.begin() + 11);
    EXPECT_EQ(tail, (std::vector<std::string>{" 3 x  4 =   - NON eseguita", "",
                                              "* Gioco interrotto! *", ""}));
    EXPECT_EQ(run.window.Only("counter:").size(), 0u);
    EXPECT_EQ(run.window.Only("gong").size(), 0u);
    EXPECT_EQ(run.window.Only("soundtrack").size(), 0u);
    // The stop takes Conta straight to 10, the count of a full game, so no further question opens.
    // PuntiMax grows only by the question that was open, 8 for 3 x 4; the others add nothing.
    EXPECT_EQ(run.rules->Conta(), 10);
    EXPECT_EQ(run.rules->PuntiMax(), 8);
    EXPECT_FALSE(run.window.timerOn);
    EXPECT_FALSE(run.rules->InAttesa());
    EXPECT_EQ(run.window.Only("report").size(), 1u);
}

TEST(Stop, AnAnswerBeforeTheTickIsJudgedAndTheNextQuestionEndsTheGame) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.rules->BtStopClick();
    run.rules->PnNumero0Click(12);
    EXPECT_EQ(run.rules->Punti(), 8);
    // Packs the two factors into one number, so 25 means 2 x 5 is now open: the stop waited while
    // 3 x 4 was judged.
    EXPECT_EQ(run.rules->Fattore1() * 10 + run.rules->Fattore2(), 25);
    run.Tick(1);
    EXPECT_EQ(run.rules->Conta(), 10);
    EXPECT_EQ(run.rules->PuntiMax(), 16);
}

TEST(TypedAnswers, DigitsThenAnArrowKeyAnswerEnterDoesNot) {
    ProgramRun run({}, "Anna", {{7, 8}, {2, 3}});
    run.Play();
    for (char c : std::string("5a6 -")) {
        run.rules->FormKeyPress(c);
    }
    EXPECT_EQ(run.rules->Digitato(), "56");
    run.rules->FormKeyDown(Freccia::Nessuna);  // Enter, or any key but an arrow
    EXPECT_EQ(run.rules->Conta(), 0);
    run.rules->FormKeyDown(Freccia::Destra);
    EXPECT_EQ(run.rules->Conta(), 1);
    EXPECT_EQ(run.rules->Punti(), 12);
    EXPECT_EQ(run.rules->Digitato(), "");
}

TEST(TypedAnswers, EveryArrowConfirms) {
    for (Freccia key : {Freccia::Sinistra, Freccia::Su, Freccia::Destra, Freccia::Giu}) {
        ProgramRun run({}, "Anna", {{2, 3}, {2, 5}});
        run.Play();
        run.rules->FormKeyPress('6');
        run.rules->FormKeyDown(key);
        EXPECT_EQ(run.rules->Conta(), 1) << "key " << static_cast<int>(key);
    }
}

TEST(TypedAnswers, AnArrowWithNothingTypedDoesNothing) {
    ProgramRun run({}, "Anna", {{2, 3}, {2, 5}});
    run.Play();
    // An empty text is not taken as 0, which would be judged a wrong answer to 2 x 3.
    run.rules->FormKeyDown(Freccia::Sinistra);
    EXPECT_EQ(run.rules->Conta(), 0);
    EXPECT_TRUE(run.rules->InAttesa());
}

TEST(TypedAnswers, DigitsTypedInThePauseAreDiscarded) {
    ProgramRun run({}, "Anna", {{2, 3}, {2, 5}, {3, 4}});
    run.Play();
    // During the pause (the pending events of the next question) the player types 9.
    run.window.queued.push_back({});
    // Each batch serves one handling of events. The empty one pushed before it is used up right
    // after the answer, so the 9 arrives while the next question is being prepared and must not be
    // left in its text.
    run.window.queued.push_back({[&] { run.rules->FormKeyPress('9'); }});
    run.rules->PnNumero0Click(6);
    EXPECT_EQ(run.rules->Digitato(), "");
}

struct OverflowCase {
    std::string digits;
    std::int32_t value;
    friend void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.digits; }
};
class TypedValues : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(TypedValues, NeverOverflow) {
    // Leading zeros do not count, and beyond them the first ten digits are kept. If they still
    // exceed 2147483647 the first digit becomes 1: 2147483648 turns into 1147483648, and eleven or
    // 300 nines into 1999999999. The result fits in 32 bits whatever the length.
    EXPECT_EQ(ValoreDigitato(GetParam().digits), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Digits, TypedValues,
                         ::testing::Values(OverflowCase{"56", 56}, OverflowCase{"056", 56},
                                           OverflowCase{"0", 0},
                                           OverflowCase{"2147483647", 2147483647},
                                           OverflowCase{"2147483648", 1147483648},
                                           OverflowCase{"99999999999", 1999999999},
                                           OverflowCase{std::string(300, '9'), 1999999999},
                                           OverflowCase{"00000000000000000056", 56}));

TEST(TypedAnswers, AnAnswerTooLongForAnIntegerIsJudgedWrong) {
    ProgramRun run({}, "Anna", {{2, 3}, {2, 5}});
    run.Play();
    for (char c : std::string("99999999999")) {
        run.rules->FormKeyPress(c);
    }
    run.rules->FormKeyDown(Freccia::Giu);
    // The judged value is 1999999999, far from 6. The report has room for three digits, so it
    // shows 999 and its columns stay aligned.
    EXPECT_EQ(run.rules->Report().at(7), " 2 x  3 = 999 * Errata *");
    EXPECT_EQ(run.window.counters[1], TileColour::Red);
}

// --- Re-entrancy: answers arriving while no question is open ---------------------------

TEST(Reentrancy, AClickQueuedAtTheTimeoutIsIgnored) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}});
    run.Play();
    run.Tick(9);
    // 12 is the right answer to 3 x 4, so accepting it late would show in Punti. Both the click
    // and the typed answer come when the gong has sounded and the question is already closed.
    run.window.queued.push_back({[&] { run.rules->PnNumero0Click(12); },
                                 [&] {
                                     run.rules->FormKeyPress('1');
                                     run.rules->FormKeyDown(Freccia::Sinistra);
                                 }});
    run.Tick(1);
    EXPECT_EQ(run.rules->Conta(), 1);
    EXPECT_EQ(run.rules->Punti(), 0);
    EXPECT_EQ(run.window.Only("line: 3 x  4").size(), 1u);
}

TEST(Reentrancy, ClicksDuringTheWarningAndThePauseAreIgnored) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}, {3, 5}});
    run.Play();
    // 12 and, further down, 10 are right for the first and the second question, so one taken at
    // the wrong moment would raise Punti or Conta. The player's own answer is 11, since a right
    // one opens no warning.
    run.window.onWarning = [&] { run.rules->PnNumero0Click(12); };
    run.window.queued.push_back({[&] { run.rules->PnNumero0Click(12); }});  // DisplayFinale
    run.window.queued.push_back({[&] { run.rules->PnNumero0Click(10); }});  // next question
    run.rules->PnNumero0Click(11);                                          // wrong
    EXPECT_EQ(run.rules->Conta(), 1);
    EXPECT_EQ(run.rules->Punti(), 0);
    EXPECT_TRUE(run.rules->InAttesa());
    EXPECT_EQ(run.rules->Fattore1() * 10 + run.rules->Fattore2(), 25);
}

TEST(Reentrancy, AStopInThePauseTakesEffectAtTheFirstTickOfTheNextQuestion) {
    ProgramRun run({}, "Anna", {{3, 4}, {2, 5}, {3, 5}});
    run.Play();
    run.window.queued.push_back({});
    run.window.queued.push_back({[&] { run.rules->BtStopClick(); }});
    run.rules->PnNumero0Click(12);
    EXPECT_TRUE(run.rules->InAttesa());
    // Opening the next question must not clear the stop asked for in the pause, or the tick below
    // would just light a marker.
    EXPECT_TRUE(run.rules->Interrotto());
    run.Tick(1);
    EXPECT_EQ(run.rules->Conta(), 10);
    EXPECT_EQ(run.window.Only("line: 2 x  5 =   - NON eseguita").size(), 1u);
}

}  // namespace
