// A small line-preserving editor of INI files with the platform's profile semantics.
//
// Section and key names are looked up without regard to letter case; writing a key
// replaces its value in place, adds a missing key at the end of its section and a
// missing section at the end of the file, and leaves every other line as it was
// (comments, unknown keys, blank lines, their order and their line ends). Lines the
// program adds end in CR LF; files with LF endings are read just as well.
//
// Written by hand: the INI libraries at hand lose comments, re-sort keys, escape the
// backslash of "suoni\musica1.wav" or look keys up case-sensitively, and other programs
// and hand edits rely on the file staying as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Text1252.h"  // StrToInt

namespace Numerella {

// The text of an INI file, parsed once into lines. Texts are Windows-1252 bytes.
class IniDocument {
  public:
    static IniDocument Parse(const std::string& bytes);
    std::string Serialize() const;

    // The raw value of a key (blanks around it and one pair of matching quotes removed),
    // or nothing when the section or the key is missing.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

    void Set(const std::string& section, const std::string& key, const std::string& value);

    std::size_t LineCount() const { return lines_.size(); }

  private:
    struct Line {
        std::string text;  // without its end
        std::string end;   // "\r\n", "\n", "\r" or "" for a last line without an end
    };
    // Index of the section's header line, or npos.
    std::size_t FindSection(const std::string& section) const;
    // One past the last line that belongs to the section starting at header.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, const std::string& key) const;

    std::vector<Line> lines_;
};

// Read forms of the values.
std::string IniText(const std::optional<std::string>& value, const std::string& fallback);
std::int32_t IniInteger(const std::optional<std::string>& value, std::int32_t fallback);
bool IniBool(const std::optional<std::string>& value, bool fallback);

// The settings file: every read and every write opens the file anew, so other programs
// may change it in between.
class IniFile {
  public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t fallback) const;
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // Each write returns "Unable to write to <path>" when the file cannot be written.
    std::optional<std::string> WriteString(const std::string& section, const std::string& key,
                                           const std::string& value);
    std::optional<std::string> WriteInteger(const std::string& section, const std::string& key,
                                            std::int32_t value);
    std::optional<std::string> WriteBool(const std::string& section, const std::string& key,
                                         bool value);

  private:
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    std::string path_;
};

}  // namespace Numerella
