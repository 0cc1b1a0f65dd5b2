// The game log of a program run, "Numerella-<player>-<YYYYMMDD>-<time>.log": the whole
// report so far, written again at the end of every game (CR LF after every line).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Numerella {

// Writes the report as the log at a path; the error text ("Cannot create file <path>"),
// or nothing. The old log stays as it was when the write fails.
std::optional<std::string> SaveGameLog(const std::string& path,
                                       const std::vector<std::string>& report);

}  // namespace Numerella
