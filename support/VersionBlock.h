// The Windows version-resource format (VS_VERSIONINFO): a tree of blocks, each a length,
// a value length, a type, a UTF-16 key and a value, aligned to four bytes. The fixed
// block (VS_FIXEDFILEINFO, 13 values of 32 bits), the VarFileInfo\Translation array and
// the StringFileInfo tables all live in it.
//
// Building is for the program's own version data (made at build time) and for tests;
// querying serves TVersionInfo. The parser trusts nothing: every length is checked
// against the bytes that hold it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Numerella {

using Bytes = std::vector<std::uint8_t>;

struct VersionDescription {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    std::array<std::uint32_t, 13> fixed{};                     // Signature ... FileDateLS
    std::vector<std::pair<std::string, std::string>> strings;  // Windows-1252 texts
};

Bytes BuildVersionBlock(const VersionDescription& d);

// VerQueryValue over version data: "\" gives the fixed block, "\VarFileInfo\Translation"
// the translation array, "\StringFileInfo\<key>\<name>" a string entry. Names are compared
// without regard to case. Returns the value's bytes, or nothing when the path is not there.
std::optional<Bytes> QueryVersionValue(const Bytes& data, const std::string& path);

// A string entry's value as Windows-1252 text, up to its first NUL.
std::string VersionText(const Bytes& utf16);

// The 13 values of a fixed block, read little-endian; missing bytes read as 0.
std::array<std::uint32_t, 13> FixedValues(const Bytes& fixedBlock);

// "041004E4": the language and the code page as four upper-case hexadecimal digits each,
// the name of a string table.
std::string TranslationKey(std::uint16_t language, std::uint16_t codePage);

// Reads the 13 fixed values and the description's strings back (for the generator's
// round-trip check and for tests).
std::optional<VersionDescription> ParseVersionBlock(const Bytes& data);

}  // namespace Numerella
