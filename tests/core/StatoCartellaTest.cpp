// What a view of class data says of where its data comes from while the class folder
// cannot be read, and what the session keeps meanwhile: a child's record, the class, its
// numbers and its names, as this PC last read them.
#include <gtest/gtest.h>

#include <fstream>

#include "Asked.h"
#include "ClassPc.h"
#include "game/Session.h"
#include "game/StatoCartella.h"
#include "store/IniFile.h"
#include "store/Outbox.h"
#include "support/MyPro.h"

namespace {

using namespace Numerella;
using NumerellaTest::ClassPc;

double At(std::uint16_t y, std::uint16_t m, std::uint16_t d, std::uint16_t h = 0,
          std::uint16_t min = 0) {
    return MyPro::EncodeDateTime({y, m, d, h, min, 0, 0});
}

struct Quando {
    const char* name;
    double when;
    const char* said;
};

class WhenTheDataDates : public ::testing::TestWithParam<Quando> {};

// Seen on 12 January 2027 at 15:00.
TEST_P(WhenTheDataDates, InRunningItalian) {
    EXPECT_EQ(QuandoLetti(GetParam().when, At(2027, 1, 12, 15, 0)), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhenTheDataDates,
    ::testing::Values(Quando{"this_morning", At(2027, 1, 12, 10, 32), "di oggi alle 10:32"},
                      Quando{"just_after_midnight", At(2027, 1, 12, 0, 5), "di oggi alle 0:05"},
                      Quando{"yesterday", At(2027, 1, 11, 9, 7), "di ieri alle 9:07"},
                      Quando{"last_year", At(2026, 12, 11), "dell'11 dicembre 2026"},
                      Quando{"the_eighth", At(2027, 1, 8), "dell'8 gennaio"},
                      Quando{"the_first", At(2027, 1, 1, 12, 0), "dell'1 gennaio"},
                      Quando{"the_fifth", At(2027, 1, 5), "del 5 gennaio"},
                      Quando{"a_clock_put_back", At(2027, 1, 13, 8, 0), "di oggi alle 8:00"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TheLineAtTheTop, SaysSinceWhenOrThatTheDataIsThisPcsAlone) {
    const double now = At(2027, 1, 12, 15, 0);
    EXPECT_EQ(AvvisoSuiDati({}, now), std::nullopt) << "reached: nothing to say";
    EXPECT_EQ(
        AvvisoSuiDati({false, ProgressRecord::kNonRaggiungibile, At(2027, 1, 12, 10, 32)}, now),
        "La cartella della classe non \xE8 raggiungibile: questi dati sono di oggi alle "
        "10:32.");
    EXPECT_EQ(AvvisoSuiDati({false, ProgressRecord::kNonRaggiungibile, std::nullopt}, now),
              "La cartella della classe non \xE8 raggiungibile: questi dati sono solo di questo "
              "computer.");
    // A reason that says more than that the folder is away (one that is there without the
    // class's marker) follows on a line of its own, and the folder is not called unreachable.
    EXPECT_EQ(AvvisoSuiDati(
                  {false, "La cartella non ha il contrassegno della classe.", std::nullopt}, now),
              "La cartella della classe non si pu\xF2 usare: questi dati sono solo di questo "
              "computer.\nLa cartella non ha il contrassegno della classe.");
}

// Marco's record in the class folder, as another PC wrote it: a miss of 3 x 10.
void MarcosRecord(const ClassPc& c) {
    QDir().mkpath(QString::fromStdString(c.classe + "progressi/altro/"));
    Attempt miss = ClassPc::Answer("Marco", 3, 10, 0);
    miss.answer = 31;
    miss.esito = Esito::Sbagliata;
    std::ofstream(ProgramFiles::ProgressRecordPath(c.classe + "progressi/altro/", "Marco"))
        << RecordLine::Header() << "\n"
        << RecordLine::Of(miss) << "\n"
        << RecordLine::Of(ClassPc::Answer("Marco", 3, 4, 1)) << "\n";
}

// A door Inline: the record as last read stays while the folder is away, this PC's answers
// waiting in its spool come on top of it, and the state says since when.
TEST(WhileTheFolderIsAway, AChildsRecordIsWhatThisPcLastReadWithItsOwnAnswers) {
    ClassPc c;
    MarcosRecord(c);
    GameEnvironment env = c.Env();
    double now = At(2027, 1, 12, 10, 32);
    env.now = [&now] { return now; };
    Session session(c.Files(), env);
    std::optional<Session::Progresso> shown;
    session.ChiediProgresso("Marco", [&shown](const Session::Progresso& p) { shown = p; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->sommario.Fact(3, 10).attempts, 1u);
    EXPECT_TRUE(session.StatoDi("Marco").raggiunta);

    c.Unreachable();
    now = At(2027, 1, 12, 11, 0);
    session.Judged(ClassPc::Answer("Marco", 3, 5, 2));  // into the spool
    shown.reset();
    session.ChiediProgresso("Marco", [&shown](const Session::Progresso& p) { shown = p; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->sommario.Fact(3, 10).attempts, 1u) << "the earlier miss is still there";
    EXPECT_EQ(shown->sommario.Fact(3, 5).attempts, 1u) << "this PC's own answer";
    const StatoCartella stato = session.StatoDi("Marco");
    EXPECT_FALSE(stato.raggiunta);
    EXPECT_EQ(stato.perche, ProgressRecord::kNonRaggiungibile);
    EXPECT_EQ(stato.lettaAlle, At(2027, 1, 12, 10, 32));
    EXPECT_EQ(session.AvvisoDi(stato),
              "La cartella della classe non \xE8 raggiungibile: questi dati sono di oggi alle "
              "10:32.");
    EXPECT_EQ(session.StatoDi("Gianni").lettaAlle, std::nullopt) << "never read: this PC's alone";

    c.Reachable();
    session.ChiediProgresso("Marco", [&shown](const Session::Progresso& p) { shown = p; });
    EXPECT_TRUE(session.StatoDi("Marco").raggiunta);
    EXPECT_EQ(shown->sommario.Fact(3, 5).attempts, 1u) << "delivered, and counted once";
    EXPECT_EQ(shown->sommario.Fact(3, 10).attempts, 1u);
}

// A look whose folder goes away while it reads (the share drops mid-listing) is undone:
// what was held before it stays, never a record emptied by a listing that found nothing.
TEST(WhileTheFolderIsAway, ALookTheFolderWentAwayDuringIsUndone) {
    ClassPc c;
    MarcosRecord(c);
    const ProgramFiles files = c.Files();
    ProgressRecord record(files.GameLogFolder());
    Outbox outbox(files.OutboxPath(), files.Station());
    record.InClassFolder(files.ClassRecordFolder(), outbox);
    RecordCache cache(record);
    Progresso out;
    ASSERT_TRUE(cache.Of(
        "Marco", 10, [] { return true; }, out));
    ASSERT_EQ(out.sommario.Fact(3, 10).attempts, 1u);
    c.Unreachable();
    int asked = 0;
    const auto goesDuring = [&asked] { return ++asked == 1; };  // there before, gone after
    EXPECT_FALSE(cache.Of("Marco", 10, goesDuring, out));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(out.sommario.Fact(3, 10).attempts, 1u);
    EXPECT_FALSE(cache.Of(
        "Marco", 10, [] { return false; }, out));
    EXPECT_EQ(out.sommario.Fact(3, 10).attempts, 1u);
    EXPECT_FALSE(cache.Of(
        "Gianni", 10, [] { return false; }, out));
    EXPECT_EQ(out.sommario.Fact(3, 10).attempts, 0u) << "never read: nothing held";
}

// While the class's settings cannot be read, a game keeps the class's numbers as this PC
// last read them, not the PC's own; a class folder without a settings file of its own is
// played at the PC's numbers, as before.
TEST(WhileTheFolderIsAway, TheClassNumbersStayAsLastRead) {
    ClassPc c;
    IniFile classIni(c.classe + "Numerella.Ini");
    ASSERT_FALSE(classIni.WriteInteger("PARAMETRI", "TabellinaMax", 6));
    IniFile own(c.pc + "Numerella.Ini");
    ASSERT_FALSE(own.WriteInteger("PARAMETRI", "TabellinaMax", 9));
    Session session(c.Files(), c.Env());
    EXPECT_EQ(session.Impostazioni().TabellinaMax, 6);
    const SettingsFile file(c.Files());
    ASSERT_TRUE(file.ReadIfReadable());
    c.Unreachable();
    EXPECT_FALSE(file.ReadIfReadable());
    EXPECT_FALSE(session.AggiornaImpostazioniDellaClasse());
    EXPECT_EQ(session.Impostazioni().TabellinaMax, 6);
    c.Reachable();
    ASSERT_EQ(std::remove((c.classe + "Numerella.Ini").c_str()), 0);
    EXPECT_TRUE(session.AggiornaImpostazioniDellaClasse());
    EXPECT_EQ(session.Impostazioni().TabellinaMax, 9) << "the class has none: the PC's own";
}

// The class view while the folder is away: the class as this PC last read it; at a PC
// that never read it, this PC's own answers waiting in its spool.
TEST(WhileTheFolderIsAway, TheClassIsWhatThisPcLastRead) {
    ClassPc c;
    MarcosRecord(c);
    {
        Session session(c.Files(), c.Env());
        c.Unreachable();
        session.Judged(ClassPc::Answer("Pietro", 3, 5, 2));
        const Classe own = session.LeggiLaClasse(session.LetturaDellaClasse()).result();
        EXPECT_FALSE(own.cartella.raggiunta);
        EXPECT_EQ(own.cartella.lettaAlle, std::nullopt);
        ASSERT_EQ(own.alunni.size(), 1u);
        EXPECT_EQ(own.alunni[0].nome, "Pietro");
        c.Reachable();
    }
    Session session(c.Files(), c.Env());
    const Classe read = session.LeggiLaClasse(session.LetturaDellaClasse()).result();
    EXPECT_TRUE(read.cartella.raggiunta);
    ASSERT_EQ(read.alunni.size(), 2u);  // Marco, and Pietro's answer delivered at the start
    c.Unreachable();
    const Classe kept = session.LeggiLaClasse(session.LetturaDellaClasse()).result();
    EXPECT_FALSE(kept.cartella.raggiunta);
    EXPECT_EQ(kept.cartella.lettaAlle, read.cartella.lettaAlle);
    ASSERT_EQ(kept.alunni.size(), 2u);
    EXPECT_EQ(kept.alunni[0].nome, read.alunni[0].nome);
    EXPECT_EQ(session.StatoDellaCartella().raggiunta, false);
}

// The hall of fame while the folder is away: the lines as this PC last read them (its file
// is missing there: another PC's entries are not gone), dated by that reading, not by a
// later look that reached the folder for something else (a child's progress).
TEST(WhileTheFolderIsAway, TheHallOfFameIsWhatThisPcLastRead) {
    ClassPc c;
    MarcosRecord(c);
    HallOfFame carla(c.classe + ProgramFiles::kHallOfFameName);  // as another PC saved it
    carla.Add(HallOfFameLine::Of("Carla", 46370.5, "09:00:00", 70));
    ASSERT_FALSE(carla.Save());
    GameEnvironment env = c.Env();
    double now = At(2027, 1, 12, 10, 32);
    env.now = [&now] { return now; };
    Session session(c.Files(), env);
    const auto carlaShown = [&session] {
        const std::vector<std::string> lines = session.HallOfFameAttuale().PageLines();
        return lines.size() == 1 && lines[0].find("Carla") != std::string::npos;
    };
    EXPECT_TRUE(carlaShown());
    EXPECT_EQ(session.AvvisoDi(session.StatoDellaHallOfFame()), std::nullopt);
    now = At(2027, 1, 12, 10, 50);
    session.ChiediProgresso("Marco", [](const Session::Progresso&) {});
    EXPECT_EQ(session.StatoDellaCartella().lettaAlle, At(2027, 1, 12, 10, 50));

    c.Unreachable();
    now = At(2027, 1, 12, 11, 0);
    session.ChiediProgresso("Marco", [](const Session::Progresso&) {});  // the loss is seen
    EXPECT_TRUE(carlaShown());
    EXPECT_FALSE(session.StatoDellaHallOfFame().raggiunta);
    EXPECT_EQ(session.AvvisoDi(session.StatoDellaHallOfFame()),
              "La cartella della classe non \xE8 raggiungibile: questi dati sono di oggi alle "
              "10:32.");

    c.Reachable();
    now = At(2027, 1, 12, 11, 30);
    session.ChiediProgresso("Marco", [](const Session::Progresso&) {});
    EXPECT_TRUE(carlaShown());
    EXPECT_EQ(session.StatoDellaHallOfFame().lettaAlle, At(2027, 1, 12, 11, 30));
    EXPECT_EQ(session.AvvisoDi(session.StatoDellaHallOfFame()), std::nullopt);
}

// A password this PC wrote itself (the teacher's Setup here) is one it has seen: while the
// class's file cannot be read what it guards stays shut, and so it does at a PC whose own
// settings file cannot keep that (it is kept for the run), until the file is back.
struct OwnFile {
    const char* name;
    bool ownFileWritable;
};

class APasswordSetHere : public ::testing::TestWithParam<OwnFile> {};

TEST_P(APasswordSetHere, KeepsTheTeachersWindowsShutWhileTheClassFileIsAway) {
    ClassPc c;
    if (!GetParam().ownFileWritable) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(c.pc + "Numerella.Ini")));
    }
    Session session(c.Files(), c.Env());
    ASSERT_FALSE(session.ImpostaPassword("maestrina"));
    c.Unreachable();
    std::optional<Session::Guardia> guardia;
    session.ChiediSeHaPassword([&guardia](Session::Guardia g) { guardia = g; });
    EXPECT_EQ(guardia, Session::Guardia::Chiusa);
    EXPECT_EQ(VerificaPassword(session, "maestrina"), Session::Verifica::Chiusa);
    EXPECT_EQ(SettingsFile(c.Files()).PasswordVista(), GetParam().ownFileWritable);
    c.Reachable();
    session.ChiediSeHaPassword([&guardia](Session::Guardia g) { guardia = g; });
    EXPECT_EQ(guardia, Session::Guardia::Password);
}

INSTANTIATE_TEST_SUITE_P(Cases, APasswordSetHere,
                         ::testing::Values(OwnFile{"kept_in_the_pcs_settings", true},
                                           OwnFile{"kept_for_the_run", false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
