// The program's sounds: a looping soundtrack and a gong, one sound at a time.
//
// The main window calls these at the designed moments; the program wiring supplies the
// real player (QtSoundPlayer), the window tests a recording fake, so no test opens an
// audio device.
#pragma once

#include <string>

namespace Numerella {

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Ends whatever plays and starts the soundtrack from its beginning, repeating without
    // end. storedPath is the setting's form: Windows-1252, "\" as separator, relative to
    // the working folder or absolute.
    virtual void PlaySoundtrack(const std::string& storedPath) = 0;
    // Ends whatever plays and plays the gong once.
    virtual void PlayGong() = 0;
    // Ends whatever plays.
    virtual void Stop() = 0;
};

}  // namespace Numerella
