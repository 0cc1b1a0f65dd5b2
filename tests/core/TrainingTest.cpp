// The training rules, driven headless through a recording window.
#include "Asked.h"
#include "game/TrainingRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <map>

#include "GameFake.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;
using NumerellaTest::Crlf;
using NumerellaTest::ReadBytes;

// Stands in for the window. Texts and captions overwrite the last value, while the calls whose
// order matters also append to log, so a test can check either the final state or the sequence.
// SetRow, SetTileCaption and the two counters leave no entry in log.
class RecordingTraining : public TrainingEffects {
  public:
    std::vector<std::string> log;  // "row:3:on", "tiles", "text:..", "wait:1", ...
    std::map<int, std::string> rowText;
    std::map<int, bool> rowShown;
    // Indexed directly by tile number, so n must lie between 0 and 10.
    std::string tiles[11];
    std::string question, esatti, errati;
    std::vector<std::string> errors;
    NumerellaTest::EventQueue queued;
    // Empty unless a test sets it. It runs inside Wait, which lets a test act while the rules are
    // in the middle of a pause.
    std::function<void(double)> onWait;

    void SetRow(std::int32_t n, const std::string& text, Rgb) override { rowText[n] = text; }
    void SetRowVisible(std::int32_t n, bool on) override {
        rowShown[n] = on;
        log.push_back("row:" + std::to_string(n) + (on ? ":on" : ":off"));
    }
    void SetTileCaption(std::int32_t n, const std::string& c) override { tiles[n] = c; }
    void ShowTiles() override { log.push_back("tiles"); }
    void ShowQuestionArea() override { log.push_back("area"); }
    void SetQuestionText(const std::string& t) override {
        question = t;
        log.push_back("text:" + t);
    }
    void SetEsatti(const std::string& t) override { esatti = t; }
    void SetErrati(const std::string& t) override { errati = t; }
    // The entry is logged before the queued event runs, so whatever that event logs comes after
    // it. An event that clicks a tile re-enters the rules from within this call.
    void ProcessPendingEvents() override {
        log.push_back("events");
        queued.RunNext();
    }
    // No time passes here. Seconds are logged as whole milliseconds, so a pause of 1.0 becomes
    // "wait:1000".
    void Wait(double s) override {
        log.push_back("wait:" + std::to_string(static_cast<int>(s * 1000)));
        if (onWait) {
            onWait(s);
        }
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

// A program run's training: a recording window, a fixed date (1 March 2004) and a log
// folder of its own; the second factors come from a script, then from the generator.
struct Training {
    // Declared first and so destroyed last: the folder is removed only after the rules and the
    // session that use it are gone.
    QTemporaryDir dir;
    RecordingTraining window;
    // Shared with the environment of each session, so a Restart carries on with the same script
    // and random sequence instead of starting them again.
    std::shared_ptr<Generator> generator = std::make_shared<Generator>();
    std::deque<int> script;
    std::unique_ptr<Session> session;
    std::unique_ptr<TrainingRules> rules;
    std::string logFolder;
    std::string name;

    explicit Training(const std::string& player = "Anna", std::vector<int> factors = {}) {
        // A fixed seed makes the factors drawn after the script the same on each run.
        generator->Randomize(7);
        script.assign(factors.begin(), factors.end());
        // A scripted factor is returned as it is, without a check against lo and hi, so a script
        // must hold values the rules could have drawn. The hook captures this and is therefore
        // tied to the life of this object.
        generator->draw = [this](std::int64_t lo, std::int64_t hi) -> std::int32_t {
            if (script.empty()) {
                generator->draw = nullptr;  // from here on the generator draws itself
                return generator->RandomRange(lo, hi);
            }
            const int v = script.front();
            script.pop_front();
            return v;
        };
        // Must be set before Restart, which builds the session on this folder.
        logFolder = Folder();
        Restart(player);
    }
    // A new program run on the same day: the same folder, state afresh.
    void Restart(const std::string& player = "Anna") {
        // The rules were built on the old session, so they go first, while that session still
        // exists. The member order gives the same sequence at destruction.
        rules.reset();
        GameEnvironment env;
        // The fixed clock keeps the date in the log's name at 20040301, so a second run finds the
        // file of the first.
        env.now = [] { return NumerellaTest::FixedStart(); };
        env.generator = generator;
        session = std::make_unique<Session>(NumerellaTest::FilesIn(logFolder), env);
        rules = std::make_unique<TrainingRules>(window, *session, session->Environment(), player);
        // Kept because LogPath needs the player's name to work out the file.
        name = player;
    }
    // Ends in a slash because tests append file names to it directly. It is always the temporary
    // folder itself, even when a test has pointed logFolder elsewhere.
    std::string Folder() const { return dir.path().toStdString() + "/"; }
    std::string LogPath() const { return TrainingOf(*session).PathFor(name); }
    std::string LogBytes() const { return ReadBytes(LogPath()); }
    // The tile that carries the product asked (tile n carries n x table).
    void AnswerRight() { rules->PnNumero0Click(rules->Fattore2()); }
    // Tile 1 carries the table itself, which is wrong for any factor but 1; in that case tile 2 is
    // clicked. For 7 x 5 the answer given is 7.
    void AnswerWrong() { rules->PnNumero0Click(rules->Fattore2() == 1 ? 2 : 1); }
};

// PnNumero0Click runs the verdict, the pause and the next question before it returns, so the
// checks after the click already see question 2. Only its number is compared, because the script
// holds one factor and the next comes from the generator.
TEST(TrainingRules, TheExampleOfTableSeven) {
    Training t("Anna", {3});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(5);  // "Tabellina del  7"
    EXPECT_EQ(t.rules->Tabellina(), 7);
    EXPECT_EQ(t.window.question, "  1)   7 x  3 = ");
    EXPECT_FALSE(t.window.rowShown[3]);  // the answer's row is hidden
    EXPECT_EQ(t.window.tiles[3], " 21");
    t.rules->PnNumero0Click(3);
    EXPECT_EQ(t.rules->Righe(), std::vector<std::string>{"  1)   7 x  3 =  21  - OK!"});
    EXPECT_EQ(t.window.esatti, "(Risultati esatti: 1)");
    EXPECT_EQ(t.window.rowText[3], " 7 x  3 =  21");
    // The verdict shows for a second, then the next question.
    const auto& log = t.window.log;
    const auto verdict = std::find(log.begin(), log.end(), "text:  1)   7 x  3 =  21  - OK!");
    ASSERT_NE(verdict, log.end());
    EXPECT_EQ(std::find(verdict, log.end(), "wait:1000") - verdict, 2);  // events, then wait
    EXPECT_EQ(t.window.question.substr(0, 6), "  2)  ");
}

TEST(TrainingRules, AWrongAnswerIsCountedApart) {
    Training t("Anna", {4});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(0);  // table 2
    t.rules->PnNumero0Click(9);   // " 18" for 2 x 4
    // The line shows the product that was clicked, 18, and not the right one, 8.
    EXPECT_EQ(t.rules->Righe(), std::vector<std::string>{"  1)   2 x  4 =  18  - ATTENZIONE!"});
    EXPECT_EQ(t.window.errati, "(Risultati errati: 1)");
    // Still empty rather than a count of 0: a wrong answer leaves the other caption untouched.
    EXPECT_EQ(t.window.esatti, "");
    EXPECT_EQ(t.rules->Errati(), 1);
}

TEST(TrainingRules, TheRevealHidesThenShowsEveryRowInOrder) {
    Training t;
    t.rules->FormActivate();
    t.rules->ComboBox1Change(1);
    std::vector<std::string> steps;
    for (const auto& e : t.window.log) {
        // A prefix test: rfind from position 0 can match only at the start. Question texts, area
        // and event entries are dropped, leaving just the reveal.
        if (e.rfind("row:", 0) == 0 || e.rfind("wait:", 0) == 0 || e == "tiles") {
            steps.push_back(e);
        }
    }
    std::vector<std::string> expected;
    for (int n = 0; n <= 10; ++n) {
        expected.insert(expected.end(), {"row:" + std::to_string(n) + ":off", "wait:15"});
    }
    for (int n = 0; n <= 10; ++n) {
        expected.insert(expected.end(), {"row:" + std::to_string(n) + ":on", "wait:40"});
    }
    expected.push_back("tiles");
    // The asked row is hidden last, after the tiles appear; otherwise the reveal would leave the
    // answer on show.
    expected.push_back("row:" + std::to_string(t.rules->Fattore2()) + ":off");
    EXPECT_EQ(steps, expected);
}

TEST(TrainingRules, NoFactorTwiceWithinSixAndNoZeroAmongTheFirstFive) {
    Training t;
    std::vector<int> asked;
    t.rules->FormActivate();
    t.rules->ComboBox1Change(0);
    // Answers are wrong when q is a multiple of 3 and right otherwise, so the spacing of factors
    // is checked across both outcomes.
    for (int q = 0; q < 400; ++q) {
        asked.push_back(t.rules->Fattore2());
        if (q == 100) {
            t.rules->ComboBox1Change(4);  // a new table in between
            // The question just abandoned was recorded above and its replacement is recorded here:
            // an unanswered question counts towards the spacing too.
            asked.push_back(t.rules->Fattore2());
        }
        if (q == 200) {  // closing and opening again
            t.rules->FormDeactivate();
            t.rules->FormActivate();
        }
        (q % 3 ? t.AnswerRight() : t.AnswerWrong());
    }
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NE(asked[i], 0) << "question " << i + 1;
    }
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // Compares each question with the five after it, so any six in a row must differ: question
        // 1 is checked against 2 to 6.
        for (std::size_t j = i + 1; j < asked.size() && j < i + 6; ++j) {
            ASSERT_NE(asked[i], asked[j]) << "questions " << i + 1 << " and " << j + 1;
        }
    }
}

TEST(TrainingRules, TheThousandthQuestionIsNumberedWithItsLastThreeDigits) {
    Training t;
    t.rules->FormActivate();
    t.rules->ComboBox1Change(3);
    // 999 answers leave question 1000 open, and its number is shown as 000.
    for (int q = 1; q < 1000; ++q) {
        t.AnswerRight();
    }
    EXPECT_EQ(t.window.question.substr(0, 4), "000)");
    EXPECT_EQ(t.rules->Esatti(), 999);
}

TEST(TrainingRules, ANewTableAbandonsTheOpenQuestion) {
    Training t("Anna", {3, 5});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(0);
    t.rules->ComboBox1Change(2);  // table 4 while "  1)   2 x  3 = " is open
    // The number is still 1, since the abandoned question was neither logged nor counted; only the
    // factor moved on, from 3 to 5.
    EXPECT_EQ(t.window.question, "  1)   4 x  5 = ");
    EXPECT_TRUE(t.rules->Righe().empty());
    EXPECT_EQ(t.rules->Esatti() + t.rules->Errati(), 0);
    // Choosing the same table again changes nothing.
    const auto before = t.window.log.size();
    t.rules->ComboBox1Change(2);
    EXPECT_EQ(t.window.log.size(), before + 1);  // only the question area shown again
}

TEST(TrainingRules, AClickDuringThePauseAnswersTheNextQuestion) {
    Training t("Anna", {3, 6});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(5);  // table 7
    // Clicked during the one-second pause: it waits in the queue and runs when the next
    // question lets events run, with InAttesa already true again.
    t.window.onWait = [&](double s) {
        // The count limits this to the pause after the first answer. Without it, the pause after
        // the second answer would queue another click, and so on.
        if (s == 1.0 && t.rules->Esatti() == 1) {
            t.window.queued.push_back({[&] { t.rules->PnNumero0Click(6); }});
        }
    };
    // The queued click runs nested inside this call, so both answers are in when it returns.
    t.rules->PnNumero0Click(3);
    EXPECT_EQ(t.rules->Esatti(), 2);
    EXPECT_EQ(t.rules->Righe().back(), "  2)   7 x  6 =  42  - OK!");
}

// Index 10 means table 10 + 2 = 12. Rows and tiles use 12, but the first factor of the question is
// held at 10, so the tile with the asked factor shows 48 while the product is 40.
TEST(TrainingRules, ATableAboveTenAsksTenTimes) {
    Training t("Anna", {4});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(10);  // table 12, only from a hand-edited setting
    EXPECT_EQ(t.window.tiles[4], " 48");
    EXPECT_EQ(t.window.rowText[4], "12 x  4 =  48");
    EXPECT_EQ(t.window.question, "  1)  10 x  4 = ");
    t.rules->PnNumero0Click(4);  // 48 is not 10 x 4
    EXPECT_EQ(t.rules->Errati(), 1);
}

TEST(TrainingLists, OneEntryForEachTableFromTwo) {
    // Tables 2 to 10 make nine entries. Starting at 2 is why a combo box index is always two less
    // than its table.
    EXPECT_EQ(ElencoTabelline(10).size(), 9u);
    EXPECT_EQ(ElencoTabelline(10).front(), "Tabellina del  2");
    EXPECT_EQ(ElencoTabelline(10).back(), "Tabellina del 10");
    EXPECT_EQ(ElencoTabelline(2), std::vector<std::string>{"Tabellina del  2"});
    EXPECT_TRUE(ElencoTabelline(1).empty());
}

struct ColourCase {
    int table, row;
    Rgb colour;
};
class RowColours : public ::testing::TestWithParam<ColourCase> {};
TEST_P(RowColours, FollowTheTableAndTheRowModulo256) {
    EXPECT_EQ(ColoreRiga(GetParam().table, GetParam().row), GetParam().colour);
}
// The values fit red = 9 x (table + row), green = 125 + 12 x row and blue = 255 - 6 x table, each
// modulo 256. Table 30, row 10 gives red 360, which wraps to 104; table 50 gives blue -45, which
// wraps to 211.
INSTANTIATE_TEST_SUITE_P(
    Tables, RowColours,
    ::testing::Values(ColourCase{2, 0, {18, 125, 243}}, ColourCase{2, 10, {108, 245, 243}},
                      ColourCase{10, 0, {90, 125, 195}}, ColourCase{10, 10, {180, 245, 195}},
                      ColourCase{30, 10, {104, 245, 75}}, ColourCase{50, 0, {194, 125, 211}}));

// --- The log ---------------------------------------------------------------------------

const std::string kSep(20, '_');

TEST(TrainingLog, TwoOpeningsAndARestartOnOneDay) {
    Training t("Anna", {3, 5, 4});
    t.rules->FormActivate();
    t.rules->ComboBox1Change(5);
    t.AnswerRight();  // 7 x 3
    t.AnswerWrong();  // 7 x 5
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogPath(), t.Folder() + "Training-Anna-20040301.log");
    const std::string first =
        Crlf({"  1)   7 x  3 =  21  - OK!", "  2)   7 x  5 =   7  - ATTENZIONE!", kSep});
    EXPECT_EQ(t.LogBytes(), first);
    // An opening without answers adds no second separator.
    t.rules->FormActivate();
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogBytes(), first);
    // The next program run the same day goes on in the same file, numbering afresh.
    t.Restart("Anna");
    t.rules->FormActivate();
    t.rules->ComboBox1Change(0);
    t.AnswerRight();
    // Read back from the rules because the test does not fix the factor asked after the restart.
    const std::string line = t.rules->Righe().back();
    EXPECT_EQ(line.substr(0, 6), "  1)  ");
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogBytes(), first + Crlf({line, kSep}));
}

// The separator closes off existing lines only; with no lines at all, none is written.
TEST(TrainingLog, AnOpeningWithNothingToLogWritesAnEmptyFile) {
    Training t;
    t.rules->FormActivate();
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogBytes(), "");
}

TEST(TrainingLog, ReadsAnyLineEndAndKeepsTheSeparatorRule) {
    Training t;
    // The file is put in place after the session exists but before FormActivate, which is when the
    // log is read.
    QFile f(QString::fromStdString(t.LogPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Covers a lone CR, a lone LF and a last line without an end. The closing rewrites all of them
    // with the same line end.
    f.write("uno\rdue\nFINE");  // no separator at its end: a closing adds one
    f.close();
    t.rules->FormActivate();
    EXPECT_EQ(TrainingOf(*t.session).Lines(), (std::vector<std::string>{"uno", "due", "FINE"}));
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogBytes(), Crlf({"uno", "due", "FINE", kSep}));
}

// The slash and the colon become underscores in the file name only; the caption keeps the name as
// given. An empty name is accepted and leaves two hyphens in a row.
TEST(TrainingLog, ANameThatAFileNameCannotHoldStaysInTheFolder) {
    Training t("a/b:c");
    EXPECT_EQ(t.LogPath(), t.Folder() + "Training-a_b_c-20040301.log");
    EXPECT_EQ(t.rules->LbNomeCaption(), "Ripasso di a/b:c");
    Training empty("");
    EXPECT_EQ(empty.LogPath(), empty.Folder() + "Training--20040301.log");
    EXPECT_EQ(empty.rules->LbNomeCaption(), "Ripasso di ");
}

TEST(TrainingLog, LinesThatCannotBeWrittenWaitForTheNextClosing) {
    Training t("Anna", {3});
    t.logFolder = t.Folder() + "log/";
    // The session must be rebuilt to pick up the new folder, which exists once this returns, as
    // the removal below requires.
    t.Restart();
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(t.logFolder)));  // gone: the write fails
    t.rules->FormActivate();
    t.rules->ComboBox1Change(5);
    t.AnswerRight();
    t.rules->FormDeactivate();
    // The log, then the progress record kept in the same folder, each told once.
    ASSERT_EQ(t.window.errors.size(), 2u);
    EXPECT_EQ(t.window.errors[0], "Cannot create file " + t.LogPath());
    EXPECT_EQ(t.window.errors[1], "Cannot create file " + RecordOf(*t.session).PathFor("Anna"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(t.logFolder)));
    t.rules->FormActivate();
    t.rules->FormDeactivate();
    // One separator although the form was closed twice: the failed closing leaves no extra one
    // behind.
    EXPECT_EQ(t.LogBytes(), Crlf({"  1)   7 x  3 =  21  - OK!", kSep}));
    EXPECT_EQ(t.window.errors.size(), 2u);
}

TEST(TrainingLog, ALogThatCannotBeReadIsNeverOverwritten) {
    Training t("Anna", {3});
    const QString path = QString::fromStdString(t.LogPath());
    // A directory at the log's own path makes the read fail while the path still exists, unlike a
    // missing log, which counts as empty.
    ASSERT_TRUE(QDir().mkdir(path));  // something in the way that cannot be read
    t.rules->FormActivate();
    ASSERT_EQ(t.window.errors.size(), 1u);
    // Only the start of the message is compared; the rest is left open.
    EXPECT_EQ(t.window.errors[0].rfind("Cannot read file ", 0), 0u);
    t.rules->ComboBox1Change(5);
    t.AnswerRight();
    t.rules->FormDeactivate();
    EXPECT_TRUE(QFileInfo(path).isDir());  // left as it was
    ASSERT_TRUE(QDir().rmdir(path));
    t.rules->FormActivate();  // nothing in the way now: the kept lines are written
    t.rules->FormDeactivate();
    EXPECT_EQ(t.LogBytes(), Crlf({"  1)   7 x  3 =  21  - OK!", kSep}));
}

}  // namespace
