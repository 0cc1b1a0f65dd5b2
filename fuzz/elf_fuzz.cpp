// Fuzzes the ELF version reader and the version-block parser behind it.
#include "MemorySource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemorySource file(data, size);
    ExerciseVersionData(Numerella::VersionDataOfElf(file));
    // The block parser alone, on the raw input.
    ExerciseVersionData(Numerella::Bytes(data, data + std::min<std::size_t>(size, 0xFFFF)));
    return 0;
}
