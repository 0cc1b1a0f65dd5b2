// The line of one game in the hall of fame: what the game's rules make of a finished game,
// and what the hall of fame ranks and keeps (store/HallOfFame).
#pragma once

#include <cstdint>
#include <string>

namespace Numerella::HallOfFameLine {

// The 69-character entry line of a game. name is the player's name with its
// " (Incompleto)" suffix already added; timeText is TimeToStr(oraInizio). The first three
// characters are a key computed from the final score, so the ranking is the order of
// whole lines.
std::string Of(const std::string& name, double oraInizio, const std::string& timeText,
               std::int32_t finalScore);

}  // namespace Numerella::HallOfFameLine
