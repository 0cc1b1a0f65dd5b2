// The class folder as the program reaches it: the one folder of the school's share that is
// the class's, walked into one name at a time.
//
// Two things go wrong with a folder that every PC and every child account writes, and
// that a technician mounted once:
//  - the share may not be mounted: the class folder is then an empty folder of the PC's
//    own disk, and whatever was written there would lie hidden under the share once it is
//    mounted again. So the class folder holds a marker ("Numerella-classe.id", a random
//    identity made when the teacher first chose the folder in Setup) that the PC keeps in
//    its own settings too; a folder without it, or with another identity, is not the
//    class's and is treated as a share that cannot be reached (everything waits in the
//    PC's spool and is delivered when the real folder is back). A PC that has not kept an
//    identity yet takes the one it finds.
//  - anybody who can write the folder can put a symbolic link in it, and the program may
//    run as root. So every path beneath the class folder is walked one name at a time
//    (Platform::File::OpenFolderName for each folder, which asks nothing of a FUSE
//    client): a folder that is a link, is no folder, or belongs to nobody of the
//    class is never gone through. The class folder's own path is the technician's and is
//    resolved as it is.
//
// Paths outside a guarded class folder are opened as before: their folder by its path.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "store/MountPoints.h"

namespace Numerella {

class ClassRoot {
  public:
    // Guards a class folder (UTF-8, with its trailing separator) for the rest of the run.
    // identity: the one this PC kept for it; empty when it has none yet, and then the
    // first identity found in the folder is taken and told to `adopted` (on whichever
    // thread reached the folder first).
    static void Guard(const std::string& folder, const std::string& identity,
                      std::function<void(const std::string&)> adopted = {});
    // What is kept of a guarded folder: its identity (empty when none yet).
    static std::string IdentityOf(const std::string& folder);
    // Whether a path lies in a guarded class folder (or is one).
    static bool Guards(const std::string& path);
    // Whether a guarded folder is the class's now (its marker holds the identity); true for
    // a folder that is not guarded.
    static bool IsTheClass(const std::string& folder);

    // The identity a folder's marker holds, read through no guard; nothing when there is
    // no marker, or none that can be read.
    static std::optional<std::string> MarkerOf(const std::string& folder);
    // Makes a folder the class's: a marker with a new random identity when it has none,
    // kept for the guard too. The identity, or nothing when the marker could not be made.
    // A folder at or beneath a mount point the system knows that is not mounted now (the
    // PC's own empty folder where a share belongs) is never marked.
    static std::optional<std::string> Mark(const std::string& folder);
    // A new class folder, marked by the first PC that uses it: a guarded folder that exists
    // and holds no marker at all (not even a broken one), for which this PC keeps no
    // identity, and that lies at or beneath no mount point the system knows but has not
    // mounted. A PC that kept an identity never marks by itself: a folder without the marker
    // is then the empty folder of a share that is not mounted, or one made anew, and a
    // person decides (Setup, "--adotta"). The identity when it marked, else nothing.
    static std::optional<std::string> MarkIfNew(const std::string& folder);

    // Why a guarded folder is not the class's now, as the teacher is told.
    enum class Standing {
        TheClass,     // it is
        Missing,      // not there, or not reached (a network that went)
        NotMounted,   // at or beneath a known mount point that is not mounted
        NoMarker,     // no marker
        OtherMarker,  // a marker of another identity, or one that is no identity
    };
    // mountPoint: the mount point that is not mounted, for NotMounted.
    static Standing StandingOf(const std::string& folder, std::string* mountPoint = nullptr);
    // The mount point the system knows, not mounted now, at or above a folder (MountPoints);
    // nothing when there is none. The system's tables unless the tests gave others.
    static std::optional<std::string> UnmountedMountPointOf(const std::string& folder);
    // The tables read from now on (the tests' own); MountSources::System() by default.
    static void UseMountSources(const MountSources& sources);

    // Whether a folder beneath the class folder belongs to the class: it is owned by the
    // class folder's owner or by this program's user, or has the class folder's group, or
    // the class folder lets anybody write it (then every account is the class's).
    static bool OfTheClass(const Platform::Look& folder, const Platform::Look& classFolder);
    // A file or folder the program made in a folder beneath the class folder takes that
    // folder's group and write bits (Platform::TakeGroupAndModes).
    static void LikeItsFolder(const Platform::File& folder, const Platform::File& made);
};

// The folder a path lies in, opened (by name only) for the calls on its last name: open,
// look, make, remove, rename. Beneath a guarded class folder, the folders are walked as
// above, and the class folder itself only when it is the class's (else the error is
// Platform::Error::NotConnected, as for a share that went). A path that names a folder (a trailing
// separator) gives that folder and the name ".".
class ParentFolder {
  public:
    explicit ParentFolder(const std::string& path);
    ~ParentFolder();
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;
    bool IsOpen() const { return folder_.IsOpen(); }
    const Platform::File& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    // Whether the path lies in a guarded class folder.
    bool Guarded() const { return guarded_; }

  private:
    Platform::File folder_;
    std::string name_;
    bool guarded_ = false;
};

}  // namespace Numerella
