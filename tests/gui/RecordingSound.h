// A sound player that plays nothing and remembers what it was asked, in order.
#pragma once

#include <string>
#include <vector>

#include "app/Sound.h"

namespace NumerellaTest {

class RecordingSound : public Numerella::SoundPlayer {
  public:
    // "soundtrack:<stored path>", "gong", "stop".
    std::vector<std::string> calls;

    void PlaySoundtrack(const std::string& storedPath) override {
        calls.push_back("soundtrack:" + storedPath);
    }
    void PlayGong() override { calls.push_back("gong"); }
    void Stop() override { calls.push_back("stop"); }
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

}  // namespace NumerellaTest
