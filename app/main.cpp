// Numerella: start-up. Builds the program's five windows and runs the event loop until
// the main window closes.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/QtSoundPlayer.h"
#include "store/SettingsFile.h"
#include "windows/UiKit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numerella"));
    // The desktop entry's name: docks and task bars match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.numerella"));
    Numerella::Ui::RegisterFontSubstitutes();

    // Run from a folder holding its sounds, the program keeps its files beside itself;
    // installed, in the user's data folder, with its sounds where they were installed.
    const QString exe = QCoreApplication::applicationFilePath();
    const QString sounds =
        QDir::cleanPath(QFileInfo(exe).absolutePath() + "/" NUMERELLA_DATA_FROM_BIN);
    const Numerella::ProgramFiles own = Numerella::ProgramFiles::ForExecutable(
        exe.toStdString(),
        Numerella::ProgramFiles::UserDataFolder(std::getenv("HOME"), std::getenv("XDG_DATA_HOME")),
        sounds.toStdString() + "/");
    // A class folder shared by the PCs of a computer room keeps the class's files.
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments().mid(1)) {
        args.push_back(a.toStdString());
    }
    const Numerella::ProgramFiles files =
        Numerella::ConLaCartella(own, args, std::getenv(Numerella::kVariabileCartella));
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
