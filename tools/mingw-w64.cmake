# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, for
# std::thread and std::mutex); what is built runs under Wine (tools/windows-platform-test.sh,
# tools/cross-qt.sh probe).
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake -DNUMERELLA_QT_PREFIX=<the cross Qt> ...
# NUMERELLA_QT_PREFIX (optional) is a Qt built for Windows (tools/cross-qt.sh prints it): its
# packages and libraries are found there; programs (moc, rcc, uic) are the host's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NUMERELLA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NUMERELLA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMERELLA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMERELLA_MINGW}-windres)
set(CMAKE_AR ${NUMERELLA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${NUMERELLA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again: they need the variable too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUMERELLA_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${NUMERELLA_MINGW})
if(NUMERELLA_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${NUMERELLA_QT_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${NUMERELLA_QT_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
