#!/usr/bin/env bash
# Measures the real program under Xvfb, side by side with a minimal Qt Widgets window:
# time from launch to the window mapped, resident memory after start, CPU while idle on the
# name screen (10 s, with the soundtrack playing when a sound server runs) and during the
# two-second pause between questions.
#   benchmarks/gui_bench.sh [BUILD_DIR] [RUNS]
# Needs: xvfb xdotool libx11-dev (installed when missing) and a built program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/tools/xvfb-common.sh"
build="${1:-$here/build}"
runs="${2:-10}"
need_packages xvfb xdotool libx11-dev qt6-base-dev

work="$(mktemp -d)"
display=:78
start_xvfb "$display" 1280x900
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

cc -O2 "$here/benchmarks/mapwait.c" -o "$work/mapwait" -lX11
c++ -O2 -std=c++20 -fPIC "$here/benchmarks/minimal_window.cpp" -o "$work/minimal" \
  $(pkg-config --cflags --libs Qt6Widgets)
cp "$build/bin/Numerella" "$work/"
cp -r "$build/bin/suoni" "$work/"

# A sound server with a null sink, so the soundtrack really plays while idle.
sound="no sound server"
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink" \
      --load="module-native-protocol-unix" 2>/dev/null; then
    sound="soundtrack playing into a null sink"
    trap 'pulseaudio --kill 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  fi
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

measure_launch() {  # program -> "median_ms median_rss_mb"
  local times=() rss=()
  for _ in $(seq "$runs"); do
    read -r ms pid < <(cd "$work" && ./mapwait "$1")
    sleep 1
    times+=("$ms")
    rss+=("$(rss_kb "$pid")")
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${rss[@]}" | median)"
}

read -r min_ms min_kb < <(measure_launch "$work/minimal")
read -r num_ms num_kb < <(measure_launch "$work/Numerella")

# Idle on the name screen for 10 s.
read -r _ pid < <(cd "$work" && ./mapwait "$work/Numerella")
sleep 1
t0=$(cpu_ticks "$pid"); sleep 10; t1=$(cpu_ticks "$pid")
idle=$(awk -v d=$((t1 - t0)) -v hz="$ticks" 'BEGIN {printf "%.1f", d / hz / 10 * 100}')

# The pause after a question: sign in, start, answer with tile 1 (never a product of
# the tables 2 to 4), close the warning box, then watch the two seconds that follow.
win=$(xdotool search --sync --onlyvisible --name '^Numerella( - classe: .*)?$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
sx=$(awk -v w="$WIDTH" 'BEGIN {print w / 782}')
at() { xdotool mousemove --window "$win" "$(awk -v v="$1" -v s="$sx" 'BEGIN {printf "%d", v*s}')" \
       "$(awk -v v="$2" -v s="$sx" 'BEGIN {printf "%d", v*s}')" click 1; }
at 100 220; xdotool type "Bench"; at 354 220; sleep 0.5; at 112 292; sleep 1.5
at 103 95; sleep 0.8; xdotool key Return
t0=$(cpu_ticks "$pid"); sleep 1.8; t1=$(cpu_ticks "$pid")
pause=$(awk -v d=$((t1 - t0)) -v hz="$ticks" 'BEGIN {printf "%.1f", d / hz / 1.8 * 100}')
kill "$pid"

printf 'launch to mapped (median of %s): minimal %s ms, Numerella %s ms (%.2f x)\n' \
  "$runs" "$min_ms" "$num_ms" "$(awk -v a="$num_ms" -v b="$min_ms" 'BEGIN {print a / b}')"
printf 'resident memory after start: minimal %.1f MB, Numerella %.1f MB (+%.1f MB)\n' \
  "$(awk -v k="$min_kb" 'BEGIN {print k / 1024}')" "$(awk -v k="$num_kb" 'BEGIN {print k / 1024}')" \
  "$(awk -v a="$num_kb" -v b="$min_kb" 'BEGIN {print (a - b) / 1024}')"
printf 'CPU idle on the name screen over 10 s (%s): %s %% of a core\n' "$sound" "$idle"
printf 'CPU during the pause between questions: %s %% of a core\n' "$pause"
