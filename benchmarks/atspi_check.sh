#!/usr/bin/env bash
# What a screen reader sees: runs the program under Xvfb with its accessibility on and
# plays one answer through AT-SPI alone (benchmarks/atspi_check.py). Not part of the
# tests (it needs a session bus and the AT-SPI registry); run it after changing what the
# windows expose.
#   benchmarks/atspi_check.sh [BUILD_DIR]
# Needs: xvfb dbus-x11 at-spi2-core python3-pyatspi (installed when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
for p in xvfb dbus-x11 at-spi2-core python3-pyatspi; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p"; }
done
work="$(mktemp -d)"
display=:79
Xvfb "$display" -screen 0 1100x760x24 -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
eval "$(dbus-launch --sh-syntax)"
trap 'kill $app $xvfb $DBUS_SESSION_BUS_PID 2>/dev/null; rm -rf "$work"' EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 1
cp "$build/bin/Numerella" "$work/"
cd "$work"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./Numerella >/dev/null 2>&1 &
app=$!
sleep 3
/usr/bin/python3 "$here/benchmarks/atspi_check.py"
