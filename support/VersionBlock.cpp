/*
 * Writes and reads the nested blocks of a Windows version resource, little-endian, each with a
 * length, a value length, a type, a UTF-16 key, a value and child blocks. Building assembles a
 * tree of Block values, which Write turns into bytes recursively. Reading makes no tree: ParseAt
 * checks one block against its parent's end, Child walks the siblings, and QueryVersionValue
 * follows a path down from the root. Alignment to 4 counts from the start of the whole data on
 * both sides, so the root must lie at offset 0.
 */
#include "VersionBlock.h"

#include <algorithm>
#include <cstdio>

#include "support/Text1252.h"

namespace Numerella {

namespace {

// Limits the parts of a queried path; a longer path gives nothing.
constexpr std::size_t kMaxDepth = 8;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t Align4(std::size_t n) {
    return (n + 3u) & ~std::size_t{3};
}

// Does no range check: the caller must know that at + 1 lies within the data.
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void PutU16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& b, std::uint32_t v) {
    PutU16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(b, static_cast<std::uint16_t>(v >> 16));
}

void Pad(Bytes& b) {
    while (b.size() % 4 != 0) {
        b.push_back(0);
    }
}

// UTF-16 of a Windows-1252 text, NUL-terminated.
Bytes Utf16z(const std::string& text) {
    Bytes out;
    for (char16_t c : Cp1252ToUtf16(text)) {
        PutU16(out, c);
    }
    PutU16(out, 0);
    return out;
}

struct Block {
    std::string key;
    std::uint16_t type = 1;  // 1 text, 0 binary
    Bytes value;
    // Written as it stands, so whoever fills a block must keep it in step with the value. A text
    // counts its NUL: "1.0" is 8 bytes and has the length 4.
    std::uint16_t valueLength = 0;  // in characters for text, in bytes for binary
    std::vector<Block> children;
};

void Write(Bytes& out, const Block& blk) {
    // Padding before the start belongs to the parent's length, not to this block's own.
    Pad(out);
    const std::size_t start = out.size();
    PutU16(out, 0);  // length, patched below
    PutU16(out, blk.valueLength);
    PutU16(out, blk.type);
    const Bytes key = Utf16z(blk.key);
    out.insert(out.end(), key.begin(), key.end());
    Pad(out);
    out.insert(out.end(), blk.value.begin(), blk.value.end());
    for (const Block& child : blk.children) {
        Write(out, child);
    }
    // Known only once all children are written, hence the patching. The field has 16 bits, so a
    // block with its children must stay below 65536 bytes.
    const std::size_t length = out.size() - start;
    out[start] = static_cast<std::uint8_t>(length & 0xFF);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

// One parsed block: where its value lies and where its children start, within [begin, end).
struct Parsed {
    std::u16string key;
    std::uint16_t type = 0;
    std::size_t valueAt = 0;
    // In bytes for both types, unlike the length field of a text block.
    std::size_t valueSize = 0;
    std::size_t childrenAt = 0;
    std::size_t end = 0;
};

// Reads one block that must end by limit, which must not exceed the data's size. A "Translation"
// block at 0 has length 36: 6 header bytes and 24 of key reach 30, so the value starts at 32,
// takes 4 bytes, and the children would start at 36, the block's end.
std::optional<Parsed> ParseAt(const Bytes& b, std::size_t at, std::size_t limit) {
    if (at + 6 > limit) {
        return std::nullopt;
    }
    const std::size_t length = U16(b, at);
    if (length < 6 || at + length > limit) {
        return std::nullopt;
    }
    Parsed p;
    p.end = at + length;
    const std::uint16_t valueLength = U16(b, at + 2);
    p.type = U16(b, at + 4);
    std::size_t i = at + 6;
    for (;;) {
        if (i + 2 > p.end) {
            return std::nullopt;  // key without its end
        }
        const std::uint16_t ch = U16(b, i);
        i += 2;
        if (ch == 0) {
            break;
        }
        p.key.push_back(static_cast<char16_t>(ch));
    }
    // A block without a value may end right after its key, before any padding. Capping at the end
    // keeps the subtraction below from wrapping.
    p.valueAt = std::min(Align4(i), p.end);
    const std::size_t wanted = p.type == 1 ? std::size_t{valueLength} * 2 : valueLength;
    // A value length that claims more than the block holds is cut to what is there instead of
    // being refused.
    p.valueSize = std::min(wanted, p.end - p.valueAt);
    p.childrenAt = std::min(Align4(p.valueAt + p.valueSize), p.end);
    return p;
}

// Ignores case for the letters a to z only; any other character must be equal.
bool SameKey(const std::u16string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= u'a' && x <= u'z') {
            x = static_cast<char16_t>(x - 32);
        }
        if (y >= u'a' && y <= u'z') {
            y = static_cast<char16_t>(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::optional<Parsed> Child(const Bytes& b, const Parsed& parent, const std::string& key) {
    std::size_t at = parent.childrenAt;
    while (at < parent.end) {
        const auto child = ParseAt(b, at, parent.end);
        if (!child) {
            // Without a valid length the next sibling cannot be found, so a broken block ends the
            // search even if the key comes later.
            return std::nullopt;
        }
        if (SameKey(child->key, key)) {
            return child;
        }
        at = Align4(child->end);  // a block is at least 6 bytes: always moves on
    }
    return std::nullopt;
}

// Empty parts are dropped, so a path of one backslash has no parts and names the root itself.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// The range must lie within the data; ParseAt's limits ensure that for the values taken here.
Bytes Slice(const Bytes& b, std::size_t at, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

}  // namespace

Bytes BuildVersionBlock(const VersionDescription& d) {
    // The 52 is the root value's size in bytes: 13 numbers of 4 bytes.
    Block root{"VS_VERSION_INFO", 0, {}, 52, {}};
    for (std::uint32_t v : d.fixed) {
        PutU32(root.value, v);
    }
    Block table{TranslationKey(d.language, d.codePage), 1, {}, 0, {}};
    // The strings must be in the table before it goes into its parent below, because the parent
    // takes a copy.
    for (const auto& [name, text] : d.strings) {
        const Bytes value = Utf16z(text);
        table.children.push_back(
            Block{name, 1, value, static_cast<std::uint16_t>(value.size() / 2), {}});
    }
    root.children.push_back(Block{"StringFileInfo", 1, {}, 0, {table}});
    Bytes translation;
    PutU16(translation, d.language);
    PutU16(translation, d.codePage);
    Block var{"Translation", 0, translation, 4, {}};
    root.children.push_back(Block{"VarFileInfo", 1, {}, 0, {var}});
    Bytes out;
    Write(out, root);
    return out;
}

// A block that exists but has no value gives empty bytes, while a path not found gives nothing.
// Text comes back as UTF-16 with its NUL, ready for VersionText.
std::optional<Bytes> QueryVersionValue(const Bytes& data, const std::string& path) {
    auto node = ParseAt(data, 0, data.size());
    if (!node) {
        return std::nullopt;
    }
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.size() > kMaxDepth) {
        return std::nullopt;
    }
    for (const std::string& part : parts) {
        node = Child(data, *node, part);
        if (!node) {
            return std::nullopt;
        }
    }
    return Slice(data, node->valueAt, node->valueSize);
}

std::string VersionText(const Bytes& utf16) {
    std::u16string text;
    // An odd last byte is ignored, and text without a NUL runs to the end of the bytes.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const auto c = static_cast<char16_t>(utf16[i] | (utf16[i + 1] << 8));
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return Utf16ToCp1252(text);
}

std::array<std::uint32_t, 13> FixedValues(const Bytes& fixedBlock) {
    std::array<std::uint32_t, 13> values{};
    // Numbers not wholly present stay 0. The bytes BD 04 EF FE give 0xFEEF04BD.
    for (std::size_t i = 0; i < values.size() && 4 * i + 3 < fixedBlock.size(); ++i) {
        values[i] = static_cast<std::uint32_t>(fixedBlock[4 * i]) |
                    (static_cast<std::uint32_t>(fixedBlock[4 * i + 1]) << 8) |
                    (static_cast<std::uint32_t>(fixedBlock[4 * i + 2]) << 16) |
                    (static_cast<std::uint32_t>(fixedBlock[4 * i + 3]) << 24);
    }
    return values;
}

std::string TranslationKey(std::uint16_t language, std::uint16_t codePage) {
    // Eight hexadecimal digits and the NUL: language 0x0410 with code page 1252 (0x04E4) gives
    // "041004E4".
    char key[9];
    std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(language),
                  static_cast<unsigned>(codePage));
    return key;
}

std::optional<VersionDescription> ParseVersionBlock(const Bytes& data) {
    VersionDescription d;
    const auto fixed = QueryVersionValue(data, "\\");
    const auto translation = QueryVersionValue(data, "\\VarFileInfo\\Translation");
    // The translation value may list several pairs of language and code page; the first 4 bytes,
    // one pair, are required and used.
    if (!fixed || fixed->size() < 52 || !translation || translation->size() < 4) {
        return std::nullopt;
    }
    d.fixed = FixedValues(*fixed);
    if (d.fixed[0] != kFixedSignature) {
        return std::nullopt;
    }
    d.language = U16(*translation, 0);
    d.codePage = U16(*translation, 2);
    const auto root = ParseAt(data, 0, data.size());
    // The root can be used unchecked: the queries above have already parsed the same block
    // successfully.
    const auto sfi = Child(data, *root, "StringFileInfo");
    const auto table =
        sfi ? Child(data, *sfi, TranslationKey(d.language, d.codePage)) : std::nullopt;
    // A missing table is no failure: the description is returned without strings.
    if (table) {
        std::size_t at = table->childrenAt;
        while (at < table->end) {
            const auto s = ParseAt(data, at, table->end);
            if (!s) {
                // A broken entry ends the list, and the strings read before it are kept.
                break;
            }
            d.strings.emplace_back(Utf16ToCp1252(s->key),
                                   VersionText(Slice(data, s->valueAt, s->valueSize)));
            at = Align4(s->end);
        }
    }
    return d;
}

}  // namespace Numerella
