// The children of a class as the records in its folder name them, kept between looks: the
// first look lists the folder and reads the head of every record; a later look lists again
// only the folders whose modification time changed, and reads only the heads of records it
// has not met. A key typed, a sign-in or "Cambia giocatore" so cost a look at the times
// of the PCs' folders, not a reading of the class.
//
// A time that did not change says nothing for a change made in the same tick of the
// server's clock (a second, on some shares) right after a listing: a folder is listed
// again until it has kept one time for kSettleMs of this PC's steady clock.
//
// A PC's folder with no record (a PC makes its folder with its first record) is not even
// looked at again while the folder of the PCs' folders keeps its time, for up to
// kEmptyMs: ten thousand empty folders on a slow share cost one look a minute, not one
// at every key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "store/PcFolders.h"

namespace Numerella {

class ClassIndex {
  public:
    ClassIndex(std::string folder, std::function<std::int64_t()> steadyMs);

    // Brings the index up to the folder; true when the names changed.
    bool Refresh();
    // The names (UTF-8, without the spaces around them), one for each child (ChiaveAlunno),
    // as a person sorts them.
    const std::vector<std::string>& Names() const { return names_; }
    // The name of the child a name stands for (StessoAlunno), when the class has one.
    std::optional<std::string> Find(const std::string& name) const;
    // What the last look found, for the class's view to read without listing the share
    // again: every record file (a path; too large ones too, which name nobody), and the
    // PCs' folders that hold any (with their separator).
    std::vector<std::string> Records() const;
    std::vector<std::string> FoldersWithRecords() const;
    // What stood among the PCs' folders and was passed over, for the teacher (see
    // ProgramFiles::PcFoldersOf).
    const std::vector<std::string>& PassedOver() const { return passedOver_; }
    // How many folders the last look listed again, and how many it looked at the time
    // of: what the looks cost.
    std::size_t FoldersListed() const { return listed_; }
    std::size_t FoldersLookedAt() const { return lookedAt_; }

    static constexpr std::int64_t kSettleMs = Platform::Profile{}.mtimeSettleMs;
    static constexpr std::int64_t kEmptyMs = 60'000;

  private:
    struct Folder {
        std::int64_t mtimeNs = 0;
        std::int64_t seenSince = 0;  // steady time this modification time was first seen
        std::int64_t listedAt = 0;   // steady time of the last listing
        std::int64_t lookedAt = 0;   // steady time of the last look at its time
        bool listed = false;
        std::map<std::string, std::optional<std::string>> records;  // file: its first player
    };
    // Lists the folder again when it may have changed; true when it was listed.
    bool Look(const std::string& path, Folder& c, std::int64_t now) const;

    std::string folder_;
    std::function<std::int64_t()> steadyMs_;
    Folder pcs_;                             // the folder of the PCs' folders
    std::map<std::string, Folder> folders_;  // the class folder and each PC's folder
    std::vector<std::string> names_;
    std::vector<std::string> passedOver_;
    std::map<std::string, std::string> byKey_;  // ChiaveAlunno: the name
    std::size_t listed_ = 0, lookedAt_ = 0;
};

}  // namespace Numerella
