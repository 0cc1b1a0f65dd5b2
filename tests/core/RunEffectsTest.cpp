// What the rules tell the program run, and what the session does with it: the rules never
// touch a file, the session keeps what it read of each child and follows what is appended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <thread>

#include "Asked.h"
#include "GameFake.h"
#include "SilentTraining.h"
#include "game/Session.h"
#include "game/TrainingRules.h"
#include "store/Fatti.h"
#include "store/ProgressRecord.h"
#include "store/Settings.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;
using NumerellaTest::RunFake;
using NumerellaTest::WriteBytes;

// --- The rules tell, and only tell -------------------------------------------------------------

struct RulesAlone {
    // rules is declared last, so it is destroyed before the window and the run it was built on;
    // keep that order when adding members.
    NumerellaTest::RecordingWindow window;
    RunFake run;  // no session: nothing is written anywhere
    Settings settings;
    std::unique_ptr<GameRules> rules;
    RulesAlone() {
        // Clock, time text and seed are all fixed, so each game built here starts from the same
        // conditions and the text "19:05:07" can be compared exactly.
        GameEnvironment env;
        env.now = [] { return NumerellaTest::FixedStart(); };
        env.timeToStr = [](double) { return std::string("19:05:07"); };
        env.seed = [] { return 42u; };
        rules = std::make_unique<GameRules>(window, run, env);
    }
    // Plays one whole game. Each round needs the timer tick first, because the two factors are
    // read only after it; product + 1 is wrong whatever the factors are.
    void AnswerAll(bool right) {
        for (int i = 0; i < kDomandePerGioco; ++i) {
            rules->Timer1Timer();
            const std::int32_t product = rules->Fattore1() * rules->Fattore2();
            rules->PnNumero0Click(right ? product : product + 1);
        }
    }
};

TEST(RulesTell, AGameIsTenAnswersJudgedThenOneGameFinished) {
    RulesAlone r;
    r.rules->BtSIClick(r.settings, "Anna");
    r.AnswerAll(true);
    // Ten judged answers and one finished make 11 entries. Checking the size, the count and the
    // last entry together pins the order: nothing is judged after the game is finished.
    ASSERT_EQ(r.run.log.size(), 11u);
    EXPECT_EQ(std::count(r.run.log.begin(), r.run.log.end(), "judged"), 10);
    EXPECT_EQ(r.run.log.back(), "finished");
    const PartitaFinita& game = r.run.finished.at(0);
    EXPECT_EQ(game.giocatore, "Anna");
    EXPECT_EQ(game.report, r.rules->Report());
    EXPECT_EQ(game.ora, "19:05:07");
    // This has to be an ASSERT, since the next line dereferences the optional entry.
    ASSERT_TRUE(game.voceHoF);
    EXPECT_NE(game.voceHoF->find("Anna"), std::string::npos);
    EXPECT_FALSE(game.suMisura);
    EXPECT_EQ(r.run.judged[3].player, "Anna");
    EXPECT_FALSE(r.run.judged[3].training);
}

// The su misura game is answered entirely right, so the lack of an entry comes from the kind of
// game and not from its points. Two facts are passed, yet the game still runs the ten rounds of
// AnswerAll.
TEST(RulesTell, NoEntryForASuMisuraGameNorForAStopWithFewPoints) {
    RulesAlone suMisura;
    suMisura.rules->GiocaSuMisura(suMisura.settings, "Anna", {{7, 8}, {6, 7}});
    suMisura.AnswerAll(true);
    ASSERT_EQ(suMisura.run.finished.size(), 1u);
    EXPECT_TRUE(suMisura.run.finished[0].suMisura);
    EXPECT_FALSE(suMisura.run.finished[0].voceHoF);
    EXPECT_TRUE(suMisura.run.judged[0].suMisura);

    RulesAlone stopped;
    stopped.rules->BtSIClick(stopped.settings, "Bea");
    stopped.rules->BtStopClick();
    // The stopped game is looked at only after the tick that follows the stop, and by then it must
    // have been reported exactly once.
    stopped.rules->Timer1Timer();
    ASSERT_EQ(stopped.run.finished.size(), 1u);
    EXPECT_FALSE(stopped.run.finished[0].voceHoF);  // stopped with no point
}

// What the run answers is shown in its order, after the report is up, never during a
// question.
TEST(RulesTell, WhatTheRunAnswersIsShownAfterTheReport) {
    RulesAlone r;
    // Set before the game begins, so the errors are already there to be answered when the game
    // finishes; comparing the whole list later proves that both are shown, in this order and
    // without repeats.
    r.run.errorsToTell = {"Cannot create file uno", "Cannot create file due"};
    r.rules->BtSIClick(r.settings, "Anna");
    r.AnswerAll(false);
    EXPECT_EQ(r.window.errors, r.run.errorsToTell);
    const auto report = std::find(r.window.log.begin(), r.window.log.end(), "report");
    const auto first =
        std::find(r.window.log.begin(), r.window.log.end(), "error:Cannot create file uno");
    // Both iterators point into the same log, so comparing them compares positions. A missing
    // report would be end(), which is less than nothing, and the check would fail.
    EXPECT_LT(report, first);
}

TEST(RulesTell, TrainingOpensThenClosesWithItsLines) {
    NumerellaTest::SilentTraining window;
    RunFake run;
    run.errorsToTell = {"Cannot create file diario"};
    GameEnvironment env;
    env.now = [] { return NumerellaTest::FixedStart(); };
    // The name is given as one Latin-1 byte, EB. The run is told of the opening with that same
    // byte, while the judged answer carries the UTF-8 pair C3 AB, so the conversion takes place
    // between the two.
    TrainingRules rules(window, run, env, "Zo\xEB");
    rules.FormActivate();
    rules.ComboBox1Change(5);
    rules.PnNumero0Click(rules.Fattore2());
    rules.PnNumero0Click(0);
    // The run already has an error to tell, but two answers have gone by and none may be shown; it
    // appears only once FormDeactivate has closed the training.
    EXPECT_TRUE(window.errors.empty());
    rules.FormDeactivate();
    EXPECT_EQ(run.log, (std::vector<std::string>{"opened:Zo\xEB", "judged", "judged", "closed:2"}));
    ASSERT_EQ(run.closedLines.size(), 1u);
    EXPECT_NE(run.closedLines[0][0].find("- OK!"), std::string::npos);
    EXPECT_EQ(run.judged[0].player, "Zo\xC3\xAB");  // the record's names are UTF-8
    EXPECT_TRUE(run.judged[0].training);
    EXPECT_EQ(window.errors, run.errorsToTell);
}

// --- The session keeps what it read ------------------------------------------------------------

Attempt Answer(int a, int b, Esito esito = Esito::Giusta, const std::string& player = "Anna") {
    // The outcome is stored as passed and is not worked out from the number: Sbagliata still
    // carries a * b, and only Scaduta has no number at all. Counts of right answers and misses in
    // these tests therefore rest on esito.
    return Attempt{
        player, NumerellaTest::FixedStart(),
        false,  a,
        b,      esito == Esito::Scaduta ? std::nullopt : std::optional<std::int32_t>(a * b),
        esito,  1200};
}

struct SessionFolder {
    // Member order matters: folder is initialised from dir, and session, declared last, is
    // destroyed before the temporary directory is removed. The slash ending folder is needed
    // because file names are appended to it directly.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    std::unique_ptr<Session> session;
    SessionFolder() { Start(); }
    // May be called again to replace the session with a new one that has kept nothing, over the
    // files now in the folder. Tests that prepare files after construction call it for that.
    void Start() {
        GameEnvironment env;
        env.now = [] { return NumerellaTest::FixedStart(); };
        session = std::make_unique<Session>(NumerellaTest::FilesIn(folder), env);
    }
    // A record of n answers of Anna's, written before the program run started.
    void Record(int n) {
        ProgressRecord other(folder);
        for (int i = 0; i < n; ++i) {
            // Append gives something false when it succeeds. As 9 and 11 share no factor, the
            // pairs repeat only after 99 answers: i = 0 is 2 x 0, i = 1 is 3 x 1, and 7 x 8 first
            // comes at i = 41.
            ASSERT_FALSE(other.Append(Answer(2 + i % 9, i % 11)));
        }
    }
};

TEST(SessionKnows, AnswersItAppendsNeedNoReading) {
    SessionFolder s;
    s.Record(500);
    s.Start();
    // 2 x 0 is every 99th answer of the record: 0, 99, ..., 495.
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 6u);
    // Taken after the first summary, which has already loaded the file; from here the ten new
    // answers must be counted from memory, 6 + 10 = 16.
    const std::size_t reads = ProgressRecord::FileReads();
    for (int i = 0; i < 10; ++i) {
        s.session->Judged(Answer(2, 0, Esito::Sbagliata));
    }
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 16u);
    EXPECT_EQ(DaRipassareOggi(*s.session, "Anna"), DaRipassareOggi(*s.session, "Anna"));
    EXPECT_EQ(ProgressRecord::FileReads(), reads);
    // Read goes to the record itself, so it comes after the count of reads has been compared; 500
    // + 10 answers must be there.
    EXPECT_EQ(RecordOf(*s.session).Read("Anna").size(), 510u);  // and all are in the file
}

TEST(SessionKnows, WhatAnotherCopyAppendsIsReadAloneAndOnce) {
    SessionFolder s;
    s.Record(30);
    // Makes the session load the 30 answers before the other copy writes. None of them is 7 x 8,
    // so every later count for that fact comes from the appended lines.
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(7, 8).attempts, 0u);
    ProgressRecord other(s.folder);
    ASSERT_FALSE(other.Append(Answer(7, 8)));
    ASSERT_FALSE(other.Append(Answer(7, 8, Esito::Scaduta)));
    s.session->Judged(Answer(7, 8));  // this copy's own, after the other's
    const std::size_t reads = ProgressRecord::FileReads();
    // Two answers from the other copy and one of this session make 3 attempts; the Scaduta one is
    // the single miss.
    const FactProgress fact = SommarioDi(*s.session, "Anna").Fact(7, 8);
    EXPECT_EQ(fact.attempts, 3u);
    EXPECT_EQ(fact.misses, 1u);
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 1u);  // the first 30, once
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(3, 1).attempts, 1u);
    // The three summaries above cost one read between them: the first takes in what was appended,
    // the other two find nothing new. Were the old lines added again, 2 x 0 and 3 x 1 would show
    // 2.
    EXPECT_EQ(ProgressRecord::FileReads(), reads + 1);
}

TEST(SessionKnows, AFileReplacedOrCutIsReadAgainWhole) {
    SessionFolder s;
    s.Record(40);
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 1u);
    // Another file at the record's place, shorter: what was held counts no more.
    const std::string path = RecordOf(*s.session).PathFor("Anna");
    const std::string replacement = path + ".new";
    WriteBytes(replacement,
               std::string(RecordLine::Header()) + "\n" + RecordLine::Of(Answer(9, 9)) + "\n");
    // rename puts the new file in place of the old in one step, so the path is never empty. The 40
    // earlier answers hold no 9 x 9, which would first come at i = 97, so the one counted below
    // can only be from the replacement.
    ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 0u);
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(9, 9).attempts, 1u);
}

TEST(SessionKnows, AnswersWaitingToBeWrittenCountToo) {
    SessionFolder s;
    s.Record(1);
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 1u);
    const std::string path = RecordOf(*s.session).PathFor("Anna");
    ASSERT_EQ(std::rename(path.c_str(), (path + ".away").c_str()), 0);
    // A directory at the record's path makes the append fail, and the session has to hold the
    // answer in the meantime.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));  // nothing can be written
    s.session->Judged(Answer(2, 0));
    // The same 1 as before but from another source: the answer in the file has gone with it, and
    // the one counted is the answer waiting in memory.
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 1u);  // the file is not there
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).right, 1u);
    // rmdir removes only an empty directory, so this also shows that nothing was left inside it.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(path)));
    ASSERT_EQ(std::rename((path + ".away").c_str(), path.c_str()), 0);
    s.session->Judged(Answer(2, 0));  // writes the waiting one and this
    // One answer from the restored file, one that had waited and one just judged: 3. Reading the
    // file afterwards shows that the waiting answer was written once.
    EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(2, 0).attempts, 3u);
    EXPECT_EQ(RecordOf(*s.session).Read("Anna").size(), 3u);
}

// A record that cannot be read, or whose last line is torn, is read once and then left
// alone until it changes: asking again reads nothing.
struct Obstacle {
    // name becomes the end of the test's name, so it may hold only letters, digits and
    // underscores; make puts the obstacle at the record's path; attempts is what 7 x 8 must then
    // count.
    const char* name;
    std::function<void(const std::string& path)> make;
    std::size_t attempts;
};

class RecordAsItIs : public ::testing::TestWithParam<Obstacle> {};

TEST_P(RecordAsItIs, IsReadOnceUntilItChanges) {
    SessionFolder s;
    GetParam().make(RecordOf(*s.session).PathFor("Anna"));
    // This first question pays for the only read allowed; the count is taken after it, and ten
    // more questions must leave it unchanged.
    DaRipassareOggi(*s.session, "Anna");
    const std::size_t reads = ProgressRecord::FileReads();
    for (int i = 0; i < 5; ++i) {
        DaRipassareOggi(*s.session, "Anna");
        EXPECT_EQ(SommarioDi(*s.session, "Anna").Fact(7, 8).attempts, GetParam().attempts);
    }
    EXPECT_EQ(ProgressRecord::FileReads(), reads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordAsItIs,
    ::testing::Values(Obstacle{"AFolder",
                               [](const std::string& path) {
                                   ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
                               },
                               0},
                      Obstacle{"ALink",
                               [](const std::string& path) {
                                   // symlink does not check its target, so the case can be set up
                                   // even where that file does not exist.
                                   ASSERT_EQ(symlink("/etc/hostname", path.c_str()), 0);
                               },
                               0},
                      Obstacle{"ATornLastLine",
                               [](const std::string& path) {
                                   // The complete 7 x 8 line counts as one attempt, while the
                                   // tail, which has no newline and stops within a field, adds
                                   // none.
                                   WriteBytes(path, std::string(RecordLine::Header()) + "\n" +
                                                        RecordLine::Of(Answer(7, 8)) +
                                                        "\nAnna\t2004-03");
                               },
                               1}),
    [](const auto& row) { return std::string(row.param.name); });

// --- One judgement of the settings, one definition of the facts ----------------------------

struct SettingsCase {
    // problems is the count before mending; the two last fields are the timing expected after it.
    const char* name;
    std::int32_t min, max, secondi, linee;
    std::size_t problems;
    std::int32_t secondiPlayed, lineePlayed;
};

class SettingsJudged : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsJudged, ProblemsAreToldAndTimingMended) {
    Settings s;
    s.TabellinaMin = GetParam().min;
    s.TabellinaMax = GetParam().max;
    s.SecondiMax = GetParam().secondi;
    s.LineeSecondi = GetParam().linee;
    EXPECT_EQ(ProblemiDi(s).size(), GetParam().problems);
    // Changes s in place, and only its timing. In AllWrong the 3 problems are the range 9 to 2,
    // the seconds and the lines; afterwards timing is 8 and 10 and the range alone is still a
    // problem.
    KeepTimingUsable(s);
    EXPECT_EQ(s.SecondiMax, GetParam().secondiPlayed);
    EXPECT_EQ(s.LineeSecondi, GetParam().lineePlayed);
    EXPECT_TRUE(ProblemiDi(s).size() <= 1u);  // at most the reversed range stays
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsJudged,
                         ::testing::Values(SettingsCase{"Usual", 2, 4, 8, 10, 0, 8, 10},
                                           SettingsCase{"NoSeconds", 2, 4, 0, 10, 1, 8, 10},
                                           SettingsCase{"NegativeBoth", 2, 4, -3, -7, 2, 8, 10},
                                           SettingsCase{"Reversed", 7, 3, 8, 10, 1, 8, 10},
                                           SettingsCase{"AllWrong", 9, 2, 0, 0, 3, 8, 10}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SettingsJudged, TheSessionSaysWhatTheFileHeld) {
    SessionFolder s;
    // The fixture has already started a session, so the file is written first and Start called
    // again to have it read.
    WriteBytes(s.folder + "Numerella.Ini",
               "[PARAMETRI]\r\nSecondiMax=0\r\nTabellinaMin=9\r\nTabellinaMax=3\r\n");
    s.Start();
    ASSERT_EQ(s.session->ProblemiImpostazioni().size(), 2u);
    // rfind with position 0 is a test for how the text begins. The problem quotes the 0 of the
    // file, although the settings in use already hold the mended 8.
    EXPECT_EQ(s.session->ProblemiImpostazioni()[0].rfind("SecondiMax=0", 0), 0u);
    EXPECT_EQ(s.session->Impostazioni().SecondiMax, 8);
}

struct RangeOfFacts {
    const char* name;
    std::int32_t min, max;
    std::size_t count;
    Fatto first, last;
};

class FactsOfARange : public ::testing::TestWithParam<RangeOfFacts> {};

TEST_P(FactsOfARange, AreTheGridsTablesWithinIt) {
    const std::vector<Fatto> facts = FattiDi(GetParam().min, GetParam().max);
    // An ASSERT, so that front() and back() are never called on an empty or wrong list.
    ASSERT_EQ(facts.size(), GetParam().count);
    EXPECT_EQ(facts.front(), GetParam().first);
    EXPECT_EQ(facts.back(), GetParam().last);
    for (const auto& [a, b] : facts) {
        EXPECT_TRUE(NellaGriglia(a, b));
    }
}

// Each table has 11 facts, from 0 to 10: tables 2 to 4 give 3 x 11 = 33, and the full grid 11 x 11
// = 121. Reversed ends count as if swapped, and ends outside 0 to 10 are brought to the nearest
// table. In the last row, max - min would overflow an int32.
INSTANTIATE_TEST_SUITE_P(
    Cases, FactsOfARange,
    ::testing::Values(RangeOfFacts{"Default", 2, 4, 33, {2, 0}, {4, 10}},
                      RangeOfFacts{"Reversed", 4, 2, 33, {2, 0}, {4, 10}},
                      RangeOfFacts{"AboveTen", 12, 15, 11, {10, 0}, {10, 10}},
                      RangeOfFacts{"BelowZero", -5, 0, 11, {0, 0}, {0, 10}},
                      RangeOfFacts{"Everything", INT_MIN, INT_MAX, 121, {0, 0}, {10, 10}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FactsOfARange, TheGameAsksATableAboveTenAsTen) {
    // The factor asked is brought down to 10, which agrees with the AboveTen row; NellaGriglia
    // brings nothing into range and simply refuses 11 or -1.
    EXPECT_EQ(FattoreChiesto(12), 10);
    EXPECT_EQ(FattoreChiesto(7), 7);
    EXPECT_FALSE(NellaGriglia(11, 3));
    EXPECT_FALSE(NellaGriglia(3, -1));
}

}  // namespace
