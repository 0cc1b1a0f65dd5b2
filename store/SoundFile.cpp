/*
 * Walks the chunk headers of a WAV file and accepts it only if a format chunk comes before a data
 * chunk that fits in the file.
 */
#include "SoundFile.h"

#include <cstdint>

#include "store/FileStore.h"

namespace Numerella {

namespace {

// Builds the value from the last byte down: 10 00 00 00 in hexadecimal gives 16. The unsigned cast
// keeps bytes of 80 and above from becoming negative.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

}  // namespace

bool SoundFileFits(const std::string& path) {
    const ReadOnlyFile file(path, Links::Follow);
    if (file.Status() != ReadStatus::Read || file.Size() > kSuonoMassimo || file.Size() < 12) {
        return false;
    }
    const std::string head = file.ReadAt(0, 12);
    if (head.size() != 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    bool format = false;
    // Every chunk is at least 8 bytes long, so the walk ends within the file's size.
    for (long long at = 12; at + 8 <= file.Size();) {
        const std::string chunk = file.ReadAt(at, 8);
        if (chunk.size() != 8) {
            return false;
        }
        const long long size = Le32(chunk, 4);
        const long long rest = file.Size() - (at + 8);
        if (chunk.compare(0, 4, "data") == 0) {
            return format && size <= rest;
        }
        if (size > rest) {
            return false;
        }
        format = format || (chunk.compare(0, 4, "fmt ") == 0 && size >= 16);
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a 17-byte
        // chunk at 12 leads to 12 + 8 + 17 + 1 = 38.
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace Numerella
