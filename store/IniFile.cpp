/*
 * Reads and edits INI settings by holding the file as a list of lines, each with its own line end,
 * so an unedited document is written back byte for byte. A lookup finds the section's header
 * first, then searches for the key only up to the next header. The file class keeps just the path:
 * a read parses the file anew, and a write reads it, sets one key and saves the whole text. The
 * integer and boolean forms are conversions around the string ones.
 */
#include "IniFile.h"

#include <limits>

#include "store/FileStore.h"
#include "support/Text1252.h"

namespace Numerella {

namespace {

// Tells that a search found nothing; as the largest size_t it cannot be the index of a line.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kMaxValue = 2047;  // longer values are cut when read

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) {
        ++b;
    }
    while (e > b && IsBlank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

char Lower(char c) {
    // Unsigned, because a plain char may be negative from 0x80 on and would then miss the ranges
    // and cases below.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') {
        return static_cast<char>(b + 32);
    }
    // Windows-1252 capitals: À..Þ except the multiplication sign, and Š Œ Ž Ÿ.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) {
        return static_cast<char>(b + 32);
    }
    switch (b) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

// Sizes can be compared first because folding turns one byte into exactly one byte.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string> SectionName(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    // A line that opens with '[' is a header even without ']', its name then running to the line's
    // end. Whatever follows the first ']' is ignored: "[ Audio ] x" gives "Audio".
    const auto close = t.find(']');
    return Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

bool IsComment(const std::string& text) {
    const std::string t = Trim(text);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// Values never hold a line end: one would split the line and forge other keys.
std::string OneLine(const std::string& value) {
    std::string out = value;
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

}  // namespace

IniDocument IniDocument::Parse(const std::string& bytes) {
    IniDocument doc;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // CR LF is taken as one end, otherwise it would count as two and add an empty line. A
            // lone CR or a lone LF ends a line too.
            const bool crlf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            doc.lines_.push_back(
                {bytes.substr(start, i - start), crlf ? "\r\n" : std::string(1, c)});
            i += crlf ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Only a last line without an end is left here: "a=1\r\nb=2" gives a second line with an empty
    // end, while a file that ends in CR LF gets no extra line.
    if (start < bytes.size()) {
        doc.lines_.push_back({bytes.substr(start), ""});
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

// With two sections of the same name the first one is used, for reading and for writing alike.
std::size_t IniDocument::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) {
            return i;
        }
    }
    return kNone;
}

// For the last section this is the number of lines, so it may be used as an insertion point but
// not as an index.
std::size_t IniDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].text)) {
        ++i;
    }
    return i;
}

std::size_t IniDocument::FindKey(std::size_t header, const std::string& key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string& text = lines_[i].text;
        const auto eq = text.find('=');
        if (eq == std::string::npos || IsComment(text)) {
            continue;
        }
        if (SameName(Trim(text.substr(0, eq)), key)) {
            return i;
        }
    }
    return kNone;
}

std::optional<std::string> IniDocument::Value(const std::string& section,
                                              const std::string& key) const {
    const std::size_t header = FindSection(section);
    if (header == kNone) {
        return std::nullopt;
    }
    const std::size_t at = FindKey(header, key);
    if (at == kNone) {
        return std::nullopt;
    }
    const std::string& text = lines_[at].text;
    // The value starts after the first '=', so later ones belong to it: "a=b=c" gives "b=c".
    std::string value = Trim(text.substr(text.find('=') + 1));
    // The length test keeps a single quote character from being taken as both ends of a pair. An
    // empty pair gives an empty value, which differs from a missing key.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

void IniDocument::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string line = key + "=" + OneLine(value);
    std::size_t header = FindSection(section);
    if (header == kNone) {
        // A last line without an end would otherwise run together with the new header.
        if (!lines_.empty() && lines_.back().end.empty()) {
            lines_.back().end = "\r\n";
        }
        lines_.push_back({"[" + section + "]", "\r\n"});
        lines_.push_back({line, "\r\n"});
        return;
    }
    const std::size_t at = FindKey(header, key);
    if (at != kNone) {
        // Keep the key as the file spells it; only the value changes.
        std::string& text = lines_[at].text;
        text = text.substr(0, text.find('=') + 1) + OneLine(value);
        return;
    }
    // After the section's last non-blank line, so blank lines between sections stay.
    std::size_t insert = SectionEnd(header);
    // Stops at the header at the latest, so insert - 1 is a valid index below. With the header at
    // 0, a key at 1, blank lines at 2 and 3 and the next header at 4, insert goes from 4 to 2.
    while (insert > header + 1 && Trim(lines_[insert - 1].text).empty()) {
        --insert;
    }
    if (lines_[insert - 1].end.empty()) {
        lines_[insert - 1].end = "\r\n";
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), Line{line, "\r\n"});
}

// The fallback stands in only for a missing value and is not cut; an empty value is returned as it
// is.
std::string IniText(const std::optional<std::string>& value, const std::string& fallback) {
    if (!value) {
        return fallback;
    }
    return value->size() > kMaxValue ? value->substr(0, kMaxValue) : *value;
}

std::int32_t IniInteger(const std::optional<std::string>& value, std::int32_t fallback) {
    return value ? StrToInt(*value).value_or(fallback) : fallback;
}

// Any number but zero is true. The fallback passes through as 1 or 0, so text that gives no number
// yields it unchanged.
bool IniBool(const std::optional<std::string>& value, bool fallback) {
    return IniInteger(value, fallback ? 1 : 0) != 0;
}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& key) const {
    const FileBytes file = ReadWholeFile(path_);
    // A missing file and an unreadable one both read as no value, so callers get their fallback.
    if (file.status != ReadStatus::Read) {
        return std::nullopt;
    }
    return IniDocument::Parse(file.bytes).Value(section, key);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    return IniText(Read(section, key), fallback);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
    return IniInteger(Read(section, key), fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    return IniBool(Read(section, key), fallback);
}

std::optional<std::string> IniFile::WriteString(const std::string& section, const std::string& key,
                                                const std::string& value) {
    const FileBytes file = ReadWholeFile(path_);
    // Only an unreadable file stops the write, since saving then would replace its other settings
    // with this one key. A missing file goes on to be created.
    if (file.status == ReadStatus::Unreadable) {
        return "Unable to write to " + Utf8ToCp1252(path_);
    }
    IniDocument doc = IniDocument::Parse(file.bytes);
    doc.Set(section, key, value);
    // A returned text means the save failed; it is replaced by this class's own message.
    if (SaveWholeFile(path_, doc.Serialize())) {
        return "Unable to write to " + Utf8ToCp1252(path_);
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::WriteInteger(const std::string& section, const std::string& key,
                                                 std::int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

std::optional<std::string> IniFile::WriteBool(const std::string& section, const std::string& key,
                                              bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

}  // namespace Numerella
