// The PC's own folder of what waits for the class folder ("Numerella-in-attesa" beside
// the PC's settings file): the copies of the class's files, by their names, that could
// not reach the class folder when they were written. It survives the program closing;
// whoever owns a kind of file delivers its copies when the folder can be reached again
// and then drops them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/FileLock.h"

namespace Numerella {

class FileLock;

class Spool {
  public:
    // folder: with its trailing separator; empty for a program without a class folder,
    // which keeps nothing here.
    explicit Spool(std::string folder) : folder_(std::move(folder)) {}
    bool Active() const { return !folder_.empty(); }
    const std::string& Folder() const { return folder_; }

    // Adds the bytes at the end of the waiting copy of the file `name`, under its hold;
    // false when the PC's own disk could not take them.
    bool Add(const std::string& name, const std::string& bytes) const;
    // Holds the waiting copy of `name` against Add by another copy of the program on this
    // PC, while a delivery reads it, sends it and drops it; null when it cannot be held.
    std::unique_ptr<FileLock> Hold(const std::string& name) const;
    // Replaces the waiting copy with the whole file.
    bool Put(const std::string& name, const std::string& bytes) const;
    // The waiting copy's bytes, or nothing when none waits.
    std::optional<std::string> Waiting(const std::string& name) const;
    // The copy was delivered: it goes.
    void Done(const std::string& name) const;
    // The names of the copies waiting whose names match a wildcard ("Training-*.log").
    std::vector<std::string> Names(const std::string& wildcard) const;

  private:
    static constexpr std::int64_t kHoldWaitMs = FileLock::kAttesaSpool;
    std::string folder_;
};

}  // namespace Numerella
