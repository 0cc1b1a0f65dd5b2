// What the system knows of its mount points, and which of them are mounted now: the one
// danger of a class folder that a PC marks by itself. A share that is not mounted leaves
// the PC's own empty folder at its mount point; a class folder at or beneath such a mount
// point is never marked and never written, or what was written there would lie hidden
// under the share once it is mounted again.
//
// Known: the mount points of /etc/fstab, and of the systemd mount and automount units
// (their Where=): every unit of the administrator's and the runtime's folders
// (/etc/systemd/system, /run/systemd/...), and a unit of the distribution's folders
// (/usr/lib/systemd/system, /lib/systemd/system) only when it is enabled, that is named in
// a ".wants" or ".requires" folder of any of them (tmp.mount lies in many distributions'
// folders without being used). A unit of the same name in an earlier folder hides the later
// ones; one that is masked (empty, or a link to /dev/null) names nothing.
// Mounted: the mount points of /proc/self/mountinfo.
//
// The readers of the texts are headless and take the texts; the files they come from are
// given (MountSources), so the tests bring their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Numerella {

struct MountSources {
    std::string fstab;
    std::vector<std::string> unitFolders;    // every unit counts, earlier ones first
    std::vector<std::string> vendorFolders;  // a unit counts when enabled
    std::string mountinfo;
    // The system's own.
    static MountSources System();
};

struct MountTable {
    std::vector<std::string> known;    // as written: fstab's and the units'
    std::vector<std::string> mounted;  // the kernel's
    // Reads the sources; a file that cannot be read gives nothing.
    static MountTable Read(const MountSources& from);
};

// A field of fstab or mountinfo with its octal escapes undone ("\040" a space, "\011" a
// tab, "\012" a new line, "\134" a backslash).
std::string UnescapedMountField(std::string_view field);
// The mount points of an fstab text: the second field of each line that is no comment,
// absolute paths only (swap's "none" is none). noauto and bind entries count: the system
// knows them, mounted or not.
std::vector<std::string> FstabMountPoints(std::string_view text);
// The Where= of a mount or automount unit's text ([Mount] or [Automount] section); nothing
// for a masked or broken unit.
std::optional<std::string> UnitMountPoint(std::string_view text);
// The mount points of a mountinfo text (its fifth field).
std::vector<std::string> MountedPoints(std::string_view mountinfo);

// The mount point the system knows, not mounted now, at or above a folder: the deepest
// mount point, known or mounted, that holds the folder decides, so a share mounted beneath
// a known one that is not is reachable. Paths are compared as given, without their last
// separator; nothing when the folder is safe.
std::optional<std::string> UnmountedMountPointOf(const std::string& folder,
                                                 const MountTable& table);
// The same for a folder of this system: the folder (UTF-8) and the known mount points are
// taken with their links resolved as far as they exist, as the kernel shows mount points.
std::optional<std::string> UnmountedMountPointOf(const std::string& folder,
                                                 const MountSources& from);

}  // namespace Numerella
