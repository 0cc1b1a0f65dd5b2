#include "Program.h"

#include <QApplication>
#include <QLineEdit>

#include "support/MyPro.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/ProgressWindow.h"
#include "windows/SetupDialog.h"
#include "windows/TrainingWindow.h"

namespace Numerella {

Program::Program(ProgramOptions options) : sound_(std::move(options.sound)) {
    const Ui::Scaler scale = options.scale;
    Ui::InstallPanelAccessibility();
    Ui::InstallItalianTexts();
    // What the run knows lives in the session; the windows show it and forward to it.
    session_ = std::make_unique<Session>(options.files,
                                         GameEnvironment::System(options.files.GameLogFolder()));
    // The main window first: the About box reads its version data while it is created.
    main_ = std::make_unique<TFrmMain>(
        TFrmMain::Options{session_.get(), sound_.get(), scale, options.wait});
    TFrmMain* main = main_.get();
    FrmSetup =
        new TFrmSetup(main, scale, QString::fromStdString(options.files.SoundChooserFolder()));
    // The training trains the child who is playing, and shares the game's generator.
    Session* session = session_.get();
    FrmTraining = new TFrmTraining(
        main, {[session] { return session->Giocatore(); },
               [session] { return session->Rules().Impostazioni().TabellinaMax; },
               session->TrainingEnvironment(), std::move(options.trainingWait), scale});
    FrmLicenza = new TFrmLicenza(main, main->VersionInfo(), scale);
    FrmMessage = new TFrmMessage(main, scale);
    main->SetWindows(FrmSetup, FrmTraining, FrmLicenza, FrmMessage);
    FrmProgressi = new TFrmProgressi(
        main, *session_, [] { return MyPro::Now(); }, scale);
    main->openProgress = [this](const std::string& player) { FrmProgressi->Mostra(player); };
    // Enter presses the focused push button in all five windows.
    qApp->installEventFilter(new Ui::EnterPressesButtons(main));
}

// The main window goes first, taking the four others with it; the session and the sound
// player, which they use, after it.
Program::~Program() {
    main_.reset();
}

}  // namespace Numerella
