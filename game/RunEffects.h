// What the rules tell the program run, and nothing more: an answer judged, a game
// finished, a training opened and closed. The rules never touch a file; the session
// implements this interface and decides, through store/, where and how each thing is
// written, and the tests implement it with a recording fake.
//
// A call that writes returns the error texts the player is to be told, in order; the
// rules show them at the moment they choose (after a game's report, at the training's
// opening or closing), never during a question. All texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/RecordLine.h"

namespace Numerella {

// A game that has just ended on its report.
struct PartitaFinita {
    std::string giocatore;            // who played it
    double oraInizio = 0;             // when the program run's first game began
    std::string ora;                  // that moment as the report writes it
    std::vector<std::string> report;  // the whole report of the program run so far
    // The hall-of-fame line of the game; none when it does not enter the hall of fame.
    std::optional<std::string> voceHoF;
    // A "Su misura" game: its points do not compare, so the hall of fame is left alone
    // (its file not even written again).
    bool suMisura = false;
};

class RunEffects {
  public:
    virtual ~RunEffects() = default;

    // A question judged, in a game, a "Su misura" game or training.
    virtual void Judged(const Attempt& attempt) = 0;

    // A game ended: its log is written again and, unless that failed, its entry goes to
    // the hall of fame, which is saved. pause(ms) is how the rules wait while another
    // copy of the program saves the hall of fame. shown: shows the report, called once
    // the game is kept (it may be later, on the caller's thread; never before what is
    // returned is told). Returns what to tell, in order.
    virtual std::vector<std::string> GameFinished(const PartitaFinita& game,
                                                  const std::function<void(std::int64_t ms)>& pause,
                                                  const std::function<void()>& shown) = 0;

    // The training window opened for a player: what to tell at once (a day's log that
    // cannot be read), or nothing.
    virtual std::optional<std::string> TrainingOpened(const std::string& player) = 0;
    // It closed: the lines this opening added, to the player's log of the day. Returns
    // what to tell, in order.
    virtual std::vector<std::string> TrainingClosed(const std::string& player,
                                                    const std::vector<std::string>& lines) = 0;
};

}  // namespace Numerella
