/*
 * Keeps, for each folder of a class, its record files and the first player each one names, and
 * derives the list of children from that. Refresh does the work: it looks at the folder of the
 * PCs' folders, then at the folders below it, lists again those for which Look answers true, and
 * joins the names found by their ChiaveAlunno. The other methods answer from what the last Refresh
 * left, without going to the disk, and find nothing before the first one.
 */
#include "ClassIndex.h"

#include <algorithm>

#include "store/Alunni.h"
#include "store/FileStore.h"
#include "store/PcFolders.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"

namespace Numerella {

ClassIndex::ClassIndex(std::string folder, std::function<std::int64_t()> steadyMs)
    : folder_(std::move(folder)), steadyMs_(std::move(steadyMs)) {}

// The time is read before the caller lists, so a change made during the listing is not hidden
// behind a newer time. Settling is measured up to the last listing, not up to now: one listing
// must fall kSettleMs or more after the time was first seen before a look may answer false.
bool ClassIndex::Look(const std::string& path, Folder& c, std::int64_t now) const {
    c.lookedAt = now;
    const FileIdentity id = IdentityOf(path);
    if (!c.listed || id.mtimeNs != c.mtimeNs) {
        c.mtimeNs = id.mtimeNs;
        c.seenSince = now;
    } else if (c.listedAt - c.seenSince >= kSettleMs) {
        return false;  // listed once its time had settled: nothing new since
    }
    c.listed = true;
    c.listedAt = now;
    return true;
}

bool ClassIndex::Refresh() {
    const std::int64_t now = steadyMs_();
    listed_ = 0;
    lookedAt_ = 1;
    const std::string pcs = folder_ + ProgramFiles::kRecordsOfThePcs;
    const bool pcsChanged = Look(pcs, pcs_, now);
    if (pcsChanged) {
        ++listed_;
        std::map<std::string, Folder> seen;
        // Entries move over with their times and records, so a known folder is not read afresh; a
        // new one starts with listed false, which makes Look ask for a listing.
        seen[folder_] = std::move(folders_[folder_]);
        passedOver_.clear();
        for (const std::string& pc : PcFoldersOf(folder_, &passedOver_)) {
            seen[pc] = std::move(folders_[pc]);
        }
        folders_ = std::move(seen);  // a PC's folder that went takes its children with it
    }
    for (auto& [path, c] : folders_) {
        const bool settled = c.listed && c.listedAt - c.seenSince >= kSettleMs;
        // An empty settled folder last looked at at 10,000 is passed by until 70,000, unless the
        // PCs' folder is listed again.
        if (settled && c.records.empty() && !pcsChanged && now - c.lookedAt < kEmptyMs) {
            continue;
        }
        ++lookedAt_;
        if (!Look(path, c, now)) {
            continue;
        }
        ++listed_;
        std::map<std::string, std::optional<std::string>> records;
        for (const std::string& f : NamesIn(path, ProgramFiles::kProgressRecords)) {
            // Only a name that was found is carried over: a file that gave none is tried again at
            // each listing of its folder.
            const auto held = c.records.find(f);
            // A record's first line does not change: a file met before is not read again.
            // A file too large for a record names nobody, as the class's view skips it.
            if (held != c.records.end() && held->second) {
                records[f] = held->second;
            } else if (IdentityOf(path + f).size <= ProgressRecord::kLargestInClass) {
                records[f] = ProgressRecord::FirstPlayerIn(path + f);
            } else {
                records[f] = std::nullopt;
            }
        }
        c.records = std::move(records);
    }
    // A child's spelling is the one of the first record by file name (then by folder).
    std::map<std::string, std::vector<const std::string*>> byFile;
    for (const auto& [path, c] : folders_) {
        for (const auto& [file, player] : c.records) {
            if (player) {
                byFile[file].push_back(&*player);
            }
        }
    }
    std::map<std::string, std::string> byKey;
    for (const auto& [file, players] : byFile) {
        for (const std::string* player : players) {
            if (NomeDigitabile(*player)) {
                byKey.emplace(ChiaveAlunno(*player), SenzaSpaziAttorno(*player));
            }
        }
    }
    // False speaks of the names only: the record files may have changed all the same, and Records
    // already tells the new ones.
    if (byKey == byKey_) {
        return false;
    }
    byKey_ = std::move(byKey);
    names_.clear();
    for (const auto& [key, name] : byKey_) {
        names_.push_back(name);
    }
    std::stable_sort(names_.begin(), names_.end(), ComeUnaPersona());
    return true;
}

std::vector<std::string> ClassIndex::Records() const {
    std::vector<std::string> out;
    for (const auto& [path, c] : folders_) {
        for (const auto& [file, player] : c.records) {
            out.push_back(path + file);
        }
    }
    return out;
}

std::vector<std::string> ClassIndex::FoldersWithRecords() const {
    std::vector<std::string> out;
    for (const auto& [path, c] : folders_) {
        if (path != folder_ && !c.records.empty()) {
            out.push_back(path);
        }
    }
    return out;
}

std::optional<std::string> ClassIndex::Find(const std::string& name) const {
    const auto it = byKey_.find(ChiaveAlunno(name));
    if (it == byKey_.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace Numerella
