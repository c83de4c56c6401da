#!/usr/bin/python3
"""Opening a study as the analyst sees it: the program started with a study
on a real X display (Xvfb under openbox, 1920 x 1080) until the first
picture of the study's video is on screen, read back from the screen.

Two studies on the same video, opened in turn in the same run:

  demonstration   build/ZemkMobil/demo_video.dod as the build stages it
  100 000 points  the same study with its measured rows replaced by 100 000
                  rows of its six elements, cycle after cycle

The demonstration video's pictures stand on a blue ground (the elements) or
a dark grey one (the end of the recording) that nothing else on the screen
has: the picture is there once a third of the area where it shows at rest
shows one of them. Every run starts from a fresh installation (the same first start
each time). The machine is shared: the load average is printed with every
run, and the figure to read is the ratio of the medians, both measured in
the same run under the same load.

usage: bench/bench_open_display.py [--build DIR] [--runs N]
needs: Xvfb, openbox, python3-xlib (make bench-display installs them)
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_display import (Desktop, SIZE, fresh_installation, large_study,  # noqa: E402
                           start_program, stop_program)

# The grounds of the demonstration video's pictures: blue while an element
# is shown, dark grey at the end of the recording.
GROUNDS = ((31, 73, 134, 24), (51, 51, 51, 8))
STEP = 6  # every STEP-th pixel of a row, every STEP-th row


def now():
    return time.perf_counter()


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


class Screen:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root

    def ground(self, rect, grounds=GROUNDS):
        """The sampled pixels of the grounds in rect, and their box."""
        x0, y0, w, h = rect
        data = self.root.get_image(x0, y0, w, h, X.ZPixmap, 0xFFFFFFFF).data
        n, box = 0, [w, h, -1, -1]
        for y in range(0, h, STEP):
            row = y * w * 4
            for x in range(0, w, STEP):
                i = row + x * 4
                r, g, b = data[i + 2], data[i + 1], data[i]
                if any(abs(r - R) < t and abs(g - G) < t and abs(b - B) < t
                       for R, G, B, t in grounds):
                    n += 1
                    box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        return n, (x0 + box[0], y0 + box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)


    def picture_area(self):
        """The box of the rows and columns of the screen where the grounds
        cover at least half as much as where they cover most; None when
        they cover nothing."""
        w, h = SIZE
        data = self.root.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF).data
        rows, cols = {}, {}
        for y in range(0, h, STEP):
            for x in range(0, w, STEP):
                i = (y * w + x) * 4
                r, g, b = data[i + 2], data[i + 1], data[i]
                if any(abs(r - R) < t and abs(g - G) < t and abs(b - B) < t
                       for R, G, B, t in GROUNDS):
                    rows[y] = rows.get(y, 0) + 1
                    cols[x] = cols.get(x, 0) + 1
        if not rows:
            return None
        def longest_run(counts):
            # The longest run of neighbouring samples that are dense enough.
            best, run, last = [], [], None
            for v in sorted(v for v, n in counts.items() if n * 2 >= max(counts.values())):
                run = run + [v] if last is not None and v - last <= 2 * STEP else [v]
                last = v
                if len(run) > len(best):
                    best = run
            return best[0], best[-1]

        x0, x1 = longest_run(cols)
        y0, y1 = longest_run(rows)
        return (x0, y0, x1 - x0 + 1, y1 - y0 + 1)


def make_home(build, work, points):
    """A fresh installation holding the demonstration study and its video,
    or the study of points measured rows on the same video; the study."""
    home = fresh_installation(build, work)
    study = os.path.join(home, "ZemkMobil", "demo_video.dod")
    if points:
        text = large_study(open(study, "rb").read(), points)
        study = os.path.join(home, "ZemkMobil", "gross.dod")
        open(study, "wb").write(text)
    return home, study


def open_once(args, work, screen, points, rect, enough, at_end=None, grounds=GROUNDS,
              linger=None):
    """Seconds from the start of the program until enough of the video's
    grounds show in rect (None after a minute), and their box; at_end
    is called before the program goes."""
    home, study = make_home(args.build, work, points)
    time.sleep(args.pause)
    proc = start_program(args, home, study)
    t0 = now()
    shown, box = None, None
    while now() - t0 < 60:
        n, b = screen.ground(rect, grounds)
        if n >= enough:
            shown, box = now() - t0, b
            break
        time.sleep(0.005)
    # The program must have opened the whole study before it goes: a run
    # never ends while the next one starts.
    time.sleep(args.linger if linger is None else linger)
    if at_end:
        at_end(box)
    stop_program(proc)
    return shown, box


def median(values):
    vals = [v for v in values if v is not None]
    return statistics.median(vals) if vals else float("nan")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--build", default=os.path.join(root, "build"))
    p.add_argument("--runs", type=int, default=7, help="runs of each study")
    p.add_argument("--points", type=int, default=100000)
    p.add_argument("--pause", type=float, default=1.0, help="seconds of rest before a run")
    p.add_argument("--linger", type=float, default=3.0,
                   help="seconds the program stays open after its picture showed")
    p.add_argument("--settle", type=float, default=10.0,
                   help="seconds the first opening is left to rest before the picture is sought")
    p.add_argument("--shot", help="a picture of the screen (PPM) once the first study is open")
    args = p.parse_args()
    work = tempfile.mkdtemp(prefix="bench_open_display.")
    desktop = Desktop(work)
    try:
        screen = Screen()
        print("machine: %d cores; %s" % (os.cpu_count() or 0, uptime()))
        # Where the picture shows: the demonstration study opened once and
        # left to rest (not counted); the picture is where the video's grounds
        # lie densely, what else on the screen matches them lies scattered.
        calibration = []

        def at_rest(_box):
            area = screen.picture_area()
            calibration.append((area, screen.ground(area)[0] if area else 0))
            if args.shot:
                data = screen.root.get_image(0, 0, SIZE[0], SIZE[1], X.ZPixmap, 0xFFFFFFFF).data
                with open(args.shot, "wb") as f:
                    f.write(b"P6 %d %d 255\n" % SIZE)
                    f.write(bytes(v for i in range(0, len(data), 4)
                                  for v in (data[i + 2], data[i + 1], data[i])))

        open_once(args, work, screen, 0, (0, 0, 1, 1), 1, at_rest, linger=args.settle)
        rect, n = calibration[0]
        if rect is None:
            raise RuntimeError("the demonstration video never showed")
        enough = max(50, n // 3)
        print("picture at %s (%d samples of its grounds at rest; a third of them count)" % (rect, n))
        names = ("demonstration study", "study of %d points" % args.points)
        times = {n: [] for n in names}
        for run in range(args.runs):
            # The order alternates: neither study always runs first.
            order = (0, 1) if run % 2 == 0 else (1, 0)
            for k in order:
                load = os.getloadavg()[0]
                t, _ = open_once(args, work, screen, args.points if k else 0, rect, enough)
                times[names[k]].append(t)
                print("run %d  %-24s %s  (load %.2f)" % (
                    run + 1, names[k], "%.2f s" % t if t is not None else "never", load),
                    flush=True)
        print()
        for n in names:
            vals = [v for v in times[n] if v is not None]
            print("%-24s median %.2f s, min %.2f s, max %.2f s, %d of %d shown" % (
                n, median(vals), min(vals, default=float("nan")),
                max(vals, default=float("nan")), len(vals), len(times[n])))
        demo, large = median(times[names[0]]), median(times[names[1]])
        pairs = [b / a for a, b in zip(times[names[0]], times[names[1]]) if a and b]
        print("ratio of the medians %.2f (target at most 1.20); median of the runs' ratios %.2f"
              % (large / demo, median(pairs)))
        print("%s" % uptime())
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(1))
    main()
