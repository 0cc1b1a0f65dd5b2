#!/usr/bin/env bash
# Sets up a Debian 12 machine for Numerella, builds it, and then runs the game or the tests.
#   tools/numerella.sh run    install what is missing, build, start the game
#   tools/numerella.sh test   install what is missing, build, run every test
#   tools/numerella.sh package   install what is missing, build, make the Debian package
#   tools/numerella.sh who       the user a run as root would build and play as (see build_user)
# Safe to run again: packages are installed only when missing, the build is incremental.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NUMERELLA_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-translations-l10n libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comic-neue fonts-liberation2 fontconfig
  pulseaudio pulseaudio-utils
  dpkg-dev file desktop-file-utils appstream lintian xvfb xdotool x11-xserver-utils
  samba smbnetfs sshfs openssh-server fuse3 iproute2
  g++-mingw-w64-x86-64-posix wine wine64
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
}

build_all() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build" --parallel
}

# A PulseAudio server with a null sink for the tests, so the sound player really plays
# (a machine without audio has none); stopped again when the tests end.
start_sound_server() {
  if ! command -v pulseaudio >/dev/null; then
    return
  fi
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  if pulseaudio --daemonize=yes --exit-idle-time=-1 --no-cpu-limit -n \
      --load="module-null-sink sink_name=numerella" \
      --load="module-native-protocol-unix" 2>/dev/null; then
    trap 'pulseaudio --kill 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
  else
    echo "No sound server could be started: the sound player's playing test is skipped."
  fi
}

# Started as root, the packages are installed as root, but nothing is built, tested or
# played as root in a folder that root does not own: a rule that the folder's owner wrote
# into build.ninja would otherwise run as root. The user to act as is the one who called
# sudo, else the owner of the checkout or of a build folder when that is not root. A
# checkout and build folders that all belong to root (a fresh clone on a fresh machine, CI)
# are built by root as before. Prints the user, or nothing to stay as we are; refuses when
# the folders belong to different users.
build_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  local user="" folder uid owner
  if [ -n "${SUDO_USER:-}" ] && [ "${SUDO_USER}" != root ]; then
    user="$SUDO_USER"
  fi
  for folder in "$here" "$build" "$build-asan"; do
    [ -e "$folder" ] || [ -L "$folder" ] || continue
    uid="$(stat -c %u -- "$folder")"
    [ "$uid" -eq 0 ] && continue
    owner="$(getent passwd "$uid" | cut -d: -f1 || true)"
    if [ -z "$owner" ]; then
      echo "numerella.sh: $folder belongs to user id $uid, who has no name here;" \
        "root does not build in it. Give it to an existing user or to root." >&2
      exit 1
    fi
    if [ -z "$user" ]; then
      user="$owner"
    elif [ "$owner" != "$user" ]; then
      echo "numerella.sh: $folder belongs to $owner, but this run would build as $user;" \
        "root does not build in another user's folder. Run it as $owner." >&2
      exit 1
    fi
  done
  printf '%s' "$user"
}

# Runs this script's second half (play or check) as that user, in that user's home; a
# build folder that root made before is handed to the user first.
as_build_user() {
  local user="$1" verb="$2" folder
  for folder in "$build" "$build-asan"; do
    if [ "$verb" = check ] || [ "$folder" = "$build" ]; then
      mkdir -p "$folder"
      if [ "$(stat -c %u -- "$folder")" -eq 0 ]; then
        chown -R "$user:" "$folder"
      fi
    fi
  done
  exec runuser -u "$user" -- env HOME="$(getent passwd "$user" | cut -d: -f6)" \
    "$here/tools/numerella.sh" "$verb"
}

check() {
  build_all
  # The core once more under AddressSanitizer and UndefinedBehaviorSanitizer.
  asan="${build}-asan"
  if [ ! -f "$asan/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUMERELLA_GUI=OFF \
      -DNUMERELLA_BENCHMARKS=OFF -DNUMERELLA_SANITIZE=ON
  fi
  cmake --build "$asan" --parallel
  (cd "$asan" && ctest --output-on-failure --parallel "$(nproc)")
  cd "$build"
  start_sound_server
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
  # The platform room built for Windows, its promises tested under Wine.
  NUMERELLA_JOBS="$(nproc)" "$here/tools/windows-platform-test.sh" "${build}-win64-platform"
}

play() {
  build_all
  # The program finds its sounds relative to the working folder: start it from its own.
  cd "$build/bin"
  exec ./Numerella
}

# Installs what is missing, then runs the second half (play or check) as the user who
# builds here.
install_then() {
  install_missing
  local user
  user="$(build_user)"
  if [ -n "$user" ]; then
    as_build_user "$user" "$1"
  fi
  "$1"
}

# A second half called by itself: never as root in a folder root does not own.
second_half() {
  [ -z "$(build_user)" ] || { echo "numerella.sh: $1 is not run as root here" >&2; exit 1; }
  "$1"
}

case "${1:-}" in
  run) install_then play ;;
  test) install_then check ;;
  play | check) second_half "$1" ;;  # build and start, or build and test; nothing installed
  who)
    # Who would build here: the user's name, or nothing for the one running this.
    build_user
    echo
    ;;
  package)
    install_missing
    user="$(build_user)"
    if [ -n "$user" ]; then
      echo "numerella.sh: $user owns this checkout or its build: run the package command as $user." >&2
      exit 1
    fi
    build_all
    (cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
    ls "$build"/package/numerella_*_amd64.deb
    ;;
  *)
    echo "usage: $0 run|test|package|who" >&2
    exit 2
    ;;
esac
