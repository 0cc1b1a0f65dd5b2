// Builds the program's five windows in a temporary program folder, at the design's scale
// and with pauses that return at once.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "RecordingSound.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "store/SettingsFile.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/SetupDialog.h"
#include "windows/TrainingWindow.h"

namespace NumerellaTest {

// The controls of a window that a user operates (buttons, edits, lists, memos, panels)
// and that tell assistive technology no name; empty when every one has one.
inline QStringList NamelessControls(QWidget* window) {
    QStringList nameless;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool operated = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                              qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                              qobject_cast<Numerella::Ui::TPanel*>(w);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (operated && (!a || a->text(QAccessible::Name).isEmpty())) {
            nameless << w->objectName();
        }
    }
    return nameless;
}

// A home folder of the test's own, with a documents folder, for as long as it lives: where
// the exports are proposed.
struct HomeWithDocuments {
    QTemporaryDir home;
    QByteArray oldHome = qgetenv("HOME");
    HomeWithDocuments() {
        QDir(home.path()).mkdir("Documents");
        qputenv("HOME", home.path().toUtf8());
    }
    ~HomeWithDocuments() { qputenv("HOME", oldHome); }
    QString Documents(const QString& name) const { return home.filePath("Documents/" + name); }
};

// Answers an export's file chooser (Qt's own, as a desktop without a dialog of its own
// shows it) once it comes up: notes the folder it opened in, types the file's name over
// the one proposed and presses Enter, as "Salva". A chooser without its name box is
// closed, so the test goes on to fail rather than wait.
inline void SaveInTheChooser(const QString& name, QString* openedIn) {
    QTimer::singleShot(0, [name, openedIn] {
        QFileDialog* chooser = nullptr;
        if (!QTest::qWaitFor([&chooser] {
                chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return chooser != nullptr;
            })) {
            return;
        }
        *openedIn = chooser->directory().absolutePath();
        auto* edit = chooser->findChild<QLineEdit*>("fileNameEdit");
        if (!edit) {
            chooser->reject();
            return;
        }
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

struct Program {
    QTemporaryDir dir;
    RecordingSound* sound = nullptr;  // owned by the program
    std::unique_ptr<Numerella::Program> program;
    Numerella::TFrmMain* main = nullptr;
    Numerella::TFrmSetup* setup = nullptr;
    Numerella::TFrmTraining* training = nullptr;
    Numerella::TFrmLicenza* licenza = nullptr;
    Numerella::TFrmMessage* message = nullptr;
    std::vector<std::int64_t> waits;
    std::vector<double> trainingWaits;
    std::function<void(double)> onTrainingWait;
    QTimer warningCloser;
    int warningsClosed = 0;
    QStringList warningTexts;
    QStringList errorTexts;  // error boxes, closed as they come up
    QStringList questions;   // questions asked, answered with `answer`
    QString answer = QString::fromUtf8("Sì");
    // The sound calls made so far, taken as each warning box came up.
    std::vector<std::vector<std::string>> soundAtWarning;
    QString previousFolder = QDir::currentPath();

    // ini: the settings file's content, if any. The program runs in its own folder;
    // withSoundtrack puts "suoni\\musica1.wav" there, so the soundtrack is found;
    // cartella, when given, is the class folder it was started with (--cartella).
    // scale: the windows' Ui::Scaler, as a screen of scale x 120 pixels per inch gives it.
    explicit Program(const QByteArray& ini = {}, bool withSoundtrack = false,
                     const QString& cartella = {}, double scale = 1.0) {
        if (!ini.isEmpty()) {
            QFile f(dir.filePath("Numerella.Ini"));
            f.open(QIODevice::WriteOnly);
            f.write(ini);
        }
        QDir::setCurrent(dir.path());  // what lies where the tests run does not count
        if (withSoundtrack) {
            QDir(dir.path()).mkdir("suoni");
            QFile f(dir.filePath("suoni/musica1.wav"));
            f.open(QIODevice::WriteOnly);
            f.write("RIFF");
        }
        Numerella::Ui::RegisterFontSubstitutes();
        auto recorder = std::make_unique<RecordingSound>();
        sound = recorder.get();
        Numerella::ProgramFiles files =
            Numerella::ProgramFiles::BesideExecutable(dir.filePath("Numerella").toStdString());
        if (!cartella.isEmpty()) {
            files =
                Numerella::ConLaCartella(files, {"--cartella", cartella.toStdString()}, nullptr);
        }
        Numerella::ProgramOptions options{std::move(files), std::move(recorder),
                                          Numerella::Ui::Scaler(scale),
                                          [this](std::int64_t s) { waits.push_back(s); },
                                          [this](double s) {
                                              trainingWaits.push_back(s);
                                              if (onTrainingWait) {
                                                  onTrainingWait(s);
                                              }
                                          }};
        program = std::make_unique<Numerella::Program>(std::move(options));
        Door();  // the first look at a class folder, as a child takes longer to sit down
        main = &program->Main();
        setup = program->FrmSetup();
        training = program->FrmTraining();
        licenza = program->FrmLicenza();
        message = program->FrmMessage();
        main->show();
        // Presses OK on every warning box as soon as it is up.
        QObject::connect(&warningCloser, &QTimer::timeout, [this] {
            if (auto* box =
                    qobject_cast<Numerella::Ui::TextBox*>(QApplication::activeModalWidget())) {
                if (box->objectName() == "ConfermaCancella") {
                    questions << box->Text();
                    for (QPushButton* b : box->Buttons()) {
                        if (b->text() == answer) {
                            QTest::mouseClick(b, Qt::LeftButton);
                        }
                    }
                    return;
                }
                errorTexts << box->Text();
                box->accept();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errorTexts << box->text();  // a box of the toolkit's own
                box->accept();
                return;
            }
            if (message->isVisible()) {
                warningTexts << message->LbMessage->text();
                soundAtWarning.push_back(sound->calls);
                ++warningsClosed;
                QTest::mouseClick(message->BtOk, Qt::LeftButton);
            }
        });
        warningCloser.start(5);
    }

    ~Program() {
        program.reset();
        QDir::setCurrent(previousFolder);
    }

    // Opens the setup dialog with one of the main window's Setup buttons, runs `act` on
    // it once it is up (act ends it, with OK, NO or its title bar), and returns when the
    // main window has applied what came back.
    void InSetup(const std::function<void(Numerella::TFrmSetup*)>& act,
                 QPushButton* button = nullptr) {
        InModal(
            setup, [&] { act(setup); }, button ? button : main->BtSetup);
    }
    // The same for the training window, opened with one of the Training buttons.
    void InTraining(const std::function<void(Numerella::TFrmTraining*)>& act,
                    QPushButton* button = nullptr) {
        InModal(
            training, [&] { act(training); }, button ? button : main->BtTraining);
    }
    // The dialog may open at once, or once the session's door answered (with a class
    // folder): act runs when it is up, from the dialog's own event loop.
    void InModal(QDialog* dialog, const std::function<void()>& act, QWidget* opener) {
        bool acted = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (acted || !dialog->isVisible()) {
                return;
            }
            acted = true;
            act();
            if (dialog->isVisible()) {  // a check in act failed before closing it
                dialog->reject();
            }
        });
        poll.start();
        QTest::mouseClick(opener, Qt::LeftButton);
        QTRY_VERIFY(acted);
    }
    // Waits for what the session's door was given (a class folder's reads and writes),
    // as a child's next click comes later than the share answers.
    void Door() { program->GetSession().Finish(); }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QByteArray Bytes(const char* name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void SignIn(const QString& name) {
        main->LbeNome->setText(name);
        QTest::mouseClick(main->BtOK, Qt::LeftButton);
    }
    void StartGame() { QTest::mouseClick(main->BtSI, Qt::LeftButton); }

    Numerella::Ui::TPanel* Tile(int n) {
        return n == 0 ? main->PnNumero0 : main->Pannello(QString("PnNumero%1").arg(n));
    }
    int Product() { return main->Rules().Fattore1() * main->Rules().Fattore2(); }
    void ClickProduct() { QTest::mouseClick(Tile(Product()), Qt::LeftButton); }
};

// The rows of a grid that are shown, by their headers ("2 x".."10 x" in the progress
// window, "2".."10" in Classe).
inline QStringList ShownRows(QTableWidget* g) {
    QStringList rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        if (!g->isRowHidden(r)) {
            rows << g->verticalHeaderItem(r)->text();
        }
    }
    return rows;
}

}  // namespace NumerellaTest
