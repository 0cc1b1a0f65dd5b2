// What a folder's file system refuses, in one place: how the program opens, appends, locks
// and removes its files there follows from this, and a file system that needs its own ways
// (NFS, say) is one more case here.
//
// Some FUSE clients of network shares fail the open flags O_NOFOLLOW and O_APPEND
// (smbnetfs fails such an open with EIO, and then every open of the share for seconds
// after); their flock is this PC's alone, not the server's; and a handle kept open there
// keeps the file from being removed (a Samba share refuses, and the client tells the
// server of a close only later). So on FUSE the program asks none of those: it takes a name
// with O_PATH instead, appends under a lock, and closes a lock file before removing it.
//
// A file system is learned once (by its device number) and kept for the program's run.
#pragma once

namespace Numerella {

struct Profilo {
    bool noFollow = true;      // takes O_NOFOLLOW at an open
    bool append = true;        // takes O_APPEND
    bool flockDiTutti = true;  // a flock is seen by every PC of the folder
    bool togliAperto = true;   // a file still open can be removed
};

// The profile of the file system of this open file or folder.
Profilo ProfiloDi(int fd);

}  // namespace Numerella
