#include "Program.h"

#include "windows/AboutBox.h"
#include "windows/MessageBox.h"
#include "windows/SetupDialog.h"
#include "windows/Shells.h"

namespace Numerella {

Program::Program(ProgramOptions options) : sound_(std::move(options.sound)) {
    const Ui::Scaler scale = options.scale;
    // The main window first: the training window and the About box read it while they
    // are created.
    TFrmMain::Options mainOptions{options.files, sound_.get(), scale, std::move(options.wait)};
    main_ = std::make_unique<TFrmMain>(std::move(mainOptions));
    FrmSetup = new TFrmSetup(main_.get(), scale,
                             QString::fromStdString(options.files.SoundChooserFolder()));
    FrmTraining = new TFrmTraining(main_.get(), scale);
    FrmLicenza = new TFrmLicenza(main_.get(), main_->VersionInfo(), scale);
    FrmMessage = new TFrmMessage(main_.get(), scale);
    main_->SetWindows(FrmSetup, FrmTraining, FrmLicenza, FrmMessage);
}

// The main window goes first, taking the four others with it; the sound player, which
// it uses, after it.
Program::~Program() {
    main_.reset();
}

}  // namespace Numerella
