#!/usr/bin/env bash
# Builds Qt's base modules (Core, Gui, Widgets, Test and the windows platform plugin) for 64-bit
# Windows from Debian's own source package, once, into a cache folder outside the checkout.
#   tools/cross-qt.sh          build the cross Qt when it is missing; print its folder
#   tools/cross-qt.sh prefix   print the folder only (exit 1 when it is not built yet)
#   tools/cross-qt.sh probe    build the tiny probe (a window and a QtTest test) against it
#                              and run both under Wine on Xvfb
# The cache is ${NUMERELLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/numerella}; the Qt lives in a
# subfolder named after its version and a hash of everything that shapes the build (the source
# package's version, the configure options, the toolchain file, the compiler), with a stamp file
# written last: a build that was killed is never taken as done, it is started again.
# Nothing is downloaded prebuilt: only Debian's source package, through apt's own options,
# without touching the machine's apt sources.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
toolchain="$here/tools/mingw-w64.cmake"
cache="${NUMERELLA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/numerella}"
jobs="${NUMERELLA_JOBS:-$(nproc)}"
triplet=x86_64-w64-mingw32

packages=(g++-mingw-w64-x86-64-posix dpkg-dev cmake ninja-build qt6-base-dev)
probe_packages=(wine wine64 xvfb xauth)

# The host's Qt gives moc, rcc, uic and Qt6HostInfo: the cross Qt is the same Debian version.
host_cmake_dir="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake"

# Only what the game needs: no OpenGL (both switches: with only the feature off the windows
# plugin still asks for its OpenGL context), no tablet events (Debian's source drops wintab.h),
# no SQL, D-Bus, ICU, Vulkan, network (and so no OpenSSL), XML, concurrency or printing, and no
# FreeType (Windows draws its fonts itself).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
  -DINPUT_opengl=no
  -DFEATURE_opengl=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_network=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_freetype=OFF
)
# Installed without debugging symbols: a third smaller, and what an installer ships.
install_options=(--strip)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

say() { printf 'cross-qt: %s\n' "$*" >&2; }

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    say "installing: ${missing[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
      --no-install-recommends "${missing[@]}"
  fi
}

host_qt_version() { dpkg-query -W -f='${Version}' qt6-base-dev; }

# The key of the build: the Qt version readable, everything else hashed.
build_key() {
  local debian_version upstream hash
  debian_version="$(host_qt_version)"
  upstream="${debian_version%%+*}"
  upstream="${upstream#*:}"
  hash="$(
    {
      echo "$debian_version"
      printf '%s\n' "${qt_options[@]}" "${install_options[@]}"
      cat "$toolchain"
      "$triplet-g++-posix" --version | head -n 1
    } | sha256sum | cut -c1-12
  )"
  echo "qt-$upstream-$triplet-$hash"
}

# deb-src entries for Debian's own archives among the machine's apt sources, in the folder given:
# debian-src.list from one-line entries, debian-src.sources from deb822 stanzas.
write_source_entries() {
  local folder="$1" f
  rm -f "$folder"/*
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+((\[[^]]*\][[:space:]]+)?[^[:space:]]*debian[^[:space:]]*[[:space:]].*)$/deb-src \1/p' \
      "$f" >>"$folder/debian-src.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)URIs:[^\n]*debian/ && /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled:[[:space:]]*no/ {
        gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
      }' "$f" >>"$folder/debian-src.sources"
  done
  find "$folder" -type f -empty -delete
  if [ -z "$(ls -A "$folder")" ]; then
    say "no Debian archive among the machine's apt sources (/etc/apt/sources.list*)"
    exit 1
  fi
}

# Debian's source package of the host's Qt, unpacked with Debian's patches applied. apt keeps
# its lists and downloads in the cache: the machine's own sources and lists stay untouched.
fetch_source() {
  local work="$1" version="$2" apt_dir="$cache/apt" opts
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$work/download"
  write_source_entries "$apt_dir/sources.list.d"
  opts=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    -o APT::Sandbox::User="$(id -un)"
  )
  say "fetching Debian's source of qt6-base $version"
  apt-get "${opts[@]}" update -qq
  (cd "$work/download" && apt-get "${opts[@]}" source --download-only "qt6-base=$version")
  rm -rf "$work/src"
  # apt has checked the files against the archive's signed index; no keyring needed here.
  dpkg-source --no-check -x "$work/download"/qt6-base_*.dsc "$work/src" >/dev/null
}

build_qt() {
  local key="$1" dir="$cache/$1" version start
  version="$(host_qt_version)"
  rm -rf "$dir"
  mkdir -p "$dir"
  start=$SECONDS
  fetch_source "$dir" "$version"
  say "download and unpack: $((SECONDS - start)) s"
  start=$SECONDS
  cmake -S "$dir/src" -B "$dir/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$dir/prefix" \
    "${qt_options[@]}" >"$dir/configure.log" 2>&1 || {
    tail -n 40 "$dir/configure.log" >&2
    exit 1
  }
  say "configure: $((SECONDS - start)) s"
  start=$SECONDS
  cmake --build "$dir/build" --parallel "$jobs" >"$dir/build.log" 2>&1 || {
    tail -n 40 "$dir/build.log" >&2
    exit 1
  }
  say "build on $jobs cores: $((SECONDS - start)) s"
  cmake --install "$dir/build" "${install_options[@]}" >"$dir/install.log" 2>&1
  # The sources and the build tree are not needed once Qt is installed.
  rm -rf "$dir/src" "$dir/build" "$dir/download" "$dir"/*.orig.tar.*
  say "installed: $(du -sh "$dir/prefix" | cut -f1)"
  echo "$key" >"$dir/stamp"
}

qt_prefix() {
  local key dir
  key="$(build_key)"
  dir="$cache/$key"
  if [ ! -f "$dir/stamp" ] || [ "$(cat "$dir/stamp")" != "$key" ]; then
    return 1
  fi
  echo "$dir/prefix"
}

# Builds that were killed before their stamp (only called while holding the cache's lock).
remove_unfinished() {
  local dir
  for dir in "$cache"/qt-*/; do
    [ -d "$dir" ] && [ ! -f "$dir/stamp" ] && rm -rf "$dir"
  done
  return 0
}

ensure_qt() {
  install_missing "${packages[@]}"
  if ! qt_prefix >/dev/null; then
    # One build at a time in this cache; a second caller waits and then finds it done.
    mkdir -p "$cache"
    exec 9>"$cache/.cross-qt.lock"
    flock 9
    if ! qt_prefix >/dev/null; then
      remove_unfinished
      build_qt "$(build_key)"
    fi
    flock -u 9
  fi
  qt_prefix
}

# The DLLs a Qt program built here needs beside it, and its platform plugin below.
deploy() {
  local prefix="$1" to="$2" gcc_dir
  gcc_dir="$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")"
  cp -f "$prefix"/bin/Qt6Core.dll "$prefix"/bin/Qt6Gui.dll "$prefix"/bin/Qt6Widgets.dll \
    "$prefix"/bin/Qt6Test.dll "$to/"
  cp -f "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
    "/usr/$triplet/lib/libwinpthread-1.dll" "$to/"
  mkdir -p "$to/platforms"
  cp -f "$prefix/plugins/platforms/qwindows.dll" "$to/platforms/"
}

# The cross Qt remembers the host's Qt it was built with: a program needs only the toolchain
# file and NUMERELLA_QT_PREFIX.
probe() {
  local prefix build display status=0
  prefix="$(ensure_qt)"
  install_missing "${probe_packages[@]}"
  # The probe is this checkout's: its build lives beside the others, not in the shared cache.
  build="${NUMERELLA_PROBE_BUILD:-$here/build-win64-probe}"
  cmake -S "$here/tools/cross-qt-probe" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DNUMERELLA_QT_PREFIX="$prefix" >/dev/null
  cmake --build "$build" --parallel "$jobs"
  deploy "$prefix" "$build"

  export WINEPREFIX="${NUMERELLA_WINEPREFIX:-$cache/wine}"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  sleep 1
  wineboot -i >/dev/null 2>&1 || true
  # Wine hands QT_* variables to the program only with a WINE prefix.
  say "probe window:"
  WINEQT_FORCE_STDERR_LOGGING=1 timeout 120 wine "$build/cross_qt_window.exe" || status=1
  say "probe test:"
  WINEQT_FORCE_STDERR_LOGGING=1 timeout 120 wine "$build/cross_qt_test.exe" || status=1
  wineserver -k 2>/dev/null || true
  return "$status"
}

case "${1:-build}" in
  build) ensure_qt ;;
  prefix) qt_prefix ;;
  probe) probe ;;
  *)
    echo "usage: $0 [build|prefix|probe]" >&2
    exit 2
    ;;
esac
