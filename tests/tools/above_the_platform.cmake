# Nothing above the platform room calls the operating system itself: no file of the rooms
# above it includes a system header (POSIX, Linux or Windows), uses errno, or calls one of
# the POSIX functions that a standard header may declare as well (localtime_r). Run as
#   cmake -DSOURCE=<the source folder> -P above_the_platform.cmake
# It names every file and line that does, and fails then.
if(NOT SOURCE)
  message(FATAL_ERROR "SOURCE is not set")
endif()

set(rooms support store game windows app)
set(headers "unistd\\.h|fcntl\\.h|sys/[^>\"]*|dirent\\.h|fnmatch\\.h|pwd\\.h|grp\\.h|linux/[^>\"]*"
            "|signal\\.h|poll\\.h|termios\\.h|errno\\.h|cerrno|windows\\.h|io\\.h|direct\\.h")
string(JOIN "" headers ${headers})
set(include_re "^[ \t]*#[ \t]*include[ \t]*[<\"](${headers})[>\"]")
set(errno_re "(^|[^A-Za-z0-9_])errno([^A-Za-z0-9_]|$)")
set(calls_re
    "(^|[^A-Za-z0-9_])(localtime_r|gmtime_r|timegm|setenv|unsetenv|strerror_r|popen|realpath)[ \t]*\\(")

set(found "")
set(count 0)
foreach(room IN LISTS rooms)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       "${SOURCE}/${room}/*.h" "${SOURCE}/${room}/*.hpp" "${SOURCE}/${room}/*.c"
       "${SOURCE}/${room}/*.cpp" "${SOURCE}/${room}/*.cc")
  foreach(path IN LISTS files)
    math(EXPR count "${count} + 1")
    file(STRINGS "${path}" lines)
    file(RELATIVE_PATH name "${SOURCE}" "${path}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      # A comment may name what the room below does.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${include_re}")
        string(APPEND found "\n  ${name}:${number}: includes <${CMAKE_MATCH_1}>")
      elseif(code MATCHES "${errno_re}")
        string(APPEND found "\n  ${name}:${number}: uses errno")
      elseif(code MATCHES "${calls_re}")
        string(APPEND found "\n  ${name}:${number}: calls ${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(count EQUAL 0)
  message(FATAL_ERROR "no file found above the platform room under ${SOURCE}")
endif()
if(found)
  message(FATAL_ERROR "Above the platform room, only platform/ may call the operating system:${found}")
endif()
message(STATUS "${count} files above the platform room, none calls the operating system")
