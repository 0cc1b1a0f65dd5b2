// A ByteSource over a fuzzer's input.
#pragma once

#include <cstring>

#include "support/VersionInfo.h"

// Answers reads by copying out of the caller's buffer, which it borrows and which must outlive it;
// the helper below feeds already extracted version data to the block parser and to lookups by
// name.
class MemorySource : public Numerella::ByteSource {
  public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
        // Subtracting only once offset <= size_ keeps the check from wrapping, as offset + n
        // could: with size 10, offset 8 and n 3, 3 > 2 is refused.
        if (offset > size_ || n > size_ - offset) {
            return false;
        }
        // An empty input may have a null data_, which memcpy must not be given even for zero
        // bytes.
        if (n != 0) {
            std::memcpy(out, data_ + offset, n);
        }
        return true;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Everything a reader of version data does with what it found.
inline void ExerciseVersionData(const std::optional<Numerella::Bytes>& data) {
    if (!data) {
        return;
    }
    Numerella::ParseVersionBlock(*data);
    // The callback ignores its argument, so lookups work on this same data and no file is opened
    // here.
    Numerella::TVersionInfo info([&](const std::string&) { return data; });
    for (const char* name : {"FileVersion", "ProductVersion", "CompanyName", "", "\\", "a\\b\\c"}) {
        info.GetValue(name);
    }
}
