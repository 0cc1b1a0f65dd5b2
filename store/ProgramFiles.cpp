#include "ProgramFiles.h"

#include "store/FileStore.h"

namespace Numerella {

ProgramFiles ProgramFiles::BesideExecutable(std::string exePath) {
    return ProgramFiles(std::move(exePath));
}

std::string ProgramFiles::ProgramFolder() const {
    return FolderOf(exePath_);
}

std::string ProgramFiles::SettingsPath() const {
    return ChangeExtension(exePath_, ".Ini");
}

std::string ProgramFiles::HallOfFamePath() const {
    return ChangeExtension(exePath_, ".HoF");
}

std::string ProgramFiles::GameLogFolder() const {
    return ProgramFolder();
}

std::string ProgramFiles::TrainingLogFolder() const {
    return {};
}

std::string ProgramFiles::SoundPath(const std::string& storedPath) const {
    return NativePath(storedPath);
}

std::string ProgramFiles::SoundChooserFolder() const {
    return ProgramFolder() + "suoni";
}

}  // namespace Numerella
