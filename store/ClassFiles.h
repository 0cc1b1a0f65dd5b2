// What the class view is handed of a class folder, looked at here so that the view only
// folds it: every progress record file with its identity as it was looked at, and what
// was passed over, and why, for the teacher.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace Numerella {

struct ClassFiles {
    // The record files by file name (a child's record is one file on each PC it played
    // on, all of one name), each path with its identity.
    std::map<std::string, std::map<std::string, Platform::FileIdentity>> records;
    // What no PC reads (UTF-8, each beginning with its path in the class folder): the PCs'
    // folders passed over (store/PcFolders), then the records larger than
    // ProgressRecord::kLargestInClass and the PCs' own hall-of-fame entries larger than
    // HallOfFame::kLargestOwnEntries, "<path>: troppo grande, non letto".
    std::vector<std::string> skipped;
};

// The class folder listed now (UTF-8, with its separator).
ClassFiles ClassFilesIn(const std::string& folder);
// The same from what the class's index already listed (game/ClassIndex): its record
// files, the PCs' folders that hold any, and the PCs' folders it passed over; only the
// files' identities are looked at.
ClassFiles ClassFilesOf(const std::string& folder, const std::vector<std::string>& records,
                        const std::vector<std::string>& pcs,
                        const std::vector<std::string>& skippedPcs);

}  // namespace Numerella
