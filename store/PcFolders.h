// The folders of the class's PCs in a class folder: "progressi/<PC>/", each PC's own files.
#pragma once

#include <string>
#include <vector>

namespace Numerella {

// The folders of the class's PCs in a class folder (each with its separator). What
// stands there but is no PC's folder is passed over, and told in skipped (UTF-8, for
// the teacher: "progressi/<name>: <why>"): a link (it could lead a PC, even one run as
// root, anywhere), anything but a folder, a folder of nobody of the class.
std::vector<std::string> PcFoldersOf(const std::string& classFolder,
                                     std::vector<std::string>* skipped = nullptr);

}  // namespace Numerella
