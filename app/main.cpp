// Numerella: start-up. Builds the program's five windows and runs the event loop until
// the main window closes.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/QtSoundPlayer.h"
#include "store/SettingsFile.h"
#include "support/Text1252.h"
#include "windows/UiKit.h"

namespace {

// The program's own files: beside itself when run from a folder holding its sounds;
// installed, in the user's data folder, with its sounds where they were installed.
Numerella::ProgramFiles OwnFiles() {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString sounds =
        QDir::cleanPath(QFileInfo(exe).absolutePath() + "/" NUMERELLA_DATA_FROM_BIN);
    return Numerella::ProgramFiles::ForExecutable(
        exe.toStdString(),
        Numerella::ProgramFiles::UserDataFolder(std::getenv("HOME"), std::getenv("XDG_DATA_HOME")),
        sounds.toStdString() + "/");
}

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments().mid(1)) {
        args.push_back(a.toStdString());
    }
    return args;
}

}  // namespace

int main(int argc, char* argv[]) {
    // "--adotta <cartella>": a technician's command, without a window (nor a display).
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(Numerella::kOpzioneAdotta, 0) == 0) {
            QCoreApplication core(argc, argv);
            if (const auto adottata = Numerella::AdottaLaCartella(OwnFiles(), Arguments())) {
                (adottata->esito == 0 ? std::cout : std::cerr)
                    << Numerella::Cp1252ToUtf8(adottata->testo) << std::endl;
                return adottata->esito;
            }
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numerella"));
    // The desktop entry's name: docks and task bars match the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.numerella"));
    Numerella::Ui::RegisterFontSubstitutes();

    // A class folder shared by the PCs of a computer room keeps the class's files.
    const Numerella::ProgramFiles files = Numerella::ConLaCartella(
        OwnFiles(), Arguments(), std::getenv(Numerella::kVariabileCartella));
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
