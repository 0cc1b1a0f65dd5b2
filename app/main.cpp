// Numerella: start-up. Creates the five windows in their order and runs the event loop
// until the main window closes.
#include <QApplication>
#include <QScreen>

#include "app/MainWindow.h"
#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/Shells.h"
#include "windows/UiKit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numerella"));
    Numerella::Ui::RegisterFontSubstitutes();
    const Numerella::Ui::Scaler scale = Numerella::Ui::Scaler::ForScreen();

    // The main window first: the About box reads its version reader while it is created.
    Numerella::TFrmMain FrmMain({QCoreApplication::applicationFilePath().toStdString(), scale, {}});
    auto* FrmSetup = new Numerella::TFrmSetup(&FrmMain, scale);
    auto* FrmTraining = new Numerella::TFrmTraining(&FrmMain, scale);
    auto* FrmLicenza = new Numerella::TFrmLicenza(&FrmMain, FrmMain.VersionInfo(), scale);
    auto* FrmMessage = new Numerella::TFrmMessage(&FrmMain, scale);
    FrmMain.SetWindows(FrmSetup, FrmTraining, FrmLicenza, FrmMessage);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        Numerella::Ui::CentreOn(&FrmMain, screen->availableGeometry());
    }
    FrmMain.show();
    return QApplication::exec();
}
