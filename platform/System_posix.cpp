// The process, host and clock questions of System.h on a POSIX system (Linux).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/System.h"

namespace Numerella::Platform {

long ProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessRuns(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

unsigned EffectiveUser() {
    return ::geteuid();
}

bool LocalTime(std::time_t t, std::tm& local) {
    return localtime_r(&t, &local) != nullptr;
}

std::string RunningExecutablePath() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string{} : p.string();
}

}  // namespace Numerella::Platform
