// Where the program keeps its files: the one place that knows it.
//
// Run from its own folder (the build folder, or any folder holding the program and its
// "suoni" folder), the program keeps its settings file and hall of fame beside the
// executable, writes its game logs there too, and training logs in the working folder.
// Every other part of the program asks this type and never works a path out itself.
#pragma once

#include <string>

namespace Numerella {

class ProgramFiles {
  public:
    // exePath: the running executable's full path, UTF-8, '/' as separator.
    static ProgramFiles BesideExecutable(std::string exePath);

    const std::string& ExePath() const { return exePath_; }
    // The executable's folder with its trailing separator (UTF-8).
    std::string ProgramFolder() const;

    std::string SettingsPath() const;    // the executable's path with ".Ini"
    std::string HallOfFamePath() const;  // the executable's path with ".HoF"
    // Folder of the game logs, with its trailing separator.
    std::string GameLogFolder() const;
    // Folder of the training logs, with its trailing separator, or empty for the
    // working folder.
    std::string TrainingLogFolder() const;
    // Where a sound given by its stored path (Windows-1252, "\" as separator, relative
    // to the working folder or absolute) is opened: a UTF-8 path in the platform's form.
    std::string SoundPath(const std::string& storedPath) const;
    // The folder the setup dialog's file chooser starts in: the program's folder
    // followed by "suoni", no separator after it.
    std::string SoundChooserFolder() const;

  private:
    explicit ProgramFiles(std::string exePath) : exePath_(std::move(exePath)) {}
    std::string exePath_;
};

}  // namespace Numerella
