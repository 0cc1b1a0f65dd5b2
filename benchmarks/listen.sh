#!/usr/bin/env bash
# Listens to the real program (benchmarks/listen.py): a scripted game under Xvfb against
# a PulseAudio server with a null sink, whose monitor is recorded and measured.
#   benchmarks/listen.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/xvfb-common.sh"
build="$(cd "${1:-$here/build}" && pwd)"
need_packages xvfb xdotool x11-xserver-utils pulseaudio pulseaudio-utils python3

XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
pulseaudio --daemonize=yes --exit-idle-time=-1 --no-cpu-limit -n \
  --load="module-null-sink sink_name=numerella" --load="module-native-protocol-unix"
start_xvfb :83 1100x760
trap 'kill $xvfb 2>/dev/null; pulseaudio --kill 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
echo "Xft.dpi: 120" | xrdb -merge
python3 "$here/benchmarks/listen.py" "$build"
