/*
 * Takes path text apart at its last '/' and turns a stored path into one the platform can open,
 * working on the string alone.
 */
#include "PathText.h"

#include "support/Text1252.h"

namespace Numerella {

std::pair<std::string, std::string> SplitFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    return {folder, path.substr(folder.size())};
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

// A dot counts only after the last '/': "a.b/c" with ".Ini" gains it and becomes "a.b/c.Ini",
// while "a.b/c.exe" has its own ending replaced.
std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

std::string NativePath(const std::string& storedPath) {
    std::string out = storedPath;
#ifndef _WIN32
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
#endif
    return Cp1252ToUtf8(out);
}

}  // namespace Numerella
