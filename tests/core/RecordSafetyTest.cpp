// The files added beside the old ones (the progress record, the training log, the export,
// the sounds) and two copies of the program on the same files, against real obstacles:
// named pipes, symbolic links, full disks, garbage and a second process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "Asked.h"
#include "FileSizeLimit.h"
#include "GameFake.h"
#include "SilentTraining.h"
#include "game/TrainingRules.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"
#include "store/ProgressExport.h"
#include "store/ProgressRecord.h"
#include "store/SoundFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::FileSizeLimit;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

// The time and the duration are fixed, so that the tests below can compare whole lines of the file
// byte for byte.
Attempt Try(const std::string& who, int a, int b, Esito e = Esito::Giusta) {
    Attempt t{who, NumerellaTest::FixedStart(), false, a, b, std::nullopt, e, 1500};
    if (e != Esito::Scaduta) {
        t.answer = e == Esito::Giusta ? a * b : a * b + 1;
    }
    return t;
}

// The pairs of the attempts read back, "7x8" each.
std::vector<std::string> Facts(const std::vector<Attempt>& attempts) {
    // The order of the attempts is kept, so comparing two of these lists checks the sequence as
    // well as the contents.
    std::vector<std::string> out;
    for (const Attempt& t : attempts) {
        out.push_back(std::to_string(t.a) + "x" + std::to_string(t.b));
    }
    return out;
}

// Qt gives an empty target for something that is not a link, so this is also false when a save has
// replaced the link with an ordinary file.
bool IsLinkTo(const std::string& link, const std::string& target) {
    return QFileInfo(QString::fromStdString(link)).symLinkTarget() ==
           QFileInfo(QString::fromStdString(target)).absoluteFilePath();
}

// The members are public because the obstacles below, which are plain lambdas, reach them through
// a Folder reference. The size limit is declared last and so is destroyed first, before the
// temporary folder is removed.
class Folder : public ::testing::Test {
  public:
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    ProgressRecord record{folder};
    std::unique_ptr<FileSizeLimit> limit;
    // Fails if the name is already taken, so a file in that place has to be moved away first. The
    // ASSERT leaves only this helper; the calling test goes on.
    void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
    void Link(const std::string& target, const std::string& link) {
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    }
};

// --- Named pipes: refused at once, never waited on ------------------------------------------

TEST_F(Folder, ANamedPipeInTheRecordsPlaceIsRefusedWithoutWaiting) {
    Fifo(record.PathFor("Anna"));
    // Opening a pipe for writing normally blocks until somebody reads from it, so an append that
    // simply opened the path would hang here instead of returning the error.
    EXPECT_EQ(record.Append(Try("Anna", 7, 8)), CannotCreate(record.PathFor("Anna")));
    EXPECT_EQ(record.Read("Anna").size(), 1u);  // the waiting line, not the pipe
    // Reading line by line and reading the whole file must both say unreadable, which is not the
    // same as a file that is missing or empty.
    EXPECT_EQ(ForEachLine(record.PathFor("Anna"), [](std::string_view) {}), ReadStatus::Unreadable);
    EXPECT_EQ(ReadOnlyFile(record.PathFor("Anna")).Status(), ReadStatus::Unreadable);
}

TEST_F(Folder, EveryWholeFileSaveRefusesANamedPipeAndLeavesIt) {
    for (const char* name : {"Numerella.HoF", "Training-Anna-20040301.log", "export.csv"}) {
        Fifo(folder + name);
        EXPECT_TRUE(SaveWholeFile(folder + name, "x\r\n")) << name;
        struct stat st {};
        // lstat looks at the name itself. Finding a pipe there still shows that the save did not
        // put a new file in its place.
        ASSERT_EQ(lstat((folder + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
    }
}

// --- Garbage hides nothing ----------------------------------------------------------------

TEST_F(Folder, GarbageInTheRecordHidesNothingAfterIt) {
    ASSERT_FALSE(record.Append(Try("Anna", 2, 3)));
    // The lengths are given because the literals contain NUL bytes, at which a plain conversion
    // would stop. The garbage ends with a newline, the good 4 x 5 line follows, and the last five
    // bytes are a torn line with no end.
    std::ofstream(record.PathFor("Anna"), std::ios::binary | std::ios::app)
        << std::string("\0\0\0\xFF\xFE garbage\r", 14) << std::string(3000, '\0') << "\n"
        << "Anna\t2004-03-01 19:05:07\tgioco\t4\t5\t20\tgiusta\t900\n"
        << std::string("\0torn", 5);
    // This line can be read back only if the torn bytes before it are ended first.
    ASSERT_FALSE(record.Append(Try("Anna", 6, 7)));
    EXPECT_EQ(Facts(record.Read("Anna")), (std::vector<std::string>{"2x3", "4x5", "6x7"}));
}

TEST_F(Folder, ALongRecordIsReadAcrossThePiecesItIsReadIn) {
    std::string bytes = std::string(RecordLine::Header()) + "\r\n";
    for (int i = 0; i < 20000; ++i) {
        // The factors stay within 2 to 10 and 0 to 10, so no line is refused for its values. LF
        // and CRLF alternate, and the lines differ in length, so the pieces end at varying places
        // within a line.
        bytes += RecordLine::Of(Try("Anna", 2 + i % 9, i % 11)) + (i % 2 ? "\r\n" : "\n");
    }
    WriteBytes(record.PathFor("Anna"), bytes);
    const std::vector<Attempt> back = record.Read("Anna");
    // A line lost or cut where two pieces meet would change this count. The last index, 19999,
    // gives 3 x 1, which also shows that the end of the file was reached.
    ASSERT_EQ(back.size(), 20000u);
    EXPECT_EQ(back[19999].a, 2 + 19999 % 9);
    EXPECT_EQ(back[19999].b, 19999 % 11);
}

// --- A record that cannot be written loses nothing ------------------------------------------

struct Obstacle {
    const char* name;
    // Makes the file impossible to write. Its partner has to undo this completely and bring back
    // the file with its first line, which the test expects to find at the end.
    std::function<void(Folder&, const std::string& path)> put;
    std::function<void(Folder&, const std::string& path)> remove;
};

// Takes only the parameter interface beside Folder, because TestWithParam would bring in a second
// Test base.
class RecordObstacles : public Folder, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(RecordObstacles, LinesWaitAndAreWrittenInOrderWhenItCan) {
    const Obstacle& o = GetParam();
    const std::string path = record.PathFor("Anna");
    // The file must exist before the obstacle comes: two of the obstacles rename it, and the third
    // measures its size.
    ASSERT_FALSE(record.Append(Try("Anna", 2, 2)));
    o.put(*this, path);
    EXPECT_EQ(record.Append(Try("Anna", 3, 3)), CannotCreate(path));
    EXPECT_EQ(record.Append(Try("Anna", 4, 4, Esito::Scaduta)), CannotCreate(path));
    // The answers that wait are shown after what the file holds, and the trouble is told
    // once.
    const std::vector<std::string> shown = Facts(record.Read("Anna"));
    // Two and not three, because with a folder or a pipe in the way the 2 x 2 line cannot be read,
    // while with a full disk it can. It also makes stepping back two places from the end valid.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()),
              (std::vector<std::string>{"3x3", "4x4"}));
    EXPECT_EQ(record.TakeTrouble(), CannotCreate(path));
    // Taking the trouble clears it, so the second call has nothing to give although the lines are
    // still waiting.
    EXPECT_EQ(record.TakeTrouble(), std::nullopt);
    o.remove(*this, path);
    // One append that succeeds writes the waiting lines first and then its own, which is what
    // keeps 3 x 3 and 4 x 4 before 5 x 5.
    ASSERT_FALSE(record.Append(Try("Anna", 5, 5)));
    EXPECT_EQ(record.TakeTrouble(), std::nullopt);
    // On the full disk a part of 3 x 3 had already reached the file. It is written again in full,
    // and the torn part is not counted as an attempt.
    EXPECT_EQ(Facts(record.Read("Anna")), (std::vector<std::string>{"2x2", "3x3", "4x4", "5x5"}));
    // Every line in the file is whole (a torn one was ended before the next).
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.back(), '\n');
    // The newline at the front of the searched text shows that the line begins on its own and does
    // not hang on to a torn one.
    EXPECT_NE(bytes.find("\nAnna\t2004-03-01 19:05:07\tgioco\t3\t3\t9\tgiusta\t1500\n"),
              std::string::npos);
}

// For the full disk the limit is the present size plus 20 bytes, while the 3 x 3 line takes 49
// with its newline: the write breaks off inside the date and time.
INSTANTIATE_TEST_SUITE_P(
    FileCannotBeWritten, RecordObstacles,
    ::testing::Values(
        Obstacle{"folderInItsPlace",
                 [](Folder&, const std::string& p) {
                     // The real file is set aside, not deleted, so that its first line can come
                     // back later.
                     QFile::rename(QString::fromStdString(p), QString::fromStdString(p + ".away"));
                     QDir().mkdir(QString::fromStdString(p));
                 },
                 [](Folder&, const std::string& p) {
                     // Works only on an empty folder, so nothing may have been written inside it.
                     // It also comes before the rename, because QFile::rename does not overwrite
                     // what is in its way.
                     QDir().rmdir(QString::fromStdString(p));
                     QFile::rename(QString::fromStdString(p + ".away"), QString::fromStdString(p));
                 }},
        Obstacle{"namedPipeInItsPlace",
                 [](Folder& f, const std::string& p) {
                     QFile::rename(QString::fromStdString(p), QString::fromStdString(p + ".away"));
                     f.Fifo(p);
                 },
                 [](Folder&, const std::string& p) {
                     // The pipe has to go first, for the same reason: the rename back needs a free
                     // name.
                     QFile::remove(QString::fromStdString(p));
                     QFile::rename(QString::fromStdString(p + ".away"), QString::fromStdString(p));
                 }},
        Obstacle{"diskFullMidLine",
                 [](Folder& f, const std::string& p) {
                     // Room for half a line: the write tears it.
                     f.limit = std::make_unique<FileSizeLimit>(
                         static_cast<rlim_t>(QFileInfo(QString::fromStdString(p)).size() + 20));
                 },
                 [](Folder& f, const std::string&) { f.limit.reset(); }}),
    [](const ::testing::TestParamInfo<Obstacle>& p) { return std::string(p.param.name); });

TEST_F(Folder, ANameTooLongForAFileNameKeepsItsAnswersAndSaysSo) {
    // 300 bytes are more than the 255 that common Linux file systems allow in one name. The file
    // can never be made, so the answer read back comes from the lines that wait.
    const std::string name(300, 'a');
    EXPECT_TRUE(record.Append(Try(name, 7, 8)));
    EXPECT_EQ(record.Read(name).size(), 1u);
    EXPECT_TRUE(record.TakeTrouble());
}

// The child is told once per game, after the report, never during a question.
TEST(RecordTrouble, TheGameTellsItOnceAfterTheReport) {
    NumerellaTest::ProgramRun run({}, "Anna");
    // This is the record the running game itself uses, so the lines waiting in memory can be seen
    // through it.
    const ProgressRecord& record = RecordOf(*run.session);
    // A folder in the record's place: no answer can be written.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(record.PathFor("Anna"))));
    run.Play();
    run.AnswerRight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::string error = CannotCreate(record.PathFor("Anna"));
    // Ten appends fail during the game, but exactly one message may reach the window.
    EXPECT_EQ(run.window.errors, std::vector<std::string>{error});
    const auto& log = run.window.log;
    const auto report = std::find(log.begin(), log.end(), "report");
    const auto told = std::find(log.begin(), log.end(), "error:" + error);
    // The positions in the window's log give the order. A message missing from the log would be
    // found at its end and pass here, but the check of the errors above already covers that case.
    EXPECT_LT(report, told);
    EXPECT_EQ(record.Read("Anna").size(), 10u);  // nothing lost: all ten wait
    // The folder goes: the next answer writes all eleven in order.
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(record.PathFor("Anna"))));
    run.PlayAgain();
    // The factors are read when clicking, so the answer is right whatever question the new game
    // has posed.
    run.ClickAfter(0, run.rules->Fattore1() * run.rules->Fattore2());
    EXPECT_TRUE(record.Waiting("Anna").empty());
    // A new record has no waiting lines of its own, so the eleven attempts it finds, ten old and
    // one new, must come from the file.
    ProgressRecord reread(run.Folder());
    EXPECT_EQ(reread.Read("Anna").size(), 11u);
}

// --- Symbolic links: nothing is written through one --------------------------------------------

TEST_F(Folder, NoFileIsWrittenThroughASymbolicLink) {
    const std::string elsewhere = folder + "elsewhere/";
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(elsewhere)));
    const std::string victim = elsewhere + "passwd";
    const std::string secret = "root:x:0:0:root:/root:/bin/bash\n";
    WriteBytes(victim, secret);
    struct Writer {
        const char* what;
        std::string path;
        std::function<bool()> write;  // true when it reported a failure
    };
    const std::string hof = folder + "Numerella.HoF";
    // Each writer is run through its own way of saving, with the link placed at the very name it
    // writes to.
    std::vector<Writer> writers = {
        {"settings", folder + "Numerella.Ini",
         [&] {
             return IniFile(folder + "Numerella.Ini")
                 .WriteString("GIOCATORI", "LastPlayer", "Anna")
                 .has_value();
         }},
        {"hall of fame", hof,
         [&] {
             HallOfFame h(hof);
             h.Load();
             h.Add(HallOfFameLine::Of("Anna", 38047.5, "19:05:07", 100));
             return h.Save().has_value();
         }},
        {"game log", folder + "Numerella-Anna-20040301-19.05.07.log",
         [&] {
             return SaveWholeFile(folder + "Numerella-Anna-20040301-19.05.07.log", "x").has_value();
         }},
        {"export", folder + "progressi-Anna.csv",
         [&] { return SaveWholeFile(folder + "progressi-Anna.csv", ProgressCsv({})).has_value(); }},
        {"progress record", record.PathFor("Anna"),
         [&] { return record.Append(Try("Anna", 7, 8)).has_value(); }},
    };
    for (const Writer& w : writers) {
        Link(victim, w.path);
        EXPECT_TRUE(w.write()) << w.what;
        // The link must still be there: a save that renamed a new file over it would leave the
        // target alone but destroy the user's link.
        EXPECT_TRUE(IsLinkTo(w.path, victim)) << w.what;
        EXPECT_EQ(ReadBytes(victim), secret) << w.what;
    }
    // A link to a file that does not exist yet creates nothing there.
    const std::string dangling = folder + "Training-Bea-20040301.log";
    // Opening a path to create it normally follows a dangling link and makes the file it points
    // to, so an unchanged target is not enough of a check; this one has to stay absent.
    Link(elsewhere + "nuovo.log", dangling);
    EXPECT_TRUE(SaveWholeFile(dangling, "x\r\n"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(elsewhere + "nuovo.log")));
    ProgressRecord nowhere(folder);
    Link(elsewhere + "nuovo.tsv", nowhere.PathFor("Bea"));
    EXPECT_TRUE(nowhere.Append(Try("Bea", 2, 2)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(elsewhere + "nuovo.tsv")));
}

// --- The training log ------------------------------------------------------------------------

struct TrainingRun {
    // The rules are built from the window and the session and are declared after them, so they are
    // destroyed before either. The folder comes first and is removed last.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    NumerellaTest::SilentTraining window;
    std::unique_ptr<Session> session;
    std::unique_ptr<TrainingRules> rules;
    TrainingRun() {
        GameEnvironment env;
        env.now = [] { return NumerellaTest::FixedStart(); };
        env.generator = std::make_shared<Generator>();
        env.generator->Randomize(3);
        session = std::make_unique<Session>(NumerellaTest::FilesIn(folder), env);
        rules = std::make_unique<TrainingRules>(window, *session, session->Environment(), "Anna");
    }
    std::string LogPath() const { return TrainingOf(*session).PathFor("Anna"); }
    const ProgressRecord& record() const { return RecordOf(*session); }
    // A whole visit to the training window: open, choose a table, answer, close. Index 1 is table
    // 3 because the list starts at 2, and clicking the second factor is the right answer.
    void OneRightAnswer() {
        rules->FormActivate();
        rules->ComboBox1Change(1);  // table 3
        rules->PnNumero0Click(rules->Fattore2());
        rules->FormDeactivate();
    }
};

TEST(TrainingLog, ANulCostsNoLineItIsKeptBeside) {
    TrainingRun t;
    // The first literal is 29 bytes long: 28 for the line with its CRLF and one NUL, which then
    // stands right before the second line. The length is needed to keep that NUL.
    const std::string damaged = std::string("  1)   3 x  2 =   6  - OK!\r\n\0", 29) +
                                "  2)   3 x  4 =  12  - OK!\r\n" + std::string(20, '_') + "\r\n";
    WriteBytes(t.LogPath(), damaged);
    t.OneRightAnswer();
    // The damaged log is kept whole, byte for byte, beside the new one, so the second line can
    // still be found there.
    EXPECT_EQ(ReadBytes(t.LogPath() + ".bak"), damaged);
    const std::string log = ReadBytes(t.LogPath());
    EXPECT_EQ(log.rfind("  1)   3 x  2 =   6  - OK!\r\n", 0), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);  // the old line, the new, the rule
    // The damage is dealt with silently: with the copy kept, the child is shown no error.
    EXPECT_TRUE(t.window.errors.empty());
}

TEST(TrainingLog, ALinkInTheLogsPlaceIsNeitherFollowedNorReplaced) {
    TrainingRun t;
    const std::string target = t.folder + "altro.txt";
    WriteBytes(target, "mine\n");
    ASSERT_EQ(symlink(target.c_str(), t.LogPath().c_str()), 0);
    t.OneRightAnswer();
    // Two checks for two wrong ways: writing through the link would change this text, and saving
    // over it would make the next check fail.
    EXPECT_EQ(ReadBytes(target), "mine\n");
    EXPECT_TRUE(IsLinkTo(t.LogPath(), target));
    // A link is a log that cannot be read: told at the opening, and never written over.
    ASSERT_FALSE(t.window.errors.empty());
    EXPECT_EQ(t.window.errors[0].rfind("Cannot read file " + t.LogPath(), 0), 0u)
        << t.window.errors[0];
}

TEST(TrainingLog, AnswersTheRecordCouldNotTakeAreToldAtClosing) {
    TrainingRun t;
    // Only the record's place is blocked here; the training log can be written as usual.
    ASSERT_EQ(mkfifo(t.record().PathFor("Anna").c_str(), 0600), 0);
    t.rules->FormActivate();
    t.rules->ComboBox1Change(1);
    t.rules->PnNumero0Click(t.rules->Fattore2());
    // The factor is asked for again, because the first right answer has made way for another
    // question.
    t.rules->PnNumero0Click(t.rules->Fattore2());
    EXPECT_TRUE(t.window.errors.empty());  // never during a question
    t.rules->FormDeactivate();
    // Two answers could not be written, but one message is expected, and none about the log.
    EXPECT_EQ(t.window.errors, std::vector<std::string>{CannotCreate(t.record().PathFor("Anna"))});
}

TEST(TrainingLog, TheListOfTablesStopsAtNinetyNine) {
    // The tables run from 2 to 99, which makes 98 entries even for the largest int. A limit of 10
    // gives the 9 tables from 2 to 10, and a negative one gives an empty list.
    EXPECT_EQ(ElencoTabelline(2147483647).size(), 98u);
    EXPECT_EQ(ElencoTabelline(2147483647).back(), "Tabellina del 99");
    EXPECT_EQ(ElencoTabelline(10).size(), 9u);
    EXPECT_TRUE(ElencoTabelline(-5).empty());
}

// --- The export ------------------------------------------------------------------------------

struct CsvCase {
    const char* name;
    // The raw text first, then the exact text expected in the file, with the quotes and the
    // apostrophe that were added.
    std::string field, written;
};

class CsvFields : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvFields, AreWrittenSafeToOpen) {
    EXPECT_EQ(CsvField(GetParam().field), GetParam().written);
}

// Two rules work separately. A field that begins with =, +, -, @, a tab or a carriage return gets
// an apostrophe in front, so a spreadsheet shows it as text instead of working it out. A field
// that contains a semicolon, a quote or a carriage return is put in quotes, with inner quotes
// doubled. So -2+3 gets only the apostrophe, a;b only the quotes, and the hyperlink both.
INSTANTIATE_TEST_SUITE_P(
    Export, CsvFields,
    ::testing::Values(
        CsvCase{"plain", "Anna", "Anna"}, CsvCase{"accents", "Zo\xC3\xAB", "Zo\xC3\xAB"},
        CsvCase{"hyperlink", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        CsvCase{"plusCommand", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        CsvCase{"minus", "-2+3", "'-2+3"}, CsvCase{"at", "@SUM(1+1)", "'@SUM(1+1)"},
        CsvCase{"tab", "\tx", "'\tx"}, CsvCase{"carriageReturn", "\rx", "\"'\rx\""},
        CsvCase{"separator", "a;b", "\"a;b\""}, CsvCase{"commaStaysPlain", "a,b", "a,b"},
        CsvCase{"equalsInside", "a=b", "a=b"}, CsvCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<CsvCase>& p) { return std::string(p.param.name); });

TEST(Export, IsUtf8WithAMarkAndSemicolonsForAnItalianSpreadsheet) {
    // The player's name is itself a formula, which shows that the rule for single fields is
    // applied when whole rows are written.
    Attempt bad = Try("=1+1", 7, 8);
    Attempt late = Try("Zo\xC3\xAB", 3, 4, Esito::Scaduta);
    // The three bytes at the start are the UTF-8 mark. The rows keep the order of the attempts,
    // and the one out of time leaves its answer empty between two semicolons.
    EXPECT_EQ(ProgressCsv({bad, late}),
              "\xEF\xBB\xBFgiocatore;data_ora;modo;fattore1;fattore2;risposta;esito;ms\r\n"
              "'=1+1;2004-03-01 19:05:07;gioco;7;8;56;giusta;1500\r\n"
              "Zo\xC3\xAB;2004-03-01 19:05:07;gioco;3;4;;scaduta;1500\r\n");
}

// --- Sound files -------------------------------------------------------------------------------

std::string Le32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first whatever the byte order of the machine, as RIFF wants it:
        // 0x01020304 becomes 04 03 02 01.
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return out;
}

// A RIFF WAVE file of the given chunks.
std::string Riff(const std::string& chunks) {
    // The size counts the four letters WAVE and the chunks, but not the eight bytes before them.
    // With a 24-byte format chunk and a 108-byte data chunk it says 136, and the file is 144 bytes
    // long.
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}
// The claimed size is separate from the body so that a case can lie about it. An odd body gets a
// padding byte that the size does not count: "abc" claims 3 and the chunk takes 12 bytes.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t claimed) {
    return id + Le32(claimed) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
const std::string kFmt =
    Chunk("fmt ", std::string("\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 16), 16);

struct WavCase {
    const char* name;
    std::string bytes;
    // True when the file may be played; in the other cases the sound is left out.
    bool fits;
};

class SoundHeaders : public Folder, public ::testing::WithParamInterface<WavCase> {};

TEST_P(SoundHeaders, AreHandedToThePlayerOnlyWhenTheirHeaderTellsTheTruth) {
    const std::string path = folder + "suono.wav";
    WriteBytes(path, GetParam().bytes);
    EXPECT_EQ(SoundFileFits(path), GetParam().fits);
}

// listChunkFirst needs the chunks to be walked, padding included, as the format is not at a fixed
// place. The data of claimsFourGigabytes begins at byte 44, and in 32 bits 44 + 0xFFFFFFF0 wraps
// round to 28, which would look as if it fitted. In chunkBeyondTheEnd the first chunk claims to
// reach past the file, so the ones after it must not be trusted.
INSTANTIATE_TEST_SUITE_P(
    Header, SoundHeaders,
    ::testing::Values(
        WavCase{"honest", Riff(kFmt + Chunk("data", std::string(100, '\0'), 100)), true},
        WavCase{"listChunkFirst",
                Riff(Chunk("LIST", "abc", 3) + kFmt + Chunk("data", std::string(8, '\0'), 8)),
                true},
        WavCase{"claimsFourGigabytes",
                Riff(kFmt + Chunk("data", std::string(1000, '\0'), 0xFFFFFFF0u)), false},
        WavCase{"claimsOneMoreByte", Riff(kFmt + Chunk("data", std::string(100, '\0'), 101)),
                false},
        WavCase{"chunkBeyondTheEnd",
                Riff(Chunk("LIST", "ab", 0x7FFFFFFFu) + kFmt + Chunk("data", "", 0)), false},
        WavCase{"noFormat", Riff(Chunk("data", std::string(8, '\0'), 8)), false},
        WavCase{"noData", Riff(kFmt), false}, WavCase{"notRiff", "this is no sound at all", false},
        WavCase{"empty", "", false}),
    [](const ::testing::TestParamInfo<WavCase>& p) { return std::string(p.param.name); });

TEST_F(Folder, ASoundFileLargerThanAnySoundtrackIsSilence) {
    const std::string path = folder + "enorme.wav";
    const std::uint32_t size = static_cast<std::uint32_t>(kSuonoMassimo);  // and its header
    WriteBytes(path, Riff(kFmt + "data" + Le32(size)));
    // The header takes 44 bytes, so 64 more than the maximum leaves room for all the data claimed.
    // The header is therefore honest, and the file is refused for its size alone. Being sparse, it
    // takes hardly any disk space.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kSuonoMassimo + 64)), 0);  // sparse
    EXPECT_FALSE(SoundFileFits(path));
    EXPECT_FALSE(SoundFileFits(folder + "manca.wav"));
    Fifo(folder + "tubo.wav");
    // As with the record, a pipe must be refused without opening it in a way that waits for a
    // writer.
    EXPECT_FALSE(SoundFileFits(folder + "tubo.wav"));
}

TEST(SoundFilesShipped, Fit) {
    // The folder is joined to the name by the compiler, so the macro has to be a string literal. A
    // shipped sound that failed this check would stay silent in the game.
    EXPECT_TRUE(SoundFileFits(NUMERELLA_SOUND_DIR "/musica1.wav"));
    EXPECT_TRUE(SoundFileFits(NUMERELLA_SOUND_DIR "/gong1.wav"));
}

// A soundtrack the user chose may be a link into a music folder: it is only played, and
// plays; a link to a pipe is still silence.
TEST_F(Folder, ASoundtrackThatIsALinkPlays) {
    const std::string link = folder + "mia.wav";
    ASSERT_EQ(symlink(NUMERELLA_SOUND_DIR "/musica1.wav", link.c_str()), 0);
    EXPECT_TRUE(SoundFileFits(link));
    Fifo(folder + "tubo.wav");
    ASSERT_EQ(symlink((folder + "tubo.wav").c_str(), (folder + "tubo-link.wav").c_str()), 0);
    // The kind of file has to be judged at the end of the link: the link alone does not show that
    // a pipe is behind it.
    EXPECT_FALSE(SoundFileFits(folder + "tubo-link.wav"));
}

// The export goes where the user chose, into a folder that is a link too (a documents
// folder on another disk); a link at the file's own name is still never written through.
TEST_F(Folder, TheExportGoesIntoAChosenFolderThatIsALink) {
    const std::string disk = folder + "disco/";
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(disk)));
    ASSERT_EQ(symlink(disk.c_str(), (folder + "Documenti").c_str()), 0);
    ASSERT_FALSE(record.Append(Try("Anna", 7, 8)));
    // An empty result means that the file was saved. Only the folder part of the path goes through
    // a link here.
    EXPECT_FALSE(SaveProgressCsv(folder + "Documenti/progressi-Anna.csv", record, "Anna"));
    // Read through the real folder and not through the link, to show where the file has landed.
    EXPECT_NE(ReadBytes(disk + "progressi-Anna.csv").find("Anna;"), std::string::npos);
    WriteBytes(folder + "altro.txt", "mine");
    // Now the last part of the path is the link. It lies in the same folder that was accepted
    // above, so only the file's own name makes the difference.
    ASSERT_EQ(symlink((folder + "altro.txt").c_str(), (disk + "legato.csv").c_str()), 0);
    EXPECT_TRUE(SaveProgressCsv(folder + "Documenti/legato.csv", record, "Anna"));
    EXPECT_EQ(ReadBytes(folder + "altro.txt"), "mine");
}

// --- The user's data folder ----------------------------------------------------------------------

struct DataFolderCase {
    const char* name;
    // Null stands for a variable that is not set, which has to be told apart in the code from a
    // pointer to text but leads to the same result as an empty one.
    const char* home;
    const char* xdg;
    std::string folder;
};

class DataFolders : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolders, AreAbsoluteOrNeverCreated) {
    EXPECT_EQ(ProgramFiles::UserDataFolder(GetParam().home, GetParam().xdg), GetParam().folder);
}

// The xdg folder is used only when it is absolute; otherwise the place under home is taken, and
// home has to be absolute too. When neither will do, the text $HOME stays in the path unexpanded,
// as a folder that is not expected to exist.
INSTANTIATE_TEST_SUITE_P(
    Installed, DataFolders,
    ::testing::Values(
        DataFolderCase{"home", "/home/anna", nullptr, "/home/anna/.local/share/Numerella/"},
        DataFolderCase{"xdg", "/home/anna", "/dati", "/dati/Numerella/"},
        DataFolderCase{"emptyXdg", "/home/anna", "", "/home/anna/.local/share/Numerella/"},
        DataFolderCase{"relativeXdgIgnored", "/home/anna", "dati",
                       "/home/anna/.local/share/Numerella/"},
        DataFolderCase{"noHome", nullptr, nullptr, "$HOME/.local/share/Numerella/"},
        DataFolderCase{"emptyHome", "", nullptr, "$HOME/.local/share/Numerella/"},
        DataFolderCase{"relativeHome", "anna", "", "$HOME/.local/share/Numerella/"}),
    [](const ::testing::TestParamInfo<DataFolderCase>& p) { return std::string(p.param.name); });

TEST(DataFolders, WithoutAHomeNothingIsCreatedAndEveryWriteFails) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The path that begins with $HOME is relative, so whatever a write created by mistake would
    // appear in the current folder. An empty temporary one makes that visible.
    QDir::setCurrent(dir.path());
    const ProgramFiles files = ProgramFiles::Installed(
        "/usr/bin/numerella", ProgramFiles::UserDataFolder(nullptr, nullptr),
        "/usr/share/numerella/");
    // The settings are not written, and no missing folder is made for them: the error names the
    // full path that was tried.
    EXPECT_EQ(IniFile(files.SettingsPath()).WriteString("GIOCATORI", "LastPlayer", "Anna"),
              "Unable to write to $HOME/.local/share/Numerella/Numerella.Ini");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // Goes back before the temporary folder is removed. An ASSERT added above would leave the test
    // early and skip this, and the tests after it would run in a folder that is gone.
    QDir::setCurrent(before);
}

// --- Two copies of the program at once ----------------------------------------------------------

class TwoCopies : public Folder {
  protected:
    std::string hof = folder + "Numerella.HoF";
    // Starts a second real process on the same file. It says "loaded", waits for a newline, then
    // saves and says "saved", so a test decides when each copy writes. A failed start is only an
    // EXPECT, so the process object is returned in any case.
    std::unique_ptr<QProcess> Start(const std::string& name, int entries) {
        auto p = std::make_unique<QProcess>();
        p->start(NUMERELLA_HOF_WRITER, {QString::fromStdString(hof), QString::fromStdString(name),
                                        QString::number(entries)});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    static std::string Said(QProcess& p) {
        // Looks for a whole line before waiting, because it may have arrived already and no more
        // data would follow. After 30 seconds without data the loop ends, and the text read fails
        // the comparison instead of hanging the test.
        while (!p.canReadLine() && p.waitForReadyRead(30000)) {
        }
        return p.readLine().trimmed().toStdString();
    }
};

TEST_F(TwoCopies, OneAfterTheOtherBothEntriesStay) {
    auto a = Start("Anna", 1);
    auto b = Start("Bruno", 1);
    ASSERT_EQ(Said(*a), "loaded");
    // Waiting for both before either may save is what makes the conflict: the second copy will
    // save without having seen the first one's entry.
    ASSERT_EQ(Said(*b), "loaded");  // both hold the empty hall of fame
    a->write("\n");
    ASSERT_EQ(Said(*a), "saved");
    b->write("\n");
    ASSERT_EQ(Said(*b), "saved");
    a->waitForFinished();
    b->waitForFinished();
    HallOfFame read(hof);
    read.Load();
    // The second save has to take in what the file holds by then; writing only its own view would
    // leave one entry.
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_NE(read.Line(0).find("Anna0"), std::string::npos);
    EXPECT_NE(read.Line(1).find("Bruno0"), std::string::npos);
    // The lock must not be left behind once both copies have finished.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(read.LockPath())));
}

TEST_F(TwoCopies, SavingAtTheSameTimeLosesNoEntry) {
    auto a = Start("Anna", 25);
    auto b = Start("Bruno", 25);
    ASSERT_EQ(Said(*a), "loaded");
    ASSERT_EQ(Said(*b), "loaded");
    a->write("\n");
    b->write("\n");
    EXPECT_EQ(Said(*a), "saved");
    EXPECT_EQ(Said(*b), "saved");
    a->waitForFinished();
    b->waitForFinished();
    HallOfFame read(hof);
    read.Load();
    // 25 entries from each copy. The count comes from a hall of fame loaded anew, so it tells what
    // the file holds and not what one copy remembers.
    EXPECT_EQ(read.Count(), 50u);
}

TEST_F(TwoCopies, EmptyingIsOnPurposeAndTheNextSaveKeepsTheOthers) {
    HallOfFame mine(hof);
    mine.Load();
    mine.Add(HallOfFameLine::Of("Anna", 38047.5, "19:05:07", 100));
    ASSERT_FALSE(mine.Save());
    auto other = Start("Bruno", 1);
    ASSERT_EQ(Said(*other), "loaded");
    other->write("\n");
    ASSERT_EQ(Said(*other), "saved");
    other->waitForFinished();
    // Saving normally brings in entries found in the file. After Clear it must not, or Anna and
    // Bruno would come straight back.
    mine.Clear();
    ASSERT_FALSE(mine.Save());
    EXPECT_EQ(ReadBytes(hof), "");  // "Cancella" empties the file whatever it held
    auto again = Start("Carla", 1);
    ASSERT_EQ(Said(*again), "loaded");
    // Dario is added in memory before Carla's copy saves, so this hall of fame does not know of
    // her entry until its own save.
    mine.Add(HallOfFameLine::Of("Dario", 38047.5, "19:05:07", 90));
    again->write("\n");
    ASSERT_EQ(Said(*again), "saved");
    again->waitForFinished();
    ASSERT_FALSE(mine.Save());
    // The count is asked of the same object after its save, so the merge has to reach its memory
    // too. Emptying holds for one save only, and the entries cleared before it stay away.
    EXPECT_EQ(mine.Count(), 2u);  // Carla's, saved meanwhile, and Dario's
}

}  // namespace
