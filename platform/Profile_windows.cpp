// The profile table of Profile.h on Windows, and how a file's volume tells its row: a share
// reached over the network (a UNC path, \\server\scuola\classe, or a drive mapped to one,
// S:\classe) is the second row; FAT volumes (a USB stick) the third. Learned once per volume.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/Profile.h"

namespace Numerella::Platform {

namespace {

enum class Volume { Local, Share, Fat };

struct Row {
    Volume volume;
    Profile profile;
};
// A name removed on Windows stays until its last handle closes (a new file of that name is
// refused meanwhile), on a local disk as on a share: so removeOpen is false everywhere.
constexpr Row kTable[] = {
    {Volume::Local, Profile{.name = "local", .removeOpen = false, .staleHandles = false}},
    // An SMB share: its locks are the server's, seen by every PC; whether an append is one at
    // the server's end of the file depends on the server, so the writer appends under a
    // lock; a server may refuse a second name of a file (FAT or a NAS), so a lock is made
    // by an exclusive creation.
    {Volume::Share,
     Profile{.name = "smb", .append = false, .removeOpen = false, .hardLink = false}},
    // FAT and exFAT: no links at all, times by two seconds.
    {Volume::Fat,
     Profile{.name = "fat", .removeOpen = false, .staleHandles = false, .hardLink = false}},
};

bool OnShare(HANDLE handle) {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n =
        ::GetFinalPathNameByHandleW(handle, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n > MAX_PATH) {
        return false;
    }
    const std::wstring p(path, n);
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0 ||
        (p.rfind(L"\\\\", 0) == 0 && p.rfind(L"\\\\?\\", 0) != 0)) {
        return true;
    }
    // A drive letter mapped to a share: "\\?\S:\..." or "S:\...".
    const std::size_t at = p.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
    if (p.size() >= at + 2 && p[at + 1] == L':') {
        const wchar_t root[] = {p[at], L':', L'\\', L'\0'};
        return ::GetDriveTypeW(root) == DRIVE_REMOTE;
    }
    return false;
}

Volume Learn(HANDLE handle) {
    if (OnShare(handle)) {
        return Volume::Share;
    }
    wchar_t system[MAX_PATH + 1] = {};
    if (::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, system,
                                        MAX_PATH)) {
        const std::wstring s = system;
        if (s == L"FAT" || s == L"FAT32" || s == L"exFAT") {
            return Volume::Fat;
        }
    }
    return Volume::Local;
}

const Profile& RowOf(Volume volume) {
    for (const Row& row : kTable) {
        if (row.volume == volume) {
            return row.profile;
        }
    }
    return kTable[0].profile;
}

}  // namespace

// Asking a share's volume is a question to its server: the answer is kept by volume serial.
Profile ProfileOfHandle(HANDLE handle) {
    const DWORD error = ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) {
        ::SetLastError(error);
        return kTable[0].profile;
    }
    static std::mutex guard;
    static std::map<DWORD, Volume> known;
    {
        const std::lock_guard<std::mutex> hold(guard);
        if (const auto it = known.find(info.dwVolumeSerialNumber); it != known.end()) {
            ::SetLastError(error);
            return RowOf(it->second);
        }
    }
    const Volume learned = Learn(handle);
    const std::lock_guard<std::mutex> hold(guard);
    known.emplace(info.dwVolumeSerialNumber, learned);
    ::SetLastError(error);
    return RowOf(learned);
}

}  // namespace Numerella::Platform
