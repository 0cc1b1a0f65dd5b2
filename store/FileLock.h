// The lock of a shared file ("Numerella.HoF.lock"): taken by creating it, given back by
// removing it. Two copies of the program that save the same file take turns through it.
//
// Written by hand rather than with QLockFile, which opens a lock it cannot create to
// judge whether it is stale: a named pipe at the lock path blocks that opening for good,
// and a link there is followed. Here nothing at the lock path is ever opened but a regular
// file, without following a link and without blocking, and the wait between two tries is
// handed to the caller, so that a window can stay painted while another copy saves.
//
// The file holds the same three lines as QLockFile writes (process id, program name, host
// name), so that a copy of an older version of the program judges it as its own. As
// QLockFile does, the holder also keeps an flock on its lock file while it holds it, and a
// lock judged stale is removed only by the copy that gets that flock: two copies that
// judge the same dead lock at once cannot both take over, the second removing the lock
// the first has just made. (Where the file system has no flock, the removal checks only
// that the lock is still the file judged.)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace Numerella {

class FileLock {
  public:
    enum class Outcome {
        Taken,    // the lock is held until this object goes
        NoRight,  // the folder does not let the lock be made (no permission, read-only)
        Refused,  // something that is not a lock stands at the lock path
        Busy,     // another copy held it for the whole wait
    };

    // A lock whose process is gone on this host is taken over at once. A lock of another
    // host, or one whose holder cannot be told, is taken over when it has not been
    // touched for this long: a save holds the lock for milliseconds, so half a minute
    // means its copy died or lost the folder.
    // The age is the file server's: its time stamp of the lock against its time stamp of
    // a file made beside it at the look. A lock seen unchanged for as long by this copy
    // is stale as well (one dated in the future would never be old).
    static constexpr std::int64_t kStaleMs = 30'000;
    // A lock is made with its owner in it, in one step (written beside it, then given the
    // lock's name) where the file system makes a second name of a file (Profile::hardLink):
    // an empty or half-written lock is then an older version's, or one made where that step
    // is refused, by a copy killed between its creation and its writing. Such a lock is
    // stale once it is this old by the server's clock, or seen unchanged for this long: its
    // writing takes microseconds.
    static constexpr std::int64_t kHalfWrittenMs = 2'000;

    // How long each of the program's locks is waited for while another copy holds it: the
    // lock policy of every file, in one place. The hall of fame at a game's end (the child
    // reads the report meanwhile); a record at an answer (the next question comes first,
    // and the line waits for the next answer); the spool and a training log at a delivery
    // or a closing.
    static constexpr std::int64_t kAttesaHallOfFame = 10'000;
    static constexpr std::int64_t kAttesaRecord = 500;
    static constexpr std::int64_t kAttesaSpool = 2'000;
    static constexpr std::int64_t kAttesaTraining = 2'000;

    // steadyMs: this copy's steady clock in milliseconds (empty: the system's).
    explicit FileLock(std::string path, std::function<std::int64_t()> steadyMs = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries to take the lock for up to maxWaitMs, calling pause(ms) between tries (the
    // caller sleeps there, and may keep its window painted; empty: a plain sleep). Never
    // blocks otherwise.
    Outcome Take(std::int64_t maxWaitMs, const std::function<void(std::int64_t ms)>& pause);

    // The lock's text for this process: "<pid>\n<program>\n<host>\n".
    static std::string Contents();

  private:
    // Gone: the lock went while it was looked at (its holder let it go); nothing to
    // remove, the next try may take it.
    enum class Try { Taken, NoRight, Refused, Held, Stale, Gone };
    Try TryOnce();
    // Makes the lock whole in one step; nothing when the file system cannot (the caller
    // then creates it and writes it).
    std::optional<Try> MakeWhole();
    Try Made(Platform::File file, const Platform::Look& look);
    Try Judge(const Platform::Look& look, const std::string& text);
    bool RemoveStale();

    std::string path_;
    std::function<std::int64_t()> steadyMs_;
    std::optional<std::int64_t> serverMinusSteady_;  // the server's clock, once asked
    bool held_ = false;
    bool linksRefused_ = false;    // the lock's file system makes no second name: not asked again
    Platform::FileIdentity mine_;  // of the lock this object made
    Platform::File heldFile_;      // open, with its flock, while held
    Platform::Profile there_;      // of the lock's file system
    // The lock just judged stale, open until RemoveStale: its inode cannot be reused
    // meanwhile.
    Platform::File judged_;
};

}  // namespace Numerella
