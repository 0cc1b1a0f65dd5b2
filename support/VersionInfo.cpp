/*
 * Finds the version data embedded in an executable and answers questions about it by name.
 * VersionDataOf tries the bytes first as ELF, where the data is a named section, then as PE, where
 * it is a resource reached through three directory levels. Both work on a ByteSource, and a failed
 * read ends the search with no value. TVersionInfo gets the block through its loader, and
 * GetFileInfo must refresh the translation key before GetValue can build the path of a string.
 */
#include "VersionInfo.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/System.h"

namespace Numerella {

namespace {

constexpr const char* kNoSuchVersionInfo = "No such VersionInfo";

// The stream is mutable because Read is const yet moves the file position. The size is taken once
// at opening and bounds each later read.
class FileSource : public ByteSource {
  public:
    explicit FileSource(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const auto end = in_.tellg();
            size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
        }
    }
    bool Open() const { return static_cast<bool>(in_); }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const override {
        // The offset is compared first so that the subtraction cannot wrap below zero. In a file
        // of 100 bytes, a read of 8 at offset 96 is refused because only 4 remain.
        if (offset > size_ || n > size_ - offset) {
            return false;
        }
        // An earlier short read leaves the stream in a failed state, in which seeking and reading
        // would do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in_.gcount()) == n;
    }

  private:
    mutable std::ifstream in_;
    std::uint64_t size_ = 0;
};

// Little- or big-endian reads of 16, 32 and 64 bits at an offset of a source.
struct Reader {
    const ByteSource& src;
    bool bigEndian = false;

    // Gathers n bytes, at most 8, with the most significant first. The bytes 4D 5A read
    // little-endian are taken in the order 5A, 4D and give 0x5A4D; read big-endian they give
    // 0x4D5A.
    std::optional<std::uint64_t> Get(std::uint64_t at, std::size_t n) const {
        std::uint8_t b[8];
        if (!src.Read(at, n, b)) {
            return std::nullopt;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = bigEndian ? i : n - 1 - i;
            v = (v << 8) | b[k];
        }
        return v;
    }
    std::optional<std::uint64_t> U16(std::uint64_t at) const { return Get(at, 2); }
    std::optional<std::uint64_t> U32(std::uint64_t at) const { return Get(at, 4); }
    std::optional<std::uint64_t> U64(std::uint64_t at) const { return Get(at, 8); }
};

std::optional<Bytes> ReadBlock(const ByteSource& src, std::uint64_t at, std::uint64_t size) {
    // The size comes from the file's own headers, so it is limited before memory is allocated for
    // it.
    if (size == 0 || size > kMaxVersionData) {
        return std::nullopt;
    }
    Bytes out(static_cast<std::size_t>(size));
    if (!src.Read(at, out.size(), out.data())) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<Bytes> VersionDataOfElf(const ByteSource& file) {
    std::uint8_t ident[16];
    if (!file.Read(0, sizeof ident, ident) || std::memcmp(ident,
                                                          "\x7F"
                                                          "ELF",
                                                          4) != 0) {
        return std::nullopt;
    }
    // The fifth identification byte selects 32-bit or 64-bit headers and the sixth the byte order.
    // The offsets and widths of all later reads depend on these two.
    const bool is64 = ident[4] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) {
        return std::nullopt;
    }
    const Reader r{file, ident[5] == 2};
    const auto shoff = is64 ? r.U64(0x28) : r.U32(0x20);
    const auto shentsize = r.U16(is64 ? 0x3A : 0x2E);
    auto shnum = r.U16(is64 ? 0x3C : 0x30);
    auto shstrndx = r.U16(is64 ? 0x3E : 0x32);
    const std::uint64_t minEntry = is64 ? 0x40 : 0x28;
    if (!shoff || !shentsize || !shnum || !shstrndx || *shoff == 0 || *shentsize < minEntry) {
        return std::nullopt;
    }
    // Reads one field of a section header. The layouts differ in offsets and widths: wide fields
    // take 8 bytes in a 64-bit file, and everything read here takes 4 bytes in a 32-bit one.
    auto field = [&](std::uint64_t index, std::uint64_t off64, std::uint64_t off32,
                     bool wide) -> std::optional<std::uint64_t> {
        const std::uint64_t at = *shoff + index * *shentsize;
        if (is64) {
            return wide ? r.U64(at + off64) : r.U32(at + off64);
        }
        return r.U32(at + off32);
    };
    // Extended numbering: the real counts stand in section 0.
    if (*shnum == 0) {
        shnum = field(0, 0x20, 0x14, true);
    }
    if (*shstrndx == 0xFFFF) {
        shstrndx = field(0, 0x28, 0x18, false);
    }
    if (!shnum || !shstrndx || *shstrndx >= *shnum) {
        return std::nullopt;
    }
    // Section headers must lie inside the file: this also bounds the loop below.
    if (*shnum > (file.Size() - std::min(file.Size(), *shoff)) / *shentsize) {
        return std::nullopt;
    }
    const auto strOff = field(*shstrndx, 0x18, 0x10, true);
    const auto strSize = field(*shstrndx, 0x20, 0x14, true);
    if (!strOff || !strSize) {
        return std::nullopt;
    }
    const std::string wanted = kVersionSectionName;
    // One byte more than the name, so that its closing NUL is compared too and a longer name with
    // the same beginning does not match.
    std::vector<std::uint8_t> name(wanted.size() + 1);
    for (std::uint64_t i = 0; i < *shnum; ++i) {
        const auto nameOff = field(i, 0x00, 0x00, false);
        const auto type = field(i, 0x04, 0x04, false);
        if (!nameOff || !type || *nameOff >= *strSize || *strSize - *nameOff < name.size()) {
            continue;
        }
        if (!file.Read(*strOff + *nameOff, name.size(), name.data()) ||
            std::memcmp(name.data(), wanted.c_str(), name.size()) != 0) {
            continue;
        }
        constexpr std::uint64_t kNoBits = 8;
        const auto off = field(i, 0x18, 0x10, true);
        const auto size = field(i, 0x20, 0x14, true);
        // A section of this type occupies no bytes in the file, so there is nothing to read at its
        // offset. The search ends here instead of trying further sections.
        if (*type == kNoBits || !off || !size) {
            return std::nullopt;
        }
        return ReadBlock(file, *off, *size);
    }
    return std::nullopt;
}

std::optional<Bytes> VersionDataOfPe(const ByteSource& file) {
    const Reader r{file, false};
    const auto mz = r.U16(0);
    const auto lfanew = r.U32(0x3C);
    if (!mz || *mz != 0x5A4D || !lfanew) {
        return std::nullopt;
    }
    const std::uint64_t pe = *lfanew;
    const auto sig = r.U32(pe);
    const auto nsections = r.U16(pe + 6);
    const auto optSize = r.U16(pe + 20);
    const std::uint64_t opt = pe + 24;
    const auto magic = r.U16(opt);
    if (!sig || *sig != 0x00004550 || !nsections || !optSize || !magic) {
        return std::nullopt;
    }
    std::uint64_t dirs = 0;
    if (*magic == 0x10B) {
        dirs = opt + 96;
    } else if (*magic == 0x20B) {
        dirs = opt + 112;
    } else {
        return std::nullopt;
    }
    // The number of directories stands just before the first one. The resource directory is the
    // third, so at least three must be declared and must fit in the optional header.
    const auto ndirs = r.U32(dirs - 4);
    if (!ndirs || *ndirs < 3 || dirs + 3 * 8 > opt + *optSize) {
        return std::nullopt;
    }
    const auto resRva = r.U32(dirs + 2 * 8);
    if (!resRva || *resRva == 0) {
        return std::nullopt;
    }
    const std::uint64_t sections = opt + *optSize;
    // Maps an address of the loaded image to an offset of the file.
    auto toOffset = [&](std::uint64_t rva) -> std::optional<std::uint64_t> {
        for (std::uint64_t i = 0; i < *nsections; ++i) {
            const std::uint64_t s = sections + i * 40;
            const auto vsize = r.U32(s + 8);
            const auto va = r.U32(s + 12);
            const auto rawSize = r.U32(s + 16);
            const auto raw = r.U32(s + 20);
            if (!vsize || !va || !rawSize || !raw) {
                return std::nullopt;
            }
            // A section's size in memory and in the file can differ, so the larger one decides
            // whether the address belongs to it. With the section at 0x5000 and its bytes at
            // 0x3000, address 0x5010 becomes offset 0x3010.
            const std::uint64_t span = std::max(*vsize, *rawSize);
            if (rva >= *va && rva - *va < span) {
                return *raw + (rva - *va);
            }
        }
        return std::nullopt;
    };
    const auto root = toOffset(*resRva);
    if (!root) {
        return std::nullopt;
    }
    // Three levels: type (RT_VERSION = 16), then the first name, then the first language.
    constexpr std::uint64_t kSubdirectory = 0x80000000u;
    std::uint64_t dir = *root;
    // The fixed depth ends the walk even if a directory entry points back to an earlier directory.
    for (int level = 0; level < 3; ++level) {
        const auto named = r.U16(dir + 12);
        const auto ids = r.U16(dir + 14);
        if (!named || !ids) {
            return std::nullopt;
        }
        const std::uint64_t count = *named + *ids;
        std::optional<std::uint64_t> target;
        for (std::uint64_t e = 0; e < count && !target; ++e) {
            const auto id = r.U32(dir + 16 + e * 8);
            const auto offset = r.U32(dir + 16 + e * 8 + 4);
            if (!id || !offset) {
                return std::nullopt;
            }
            // Named entries come before numbered ones, so at the first level the index must be
            // past them before the id is compared. The deeper levels take whichever entry comes
            // first.
            if (level > 0 || (e >= *named && *id == 16)) {
                target = *offset;
            }
        }
        if (!target) {
            return std::nullopt;
        }
        const bool sub = (*target & kSubdirectory) != 0;
        // Directory offsets count from the root of the resources, not from the directory that
        // holds them.
        const std::uint64_t next = *root + (*target & ~kSubdirectory);
        if (level < 2) {
            if (!sub) {
                return std::nullopt;
            }
            dir = next;
        } else {
            if (sub) {
                return std::nullopt;
            }
            const auto dataRva = r.U32(next);
            const auto size = r.U32(next + 4);
            if (!dataRva || !size) {
                return std::nullopt;
            }
            // Unlike the directory offsets, the data entry holds an address of the loaded image,
            // so it has to be mapped through the sections again.
            const auto at = toOffset(*dataRva);
            if (!at) {
                return std::nullopt;
            }
            return ReadBlock(file, *at, *size);
        }
    }
    return std::nullopt;
}

std::optional<Bytes> VersionDataOf(const ByteSource& file) {
    if (auto elf = VersionDataOfElf(file)) {
        return elf;
    }
    // An ELF file without the section also gets here and is refused at once, since it does not
    // begin with "MZ".
    return VersionDataOfPe(file);
}

std::optional<Bytes> VersionDataOfFile(const std::string& path) {
    std::error_code ec;
    // The error code overload reports a missing or inaccessible path as false instead of throwing.
    // Folders and devices are turned away before a stream is opened on them.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    FileSource file(path);
    if (!file.Open()) {
        return std::nullopt;
    }
    return VersionDataOf(file);
}

std::string RunningExecutablePath() {
    return Platform::RunningExecutablePath();
}

TVersionInfo::TVersionInfo() : TVersionInfo(Loader{VersionDataOfFile}) {}

TVersionInfo::TVersionInfo(Loader loader) : loader_(std::move(loader)) {
    // The path must be set before GetFileInfo, which passes it to the loader.
    fileName_ = RunningExecutablePath();
    GetFileInfo();
}

// Each real change fetches again. Switching on returns to the running program's file, while
// switching off fetches whatever fileName_ already names.
void TVersionInfo::SetAutoGetInfo(bool value) {
    if (value == autoGetInfo_) {
        return;
    }
    autoGetInfo_ = value;
    if (value) {
        fileName_ = RunningExecutablePath();
    }
    GetFileInfo();
}

void TVersionInfo::GetFileInfo() {
    // A failed fetch leaves the fixed values and the translation as they were, but the
    // strings of the earlier file are no longer served.
    data_ = loader_(fileName_);
    haveVersionInfo_ = data_.has_value();
    if (!data_) {
        return;
    }
    // A block without a fixed part or a translation (left to the reader) gives zeros and
    // an empty key, so GetValue answers "No such VersionInfo".
    fixed_ = FixedValues(QueryVersionValue(*data_, "\\").value_or(Bytes{}));
    language_ = 0;
    charSet_ = 0;
    translationKey_.clear();
    const auto translation = QueryVersionValue(*data_, "\\VarFileInfo\\Translation");
    // Only the first language and code page pair is used. The bytes 10 04 E4 04 give 0x0410 and
    // 0x04E4, hence the key "041004E4".
    if (translation && translation->size() >= 4) {
        language_ = (*translation)[0] | ((*translation)[1] << 8);
        charSet_ = (*translation)[2] | ((*translation)[3] << 8);
        translationKey_ = Numerella::TranslationKey(static_cast<std::uint16_t>(language_),
                                                    static_cast<std::uint16_t>(charSet_));
    }
}

std::string TVersionInfo::GetValue(const std::string& name) const {
    // Both checks are needed: after a failed fetch the key of the earlier file may remain while
    // data_ is empty, and a block without a translation has data but no key.
    if (!data_ || translationKey_.empty()) {
        return kNoSuchVersionInfo;
    }
    const auto value =
        QueryVersionValue(*data_, "\\StringFileInfo\\" + translationKey_ + "\\" + name);
    if (!value) {
        return kNoSuchVersionInfo;
    }
    return VersionText(*value);
}

}  // namespace Numerella
