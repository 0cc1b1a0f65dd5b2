// The process, host and clock questions of System.h on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/System.h"

namespace Numerella::Platform {

std::string Utf8Of(const std::wstring& text);  // Files_windows.cpp

long ProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessRuns(long pid) {
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return ::GetLastError() == ERROR_ACCESS_DENIED;  // one of another account's
    }
    DWORD code = 0;
    const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
}

std::string HostName() {
    wchar_t name[256] = {};
    DWORD n = 255;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &n)) {
        return {};
    }
    return Utf8Of(std::wstring(name, n));
}

// Windows tells accounts by SIDs, not numbers: the program's account is 0, as every file
// and folder looks to be this account's own (Files_windows.cpp).
unsigned EffectiveUser() {
    return 0;
}

bool LocalTime(std::time_t t, std::tm& local) {
    return localtime_s(&local, &t) == 0;
}

std::string RunningExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            return Utf8Of(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace Numerella::Platform
