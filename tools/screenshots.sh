#!/usr/bin/env bash
# Takes a screenshot of every screen of the program under Xvfb and the openbox window
# manager, at the design's 120 dpi.
#   tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# Needs: xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick (installed when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/xvfb-common.sh"
build="${1:-$here/build}"
out="${2:-$here/docs/screenshots}"
need_packages xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick

display=:77
start_xvfb "$display" 1100x760
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
echo "Xft.dpi: 120" | xrdb -merge
openbox >/dev/null 2>&1 &
sleep 0.5

# A program folder of its own, with a few games already in the hall of fame.
cp "$build/bin/Numerella" "$work/"
cp -r "$build/bin/suoni" "$work/"
line() {  # key name date time score
  printf '%-3s %-32s- %-18s- %-5s -%4s\r\n' "$1" "$2" "$3" "$4" "$5"
}
{
  line "  8" "Martina" "12 Dicembre 2026" "16:40" 172
  line " 31" "Luca" "13 Dicembre 2026" "10:05" 149
  line " 57" "Sofia (Incompleto)" "11 Dicembre 2026" "18:22" 123
  line " 92" "Tommaso" "14 Dicembre 2026" "09:12" 88
} > "$work/Numerella.HoF"
# A few weeks of Giulia's answers for the progress window: the low tables known, the
# sevens and eights shaky, the nines new.
awk -v now="$(date +%s)" 'BEGIN {
  print "giocatore\tdata_ora\tmodo\tfattore1\tfattore2\trisposta\tesito\tms"
  srand(7)
  for (d = 20; d >= 1; d -= (d % 3 == 0 ? 2 : 1)) {
    for (q = 0; q < 14; q++) {
      a = 2 + int(rand() * 7); b = int(rand() * 11)
      hard = (a >= 7) ? 0.45 : 0.08
      r = rand(); ms = 1200 + int(rand() * (a >= 6 ? 5200 : 2600))
      t = now - d * 86400 + q * 40
      when = strftime("%Y-%m-%d %H:%M:%S", t)
      if (r < hard / 2)      printf "Giulia\t%s\tgioco\t%d\t%d\t\tscaduta\t8000\n", when, a, b
      else if (r < hard)     printf "Giulia\t%s\tgioco\t%d\t%d\t%d\tsbagliata\t%d\n", when, a, b, a * b + 1, ms
      else                   printf "Giulia\t%s\t%s\t%d\t%d\t%d\tgiusta\t%d\n", when, (q % 4 ? "gioco" : "training"), a, b, a * b, ms
    }
  }
}' > "$work/Progressi-Giulia.tsv"
mkdir -p "$out"
# A home of its own with an Italian documents folder, where the exports are proposed.
casa="$work/casa"
mkdir -p "$casa/Documenti" "$casa/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documenti"' > "$casa/.config/user-dirs.dirs"
cd "$work"
HOME="$casa" ./Numerella >/dev/null 2>&1 &
app=$!
sleep 2
win=$(xdotool search --sync --onlyvisible --name '^Numerella$' | head -n 1)
# The window with its frame: the frame's extent is read from the window manager.
shot() {
  sleep "${2:-0.6}"
  local w="${3:-$win}" l=0 r=0 t=0 b=0 extents
  extents=$(xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
  local info x y width height
  info=$(xwininfo -id "$w")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  width=$(awk '/^  Width/ {print $2}' <<<"$info")
  height=$(awk '/^  Height/ {print $2}' <<<"$info")
  import -window root -crop "$((width + l + r))x$((height + t + b))+$((x - l))+$((y - t))" \
    "$out/$1.png"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

shot 01-name-entry 0.2
# The setup dialog, with the soundtrack on ("Scegli brano" shown) and off.
click 658 220
dlg=$(xdotool search --sync --onlyvisible --name '^Setup \(impostazioni\)$' | head -n 1)
shot 08-setup 0.8 "$dlg"
xdotool mousemove --window "$dlg" 470 160 click 1
shot 09-setup-no-music 0.5 "$dlg"
xdotool mousemove --window "$dlg" 388 292 click 1  # NO
sleep 0.5
# The training window mid-question, on the table of 7, for the name in the box.
xdotool mousemove --window "$win" 100 220 click 1 type --delay 60 "Giulia"
click 566 220
trn=$(xdotool search --sync --onlyvisible --name '^Training \(allenamento - ripasso\)$' | head -n 1)
sleep 0.5
xdotool mousemove --window "$trn" 160 38 click 1
sleep 0.5
xdotool key Down Down Down Down Down Down Return
shot 10-training 2.0 "$trn"
xdotool mousemove --window "$trn" 650 416 click 1  # Fine
sleep 0.5
click 400 100; shot 07-about 1.0; xdotool key Return; sleep 0.5
click 354 220; shot 02-greeting
click 112 292; shot 03-playing 3.2
click 103 95; shot 04-warning 0.8; xdotool key Return
sleep 2.6; click 616 52; shot 05-report 1.8
click 82 60; shot 06-hall-of-fame
click 702 472; sleep 0.5  # Continua
click 380 24              # Progressi, on the report panel
prg=$(xdotool search --sync --onlyvisible --name '^Progressi di Giulia$' | head -n 1)
shot 11-progress 1.0 "$prg"
# The export's file chooser, in Qt's own Italian.
xdotool mousemove --window "$prg" 140 530 click 1
chooser=$(xdotool search --sync --onlyvisible --name '^Esporta i progressi$' | head -n 1)
shot 12-export-chooser 1.0 "$chooser"
xdotool key Escape; sleep 0.5
xdotool key Escape; sleep 0.3
kill $app
sleep 0.5

# A PC of a class: eight children who played at three PCs of the room these weeks.
classe="$work/classe"
for pc in 1 2 3; do mkdir -p "$classe/progressi/aula-$pc"; done
# The class's marker, as the teacher's Setup writes it: the PC takes it as it starts.
head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$classe/Numerella-classe.id"
child=0
for name in Giulia Marco Sofia Luca Aisha Tommaso Chen Martina; do
  child=$((child + 1))
  awk -v now="$(date +%s)" -v name="$name" -v seed="$child" -v folder="$classe/progressi" 'BEGIN {
    srand(seed)
    skill = 0.05 + (seed % 4) * 0.12
    for (pc = 1; pc <= 3; pc++) {
      file[pc] = folder "/aula-" pc "/Progressi-" name ".tsv"
      print "giocatore\tdata_ora\tmodo\tfattore1\tfattore2\trisposta\tesito\tms" > file[pc]
    }
    for (d = 27 - seed; d >= (seed % 3); d -= 1 + (d + seed) % 3) {
      pc = 1 + (d + seed) % 3
      for (q = 0; q < 20; q++) {
        a = 2 + int(rand() * 9); b = int(rand() * 11)
        hard = (a >= 7) ? skill * 2 : skill
        t = now - d * 86400 + q * 30
        when = strftime("%Y-%m-%d %H:%M:%S", t)
        # A miss: now and then the time ran out instead.
        if (rand() < hard) {
          if (rand() < 0.3) printf "%s\t%s\tgioco\t%d\t%d\t\tscaduta\t8000\n", name, when, a, b > file[pc]
          else printf "%s\t%s\tgioco\t%d\t%d\t%d\tsbagliata\t%d\n", name, when, a, b, a * b + 2, 4000 > file[pc]
        }
        else printf "%s\t%s\tgioco\t%d\t%d\t%d\tgiusta\t%d\n", name, when, a, b, a * b, 1300 + int(rand() * 3000) > file[pc]
      }
    }
  }'
done
HOME="$casa" ./Numerella --cartella "$classe" >/dev/null 2>&1 &
app=$!
sleep 2
win=$(xdotool search --sync --onlyvisible --name '^Numerella - classe' | head -n 1)
xdotool mousemove --window "$win" 100 220 click 1 type --delay 60 "m"
shot 13-class-name-entry 0.8
xdotool key Escape
click 410 260  # Classe
cls=$(xdotool search --sync --onlyvisible --name '^Classe$' | head -n 1)
shot 14-class 1.5 "$cls"
xdotool key Escape; sleep 0.3
kill $app
echo "screenshots in $out"
