// The program's one way to the operating system's process, host and clock questions (see
// Files.h for files); System_posix.cpp answers them on Linux, System_windows.cpp on Windows.
#pragma once

#include <ctime>
#include <string>

namespace Numerella::Platform {

long ProcessId();
// Whether a process of this host with that id runs (one of another user's counts).
bool ProcessRuns(long pid);
// This PC's name on the network; empty when it cannot be told.
std::string HostName();
// The account the program runs as.
unsigned EffectiveUser();
// An instant in the local time zone of the process (TZ); false when it cannot be told.
bool LocalTime(std::time_t t, std::tm& local);
// The program's own executable; empty when it cannot be told.
std::string RunningExecutablePath();

}  // namespace Numerella::Platform
