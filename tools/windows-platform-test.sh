#!/bin/bash
# Cross-builds the platform room for Windows with its test of promises (no Qt) and runs the
# test under Wine. Installs the cross compiler and Wine when they are missing; builds again
# only what changed. Options go to the test (--gtest_filter=...).
#   tools/windows-platform-test.sh [build folder, default build-win64-platform] [gtest options]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-win64-platform}
shift || true

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null ||
    [ ! -x /usr/lib/wine/wine64 ] || [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends \
        g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev cmake ninja-build
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S tools/windows-platform -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/tools/mingw-w64.cmake" >/dev/null
fi
cmake --build "$build" --parallel "${NUMERELLA_JOBS:-6}"

# A Wine of its own under /tmp, made once; no window, no messages of Wine's own.
export WINEPREFIX=${NUMERELLA_WINEPREFIX:-/tmp/numerella-wine-$(id -u)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i >/dev/null 2>&1
fi
wine "$build/bin/numerella_platform_tests.exe" "$@"
