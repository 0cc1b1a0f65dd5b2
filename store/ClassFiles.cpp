/*
 * Both entry points build the same result: record files grouped by file name and then by path,
 * each with its identity, and lines of text for what was passed over. One lists the folder itself;
 * the other takes paths already listed and asks only for their identities. In both, the skipped PC
 * folders go in first and TellTooLarge runs last, so oversized files follow them.
 */
#include "ClassFiles.h"

#include <algorithm>

#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/PcFolders.h"
#include "store/ProgressRecord.h"

namespace Numerella {

namespace {

// The files too large to be read, then the PCs' own entries too large, told as the
// teacher reads them.
void TellTooLarge(ClassFiles& files, const std::string& folder, std::vector<std::string> tooLarge,
                  const std::vector<std::string>& pcs) {
    for (const std::string& pc : pcs) {
        if (IdentityOf(pc + HallOfFame::kOwnEntries).size > HallOfFame::kLargestOwnEntries) {
            tooLarge.push_back(pc + HallOfFame::kOwnEntries);
        }
    }
    for (const std::string& path : tooLarge) {
        // The folder is cut off by length, not compared: with folder "/c/", "/c/pc1/a" is told as
        // "pc1/a". The min keeps substr from throwing on a path shorter than the folder.
        files.skipped.push_back(path.substr(std::min(path.size(), folder.size())) +
                                ": troppo grande, non letto");
    }
}

}  // namespace

ClassFiles ClassFilesIn(const std::string& folder) {
    ClassFiles files;
    std::vector<std::string> tooLarge;
    std::vector<FileIdentity> identities;
    const std::vector<std::string> paths =
        ProgressRecord::RecordFilesIn(folder, &tooLarge, {}, &identities);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // identities runs parallel to paths, so one index serves both.
        files.records[SplitFolder(paths[i]).second][paths[i]] = identities[i];
    }
    const std::vector<std::string> pcs = PcFoldersOf(folder, &files.skipped);
    TellTooLarge(files, folder, std::move(tooLarge), pcs);
    return files;
}

ClassFiles ClassFilesOf(const std::string& folder, const std::vector<std::string>& records,
                        const std::vector<std::string>& pcs,
                        const std::vector<std::string>& skippedPcs) {
    ClassFiles files;
    std::vector<std::string> tooLarge;
    for (const std::string& path : records) {
        const FileIdentity identity = IdentityOf(path);
        // A record of exactly the limit is still kept.
        if (identity.size > ProgressRecord::kLargestInClass) {
            tooLarge.push_back(path);
        } else {
            files.records[SplitFolder(path).second][path] = identity;
        }
    }
    files.skipped = skippedPcs;
    TellTooLarge(files, folder, std::move(tooLarge), pcs);
    return files;
}

}  // namespace Numerella
