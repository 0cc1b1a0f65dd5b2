// Builds the program's five windows in a temporary program folder, at the design's scale
// and with pauses that return at once.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "RecordingSound.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/Shells.h"

namespace NumerellaTest {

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
    QTimer warningCloser;
    int warningsClosed = 0;
    QStringList warningTexts;
    QStringList errorTexts;  // error boxes, closed as they come up

    // ini: the settings file's content, if any.
    explicit Program(const QByteArray& ini = {}) {
        if (!ini.isEmpty()) {
            QFile f(dir.filePath("Numerella.Ini"));
            f.open(QIODevice::WriteOnly);
            f.write(ini);
        }
        Numerella::Ui::RegisterFontSubstitutes();
        auto recorder = std::make_unique<RecordingSound>();
        sound = recorder.get();
        Numerella::ProgramOptions options{
            Numerella::ProgramFiles::BesideExecutable(dir.filePath("Numerella").toStdString()),
            std::move(recorder), Numerella::Ui::Scaler(1.0),
            [this](std::int64_t s) { waits.push_back(s); }};
        program = std::make_unique<Numerella::Program>(std::move(options));
        main = &program->Main();
        setup = program->FrmSetup;
        training = program->FrmTraining;
        licenza = program->FrmLicenza;
        message = program->FrmMessage;
        main->show();
        // Presses OK on every warning box as soon as it is up.
        QObject::connect(&warningCloser, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                errorTexts << box->text();
                box->accept();
                return;
            }
            if (message->isVisible()) {
                warningTexts << message->LbMessage->text();
                ++warningsClosed;
                QTest::mouseClick(message->BtOk, Qt::LeftButton);
            }
        });
        warningCloser.start(5);
    }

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

}  // namespace NumerellaTest
