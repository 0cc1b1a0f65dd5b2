// The text of a path: UTF-8 with '/' as the separator, taken apart and put together with
// no file touched. Below every store that opens a file, the class folder's walk included.
#pragma once

#include <string>
#include <utility>

namespace Numerella {

// A path's folder (with its trailing separator, or empty) and its file name.
std::pair<std::string, std::string> SplitFolder(const std::string& path);
std::string FolderOf(const std::string& path);  // with its trailing separator
std::string ChangeExtension(const std::string& path, const std::string& extension);

// A stored path uses '\' as its separator, as the settings file writes it, so that the
// file moves between systems unchanged; this turns it into the platform's form only
// where a file is opened or tested: the separators become '/' and the Windows-1252
// text becomes a UTF-8 path.
std::string NativePath(const std::string& storedPath);

}  // namespace Numerella
