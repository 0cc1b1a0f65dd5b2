// Numerella: start-up. Builds the program's five windows and runs the event loop until
// the main window closes.
#include <QApplication>
#include <QScreen>

#include "app/Program.h"
#include "app/QtSoundPlayer.h"
#include "windows/UiKit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numerella"));
    Numerella::Ui::RegisterFontSubstitutes();

    const Numerella::ProgramFiles files = Numerella::ProgramFiles::BesideExecutable(
        QCoreApplication::applicationFilePath().toStdString());
    auto sound = std::make_unique<Numerella::QtSoundPlayer>(
        [files](const std::string& stored) { return files.SoundPath(stored); });
    Numerella::ProgramOptions options{
        files, std::move(sound), Numerella::Ui::Scaler::ForScreen(), {}, {}};
    Numerella::Program program(std::move(options));
    Numerella::TFrmMain& FrmMain = program.Main();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        Numerella::Ui::CentreOn(&FrmMain, screen->availableGeometry());
    }
    FrmMain.show();
    return QApplication::exec();
}
