#!/usr/bin/env python3
"""Listens to the real program: plays a scripted game against a null-sink sound server,
records the sink's monitor with parec and measures what a child would hear.

Run through benchmarks/listen.sh, which starts the X server and the sound server. The
script copies the program and its sounds into a temporary folder, starts it there, and
drives it with xdotool:
  1. the name screen with the soundtrack playing;
  2. a game: three answers typed wrong (each with its warning box and the two-second
     pause), then the loudspeaker off and a question left to time out (the gong, alone),
     then Stop;
  3. ten times the loudspeaker on and off again on the report screen.
From the recording it prints: the longest silence while the soundtrack was on, the gong's
length, and how many of the ten switches on were heard. Exit status 1 when a silence over
100 ms came while the soundtrack was on, the gong was cut, or a switch on stayed silent.
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile
import time

RATE = 22050
WINDOW = RATE // 100  # 10 ms
SILENT = 16  # peak below this (of 32767) is silence: nothing plays
GONG_SECONDS = 2.2


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def main():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="listen.")
    shutil.copy(os.path.join(build, "bin", "Numerella"), work)
    shutil.copytree(os.path.join(build, "bin", "suoni"), os.path.join(work, "suoni"))
    raw = os.path.join(work, "monitor.raw")
    rec = subprocess.Popen(
        ["parec", "-d", "numerella.monitor", "--format=s16le", f"--rate={RATE}",
         "--channels=1", "--latency-msec=20", raw])
    t0 = time.monotonic()
    marks = []  # (seconds from the start of the recording, what happened)

    def mark(what):
        marks.append((time.monotonic() - t0, what))

    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    app = subprocess.Popen(["./Numerella"], cwd=work, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Numerella$"],
                         capture_output=True, text=True, timeout=30).stdout.split()[0]

    def click(x, y, pause=0.6):
        xdo("mousemove", "--window", win, x, y, "click", "1")
        time.sleep(pause)

    def key(*keys, pause=0.3):
        xdo("key", "--window", win, *keys)
        time.sleep(pause)

    time.sleep(2.0)
    mark("music on")
    time.sleep(3.0)
    click(100, 220)
    xdo("type", "--delay", "40", "Ascolto")
    click(354, 220)  # OK
    click(112, 292)  # SI: the game begins
    for _ in range(3):
        key("1", "Right", pause=0.8)  # a wrong answer: the warning box comes up
        key("Return", pause=0.1)      # closes it: the two-second pause follows
        time.sleep(2.6)
    mark("music off: a question runs out")
    click(760, 20, pause=0.2)  # the soundtrack off: the gong will sound alone
    time.sleep(11.0)  # ten markers at 0.8 s: the gong and its warning box
    mark("gong window ends")
    key("Return", pause=2.8)
    click(616, 52, pause=2.0)  # Stop, handled at the next marker: the report
    mark("report")
    time.sleep(2.0)
    toggles = []
    for _ in range(10):
        on = time.monotonic() - t0
        click(760, 20, pause=1.5)  # on
        off = time.monotonic() - t0
        click(760, 20, pause=1.2)  # off again
        toggles.append((off, on))
    mark("end")
    app.terminate()
    app.wait()
    time.sleep(0.3)
    stopped = time.monotonic() - t0
    rec.terminate()
    rec.wait()

    with open(raw, "rb") as f:
        samples = array.array("h", f.read())
    peaks = [max(abs(s) for s in samples[i:i + WINDOW]) if samples[i:i + WINDOW] else 0
             for i in range(0, len(samples), WINDOW)]

    # parec records from the moment it reached the server, a little after it started: the
    # marks are moved by that delay, known from the recording's length.
    delay = max(0.0, stopped - len(samples) / RATE)

    def at(seconds):
        return max(0, int((seconds - delay) * 100))

    def longest_silence(a, b):
        run = best = 0
        for p in peaks[at(a):at(b)]:
            run = run + 1 if p < SILENT else 0
            best = max(best, run)
        return best * 10  # ms

    def sounding(a, b):
        return sum(1 for p in peaks[at(a):at(b)] if p >= SILENT) * 10

    times = dict((w, t) for t, w in marks)
    # The soundtrack plays from the first window until the timeout's gong stops it, and
    # again from the report on whenever the loudspeaker says it plays.
    on_spans = [(times["music on"], times["music off: a question runs out"])]
    on_spans += [(on + 0.5, on + 1.4) for off, on in toggles]
    silence = max(longest_silence(a, b) for a, b in on_spans)
    # The gong, alone: its longest sounding run, and how many runs it came in (a gong cut
    # by a pause comes back as a second run, its tail).
    run = gong = runs = 0
    for p in peaks[at(times["music off: a question runs out"] + 0.5):at(times["gong window ends"])]:
        runs += 1 if p >= SILENT and run == 0 else 0
        run = run + 1 if p >= SILENT else 0
        gong = max(gong, run)
    heard = sum(1 for off, on in toggles if sounding(on + 0.3, off) >= 800)
    quiet_when_off = sum(1 for off, on in toggles if sounding(off + 0.3, off + 1.1) == 0)

    if os.environ.get("LISTEN_TRACE"):
        for t, w in marks:
            print(f"{t:6.2f} s  {w}")
        print("".join("#" if p >= SILENT else "." for p in peaks[::10]))  # 0.1 s a sign
    print(f"recorded {len(samples) / RATE:.1f} s")
    print(f"longest silence with the soundtrack on: {silence} ms")
    print(f"gong heard for {gong * 10 / 1000:.2f} s in {runs} run(s) (the file lasts "
          f"{GONG_SECONDS} s)")
    print(f"switched on: {heard} of {len(toggles)} heard; switched off: {quiet_when_off} silent")
    if os.environ.get("LISTEN_TRACE"):
        for name in sorted(os.listdir(work)):
            if name.endswith(".log"):
                print(open(os.path.join(work, name), encoding="cp1252").read())
    shutil.rmtree(work, ignore_errors=True)
    ok = (silence <= 100 and gong * 10 >= (GONG_SECONDS - 0.3) * 1000 and runs == 1 and
          heard == len(toggles) and quiet_when_off == len(toggles))
    print("listening check: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
