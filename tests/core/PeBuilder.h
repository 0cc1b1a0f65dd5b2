// Writes a small Windows PE executable whose only content is a version resource.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/VersionBlock.h"

namespace NumerellaTest {

// Builds the bytes of a PE image in memory around a ready-made version block. The buffer is sized
// and zeroed once, then the headers, the section entry and a three-level resource tree are written
// into it at fixed offsets, so a field that is not written stays zero. Numbers go in
// little-endian, low half first, and the buffer must already reach past the offset being written.
inline void Put16(Numerella::Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Numerella::Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A PE32 (or PE32+) file with one section ".rsrc" holding RT_VERSION / 1 / 0x0410.
inline Numerella::Bytes MakePe(const Numerella::Bytes& version, bool pe32plus = false) {
    constexpr std::size_t kPe = 0x40;
    constexpr std::size_t kRaw = 0x200;
    constexpr std::uint32_t kRva = 0x1000;
    const std::size_t optSize = pe32plus ? 240 : 224;
    // 0x58 is three directories of 0x18 bytes, each a 16-byte header and one 8-byte entry, plus
    // the 16-byte data entry at 0x48.
    const std::size_t rsrcSize = 0x58 + version.size();
    Numerella::Bytes b(kRaw + rsrcSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kPe);
    std::memcpy(&b[kPe], "PE\0\0", 4);
    Put16(b, kPe + 4, pe32plus ? 0x8664 : 0x14C);
    Put16(b, kPe + 6, 1);  // one section
    Put16(b, kPe + 20, static_cast<std::uint32_t>(optSize));
    Put16(b, kPe + 22, 0x0102);
    const std::size_t opt = kPe + 24;
    Put16(b, opt, pe32plus ? 0x20B : 0x10B);
    const std::size_t dirs = opt + (pe32plus ? 112 : 96);
    Put32(b, dirs - 4, 16);  // data directories
    Put32(b, dirs + 2 * 8, kRva);
    Put32(b, dirs + 2 * 8 + 4, static_cast<std::uint32_t>(rsrcSize));
    const std::size_t sec = opt + optSize;
    std::memcpy(&b[sec], ".rsrc\0\0\0", 8);
    Put32(b, sec + 8, static_cast<std::uint32_t>(rsrcSize));
    Put32(b, sec + 12, kRva);
    Put32(b, sec + 16, static_cast<std::uint32_t>(rsrcSize));
    Put32(b, sec + 20, kRaw);
    // Resource directory: type 16 -> name 1 -> language 0x0410 -> data entry.
    const std::size_t r = kRaw;
    Put16(b, r + 14, 1);
    Put32(b, r + 16, 16);
    // The high bit marks an offset to another directory; the 0x48 below lacks it and so leads to a
    // data entry. Both count from the start of the section.
    Put32(b, r + 20, 0x80000000u | 0x18);
    Put16(b, r + 0x18 + 14, 1);
    Put32(b, r + 0x18 + 16, 1);
    Put32(b, r + 0x18 + 20, 0x80000000u | 0x30);
    Put16(b, r + 0x30 + 14, 1);
    Put32(b, r + 0x30 + 16, 0x0410);
    Put32(b, r + 0x30 + 20, 0x48);
    // Unlike those offsets this is an RVA: 0x1000 + 0x58 = 0x1058, found at file offset 0x258.
    Put32(b, r + 0x48, kRva + 0x58);
    Put32(b, r + 0x48 + 4, static_cast<std::uint32_t>(version.size()));
    std::memcpy(&b[r + 0x58], version.data(), version.size());
    return b;
}

}  // namespace NumerellaTest
