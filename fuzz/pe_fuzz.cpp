// Fuzzes the PE (RT_VERSION resource) version reader.
#include "MemorySource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemorySource file(data, size);
    ExerciseVersionData(Numerella::VersionDataOfPe(file));
    return 0;
}
