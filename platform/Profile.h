// What a folder's file system refuses or does its own way, in one table (Profile_posix.cpp;
// on Windows Profile_windows.cpp, with its rows for a local disk, an SMB share and FAT):
// how the program opens, appends, locks, removes and makes its files there follows from it,
// and a file system that needs its own ways (NFS, say) is one more row of that table.
//
// Some FUSE clients of network shares fail the open flags that refuse a link and append
// (smbnetfs fails such an open with EIO, and then every open of the share for seconds
// after); their lock is this PC's alone, not the server's; and a handle kept open there
// keeps the file from being removed (a Samba share refuses, and the client tells the server
// of a close only later). So on FUSE the program asks none of those: it takes a name by
// itself instead, appends under a lock, and closes a lock file before removing it.
//
// A file system is learned once (by its device number) and kept for the program's run.
#pragma once

#include <cstdint>

namespace Numerella::Platform {

struct Profile {
    const char* name = "local";
    bool noFollow = true;      // takes the refusal of a link at an open
    bool append = true;        // takes an opening for appending
    bool sharedLock = true;    // a file's lock is seen by every PC of the folder
    bool removeOpen = true;    // a file still open can be removed
    bool staleHandles = true;  // a name gone on the server may answer with a stale handle
    // Gives a file a second name (a hard link): a lock is then made whole, its owner written
    // in the file before it takes the lock's name. Some clients of a share refuse it
    // (smbnetfs), so on FUSE a lock is made by an exclusive creation and written after.
    bool hardLink = true;
    // A file another PC has open for a look may refuse its removal for a moment (Samba's
    // EBUSY): tried again this many times, this far apart.
    int busyRetries = 20;
    int busyRetryMs = 10;
    // A folder that exists is never asked to be made: some clients (sshfs) answer that with
    // an error, not with "it exists".
    bool lookBeforeMkdir = true;
    // A time stamp is the server's clock, not this PC's: a lock's age is read against the
    // stamp of a file made beside it.
    bool serverClock = true;
    // A time that did not change says nothing for a change made in the same tick of that
    // clock (a second, on some shares): a folder's time is trusted once it has stayed the
    // same for this long of this PC's steady clock.
    std::int64_t mtimeSettleMs = 2'000;
};

}  // namespace Numerella::Platform
