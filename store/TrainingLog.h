// The training logs: "Training-<name>-<YYYYMMDD>.log", one per player and day, the day
// being that of the program's start. An opening of the training window loads the day's
// log of its player; its closing adds the opening's lines and a separator and writes the
// whole log again.
//
// Nothing is lost: a log that exists but cannot be read is never written over, and the
// lines of an opening that could not be written (or whose log could not be read) wait,
// per log, for the next closing that can write them. The log ends at its first NUL, as it
// always has; a log that held one is kept whole beside it ("<log>.bak") before it is
// written again, and not written when that copy cannot be made.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/FileLock.h"
#include "store/FileStore.h"

namespace Numerella {

class TrainingLog {
  public:
    // folder: with its trailing separator, or empty for the working folder (UTF-8);
    // yyyymmdd: the day in the logs' names.
    TrainingLog(std::string folder, std::string yyyymmdd);

    // The day's log of a player (name in Windows-1252), as a UTF-8 path.
    std::string PathFor(const std::string& player) const;

    // Loads the player's log of the day, followed by lines of earlier openings that wait
    // to be written. The error text when it exists but cannot be read.
    std::optional<std::string> Open(const std::string& player);
    // Adds lines of the opening.
    void Add(const std::vector<std::string>& lines);
    // The separator after an opening that leaves lines (never two in a row, none for an
    // empty log), then the whole log is written. The error text when it could not be.
    std::optional<std::string> Close();
    // What a closing adds to the log, for a log that goes through the PC's outbox: the
    // opening's lines and the separator after them (CR LF text; empty for an opening that
    // left no lines).
    static std::string ClosingText(const std::vector<std::string>& lines);

    // The lines of the log at a path that wait to be written; taken, they no longer wait.
    std::vector<std::string> WaitingLines(const std::string& path) const;
    std::vector<std::string> TakeWaiting(const std::string& path);

    // The log open now: its path, and its lines so far (empty once closed).
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    // How long a closing waits for another copy's hold of the log's lock.
    static constexpr std::int64_t kLockWaitMs = FileLock::kAttesaTraining;
    std::string folder_, day_;
    std::string path_;
    std::vector<std::string> lines_;
    std::size_t firstNew_ = 0;  // the first line not yet in the file
    bool unreadable_ = false;   // the day's log exists but could not be read
    std::map<std::string, std::vector<std::string>> waiting_;  // by log path
    BackupBeforeSave backup_;
};

}  // namespace Numerella
