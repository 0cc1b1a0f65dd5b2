// What a program run knows without a window: signing in, the settings from the setup
// dialog, the soundtrack switch, the child who trains and the progress of a player.
#include "Asked.h"
#include "game/Session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "GameFake.h"

namespace {

using namespace Numerella;
using NumerellaTest::ReadBytes;
using NumerellaTest::WriteBytes;

struct SessionRun {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    NumerellaTest::RecordingWindow window;
    std::unique_ptr<Session> session;
    std::string lastPlayer;
    explicit SessionRun(const std::string& ini = {}) {
        if (!ini.empty()) {
            WriteBytes(folder + "Numerella.Ini", ini);
        }
        GameEnvironment env;
        env.now = [] { return NumerellaTest::FixedStart(); };
        env.timeToStr = [](double) { return std::string("19:05:07"); };
        env.seed = [] { return 42u; };
        session =
            std::make_unique<Session>(ProgramFiles::BesideExecutable(folder + "Numerella"), env);
        lastPlayer = session->UltimoGiocatore();
    }
};

TEST(Session, StartsFromTheSettingsFile) {
    SessionRun r(
        "[GIOCATORI]\r\nLastPlayer=Ann\x01"
        "a\r\n[PARAMETRI]\r\nTabellinaMax=7\r\nSecondiMax=0\r\n");
    EXPECT_EQ(r.lastPlayer, "Anna");  // without its control character
    EXPECT_EQ(r.session->Impostazioni().TabellinaMax, 7);
    EXPECT_EQ(r.session->Impostazioni().SecondiMax, 8);  // the timing rule
    EXPECT_EQ(r.session->Giocatore(), "Anna");           // before anyone signs in: the name shown
}

struct SignInCase {
    const char* name;
    std::string typed, signedIn;
};

class SigningIn : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SigningIn, StoresTheNameAndHandsItToTheRules) {
    SessionRun r;
    const Session::SignedIn s = r.session->SignIn(GetParam().typed);
    EXPECT_EQ(s.name, GetParam().signedIn);
    EXPECT_FALSE(s.error);
    EXPECT_EQ(r.session->NomeGiocatore(), GetParam().signedIn);
    EXPECT_EQ(r.session->Giocatore(), GetParam().signedIn);
    EXPECT_NE(ReadBytes(r.folder + "Numerella.Ini").find("LastPlayer=" + GetParam().signedIn),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, SigningIn,
                         ::testing::Values(SignInCase{"typed", "Bea", "Bea"},
                                           SignInCase{"blank", "   ", "Anonimo"},
                                           SignInCase{"empty", "", "Anonimo"}),
                         [](const ::testing::TestParamInfo<SignInCase>& p) {
                             return std::string(p.param.name);
                         });

// A settings file that cannot take the name: each child plays all the same, the trouble
// is told at the first sign-in of the run only, and the name is not remembered.
TEST(Session, ASettingsFileThatCannotBeWrittenIsToldOnceAndTheChildPlays) {
    SessionRun r;
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(r.folder + "Numerella.Ini")));
    const Session::SignedIn s = r.session->SignIn("Bea");
    EXPECT_EQ(s.error,
              "Unable to write to " + r.folder + "Numerella.Ini\n" + Session::kNomeNonRicordato);
    EXPECT_EQ(r.session->NomeGiocatore(), "Bea");
    const Session::SignedIn again = r.session->SignIn("Bruno");
    EXPECT_FALSE(again.error);
    EXPECT_EQ(r.session->NomeGiocatore(), "Bruno");
}

TEST(Session, TheChildWhoTrainsIsTheOneSignedInElseTheNameTyped) {
    SessionRun r("[GIOCATORI]\r\nLastPlayer=Anna\r\n");
    r.session->SetNomeDigitato("Carla");
    EXPECT_EQ(r.session->Giocatore(), "Carla");
    r.session->SetNomeDigitato("  ");
    EXPECT_EQ(r.session->Giocatore(), "");  // nobody
    r.session->SignIn("Bob");
    r.session->SetNomeDigitato("Dea");
    EXPECT_EQ(r.session->Giocatore(), "Bob");
}

TEST(Session, SettingsFromTheDialogAreCheckedInstalledAndWritten) {
    SessionRun r;
    Settings s;
    s.TabellinaMax = 6;
    s.SecondiMax = 12;
    s.LineeSecondi = 6;
    EXPECT_FALSE(r.session->ApplySettings(s));
    GameRules rules(r.window, *r.session, r.session->Environment());
    rules.BtSIClick(r.session->Impostazioni(), "Anna");
    EXPECT_EQ(rules.Intervallo(), 2000);
    const std::string ini = ReadBytes(r.folder + "Numerella.Ini");
    EXPECT_NE(ini.find("TabellinaMax=6"), std::string::npos);
    EXPECT_NE(ini.find("SecondiMax=12"), std::string::npos);
    s.LineeSecondi = 0;  // only a hand-made value gives it: the timing rule holds
    EXPECT_FALSE(r.session->ApplySettings(s));
    EXPECT_EQ(r.session->Impostazioni().LineeSecondi, 10);
}

TEST(Session, TheSoundtrackSwitchFlips) {
    SessionRun r;
    const bool before = r.session->Impostazioni().SuonaMusica;
    EXPECT_EQ(r.session->ToggleSoundtrack(), !before);
    EXPECT_EQ(r.session->ToggleSoundtrack(), before);
}

TEST(Session, TrainingSharesTheGamesGeneratorAndRecord) {
    SessionRun r;
    GameRules rules(r.window, *r.session, r.session->Environment());
    EXPECT_EQ(r.session->Environment().generator, rules.SharedGenerator());
    // Run from its folder: the training logs lie in the working folder, as designed.
    EXPECT_EQ(TrainingOf(*r.session).PathFor("Bea"), "Training-Bea-20040301.log");
    r.session->Judged(
        Attempt{"Bea", NumerellaTest::FixedStart(), true, 7, 8, 56, Esito::Giusta, 900});
    EXPECT_EQ(SommarioDi(*r.session, "Bea").Fact(7, 8).training, 1u);  // counted apart
    EXPECT_EQ(RecordOf(*r.session).Read("Bea").size(), 1u);
}

}  // namespace
