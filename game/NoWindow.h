// The effects of a game played without a window: nothing shows, nothing waits. For the
// programs that drive the rules headless (the benchmarks, the class PC of the tests);
// each overrides what it wants to see.
#pragma once

#include <cstdint>
#include <string>

#include "game/GameEffects.h"

namespace Numerella {

class NoWindow : public GameEffects {
  public:
    void SetQuestionText(const std::string&) override {}
    void ShowQuestion() override {}
    void SetMarkerVisible(std::int32_t, bool) override {}
    void ColourCounter(std::int32_t, TileColour) override {}
    void AppendReportLine(const std::string&) override {}
    void ShowWarning(const std::string&) override {}
    void ShowError(const std::string&) override {}
    void PlayGong() override {}
    void RestartSoundtrack() override {}
    void ProcessPendingEvents() override {}
    void SetTimerInterval(std::int32_t) override {}
    void SetTimerEnabled(bool) override {}
    void WaitSeconds(std::int64_t) override {}
    void PauseMillis(std::int64_t) override {}
    void ShowPlayingScreen(const std::string&) override {}
    void HideTilesAndMarkers() override {}
    void ShowReportScreen() override {}
    void HideReportScreen() override {}
};

}  // namespace Numerella
