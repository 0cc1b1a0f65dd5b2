#include "Program.h"

#include <QApplication>
#include <QLineEdit>

#include <QInputDialog>
#include "support/MyPro.h"
#include "support/Text1252.h"

#include "windows/AboutBox.h"
#include "windows/ClassWindow.h"
#include "windows/MessageBox.h"
#include "windows/ProgressWindow.h"
#include "windows/SetupDialog.h"
#include "windows/TrainingWindow.h"

namespace Numerella {

Program::Program(ProgramOptions options)
    : files_(options.files),
      scale_(options.scale),
      trainingWait_(std::move(options.trainingWait)),
      sound_(std::move(options.sound)) {
    Ui::InstallPanelAccessibility();
    Ui::InstallItalianTexts();
    // What the run knows lives in the session; the windows show it and forward to it.
    // With a class folder the session's door has a thread of its own: the window never
    // waits on the share. The PC's own files are used at once, as they always were.
    session_ = std::make_unique<Session>(
        files_, GameEnvironment::System(),
        files_.HasClassFolder() ? Door::Mode::Worker : Door::Mode::Inline);
    main_ = std::make_unique<TFrmMain>(
        TFrmMain::Options{session_.get(), sound_.get(), scale_, options.wait});
    main_->SetWindows({[this] { return FrmSetup(); }, [this] { return FrmTraining(); },
                       [this] { return FrmLicenza(); }, [this] { return FrmMessage(); }});
    main_->openProgress = [this](const std::string& player) { FrmProgressi()->Mostra(player); };
    main_->openClasse = [this] { FrmClasse()->Mostra(session_->LetturaDellaClasse()); };
    // An open "Classe" reads again when the class folder is found again, or lost.
    session_->SeguiLaCartella([this] {
        if (classe_) {
            classe_->Rileggi();
        }
    });
    TFrmMain* main = main_.get();
    main_->askPassword = [main]() -> std::optional<QString> {
        QInputDialog ask(main);
        ask.setObjectName("ChiediPassword");
        ask.setWindowTitle(QStringLiteral("Numerella"));
        ask.setLabelText(QStringLiteral("Password dell'insegnante:"));
        ask.setTextEchoMode(QLineEdit::Password);
        if (ask.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return ask.textValue();
    };
    // Enter presses the focused push button in all five windows.
    qApp->installEventFilter(new Ui::EnterPressesButtons(main_.get()));
}

TFrmSetup* Program::FrmSetup() {
    if (!setup_) {
        setup_ =
            new TFrmSetup(main_.get(), scale_, QString::fromStdString(files_.SoundChooserFolder()));
    }
    return setup_;
}

// The training trains the child who is playing, and shares the game's generator.
TFrmTraining* Program::FrmTraining() {
    if (!training_) {
        Session* session = session_.get();
        training_ = new TFrmTraining(
            main_.get(), {[session] { return session->Giocatore(); },
                          [session] { return session->Impostazioni().TabellinaMax; }, session,
                          session->Environment(), trainingWait_, scale_});
    }
    return training_;
}

// The version data was read with the main window, at start-up.
TFrmLicenza* Program::FrmLicenza() {
    if (!licenza_) {
        licenza_ = new TFrmLicenza(main_.get(), main_->VersionInfo(), scale_);
    }
    return licenza_;
}

TFrmMessage* Program::FrmMessage() {
    if (!message_) {
        message_ = new TFrmMessage(main_.get(), scale_);
    }
    return message_;
}

TFrmProgressi* Program::FrmProgressi() {
    if (!progressi_) {
        progressi_ = new TFrmProgressi(main_.get(), *session_, scale_);
        TFrmMain* main = main_.get();
        progressi_->giocaSuMisura = [main](const std::string& player) {
            main->GiocaSuMisuraPer(Utf8ToCp1252(player));
        };
    }
    return progressi_;
}

TFrmClasse* Program::FrmClasse() {
    if (!classe_) {
        classe_ = new TFrmClasse(main_.get(), scale_);
        classe_->leggi = [this](const LetturaClasse& how) { return session_->LeggiLaClasse(how); };
        classe_->apriProgressi = [this](const std::string& child) {
            FrmProgressi()->Mostra(child);
        };
        classe_->salva = [this](const std::string& path, const std::string& csv,
                                std::function<void(std::optional<std::string>)> done) {
            session_->EsportaClasse(path, csv, std::move(done));
        };
        classe_->avviso = [this](const StatoCartella& stato) { return session_->AvvisoDi(stato); };
    }
    return classe_;
}

// The main window goes first, taking the four others with it; the session and the sound
// player, which they use, after it.
Program::~Program() {
    main_.reset();
}

}  // namespace Numerella
