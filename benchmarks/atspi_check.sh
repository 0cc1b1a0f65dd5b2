#!/usr/bin/env bash
# What a screen reader sees: runs the program under Xvfb with its accessibility on and
# plays one answer through AT-SPI alone (benchmarks/atspi_check.py). Not part of the
# tests (it needs a session bus and the AT-SPI registry); run it after changing what the
# windows expose.
#   benchmarks/atspi_check.sh [BUILD_DIR]
# Needs: xvfb dbus-x11 at-spi2-core python3-pyatspi xdotool x11-xserver-utils (installed
# when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/xvfb-common.sh"
build="${1:-$here/build}"
need_packages xvfb dbus-x11 at-spi2-core python3-pyatspi xdotool x11-xserver-utils
work="$(mktemp -d)"
display=:79
start_xvfb "$display" 1100x760
eval "$(dbus-launch --sh-syntax)"
trap 'kill $app $xvfb $DBUS_SESSION_BUS_PID 2>/dev/null; rm -rf "$work"' EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 1
cp "$build/bin/Numerella" "$work/"
cd "$work"
echo "Xft.dpi: 120" | xrdb -merge
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./Numerella >/dev/null 2>&1 &
app=$!
sleep 3
# The progress window first, opened with the mouse ("Progressi" on the name screen).
win=$(xdotool search --sync --onlyvisible --name '^Numerella$' | head -n 1)
xdotool mousemove --window "$win" 685 260 click 1
sleep 1.5
status=0
/usr/bin/python3 "$here/benchmarks/atspi_check.py" progress || status=1
xdotool key Escape
sleep 0.5
/usr/bin/python3 "$here/benchmarks/atspi_check.py" || status=1
kill $app 2>/dev/null
sleep 0.5
# A class PC: the teacher's window read through AT-SPI.
mkdir -p "$work/classe/progressi/aula-1"
# Marked as the teacher's Setup marks a class folder.
head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/classe/Numerella-classe.id"
for child in Anna Bruno; do
  printf 'giocatore\tdata_ora\tmodo\tfattore1\tfattore2\trisposta\tesito\tms\n%s\t%s\tgioco\t3\t4\t12\tgiusta\t1500\n' \
    "$child" "$(date '+%Y-%m-%d %H:%M:%S')" >"$work/classe/progressi/aula-1/Progressi-$child.tsv"
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./Numerella --cartella "$work/classe" >/dev/null 2>&1 &
app=$!
sleep 3
/usr/bin/python3 "$here/benchmarks/atspi_check.py" class || status=1
exit "$status"
