// Whole-file reads and atomic whole-file writes for the program's small text files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Numerella {

// Writes the bytes to a temporary file beside the target and renames it over the old
// one (QSaveFile) only when every write and the sync succeeded, so a crash or a full
// disk never leaves half a file or an empty one. Returns the error text
// "Cannot create file <path>" on failure (the old file untouched), nothing on success.
std::optional<std::string> SaveWholeFile(const std::string& path, const std::string& bytes);

enum class ReadStatus { Read, Missing, Unreadable };

struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

// Reads a whole file. A path that does not exist is Missing; one that exists but is no
// regular file (a folder, a named pipe, a device) or cannot be opened or read (no
// permission, an I/O error) is Unreadable.
FileBytes ReadWholeFile(const std::string& path);

// Splits the bytes of a text file into lines: CR LF, lone CR and lone LF end a line, the
// first NUL ends the text, a last line without an end counts, and no empty line comes
// after the last end.
std::vector<std::string> SplitTextLines(const std::string& bytes);

// The lines joined, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

bool FileExists(const std::string& path);

// Path helpers over UTF-8 paths with '/' as the separator.
std::string FolderOf(const std::string& path);  // with its trailing separator
std::string ChangeExtension(const std::string& path, const std::string& extension);

// A stored path uses '\' as its separator, as the settings file writes it, so that the
// file moves between systems unchanged; this turns it into the platform's form only
// where a file is opened or tested: the separators become '/' and the Windows-1252
// text becomes a UTF-8 path.
std::string NativePath(const std::string& storedPath);

}  // namespace Numerella
