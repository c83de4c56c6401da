#!/usr/bin/env python3
"""Makes a synthetic workplace video with known element ends, for testing and
measuring the proposals of measuring points, and writes the truth beside it.

The scene: a textured bench seen from above with a few stations (dark
pads); a "hand" (a bright block) moves from station to station, one
movement per work element, element k ending when the hand arrives at
station k (the last element brings it back to the first station). Every
cycle's element durations are the base durations jittered by up to
+/- JITTER. Sensor noise and a slow brightness drift are laid over every
frame. In one cycle (--interrupt) the hand stops halfway through an element
while a large dark figure walks through the picture; that element ends
correspondingly later.

Timing: frame n is shown from t(n) on; with --vfr the frame intervals vary
smoothly between about 30 and 50 ms (as phones record). An element ending at
time T ends at the first frame shown at or after T: that frame is the
element's measuring point (it shows the hand at the station or just leaving
it), as a recording engine writes it.

The truth (JSON) lists per cycle the frame and media time in milliseconds
(as the player reports it: the frame's start rounded up to the whole
millisecond) of every element end, and the interrupted cycle.

usage: make_workplace_video.py OUT.mp4 [--truth OUT.json] [--fps 25|29.97]
         [--vfr] [--cycles N] [--size WxH] [--render-size WxH] [--seed S]
         [--interrupt CYCLE] [--crf N | --bitrate B] [--noise N] [--preset P]
         [--minutes M]

Sensor noise changes every pixel in every frame, which makes the encoder's
work and the bitrate large (a 1080p video at crf 23 with the default noise
comes to about 40 Mbit/s). A camera's own encoder smooths most of it away:
--noise 2 or --bitrate 4M give a video of a typical bitrate.

Scene styles (--style, see workplace_scene.py): "blocks" is the scene
above; the others draw a bench seen from above with ring-shaped stations and
a moving part of a chosen size (--part, a share of the width, 1/30 to 1/5),
look (--look dark: a dark part with a light rim on a light bench, light:
light on dark, low: low contrast), end marker (--marker part: a part
appears beside the station and the station fills, lamp: a lamp lights,
none: only the part's position and its pause), motion (--motion ease or
linear) and pause at each station (--dwell seconds, 0: none); and what a
camera adds: --noise, --drift (share of the brightness, over 37 s),
--flicker (share), --exposure (steps a minute), --shake (pixels), a person
passing in one cycle (--passer) and a partial occlusion in another
(--occlusion). --phone gives the frame durations of a phone (33/34/32 ms).
Each style is a set of defaults; options given win. The truth lists the
disturbed cycles (the interrupted one, those with a passer-by or an
occlusion) so that scores can be taken on the undisturbed ones.

Needs python3 and ffmpeg/ffprobe with libx264 (Debian: ffmpeg).
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workplace_scene  # noqa: E402

# Base durations of the work elements in seconds, one station each.
BASE_DURATIONS = [1.2, 0.8, 1.6, 1.0, 1.4]
JITTER = 0.30
# Where the interruption falls: which element of the interrupted cycle, and
# how long the hand stands still while the figure walks through (seconds).
INTERRUPTED_ELEMENT = 2
INTERRUPTION_SECONDS = 2.4
TAIL_SECONDS = 1.0  # of the next cycle after the last complete one
# Stations in fractions of the picture (x, y of the block's centre).
STATIONS = [(0.18, 0.28), (0.50, 0.22), (0.82, 0.35), (0.70, 0.78), (0.28, 0.72)]


def parse_size(text):
    w, h = text.lower().split("x")
    return int(w), int(h)


PHONE_PTS = "floor(N*33.2857+0.9*sin(N*2.1))"


def frame_times(fps, vfr, duration, phone=False):
    """Start of every frame in seconds."""
    times = []
    n = 0
    while True:
        if phone:
            t = math.floor(n * 33.2857 + 0.9 * math.sin(n * 2.1)) / 1000.0
        elif vfr:
            t = n * 0.040 + 0.006 * math.sin(n * 0.5) + 0.004 * math.sin(n * 0.13)
        else:
            t = n / fps
        if t >= duration:
            return times
        times.append(t)
        n += 1


def schedule(cycles, seed, interrupt):
    """Elements in order: (cycle, element, start s, end s, stop) where stop
    is (from s, to s) of the interruption inside the element, or None."""
    rnd = random.Random(seed)
    out = []
    t = 0.0
    for c in range(1, cycles + 1):
        for e, base in enumerate(BASE_DURATIONS, start=1):
            d = base * (1 + rnd.uniform(-JITTER, JITTER))
            stop = None
            if c == interrupt and e == INTERRUPTED_ELEMENT:
                stop = (t + d / 2, t + d / 2 + INTERRUPTION_SECONDS)
                d += INTERRUPTION_SECONDS
            out.append((c, e, t, t + d, stop))
            t += d
    return out, t


def hand_position(sched, t):
    """Centre of the hand (fractions) at time t, and whether a figure walks
    through (its progress 0..1) or None."""
    k = len(STATIONS)
    for c, e, start, end, stop in sched:
        if start <= t < end:
            a = STATIONS[(e - 2) % k]
            b = STATIONS[(e - 1) % k]
            figure = None
            if stop:
                s0, s1 = stop
                moving = (end - start) - (s1 - s0)
                if t < s0:
                    u = (t - start) / moving
                elif t < s1:
                    u = (s0 - start) / moving
                    figure = (t - s0) / (s1 - s0)
                else:
                    u = (t - start - (s1 - s0)) / moving
            else:
                u = (t - start) / (end - start)
            return (a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u), figure
    last = STATIONS[(sched[-1][1] - 1) % k]
    return last, None


def background(w, h, seed):
    """A bench: wood-like bands of texture with tiles of varying grey, and
    the dark pads of the stations."""
    rnd = random.Random(seed * 7 + 1)
    tile = max(2, w // 40)
    grey = [[rnd.randint(90, 150) for _ in range(w // tile + 1)] for _ in range(h // tile + 1)]
    rows = []
    for y in range(h):
        row = bytearray(3 * w)
        band = int(12 * math.sin(y * 0.15))
        for x in range(w):
            v = grey[y // tile][x // tile] + band
            row[3 * x] = max(0, min(255, v + 10))
            row[3 * x + 1] = max(0, min(255, v))
            row[3 * x + 2] = max(0, min(255, v - 15))
        rows.append(row)
    pad = max(3, w // 16)
    for sx, sy in STATIONS:
        cx, cy = int(sx * w), int(sy * h)
        for y in range(max(0, cy - pad), min(h, cy + pad)):
            for x in range(max(0, cx - pad), min(w, cx + pad)):
                rows[y][3 * x : 3 * x + 3] = b"\x30\x30\x38"
    return b"".join(rows)


def render(frame_bg, w, h, hand, figure):
    buf = bytearray(frame_bg)
    size = max(3, w // 14)
    cx, cy = int(hand[0] * w), int(hand[1] * h)
    x0, x1 = max(0, cx - size // 2), min(w, cx + size // 2)
    colour = b"\xf0\xd8\xc0" * (x1 - x0)
    for y in range(max(0, cy - size // 2), min(h, cy + size // 2)):
        buf[3 * (y * w + x0) : 3 * (y * w + x1)] = colour
    if figure is not None:
        # A person walking through: a tall dark figure crossing left to right.
        fw = w // 4
        fx = int(-fw + figure * (w + fw))
        a, b = max(0, fx), min(w, fx + fw)
        if b > a:
            dark = b"\x20\x18\x50" * (b - a)
            for y in range(h // 10, h):
                buf[3 * (y * w + a) : 3 * (y * w + b)] = dark
    return bytes(buf)


def probe_times(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "frame=best_effort_timestamp_time", "-of", "csv=p=0", path],
        check=True, capture_output=True, text=True).stdout
    return sorted(float(x.strip(",")) for x in out.split() if x.strip(",") not in ("", "N/A"))


def whole_ms(seconds):
    return max(0, math.ceil(seconds * 1000 - 1e-6))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out")
    ap.add_argument("--truth")
    ap.add_argument("--fps", default="25")
    ap.add_argument("--vfr", action="store_true")
    ap.add_argument("--cycles", type=int, default=8)
    ap.add_argument("--minutes", type=float, default=0,
                    help="as many cycles as fill this many minutes (overrides --cycles)")
    ap.add_argument("--size", default="160x90")
    ap.add_argument("--render-size", default=None,
                    help="draw at this size and let ffmpeg scale to --size (large videos)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--interrupt", type=int, default=4, help="cycle with the interruption, 0: none")
    ap.add_argument("--crf", type=int, default=23)
    ap.add_argument("--bitrate", default=None,
                    help="encode at this mean bitrate (e.g. 4M) instead of --crf")
    ap.add_argument("--noise", type=int, default=None,
                    help="strength of the sensor noise (0: none; default 10 for the blocks)")
    ap.add_argument("--preset", default="veryfast")
    ap.add_argument("--style", default="blocks",
                    help="scene style: " + ", ".join(sorted(workplace_scene.STYLES)))
    ap.add_argument("--phone", action="store_true", help="frame durations of a phone (33/34/32 ms)")
    for name, kind in (("part", float), ("look", str), ("marker", str), ("motion", str),
                       ("dwell", float), ("drift", float), ("flicker", float),
                       ("exposure", float), ("shake", float), ("elements", int)):
        ap.add_argument("--" + name, type=kind, default=None)
    ap.add_argument("--passer", action="store_true", default=None)
    ap.add_argument("--occlusion", action="store_true", default=None)
    ap.add_argument("--jitter", type=float, default=JITTER)
    args = ap.parse_args()

    fps = 30000 / 1001 if args.fps in ("29.97", "30000/1001") else float(args.fps)
    rate_text = "30000/1001" if args.fps in ("29.97", "30000/1001") else args.fps
    if args.phone:
        rate_text = "30"
    w, h = parse_size(args.size)
    rw, rh = parse_size(args.render_size) if args.render_size else (w, h)
    blocks = args.style == "blocks"
    opts = workplace_scene.style_options(args.style)
    for key in opts:
        if getattr(args, key, None) is not None:
            opts[key] = getattr(args, key)
    if args.noise is None:
        args.noise = 10 if blocks else opts["noise"]
    if blocks:
        durations = BASE_DURATIONS
    else:
        rnd = random.Random(args.seed * 101 + 3)
        durations = [round(rnd.uniform(0.8, 1.8), 2) for _ in range(opts["elements"])]
    k = len(durations)
    cycles = args.cycles
    if args.minutes > 0:
        cycles = max(1, int(args.minutes * 60 / sum(durations)))
    # The work goes on after the last complete cycle: the video ends within
    # the next one, as a recording stopped during work does.
    if blocks:
        sched, _ = schedule(cycles + 1, args.seed, args.interrupt)
        ends = [(c, e, stop_end, stop) for c, e, start, stop_end, stop in sched]
    else:
        sched, _ = workplace_scene.make_schedule(opts, durations, cycles + 1, args.seed,
                                                 args.interrupt, INTERRUPTION_SECONDS, args.jitter)
        ends = [(el["cycle"], el["element"], el["end"], el["stop"]) for el in sched]
    end = ends[cycles * k - 1][2]
    times = frame_times(fps, args.vfr, end + TAIL_SECONDS, args.phone)

    filters = []
    if (rw, rh) != (w, h):
        filters.append("scale=%d:%d:flags=bicubic" % (w, h))
    # Sensor noise changing every frame; the first scene's slow drift of the
    # brightness (the other scenes draw their own).
    if args.noise > 0:
        filters.append("noise=alls=%d:allf=t" % args.noise)
    if blocks:
        filters.append("eq=brightness='0.05*sin(2*PI*t/37)':eval=frame")
    variable = args.vfr or args.phone
    if args.vfr:
        filters.append("settb=1/1000,setpts='(%s)/TB'" % "N*0.040+0.006*sin(N*0.5)+0.004*sin(N*0.13)")
    elif args.phone:
        filters.append("settb=1/1000,setpts='%s'" % PHONE_PTS)
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
           "-f", "rawvideo", "-pix_fmt", "rgb24" if blocks else "gray",
           "-s", "%dx%d" % (rw, rh), "-r", rate_text,
           "-i", "-", "-vf", ",".join(filters),
           "-c:v", "libx264", "-preset", args.preset]
    if args.bitrate:
        cmd += ["-b:v", args.bitrate, "-maxrate", args.bitrate, "-bufsize", args.bitrate]
    else:
        cmd += ["-crf", str(args.crf)]
    cmd += ["-g", "50", "-pix_fmt", "yuv420p", "-an"]
    if variable:
        cmd += ["-fps_mode", "passthrough", "-enc_time_base", "1/1000",
                "-video_track_timescale", "1000"]
    cmd.append(args.out)
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    if blocks:
        bg = background(rw, rh, args.seed)
        for t in times:
            hand, figure = hand_position(sched, t)
            proc.stdin.write(render(bg, rw, rh, hand, figure))
        disturbed = [args.interrupt] if args.interrupt else []
    else:
        # The scene is laid out at the drawn size; shake is in pixels of the
        # video.
        if (rw, rh) != (w, h):
            opts["shake"] = opts["shake"] * rw / w
        scene = workplace_scene.Scene(opts, rw, rh, args.seed)
        passer_cycle = (2 if args.interrupt != 2 else 3) if opts["passer"] else 0
        occlusion_cycle = 0
        if opts["occlusion"]:
            occlusion_cycle = next(c for c in range(cycles, 1, -1)
                                   if c not in (args.interrupt, passer_cycle)) if cycles > 3 else 0
        tl = workplace_scene.Timeline(scene, sched, opts, args.seed, passer_cycle, occlusion_cycle)
        luts = {}
        for n, t in enumerate(times):
            proc.stdin.write(workplace_scene.draw(scene, tl, t, n, luts))
        disturbed = sorted({c for c in (args.interrupt, passer_cycle, occlusion_cycle) if c})
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("ffmpeg failed")

    shown = probe_times(args.out)
    if len(shown) != len(times):
        sys.exit("%s: %d frames written, %d read back" % (args.out, len(times), len(shown)))

    def first_frame_at(sec):
        lo, hi = 0, len(times)
        while lo < hi:
            mid = (lo + hi) // 2
            if times[mid] < sec - 1e-9:
                lo = mid + 1
            else:
                hi = mid
        return lo

    # The frame that ends an element: the first shown at or after its end.
    truth_cycles = {}
    interruptions = []
    for c, e, stop_end, stop in ends[: cycles * k]:
        frame = first_frame_at(stop_end)
        if frame >= len(times):
            break
        truth_cycles.setdefault(c, []).append(
            {"element": e, "frame": frame, "ms": whole_ms(shown[frame])})
        if stop:
            a, b = first_frame_at(stop[0]), first_frame_at(stop[1])
            interruptions.append({"cycle": c, "element": e, "frame": a, "end_frame": b,
                                  "ms": whole_ms(shown[a]),
                                  "end_ms": whole_ms(shown[min(b, len(shown) - 1)])})
    truth = {
        "video": args.out,
        "fps": "vfr" if variable else rate_text,
        "size": [w, h],
        "style": args.style,
        "frames": len(times),
        "elements": k,
        "interrupted_cycle": args.interrupt,
        "disturbed_cycles": disturbed,
        "interruptions": interruptions,
        "cycles": [{"cycle": c, "ends": e} for c, e in sorted(truth_cycles.items())],
    }
    if args.truth:
        with open(args.truth, "w", encoding="utf-8") as f:
            json.dump(truth, f, indent=1)
    print("%s: %d frames, %d cycles of %d elements, %.1f s"
          % (args.out, len(times), len(truth_cycles), k, times[-1]))


if __name__ == "__main__":
    sys.exit(main())
