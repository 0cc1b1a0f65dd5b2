#!/usr/bin/env bash
# Checks the installable program: the desktop entry and the AppStream metainfo validate,
# the Debian package builds, and the program unpacked from it (not installed on this
# machine) starts under Xvfb with a temporary home, signs a player in, stops a game, and
# writes its settings, hall of fame and game log into that home's data folder and
# nowhere else. lintian's errors fail the check; its warnings are printed.
#   tools/package_check.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/xvfb-common.sh"
build="$(cd "$1" && pwd)"

desktop-file-validate "$here/packaging/org.example.numerella.desktop"
appstreamcli validate --no-net "$build/packaging/org.example.numerella.metainfo.xml"

(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/numerella_*_amd64.deb)
echo "package: $deb"

work="$(mktemp -d)"
display=:81
start_xvfb "$display" 1100x760
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
# The explanation for parents, in the documentation folder, is the one the program shows.
cmp "$work/root/usr/share/doc/numerella/LEGGIMI" "$here/packaging/LEGGIMI" ||
  { echo "the package's LEGGIMI is not the program's"; exit 1; }
mkdir -p "$work/home"
export QT_QPA_PLATFORM=xcb  # a real window under Xvfb, whatever the tests around use
echo "Xft.dpi: 120" | xrdb -merge
before=$(cd "$work/root" && find . | sort)
(cd "$work/home" && HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CONFIG_HOME="$work/home/.config" "$work/root/usr/bin/numerella" >/dev/null 2>&1) &
app=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Numerella$' | head -n 1)
[ -n "$win" ] || { echo "the unpacked program showed no window"; exit 1; }
# Docks match the running window to its launcher by the entry's StartupWMClass.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$here/packaging/org.example.numerella.desktop")
xdotool search --class "^${wmclass}\$" >/dev/null ||
  { echo "no window of class '$wmclass', the desktop entry's StartupWMClass"; exit 1; }
at() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.6}"; }
at 100 220; xdotool type --delay 40 "Prova"
at 354 220       # OK
at 112 292       # SI
at 616 52 3      # Stop, handled at the next marker
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true

data="$work/home/.local/share/Numerella"
status=0
for f in Numerella.Ini Numerella.HoF; do
  [ -f "$data/$f" ] || { echo "missing in the user's data folder: $f"; status=1; }
done
ls "$data"/Numerella-Prova-*.log >/dev/null 2>&1 || { echo "no game log in $data"; status=1; }
grep -q "LastPlayer=Prova" "$data/Numerella.Ini" 2>/dev/null ||
  { echo "the settings file does not hold the player"; status=1; }
after=$(cd "$work/root" && find . | sort)
[ "$before" = "$after" ] || { echo "the program wrote beside itself:"; diff <(echo "$before") <(echo "$after") || true; status=1; }

lint="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v "root privileges" || true)"
[ -n "$lint" ] && echo "$lint"
if grep -q '^E:' <<<"$lint"; then status=1; fi
[ "$status" -eq 0 ] && echo "package check: passed"
exit "$status"
