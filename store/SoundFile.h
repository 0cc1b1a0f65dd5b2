// Whether a sound file may be handed to the player. The player decodes a WAV file whole
// into memory and trusts its header, so a file whose header promises more samples than
// it holds, or one far larger than any soundtrack, could exhaust the program's memory
// before its window shows. Such a file is silence instead.
#pragma once

#include <string>

namespace Numerella {

// The largest sound file played: about six minutes of CD-quality stereo, fifty times the
// program's own soundtrack.
inline constexpr long long kSuonoMassimo = 64LL * 1024 * 1024;

// True for a regular file (or a link to one: the user may have chosen a sound in a music
// folder) of at most kSuonoMassimo bytes that is a RIFF WAVE file with a
// format chunk and a data chunk, every chunk up to the data lying within the file and the
// data chunk no longer than what follows it. Reads only the chunk headers.
bool SoundFileFits(const std::string& path);

}  // namespace Numerella
