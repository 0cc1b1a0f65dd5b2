// What the game rules do to the main window, and nothing more.
//
// The rules never see a widget: the main window implements this interface, and the
// tests implement it with a recording fake. All texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace Numerella {

enum class TileColour { Lime, Red, BtnFace };

class GameEffects {
  public:
    virtual ~GameEffects() = default;

    // The question label (LbTabe). The rules keep the text; the window only shows it.
    virtual void SetQuestionText(const std::string& text) = 0;
    virtual void ShowQuestion() = 0;

    // Time marker k: 0 is PnTim0, 1..14 the markers "PnTime<k>"; others do not exist
    // and are skipped by the window.
    virtual void SetMarkerVisible(std::int32_t k, bool visible) = 0;

    // Counter tile 1..10 ("PnConta<n>").
    virtual void ColourCounter(std::int32_t tile, TileColour colour) = 0;

    // One more line of the game report (Memo1), possibly empty.
    virtual void AppendReportLine(const std::string& line) = 0;

    // The modal warning box; returns once the player has pressed OK.
    virtual void ShowWarning(const std::string& text) = 0;

    // The error box for a failure that ends the running handler ("Cannot create file ...").
    virtual void ShowError(const std::string& text) = 0;

    virtual void PlayGong() = 0;
    virtual void RestartSoundtrack() = 0;

    // Lets every input and timer event queued so far run, possibly re-entering the rules.
    virtual void ProcessPendingEvents() = 0;

    virtual void SetTimerInterval(std::int32_t ms) = 0;
    virtual void SetTimerEnabled(bool on) = 0;

    // Blocks for whole seconds, handling no events.
    virtual void WaitSeconds(std::int64_t seconds) = 0;

    // Waits about ms milliseconds while the window stays painted and the sound plays; the
    // player's clicks and keys stay queued. The rules wait so for a file that another
    // copy of the program is saving.
    virtual void PauseMillis(std::int64_t ms) = 0;

    // Screens: the greeting gives way to LbPlay (caption given), Stop, the tiles and the
    // counters; at the end of a game the tiles and markers are hidden and the report
    // panel shown; another game takes the report panel down again.
    virtual void ShowPlayingScreen(const std::string& playCaption) = 0;
    virtual void HideTilesAndMarkers() = 0;
    virtual void ShowReportScreen() = 0;
    virtual void HideReportScreen() = 0;
};

}  // namespace Numerella
