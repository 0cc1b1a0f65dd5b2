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
    // Every judged question, of games and of training, goes to the player's record.
    auto record = std::make_shared<ProgressRecord>(options.files.GameLogFolder());
    // A line that cannot be written waits for the next answer; the player is told after
    // the game's report or at the training's closing, never during a question.
    auto judged = [record](const Attempt& attempt) { record->Append(attempt); };
    auto unwritten = [record] { return record->TakeTrouble(); };
    // The main window first: the training window and the About box read it while they
    // are created.
    main_ = std::make_unique<TFrmMain>(
        TFrmMain::Options{options.files, sound_.get(), scale, options.wait, judged, unwritten});
    TFrmMain* main = main_.get();
    FrmSetup =
        new TFrmSetup(main, scale, QString::fromStdString(options.files.SoundChooserFolder()));
    // The training trains the child who is playing, and shares the game's generator.
    GameEnvironment trainingEnv = GameEnvironment::System(options.files.TrainingLogFolder());
    trainingEnv.generator = main->Rules().SharedGenerator();
    trainingEnv.judged = judged;
    trainingEnv.unwritten = unwritten;
    FrmTraining =
        new TFrmTraining(main, {[main] { return main->Giocatore(); },
                                [main] { return main->Rules().Impostazioni().TabellinaMax; },
                                std::move(trainingEnv), std::move(options.trainingWait), scale});
    FrmLicenza = new TFrmLicenza(main, main->VersionInfo(), scale);
    FrmMessage = new TFrmMessage(main, scale);
    main->SetWindows(FrmSetup, FrmTraining, FrmLicenza, FrmMessage);
    FrmProgressi = new TFrmProgressi(
        main, record, [] { return MyPro::Now(); }, scale);
    main->openProgress = [this](const std::string& player) { FrmProgressi->Mostra(player); };
    // Enter presses the focused push button in all five windows.
    qApp->installEventFilter(new Ui::EnterPressesButtons(main));
}

// The main window goes first, taking the four others with it; the sound player, which
// it uses, after it.
Program::~Program() {
    main_.reset();
}

}  // namespace Numerella
