#!/usr/bin/env bash
# Sets up a Debian 12 machine for Numerella, builds it, and then runs the game or the tests.
#   tools/numerella.sh run    install what is missing, build, start the game
#   tools/numerella.sh test   install what is missing, build, run every test
#   tools/numerella.sh package   install what is missing, build, make the Debian package
# Safe to run again: packages are installed only when missing, the build is incremental.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${NUMERELLA_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comic-neue fonts-liberation2 fontconfig
  pulseaudio pulseaudio-utils
  dpkg-dev file desktop-file-utils appstream lintian xvfb xdotool x11-xserver-utils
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

# Started with sudo, the packages are installed as root, but the game is built and played
# as the user who called sudo: the files it writes (settings, hall of fame, logs, progress)
# belong to that user, and a game never runs as root.
invoking_user() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "${SUDO_USER}" != root ]; then
    printf '%s' "$SUDO_USER"
  fi
}

play() {
  build_all
  # The program finds its sounds relative to the working folder: start it from its own.
  cd "$build/bin"
  exec ./Numerella
}

case "${1:-}" in
  run)
    install_missing
    user="$(invoking_user)"
    if [ -n "$user" ]; then
      # A build made as root before is handed to the user who builds from now on.
      mkdir -p "$build"
      chown -R "$user:" "$build"
      exec runuser -u "$user" -- "$here/tools/numerella.sh" play
    fi
    play
    ;;
  play)
    # The run command's second half: build and start, nothing installed.
    play
    ;;
  test)
    install_missing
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
    ;;
  package)
    install_missing
    build_all
    (cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
    ls "$build"/package/numerella_*_amd64.deb
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
