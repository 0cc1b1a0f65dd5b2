// The program's sounds: a looping soundtrack and a gong, one sound at a time.
//
// Playback itself is not built yet: these calls are where it goes, and for now they are
// silent. The window already calls them at the right moments.
#pragma once

#include <string>

namespace Numerella {

class TSound {
  public:
    virtual ~TSound() = default;
    virtual void PlaySoundtrack(const std::string& storedPath) {
        last_ = "soundtrack:" + storedPath;
    }
    virtual void PlayGong() { last_ = "gong"; }
    virtual void Stop() { last_ = "stop"; }
    const std::string& Last() const { return last_; }

  private:
    std::string last_;
};

}  // namespace Numerella
