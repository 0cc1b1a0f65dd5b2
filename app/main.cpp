// Numerella: start-up. Builds the program's five windows and runs the event loop until
// the main window closes.
#include <QApplication>
#include <QScreen>

#include "app/Program.h"
#include "app/Sound.h"
#include "windows/UiKit.h"

namespace {

// Plays nothing yet.
class SilentSound : public Numerella::SoundPlayer {
  public:
    void PlaySoundtrack(const std::string&) override {}
    void PlayGong() override {}
    void Stop() override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numerella"));
    Numerella::Ui::RegisterFontSubstitutes();

    Numerella::ProgramOptions options{Numerella::ProgramFiles::BesideExecutable(
                                          QCoreApplication::applicationFilePath().toStdString()),
                                      std::make_unique<SilentSound>(),
                                      Numerella::Ui::Scaler::ForScreen(),
                                      {}};
    Numerella::Program program(std::move(options));
    Numerella::TFrmMain& FrmMain = program.Main();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        Numerella::Ui::CentreOn(&FrmMain, screen->availableGeometry());
    }
    FrmMain.show();
    return QApplication::exec();
}
