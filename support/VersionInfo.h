// TVersionInfo: reads the version information of an executable, by default the running
// program itself, and serves its fixed values, its first translation and its strings.
//
// The data is a Windows version resource (VS_VERSIONINFO). A Windows executable keeps it
// as its RT_VERSION resource; this program's Linux build keeps the same bytes in an ELF
// section of its own, found through the file's section headers. Both readers take any
// file: truncated, huge or crafted files give "no version data", never a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/VersionBlock.h"

namespace Numerella {

// Name of the ELF section that holds the program's version data.
inline constexpr const char* kVersionSectionName = ".numerella_version";
// Version data is at most 64 KiB (its length is a 16-bit number).
inline constexpr std::size_t kMaxVersionData = 0xFFFF;

// Random access to a file's bytes, so that no reader has to load a whole file.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads n bytes at offset; false if they are not all there.
    virtual bool Read(std::uint64_t offset, std::size_t n, std::uint8_t* out) const = 0;
};

// The version data of an ELF or PE file, or nothing.
std::optional<Bytes> VersionDataOfElf(const ByteSource& file);
std::optional<Bytes> VersionDataOfPe(const ByteSource& file);
std::optional<Bytes> VersionDataOf(const ByteSource& file);
std::optional<Bytes> VersionDataOfFile(const std::string& path);

// The full path of the running executable (UTF-8).
std::string RunningExecutablePath();

class TVersionInfo {
  public:
    TVersionInfo();  // reads the running executable at once

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }  // reads nothing

    bool AutoGetInfo() const { return autoGetInfo_; }
    void SetAutoGetInfo(bool value);

    void GetFileInfo();
    std::string GetValue(const std::string& name) const;  // Windows-1252

    bool HaveVersionInfo() const { return haveVersionInfo_; }
    std::int32_t Language() const { return language_; }
    std::int32_t CharSet() const { return charSet_; }
    const std::string& TranslationKey() const { return translationKey_; }

    std::int32_t Signature() const { return Fixed(0); }
    std::int32_t StrucVersion() const { return Fixed(1); }
    std::int32_t FileVersionMS() const { return Fixed(2); }
    std::int32_t FileVersionLS() const { return Fixed(3); }
    std::int32_t ProductVersionMS() const { return Fixed(4); }
    std::int32_t ProductVersionLS() const { return Fixed(5); }
    std::int32_t FileFlagsMask() const { return Fixed(6); }
    std::int32_t FileFlags() const { return Fixed(7); }
    std::int32_t FileOS() const { return Fixed(8); }
    std::int32_t FileType() const { return Fixed(9); }
    std::int32_t FileSubtype() const { return Fixed(10); }
    std::int32_t FileDateMS() const { return Fixed(11); }
    std::int32_t FileDateLS() const { return Fixed(12); }

    // For tests: where version data comes from (default: VersionDataOfFile).
    using Loader = std::function<std::optional<Bytes>(const std::string& path)>;
    explicit TVersionInfo(Loader loader);

  private:
    std::int32_t Fixed(std::size_t i) const { return static_cast<std::int32_t>(fixed_[i]); }

    Loader loader_;
    bool autoGetInfo_ = true;
    bool haveVersionInfo_ = false;
    std::optional<Bytes> data_;  // from the last successful fetch
    std::string fileName_;
    std::int32_t language_ = 0;
    std::int32_t charSet_ = 0;
    std::string translationKey_;
    std::array<std::uint32_t, 13> fixed_{};
};

}  // namespace Numerella
