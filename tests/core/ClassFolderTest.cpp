// A class folder on this machine: which files go there and which stay on the PC, results
// that wait on the PC while the folder cannot be reached, children who type their names
// in many ways, the teacher's view and password. The same on a real file server, with
// many PCs at once, is in the class share tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "Asked.h"
#include "ClassPc.h"
#include "GameFake.h"
#include "game/ClassIndex.h"
#include "game/Classe.h"
#include "game/Session.h"
#include "store/FileStore.h"
#include "store/IniFile.h"
#include "store/Password.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

TEST(ClassFolder, TheClassesFilesGoThereAndThePcsStayOnThePc) {
    ClassPc c;
    const ProgramFiles f = c.Files();
    EXPECT_EQ(f.HallOfFamePath(), c.classe + "Numerella.HoF");
    EXPECT_EQ(f.GameLogFolder(), c.classe);
    EXPECT_EQ(f.TrainingLogFolder(), c.classe);
    EXPECT_EQ(f.ClassSettingsPath(), c.classe + "Numerella.Ini");
    EXPECT_EQ(f.SettingsPath(), c.pc + "Numerella.Ini");
    EXPECT_EQ(f.SpoolFolder().rfind(c.pc, 0), 0u);

    // The class's numbers go to the class file; the soundtrack and the last player stay.
    Session session(f, c.Env());
    Settings s = session.Impostazioni();
    s.TabellinaMin = 3;
    s.TabellinaMax = 7;
    s.SuonaMusica = false;
    ASSERT_FALSE(session.ApplySettings(s));
    ASSERT_FALSE(session.SignIn("Giulia").error);
    const std::string classIni = ReadBytes(c.classe + "Numerella.Ini");
    const std::string pcIni = ReadBytes(c.pc + "Numerella.Ini");
    EXPECT_NE(classIni.find("TabellinaMax=7"), std::string::npos);
    EXPECT_EQ(classIni.find("LastPlayer"), std::string::npos);
    EXPECT_EQ(classIni.find("SuonaMusica"), std::string::npos);
    EXPECT_NE(pcIni.find("LastPlayer=Giulia"), std::string::npos);
    EXPECT_NE(pcIni.find("SuonaMusica=0"), std::string::npos);
    // Another PC of the class reads the class's numbers.
    ClassPc other;
    const ProgramFiles otherFiles =
        ConLaCartella(ProgramFiles::Installed(other.pc + "Numerella", other.pc, other.pc),
                      {"--cartella", c.classe}, nullptr);
    Session second(otherFiles, other.Env());
    EXPECT_EQ(second.Impostazioni().TabellinaMin, 3);
    EXPECT_EQ(second.Impostazioni().TabellinaMax, 7);
    EXPECT_TRUE(second.NomeIniziale().empty()) << "a class PC starts with an empty name box";
}

struct Choice {
    const char* name;
    std::vector<std::string> args;
    const char* env;
    std::string settings, expected;
};
class ClassFolderChosen : public ::testing::TestWithParam<Choice> {};
TEST_P(ClassFolderChosen, CommandLineThenVariableThenSettings) {
    const Choice& c = GetParam();
    EXPECT_EQ(CartellaScelta(c.args, c.env, c.settings), c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassFolderChosen,
    ::testing::Values(Choice{"None", {}, nullptr, "", ""},
                      Choice{"Settings", {}, nullptr, "/srv/c", "/srv/c"},
                      Choice{"EmptyVariable", {}, "", "/srv/c", "/srv/c"},
                      Choice{"Variable", {}, "/mnt/v", "/srv/c", "/mnt/v"},
                      Choice{"Option", {"--cartella", "/mnt/o"}, "/mnt/v", "/srv/c", "/mnt/o"},
                      Choice{"OptionWithEquals", {"--cartella=/mnt/e"}, "/mnt/v", "", "/mnt/e"},
                      Choice{"OptionWithoutFolder", {"--cartella"}, nullptr, "/srv/c", "/srv/c"}),
    [](const auto& row) { return std::string(row.param.name); });

// The folder goes away in the middle of a game: the answers, the game log and the entry
// wait on the PC, the child is told once, and the next start delivers all of it once.
TEST(ClassFolderUnreachable, NothingIsLostNorDoubledAndTheChildIsToldOnce) {
    ClassPc c;
    {
        Session session(c.Files(), c.Env());
        for (int n = 0; n < 5; ++n) {
            session.Judged(ClassPc::Answer("Giulia", 3, n, n));
        }
        c.Unreachable();
        for (int n = 5; n < 10; ++n) {
            session.Judged(ClassPc::Answer("Giulia", 3, n, n));
        }
        EXPECT_EQ(SommarioDi(session, "Giulia").Fact(3, 7).attempts, 1u)
            << "what waits on the PC counts";
        PartitaFinita game{"Giulia",
                           46370.5,
                           "12:00:00",
                           {"Numerella di Giulia"},
                           HallOfFameLine::Of("Giulia", 46370.5, "12:00", 90),
                           false};
        const std::vector<std::string> told = session.GameFinished(game, {});
        EXPECT_EQ(told, std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
        for (int n = 10; n < 12; ++n) {
            session.Judged(ClassPc::Answer("Giulia", 4, n - 10, n));
        }
        EXPECT_TRUE(session.GameFinished(game, {}).empty()) << "told once, not at every game";
    }
    c.Reachable();
    Session next(c.Files(), c.Env());  // the next start delivers
    const std::vector<std::string> lines = c.RecordLines("Giulia");
    ASSERT_EQ(lines.size(), 13u);  // the column names and twelve answers
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(lines[static_cast<std::size_t>(n + 1)],
                  RecordLine::Of(ClassPc::Answer("Giulia", n < 10 ? 3 : 4, n < 10 ? n : n - 10, n)))
            << "in order, line " << n;
    }
    EXPECT_NE(ReadBytes(c.classe + "Numerella.HoF").find("Giulia"), std::string::npos);
    EXPECT_EQ(QDir(QString::fromStdString(c.Files().SpoolFolder())).entryList(QDir::Files),
              QStringList{});
    Session again(c.Files(), c.Env());
    EXPECT_EQ(c.RecordLines("Giulia").size(), 13u) << "delivered once";
}

// A delivery that reached the record just before the PC stopped, its spool not yet gone:
// the lines are at the end of the record already and are not written twice.
TEST(ClassFolderUnreachable, LinesDeliveredBeforeTheSpoolWentAreNotWrittenTwice) {
    ClassPc c;
    const ProgramFiles f = c.Files();
    const std::string line = RecordLine::Of(ClassPc::Answer("Giulia", 2, 2, 1)) + "\n";
    QDir().mkpath(QString::fromStdString(f.ClassRecordFolder()));
    WriteBytes(ProgramFiles::ProgressRecordPath(f.ClassRecordFolder(), "Giulia"),
               std::string(RecordLine::Header()) + "\n" + line);
    QDir().mkpath(QString::fromStdString(f.SpoolFolder()));
    WriteBytes(f.SpoolFolder() + "Progressi-Giulia.tsv", line);
    Session session(f, c.Env());
    EXPECT_EQ(c.RecordLines("Giulia").size(), 2u);
    EXPECT_FALSE(FileExists(f.SpoolFolder() + "Progressi-Giulia.tsv"));
}

TEST(ClassFolderUnreachable, TrainingLinesWaitAndComeOnce) {
    ClassPc c;
    {
        Session session(c.Files(), c.Env());
        c.Unreachable();
        ASSERT_FALSE(session.TrainingOpened("Giulia"));
        EXPECT_EQ(session.TrainingClosed("Giulia", {"3 x 4 = 12"}),
                  std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
    }
    c.Reachable();
    { Session next(c.Files(), c.Env()); }
    Session again(c.Files(), c.Env());
    const std::string log = ReadBytes(
        ProgramFiles::TrainingLogPath(c.classe, "Giulia", MyPro::DataCompatta(MyPro::Now())));
    EXPECT_EQ(log, "3 x 4 = 12\r\n" + MyPro::Replica('_', 20) + "\r\n");
}

// The share refuses the day's training log for another reason than its absence (here a
// folder stands in its place; a permission lost or an I/O error alike): the lines wait in
// the spool all the same, and come once the log can be written.
TEST(ClassFolderUnreachable, TrainingLinesWaitWhateverTheShareRefuses) {
    ClassPc c;
    const std::string log =
        ProgramFiles::TrainingLogPath(c.classe, "Giulia", MyPro::DataCompatta(MyPro::Now()));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(log)));
    {
        Session session(c.Files(), c.Env());
        EXPECT_TRUE(session.TrainingOpened("Giulia"));  // told at the opening
        EXPECT_EQ(session.TrainingClosed("Giulia", {"3 x 4 = 12"}),
                  std::vector<std::string>{ProgressRecord::kNonRaggiungibile});
    }
    ASSERT_TRUE(QDir(QString::fromStdString(log)).removeRecursively());
    { Session next(c.Files(), c.Env()); }
    EXPECT_EQ(ReadBytes(log), "3 x 4 = 12\r\n" + MyPro::Replica('_', 20) + "\r\n");
}

// One child on two PCs of a class: each PC appends to its own file, and each PC's session
// holds the child's whole record, both files merged by time, kept up to date as either
// PC answers.
TEST(ClassFolderTwoPcs, EachKeepsItsOwnFileAndSeesTheWholeRecord) {
    ClassPc a;
    ClassPc b;
    b.classe = a.classe;
    Session first(a.Files(), a.Env());
    Session second(b.Files(), b.Env());
    ASSERT_NE(a.Files().ClassRecordFolder(), b.Files().ClassRecordFolder());
    first.Judged(ClassPc::Answer("Giulia", 3, 4, 1));
    second.Judged(ClassPc::Answer("Giulia", 3, 4, 2));
    EXPECT_EQ(SommarioDi(first, "Giulia").Fact(3, 4).attempts, 2u);
    first.Judged(ClassPc::Answer("Giulia", 3, 4, 3));
    Attempt missed = ClassPc::Answer("Giulia", 3, 4, 4);
    missed.answer = 13;
    missed.esito = Esito::Sbagliata;
    second.Judged(missed);
    // Both PCs see all four answers, the miss last: what the schedule makes of it.
    for (Session* s : {&first, &second}) {
        EXPECT_EQ(SommarioDi(*s, "Giulia").Fact(3, 4).attempts, 4u);
        EXPECT_EQ(SommarioDi(*s, "Giulia").Fact(3, 4).recentMisses, 1u);
        EXPECT_EQ(CalendarioDi(*s, "Giulia").Stato(3, 4).scatola, 1);
    }
    EXPECT_EQ(a.RecordLines("Giulia").size(), 3u);  // the column names and its two answers
    EXPECT_EQ(b.RecordLines("Giulia").size(), 3u);
    EXPECT_EQ(RecordOf(first).Read("Giulia").size(), 4u);
}

// Two PCs whose runs start in the same second with the same player ("Anonimo") keep a
// game log each: the PC is in the log's name.
TEST(ClassFolderTwoPcs, TwoGamesOfTheSameSecondKeepALogEach) {
    ClassPc a;
    ClassPc b;
    b.classe = a.classe;
    for (ClassPc* pc : {&a, &b}) {
        Session session(pc->Files(), pc->Env());
        ASSERT_TRUE(session
                        .GameFinished({"Anonimo",
                                       46370.5,
                                       "12:00:00",
                                       {"Numerella di " + pc->Files().Station()},
                                       std::nullopt,
                                       false},
                                      {})
                        .empty());
        EXPECT_NE(session.GameLogPath().find("-" + pc->Files().Station() + ".log"),
                  std::string::npos);
    }
    const QStringList logs =
        QDir(QString::fromStdString(a.classe)).entryList({"Numerella-Anonimo-*.log"});
    ASSERT_EQ(logs.size(), 2);
    for (ClassPc* pc : {&a, &b}) {
        EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [pc, &a](const QString& log) {
            return ReadBytes(a.classe + log.toStdString()).find(pc->Files().Station()) !=
                   std::string::npos;
        }));
    }
}

// The files of several PCs make one record in order of time. Each attempt is written
// here as (time, mark); the mark tells which file and which place it came from.
struct Merge {
    const char* name;
    std::vector<std::vector<std::pair<double, int>>> files;
    std::vector<int> order;  // the marks, in the order the record is taken
};
class RecordMerge : public ::testing::TestWithParam<Merge> {};
TEST_P(RecordMerge, TakesTheAnswersOfAllFilesInOrderOfTime) {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    for (const auto& file : GetParam().files) {
        std::string bytes = std::string(RecordLine::Header()) + "\n";
        for (const auto& [when, mark] : file) {
            Attempt t = ClassPc::Answer("Anna", 3, 4, 0);
            t.when = 46000 + when / 86400.0;
            t.ms = mark;
            bytes += RecordLine::Of(t) + "\n";
        }
        paths.push_back(dir.filePath(QString::number(paths.size())).toStdString());
        WriteBytes(paths.back(), bytes);
    }
    std::vector<int> taken;
    ProgressRecord::ForEachMerged(
        paths, [&](const Attempt& t) { taken.push_back(static_cast<int>(t.ms)); });
    EXPECT_EQ(taken, GetParam().order);
}
INSTANTIATE_TEST_SUITE_P(
    ClassFolderTwoPcs, RecordMerge,
    ::testing::Values(Merge{"interleaved",
                            {{{1, 10}, {3, 11}, {5, 12}}, {{2, 20}, {4, 21}}},
                            {10, 20, 11, 21, 12}},
                      Merge{"equal_times_keep_the_first_file_first",
                            {{{1, 10}, {2, 11}}, {{1, 20}, {2, 21}}, {{2, 30}}},
                            {10, 20, 11, 21, 30}},
                      // Read as streams, a file is taken in its own order: the
                      // answer of a clock that went back comes after those before it.
                      Merge{"a_clock_that_went_back_within_one_file",
                            {{{5, 10}, {1, 11}, {5, 12}}, {{3, 20}}},
                            {20, 10, 11, 12}},
                      Merge{"empty_files", {{}, {{2, 20}}, {}}, {20}}, Merge{"none", {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

struct Typed {
    const char* name;
    std::string typed, signedInAs;
};
class ClassSignIn : public ::testing::TestWithParam<Typed> {};
TEST_P(ClassSignIn, ANameThatDiffersOnlyByCaseOrSpacesIsTheKnownChild) {
    ClassPc c;
    Session session(c.Files(), c.Env());
    session.Judged(ClassPc::Answer("Giulia Rossi", 2, 3, 1));
    session.Judged(ClassPc::Answer("Marco", 2, 3, 1));
    session.Judged(ClassPc::Answer(" bruno", 2, 3, 1));  // signed in before names were trimmed
    EXPECT_EQ(session.SignIn(GetParam().typed).name, GetParam().signedInAs);
    // The name typed, before it is signed in, is the same child for progress and training.
    session.CambiaGiocatore();
    session.SetNomeDigitato(GetParam().typed);
    EXPECT_EQ(session.Giocatore(), GetParam().typed.empty() ? "" : GetParam().signedInAs);
}
INSTANTIATE_TEST_SUITE_P(Cases, ClassSignIn,
                         ::testing::Values(Typed{"Same", "Giulia Rossi", "Giulia Rossi"},
                                           Typed{"Lower", "giulia rossi", "Giulia Rossi"},
                                           Typed{"NoSpace", "GiuliaRossi", "Giulia Rossi"},
                                           Typed{"Padded", "  giulia  rossi ", "Giulia Rossi"},
                                           Typed{"Upper", "MARCO", "Marco"},
                                           Typed{"Another", "Giulio", "Giulio"},
                                           Typed{"NewWithSpaces", " Pietro ", "Pietro"},
                                           Typed{"ARecordWithSpaces", "Bruno", "bruno"},
                                           Typed{"Blank", "", "Anonimo"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ClassSignInWithoutFolder, NothingChanges) {
    NumerellaTest::ProgramRun run;
    run.session->Judged(ClassPc::Answer("Giulia", 2, 3, 1));
    EXPECT_EQ(run.session->SignIn("giulia").name, "giulia");
    EXPECT_EQ(run.session->SignIn(" Mario ").name, " Mario ");  // exactly as typed
    EXPECT_TRUE(run.session->NomiClasse().empty());
}

// Bruno signed in as " bruno" before names were trimmed, and trained as "Bruno" in
// another PC's file: every answer is his, wherever and however it was written, and the
// class knows one child, "bruno".
TEST(ClassNames, OneChildHoweverTheNameWasTyped) {
    ClassPc c;
    const std::string otherPc = c.classe + "progressi/altro-pc/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(otherPc)));
    std::string spaced = std::string(RecordLine::Header()) + "\n";
    std::string trained = spaced;
    for (int n = 0; n < 5; ++n) {
        spaced += RecordLine::Of(ClassPc::Answer(" bruno", 3, n, n)) + "\n";
        Attempt t = ClassPc::Answer("Bruno", 4, n, 10 + n);
        t.training = true;
        trained += RecordLine::Of(t) + "\n";
    }
    WriteBytes(ProgramFiles::ProgressRecordPath(otherPc, " bruno"), spaced);
    WriteBytes(ProgramFiles::ProgressRecordPath(otherPc, "Bruno"), trained);

    Session session(c.Files(), c.Env());
    ASSERT_EQ(session.SignIn("BRUNO").name, "bruno");
    session.Judged(ClassPc::Answer("bruno", 5, 5, 20));
    EXPECT_EQ(RecordOf(session).Read("bruno").size(), 11u);
    const ProgressSummary summary = SommarioDi(session, "bruno");
    EXPECT_EQ(summary.Fact(3, 2).attempts, 1u);
    EXPECT_EQ(summary.Fact(4, 2).training, 1u);
    EXPECT_EQ(summary.Fact(5, 5).attempts, 1u);
    EXPECT_EQ(session.NomiClasse(), std::vector<std::string>{"bruno"});

    LetturaClasse how = session.LetturaDellaClasse();
    how.oggi = 46370;
    const Classe classe = LeggiClasse(how);
    ASSERT_EQ(classe.alunni.size(), 1u);
    EXPECT_EQ(classe.alunni[0].nome, "bruno");
    EXPECT_EQ(classe.alunni[0].risposte7, 11u);
    // The file he writes now bears his name as the class knows it.
    EXPECT_EQ(c.RecordLines("bruno").size(), 2u);
}

// Another PC's Setup changed the class's numbers: an open PC plays them at its next game,
// shows them in its Setup, and its OK writes only what its user changed.
TEST(ClassSettings, AnOpenPcFollowsAndNeverWritesBackWhatItDidNotChange) {
    ClassPc c;
    ClassPc other;
    const auto otherFiles =
        ConLaCartella(ProgramFiles::Installed(other.pc + "Numerella", other.pc, other.pc),
                      {"--cartella", c.classe}, nullptr);
    Session open(c.Files(), c.Env());
    Session teacher(otherFiles, other.Env());
    Settings ten = teacher.Impostazioni();
    ten.TabellinaMin = 2;
    ten.TabellinaMax = 10;
    ASSERT_FALSE(teacher.ApplySettings(ten));
    ASSERT_TRUE(open.AggiornaImpostazioniDellaClasse());
    const Settings shown = open.Impostazioni();
    EXPECT_EQ(shown.TabellinaMax, 10);
    EXPECT_FALSE(open.AggiornaImpostazioniDellaClasse());  // nothing new

    // While the open PC's Setup shows 10, the teacher makes it 9; the open PC's user
    // changes only the seconds.
    Settings nine = ten;
    nine.TabellinaMax = 9;
    ASSERT_FALSE(teacher.ApplySettings(nine, ten));
    Settings fromDialog = shown;
    fromDialog.SecondiMax = shown.SecondiMax + 2;
    ASSERT_FALSE(open.ApplySettings(fromDialog, shown));
    const IniFile classIni(c.Files().ClassSettingsPath());
    EXPECT_EQ(classIni.ReadInteger("PARAMETRI", "TabellinaMax", 0), 9);
    EXPECT_EQ(classIni.ReadInteger("PARAMETRI", "SecondiMax", 0), shown.SecondiMax + 2);
    EXPECT_TRUE(teacher.AggiornaImpostazioniDellaClasse());
    EXPECT_EQ(teacher.Impostazioni().SecondiMax, shown.SecondiMax + 2);
}

// The hall of fame shown by a PC open since morning has what the other PCs saved since,
// and what it added itself and could not save yet.
TEST(ClassHallOfFame, AnOpenPcShowsWhatOthersSavedSince) {
    ClassPc c;
    ClassPc other;
    Session open(c.Files(), c.Env());
    Session another(
        ConLaCartella(ProgramFiles::Installed(other.pc + "Numerella", other.pc, other.pc),
                      {"--cartella", c.classe}, nullptr),
        other.Env());
    SavedHallOfFameOf(another).Add(HallOfFameLine::Of("Carla", 46370.5, "09:00", 70));
    ASSERT_FALSE(SavedHallOfFameOf(another).Save());
    SavedHallOfFameOf(open).Add(HallOfFameLine::Of("Dario", 46370.5, "10:00", 60));  // not saved
    EXPECT_EQ(SavedHallOfFameOf(open).Count(), 1u);
    const HallOfFame& now = open.HallOfFameAttuale();
    ASSERT_EQ(now.Count(), 2u);
    EXPECT_NE(now.Line(0).find("Carla"), std::string::npos);
    EXPECT_NE(now.Line(1).find("Dario"), std::string::npos);
    ASSERT_FALSE(SavedHallOfFameOf(open).Save());  // Dario's entry still goes with the next save
    another.HallOfFameAttuale();
    EXPECT_EQ(another.ListaHoF().Count(), 2u);
}

TEST(ClassView, ReadsEveryChildWithRowsGridAndTheMostMissed) {
    ClassPc c;
    {
        Session session(c.Files(), c.Env());
        const double today = 46370.5;
        auto answer = [&](const std::string& who, int a, int b, bool right, double when) {
            Attempt t = ClassPc::Answer(who, a, b, 0);
            t.when = when;
            if (!right) {
                t.answer = a * b + 1;
                t.esito = Esito::Sbagliata;
            }
            session.Judged(t);
        };
        for (int i = 0; i < 5; ++i) {
            answer("Anna", 2, 3, true, today);
            answer("bruno", 2, 3, true, today - 10);
            answer("Bruno", 7, 8, false, today - 20);  // one child, however typed
            answer("Carla", 7, 8, false, today);
        }
    }
    LetturaClasse how;
    how.cartella = c.classe;
    how.tabellinaMin = 2;
    how.tabellinaMax = 8;
    how.oggi = 46370;
    std::vector<std::size_t> told;
    how.avanzamento = [&](std::size_t done, std::size_t) { told.push_back(done); };
    const Classe classe = LeggiClasse(how);
    ASSERT_EQ(classe.alunni.size(), 3u);
    EXPECT_EQ(classe.alunni[0].nome, "Anna");
    EXPECT_EQ(classe.alunni[1].nome, "Bruno");  // two records, one child: the first spelling
    EXPECT_EQ(classe.alunni[2].nome, "Carla");
    EXPECT_EQ(told.back(), 4u);  // records read
    const AlunnoDellaClasse& anna = classe.alunni[0];
    EXPECT_EQ(anna.ultimo, 46370);
    EXPECT_EQ(anna.risposte7, 5u);
    EXPECT_EQ(anna.sapute, 1u);
    EXPECT_EQ(anna.fatti, 77u);  // 7 tables of 11
    EXPECT_EQ(anna.settimane[3], 5u);
    const AlunnoDellaClasse& bruno = classe.alunni[1];
    EXPECT_EQ(bruno.ultimo, 46360);
    EXPECT_EQ(bruno.risposte7, 0u);
    EXPECT_EQ(bruno.settimane[1] + bruno.settimane[2], 10u);
    EXPECT_DOUBLE_EQ(*classe.sannoBene[2][3], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(*classe.sannoBene[7][8], 0.0);
    EXPECT_FALSE(classe.sannoBene[9][1]) << "outside the range";
    EXPECT_EQ(classe.giuste[2][3].Percento(), 100);  // right, though not known well by all
    EXPECT_EQ(classe.giuste[7][8].Percento(), 0);
    ASSERT_FALSE(classe.piuSbagliati.empty());
    EXPECT_EQ(classe.piuSbagliati[0].fatto, (Fatto{7, 8}));
    EXPECT_EQ(classe.piuSbagliati[0].misses, 10u);

    const std::string csv = ClasseCsv(classe);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "alunno;ultimo_giorno;",
                        0),
              0u);
    EXPECT_NE(csv.find("\r\nAnna;14/12/2026;5;1;77;"), std::string::npos) << csv;
}

// "Sai bene" follows the rule of the progress window: a fact shown known on two days
// counts at once, and each child's "fast" is their own, within the class's seconds a
// question: a slow typist's 7 s is fast at ten seconds, not at five. The kept class is
// judged again when the seconds change.
TEST(ClassView, CountsWhatEachChildKnowsByTheirOwnSpeed) {
    ClassPc c;
    {
        Session session(c.Files(), c.Env());
        auto answer = [&](const std::string& who, int a, int b, std::int64_t ms, double when) {
            Attempt t = ClassPc::Answer(who, a, b, 0);
            t.when = when;
            t.ms = ms;
            session.Judged(t);
        };
        for (int i = 0; i < 3; ++i) {
            answer("Ezio", 6, 1, 4000, 46368.4 + i * 0.01);  // 4 s to type what needs no product
        }
        answer("Ezio", 7, 8, 7000, 46368.5);
        answer("Ezio", 7, 8, 6900, 46369.5);
        for (int i = 0; i < 3; ++i) {
            answer("Dora", 2, 0, 1000, 46368.4 + i * 0.01);  // her speed: fast within 2.5 s
        }
        answer("Dora", 3, 4, 1500, 46368.5);  // known at first sight and the next day
        answer("Dora", 3, 4, 1400, 46369.5);
    }
    ClassViewCache kept;
    LetturaClasse how;
    how.cartella = c.classe;
    how.oggi = 46370;
    std::map<int, std::vector<std::size_t>> sapute;
    for (int secondi : {10, 5, 10}) {
        how.secondi = secondi;
        for (const AlunnoDellaClasse& a : kept.Fold(how, ClassFilesIn(how.cartella)).alunni) {
            sapute[secondi].push_back(a.sapute);
        }
    }
    // Dora, then Ezio: at ten seconds both facts and each child's fact of a rule (three
    // right, fast for them); at five, Ezio's 7 s are slow and his 4 s on 6 x 1 too (within
    // 3.75 s at most).
    EXPECT_EQ(sapute[10], (std::vector<std::size_t>{2, 2, 2, 2}));
    EXPECT_EQ(sapute[5], (std::vector<std::size_t>{2, 0}));
}

TEST(ClassView, ANameThatLooksLikeAFormulaIsExportedAsText) {
    Classe classe;
    classe.alunni.push_back({"=HYPERLINK(\"x\")", std::nullopt, 0, 0, 0, 0, {}});
    EXPECT_NE(ClasseCsv(classe).find("\r\n\"'=HYPERLINK(\"\"x\"\")\";;0"), std::string::npos);
}

// The trend of four weeks: each week's bar as tall as its share of the busiest week, a
// dot for a week with no answer.
struct Trend {
    const char* name;
    std::array<std::size_t, kSettimaneTendenza> weeks;
    std::string shown;
};
class ClassViewTrend : public ::testing::TestWithParam<Trend> {};
TEST_P(ClassViewTrend, ShowsEachWeekAgainstTheBusiest) {
    EXPECT_EQ(Tendenza(GetParam().weeks), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(
    ClassView, ClassViewTrend,
    ::testing::Values(
        Trend{"no_answers", {0, 0, 0, 0}, "\u00B7\u00B7\u00B7\u00B7"},
        Trend{"growing", {1, 2, 3, 4}, "\u2582\u2583\u2585\u2587"},
        Trend{"one_busy_week_among_quiet_ones", {0, 1, 100, 0}, "\u00B7\u2581\u2587\u00B7"},
        Trend{"even", {7, 7, 7, 7}, "\u2587\u2587\u2587\u2587"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ClassView, AReadingStopsWhenAsked) {
    ClassPc c;
    {
        Session session(c.Files(), c.Env());
        for (const char* who : {"A", "B", "C"}) {
            session.Judged(ClassPc::Answer(who, 2, 2, 1));
        }
    }
    std::atomic<bool> stop{false};
    LetturaClasse how;
    how.cartella = c.classe;
    how.annullata = [&stop] { return stop.load(); };
    how.avanzamento = [&](std::size_t, std::size_t) { stop = true; };
    EXPECT_EQ(LeggiClasse(how).alunni.size(), 1u);
}

// What the door keeps of the class between two readings gives what a reading from nothing
// gives, whatever befell the records in between; only what changed is read again.
struct ClassKept {
    ClassPc c;
    LetturaClasse how;
    ClassViewCache kept;
    // The same kept by a session: it lists nothing, and takes the files its index found.
    ClassIndex indice{c.classe, [] { return std::int64_t{0}; }};
    ClassViewCache keptByIndex;
    Classe ReadByIndex() {
        indice.Refresh();
        const ClassFiles files = ClassFilesOf(how.cartella, indice.Records(),
                                              indice.FoldersWithRecords(), indice.PassedOver());
        return keptByIndex.Fold(how, files);
    }
    ClassKept() {
        how.cartella = c.classe;
        how.tabellinaMin = 2;
        how.tabellinaMax = 9;
        how.oggi = 46370;
        Answers("pc1", "Anna", 0, 30, -12);
        Answers("pc2", "Anna", 30, 30, -5);
        Answers("pc1", "Bruno", 0, 40, -20);
        Answers("pc2", "bruno ", 0, 10, -1);  // one child, two records
    }
    std::string Pc(const std::string& pc) const {
        return c.classe + ProgramFiles::kRecordsOfThePcs + pc + "/";
    }
    std::string Path(const std::string& pc, const std::string& player) const {
        return ProgramFiles::ProgressRecordPath(Pc(pc), player);
    }
    // n answers of the player at a PC from mark `from` on, `day` days from today: every
    // third one wrong.
    void Answers(const std::string& pc, const std::string& player, int from, int n, int day) const {
        QDir().mkpath(QString::fromStdString(Pc(pc)));
        ProgressRecord record(Pc(pc));
        for (int i = from; i < from + n; ++i) {
            Attempt t = ClassPc::Answer(player, 2 + i % 8, i % 11, i);
            t.when += day;
            if (i % 3 == 0) {
                t.answer = *t.answer + 1;
                t.esito = Esito::Sbagliata;
            }
            ASSERT_FALSE(record.Append(t));
        }
    }
    // All the view shows: the rows, the grid, the facts missed most.
    static std::string Shown(const Classe& k) {
        std::string out = ClasseCsv(k);
        for (std::size_t a = 0; a < kLatoGriglia; ++a) {
            for (std::size_t b = 0; b < kLatoGriglia; ++b) {
                out += std::to_string(k.sannoBene[a][b].value_or(-1)) + "/" +
                       std::to_string(k.chiesto[a][b]) + "/" +
                       std::to_string(k.giuste[a][b].giuste) + "/" +
                       std::to_string(k.giuste[a][b].risposte) + " ";
            }
        }
        for (const FattoDellaClasse& f : k.piuSbagliati) {
            out += "\n" + std::to_string(f.fatto.first) + "x" + std::to_string(f.fatto.second) +
                   ":" + std::to_string(f.misses) + "/" + std::to_string(f.scadute);
        }
        return out;
    }
};

struct Befell {
    const char* name;
    std::function<void(ClassKept&)> change;
};

class ClassKeptBetweenReadings : public ::testing::TestWithParam<Befell> {};

TEST_P(ClassKeptBetweenReadings, GivesWhatAReadingFromNothingGives) {
    ClassKept k;
    const std::string before = ClassKept::Shown(k.kept.Fold(k.how, ClassFilesIn(k.how.cartella)));
    EXPECT_EQ(ClassKept::Shown(k.ReadByIndex()), before);
    GetParam().change(k);
    const std::string fresh = ClassKept::Shown(LeggiClasse(k.how));
    EXPECT_EQ(ClassKept::Shown(k.kept.Fold(k.how, ClassFilesIn(k.how.cartella))), fresh);
    EXPECT_EQ(ClassKept::Shown(k.ReadByIndex()), fresh);
    if (std::string(GetParam().name) != "nothing") {
        EXPECT_NE(fresh, before) << "the change shows in the view";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ClassKeptBetweenReadings,
    ::testing::Values(
        Befell{"nothing", [](ClassKept&) {}},
        Befell{"answers_added_at_one_pc",
               [](ClassKept& k) { k.Answers("pc2", "Anna", 60, 25, 0); }},
        Befell{"answers_added_at_two_pcs",
               [](ClassKept& k) {
                   k.Answers("pc1", "Anna", 60, 5, 0);
                   k.Answers("pc2", "Anna", 65, 5, 0);
               }},
        Befell{"a_pc_where_the_child_never_played",
               [](ClassKept& k) { k.Answers("pc3", "Anna", 60, 12, 0); }},
        Befell{"a_record_cut_and_written_again",
               [](ClassKept& k) {
                   ASSERT_EQ(std::remove(k.Path("pc1", "Anna").c_str()), 0);
                   k.Answers("pc1", "Anna", 100, 4, 0);
               }},
        Befell{"a_pcs_file_gone",
               [](ClassKept& k) { ASSERT_EQ(std::remove(k.Path("pc2", "Anna").c_str()), 0); }},
        Befell{"a_record_gone",
               [](ClassKept& k) { ASSERT_EQ(std::remove(k.Path("pc1", "Bruno").c_str()), 0); }},
        Befell{"the_other_spelling_played_again",
               [](ClassKept& k) { k.Answers("pc2", "bruno ", 10, 7, 0); }},
        Befell{"a_new_child", [](ClassKept& k) { k.Answers("pc1", "Carla", 0, 9, 0); }},
        Befell{"a_line_cut_off_then_finished",
               [](ClassKept& k) {
                   const std::string line =
                       RecordLine::Of(ClassPc::Answer("Anna", 7, 8, 200)) + "\n";
                   AppendFile file(k.Path("pc1", "Anna"));
                   ASSERT_TRUE(file.Write(line.substr(0, 10)));
                   k.kept.Fold(
                       k.how,
                       ClassFilesIn(k.how.cartella));  // read while the line was being written
                   ASSERT_TRUE(file.Write(line.substr(10)));
               }}),
    [](const auto& row) { return std::string(row.param.name); });

// Only what changed is read, but for a child whose answers lie in records of two names:
// those two files are read again at every reading.
TEST(ClassKeptBetweenReadings, ReadsOnlyTheRecordsThatChanged) {
    ClassKept k;
    constexpr std::size_t kBruno = 2;
    k.kept.Fold(k.how, ClassFilesIn(k.how.cartella));
    std::size_t reads = ProgressRecord::FileReads();
    k.kept.Fold(k.how, ClassFilesIn(k.how.cartella));
    EXPECT_EQ(ProgressRecord::FileReads() - reads, kBruno) << "nothing changed";
    k.Answers("pc2", "Anna", 60, 3, 0);
    reads = ProgressRecord::FileReads();
    k.kept.Fold(k.how, ClassFilesIn(k.how.cartella));
    EXPECT_EQ(ProgressRecord::FileReads() - reads, 1 + kBruno) << "the end of Anna's file";
    k.Answers("pc3", "Anna", 63, 3, 0);
    reads = ProgressRecord::FileReads();
    k.kept.Fold(k.how, ClassFilesIn(k.how.cartella));
    EXPECT_EQ(ProgressRecord::FileReads() - reads, 3 + kBruno) << "Anna's three files";
}

TEST(TeacherPassword, StoredOnlyAsASaltedDigestThatMatchesOnlyItself) {
    const std::string a = PasswordDigest("maestra", 100'000);
    const std::string b = PasswordDigest("maestra", 100'000);
    EXPECT_NE(a, b) << "a new salt each time";
    EXPECT_EQ(a.find("maestra"), std::string::npos);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$100000$", 0), 0u);
    EXPECT_TRUE(PasswordMatches("maestra", a));
    EXPECT_FALSE(PasswordMatches("Maestra", a));
    EXPECT_FALSE(PasswordMatches("", a));
    for (const std::string& damaged :
         {std::string(), std::string("maestra"), a.substr(0, a.size() - 4),
          std::string("pbkdf2-sha256$1$c2FsdA==$") + a.substr(a.rfind('$') + 1),
          std::string("md5$100000$") + a.substr(a.find('$', 14) + 1)}) {
        EXPECT_FALSE(PasswordMatches("maestra", damaged)) << damaged;
    }
}

// A stored form with more rounds than the program ever writes is refused, the right
// password too: it is not worked out (one of ten million rounds would hold the check for
// twenty seconds).
TEST(TeacherPassword, AFormWithMoreRoundsThanTheProgramWritesIsRefused) {
    EXPECT_TRUE(PasswordMatches("maestrina", PasswordDigest("maestrina", kPasswordIterationsMax)));
    EXPECT_FALSE(
        PasswordMatches("maestrina", PasswordDigest("maestrina", kPasswordIterationsMax + 1)));
}

// A digest stored by an earlier version (any PBKDF2-HMAC-SHA256 of the same input, here
// one worked out apart from the program) still matches: the class keeps its password.
TEST(TeacherPassword, ADigestStoredBeforeStillMatches) {
    const std::string stored =
        "pbkdf2-sha256$200000$AAECAwQFBgcICQoLDA0ODw==$ilQfzN36cMrvY3svws6Nd7muQVWoIywViqO0rD9+"
        "wjU=";
    EXPECT_TRUE(PasswordMatches("maestra", stored));
    EXPECT_FALSE(PasswordMatches("maestrA", stored));
}

// While the class's file cannot be read, what the password guards stays shut at a PC that
// saw the class with a password (the right password too: there is nothing to check it
// against), and opens when the file is back. A pulled cable opens no door.
struct Away {
    const char* name;
    std::function<void(ClassPc&)> go;
};

class PasswordWhileTheClassFileIsAway : public ::testing::TestWithParam<Away> {};

TEST_P(PasswordWhileTheClassFileIsAway, KeepsWhatThisPcLastSaw) {
    ClassPc c;
    {
        Session first(c.Files(), c.Env());
        ASSERT_FALSE(first.ImpostaPassword("maestrina"));
        ASSERT_EQ(VerificaPassword(first, "maestrina"), Session::Verifica::Giusta);
    }
    GetParam().go(c);
    Session session(c.Files(), c.Env());
    EXPECT_TRUE(HaPassword(session));
    std::optional<Session::Guardia> guardia;
    session.ChiediSeHaPassword([&guardia](Session::Guardia g) { guardia = g; });
    EXPECT_EQ(guardia, Session::Guardia::Chiusa);
    EXPECT_EQ(VerificaPassword(session, "maestrina"), Session::Verifica::Chiusa);
    EXPECT_EQ(VerificaPassword(session, ""), Session::Verifica::Chiusa);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordWhileTheClassFileIsAway,
    ::testing::Values(Away{"the_share_away", [](ClassPc& c) { c.Unreachable(); }},
                      Away{"a_mount_point_without_its_share",
                           [](ClassPc& c) {
                               c.Unreachable();
                               QDir().mkpath(QString::fromStdString(c.classe));  // empty
                           }},
                      Away{"the_file_replaced_by_a_folder",
                           [](ClassPc& c) {
                               const std::string ini = c.classe + "Numerella.Ini";
                               ASSERT_EQ(std::remove(ini.c_str()), 0);
                               ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ini)));
                           }}),
    [](const auto& row) { return std::string(row.param.name); });

// A PC that never saw a password is not shut out of Setup while the share is away (it
// knows of nothing to guard); one that read the class without a password forgets the one
// it saw; and when the file is back, the password guards again.
TEST(TeacherPassword, WhatThisPcSawFollowsTheClassFile) {
    ClassPc c;
    c.Unreachable();
    {
        Session away(c.Files(), c.Env());
        EXPECT_FALSE(HaPassword(away));
        EXPECT_EQ(VerificaPassword(away, "x"), Session::Verifica::Giusta);
    }
    c.Reachable();
    Session session(c.Files(), c.Env());
    ASSERT_FALSE(session.ImpostaPassword("maestrina"));
    EXPECT_EQ(VerificaPassword(session, "maestrina"), Session::Verifica::Giusta);
    c.Unreachable();
    EXPECT_EQ(VerificaPassword(session, "maestrina"), Session::Verifica::Chiusa);
    c.Reachable();
    EXPECT_EQ(VerificaPassword(session, "altra"), Session::Verifica::Sbagliata);
    c.steady += Session::kAttesaPasswordMs;
    EXPECT_EQ(VerificaPassword(session, "maestrina"), Session::Verifica::Giusta);
    // The teacher took the password away by hand: the class is read without one.
    WriteBytes(c.classe + "Numerella.Ini", "[CLASSE]\r\n");
    EXPECT_EQ(VerificaPassword(session, "x"), Session::Verifica::Giusta);
    c.Unreachable();
    EXPECT_FALSE(HaPassword(session));
}

TEST(TeacherPassword, AWrongOneMakesTheNextTryWait) {
    ClassPc c;
    Session session(c.Files(), c.Env());
    EXPECT_FALSE(HaPassword(session));
    ASSERT_FALSE(session.ImpostaPassword("maestra"));
    EXPECT_TRUE(HaPassword(session));
    const std::string ini = ReadBytes(c.classe + "Numerella.Ini");
    EXPECT_EQ(ini.find("maestra"), std::string::npos);
    EXPECT_NE(ini.find("Password=pbkdf2-sha256$200000$"), std::string::npos);
    EXPECT_EQ(VerificaPassword(session, "sbagliata"), Session::Verifica::Sbagliata);
    c.steady += Session::kAttesaPasswordMs - 1;
    EXPECT_EQ(VerificaPassword(session, "maestra"), Session::Verifica::Aspetta);
    c.steady += 1;
    EXPECT_EQ(VerificaPassword(session, "maestra"), Session::Verifica::Giusta);
}

}  // namespace
