/*
 * Converts texts between Windows-1252, UTF-8 and UTF-16 through code points: CodePointOf takes a
 * byte up, ByteOf brings a code point back, and both read the table kHigh, so a change there
 * affects both directions and IsControl1252. Mostrabile uses IsUtf8 to decide whether its bytes
 * need converting first. The file-name form and the number reader work directly on the bytes. No
 * function keeps state.
 */
#include "Text1252.h"

#include <limits>

#include <array>
#include <cstdint>

namespace Numerella {

namespace {

// Unicode code points of the bytes 0x80..0x9F; 0 where Windows-1252 has no character
// (those bytes are taken as the C1 control of the same value, as Windows does).
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte 0x80 gives U+20AC from the table; byte 0x81 has a 0 there and stays U+0081.
char32_t CodePointOf(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) {
        return kHigh[b - 0x80];
    }
    return b;
}

// Three bytes are the longest form needed, because CodePointOf gives nothing above U+FFFF. U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The table's 0 entries cannot match in the search, since code point 0 has already returned as
// ASCII.
char ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    if (cp >= 0x80 && cp <= 0x9F) {  // the unassigned bytes round-trip as C1 controls
        return static_cast<char>(cp);
    }
    return '?';
}

}  // namespace

bool IsControl1252(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] == 0);
}

bool IsUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        std::size_t more = 0;
        // The lead byte sets how many bytes follow and the smallest code that needs that length.
        // C0 AF decodes to 0x2F, below the minimum 0x80, and is refused as overlong.
        unsigned min = 0, code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            // The length test comes first, so a sequence cut short at the end is refused without
            // reading past it.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

std::string Mostrabile(const std::string& bytes) {
    // From here the text is UTF-8 in either case. A lone E8 byte is a lead byte without its
    // followers, so that name is read as Windows-1252.
    const std::string text = IsUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) < 0xA0;  // U+0080..U+009F
        if (c < 0x20 || c == 0x7F || c1) {
            out += '?';
            // A C1 control takes two bytes in UTF-8, C2 and 80 to 9F. Skipping the second gives
            // one '?' and leaves no stray continuation byte.
            i += c1 ? 1 : 0;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Expects Windows-1252. In UTF-8 text, continuation bytes such as 0x81 would count as controls and
// be dropped, breaking their characters.
std::string WithoutControls(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!IsControl1252(c)) {
            out += c;
        }
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        }
        // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation
        // byte.
        bool ok = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += ByteOf(cp);
        i += len;
    }
    return out;
}

// Each byte gives exactly one UTF-16 unit, as no code point here is above U+FFFF; the lengths in
// bytes and in units are therefore equal.
std::u16string Cp1252ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(static_cast<char16_t>(CodePointOf(static_cast<unsigned char>(c))));
    }
    return out;
}

std::string Utf16ToCp1252(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // A character beyond U+FFFF thus gives two '?' here, one per half, where Utf8ToCp1252
        // gives one.
        out += ByteOf(c);  // a surrogate half is no Windows-1252 character: '?'
    }
    return out;
}

// Replaces byte for byte, so the length stays the same: "a:b" becomes "a_b". Bytes from 0x80 up
// are left alone, which keeps UTF-8 sequences whole as well.
std::string FileNameForm(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
            case '/':
            case ':':
            case '*':
            case '?':
            case '<':
            case '>':
            case '|':
            case '"':
                c = '_';
                break;
            default:
                if (b < 32 || b == 127) {
                    c = '_';
                }
        }
    }
    return out;
}

std::optional<std::int32_t> StrToInt(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    // Something must follow the prefix. "0x" alone falls through to decimal, where the 'x' is no
    // digit, and gives nothing.
    if (i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        i += 1;
    }
    if (i >= s.size()) {
        return std::nullopt;
    }
    // Decimal must fit a signed 32-bit number; hexadecimal may use all 32 bits.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull
                   : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) +
                         (negative ? 1u : 0u);
    std::uint64_t n = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        // Trailing blanks end up here as well: "12 " is no number, though leading blanks are
        // accepted.
        if (digit < 0) {
            return std::nullopt;
        }
        n = n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Tested after every digit, so n is at most 32 bits wide before the next multiplication
        // and the 64-bit product cannot overflow, however long the text.
        if (n > limit) {
            return std::nullopt;
        }
    }
    // The sign is applied in two's complement and the low 32 bits are kept: "$FFFFFFFF" gives -1,
    // and "-2147483648" gives the smallest 32-bit number, whose positive form would not fit.
    const auto bits = static_cast<std::uint32_t>(negative ? (~n + 1) : n);
    return static_cast<std::int32_t>(bits);
}

}  // namespace Numerella
