// The program's wiring: the session, the main window built at once and the four others
// built the first time they are needed, and what they share (the file places, the sound
// player, the scale). The program's start-up and the window tests build the program
// through this one place.
#pragma once

#include <functional>
#include <memory>

#include "app/MainWindow.h"
#include "app/Sound.h"
#include "store/ProgramFiles.h"
#include "windows/UiKit.h"

namespace Numerella {

class TFrmSetup;
class TFrmTraining;
class TFrmLicenza;
class TFrmMessage;
class TFrmProgressi;
class TFrmClasse;

struct ProgramOptions {
    ProgramFiles files;
    std::unique_ptr<SoundPlayer> sound;
    Ui::Scaler scale = Ui::Scaler(1.0);
    std::function<void(std::int64_t)> wait;    // the pause between questions; empty: real
    std::function<void(double)> trainingWait;  // the training's pauses; empty: real
};

class Program {
  public:
    explicit Program(ProgramOptions options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TFrmMain& Main() { return *main_; }
    SoundPlayer& Sound() { return *sound_; }
    // The other windows are built the first time they are needed, so that only the main
    // window is built before it shows; they belong to the main window and live as long as
    // it does.
    TFrmSetup* FrmSetup();
    TFrmTraining* FrmTraining();
    TFrmLicenza* FrmLicenza();
    TFrmMessage* FrmMessage();
    TFrmProgressi* FrmProgressi();  // beyond the design
    TFrmClasse* FrmClasse();        // beyond the design, with a class folder

    Session& GetSession() { return *session_; }

  private:
    ProgramFiles files_;
    Ui::Scaler scale_;
    std::function<void(double)> trainingWait_;
    TFrmSetup* setup_ = nullptr;
    TFrmTraining* training_ = nullptr;
    TFrmLicenza* licenza_ = nullptr;
    TFrmMessage* message_ = nullptr;
    TFrmProgressi* progressi_ = nullptr;
    TFrmClasse* classe_ = nullptr;
    std::unique_ptr<SoundPlayer> sound_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<TFrmMain> main_;
};

}  // namespace Numerella
