#!/usr/bin/python3
"""What the analyst sees when moving through a video: the program on a real X
display (Xvfb under openbox, 1920 x 1080), driven by key presses and mouse
moves through XTest, the frame on screen read back from the screen (the test
video carries its frame number as a band of 16 black/white blocks), side by
side in the same run with mpv (exact seeks, commands over its IPC socket).

  slider drag   the track bar's handle dragged at a steady pace over 10 s of
                video in 2 s: distinct frames shown per second while dragging,
                and the time from the release until the frame under the handle
                is on screen (and stays)
  ruler drag    the same on the timeline's ruler
  far jumps     Ctrl+G and a typed position, and a click on the timeline's
                ruler, each to 20 random frames in no cache: time from the
                Enter key or the click until the exact frame is on screen
  mpv           the same far jumps as exact seeks over the IPC socket, and the
                drag as exact seeks sent at the pace of the mouse moves

The machine is shared: the load average is reported with every figure, and
mpv's figures come from the same run.

usage: bench/bench_display.py [--build DIR] [--targets N] [--seed S]
needs: Xvfb, openbox, mpv, ffmpeg, python3-xlib (bench packages in the
Makefile: make bench-display)
"""

import argparse
import json
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import xtest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FPS = 25
FRAMES = 1000  # 40 s, longer than the demonstration study's points
SIZE = (1920, 1080)
TMU_MS = 36  # the default time unit of a position typed after Ctrl+G


def now():
    return time.perf_counter()


def load():
    return os.getloadavg()[0]


def make_video(path):
    if os.path.exists(path):
        return
    print("making the 1080p test video (once) ...", file=sys.stderr)
    tmp = path + ".part.mp4"
    subprocess.run(["bash", os.path.join(ROOT, "tools/make_test_video.sh"), "--texture",
                    "--gop", "50", "--bitrate", "16M", "--size", "%dx%d" % SIZE,
                    "--frames", str(FRAMES), tmp], check=True)
    os.rename(tmp, path)


class Screen:
    """The X display: XTest input and the frame number read from the screen."""

    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.rect = None  # the picture: x, y, width, height
        self.on_poll = None  # called at each reading of the frame

    def key(self, name, mods=()):
        codes = [self.d.keysym_to_keycode(XK.string_to_keysym(m)) for m in mods]
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        for c in codes:
            xtest.fake_input(self.d, X.KeyPress, c)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for c in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def type(self, text, interval):
        for ch in text:
            self.key({".": "period", ",": "comma"}.get(ch, ch))
            time.sleep(interval)

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def button(self, press):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, 1)
        self.d.sync()

    def grab(self, x, y, w, h):
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def pixel(self, x, y):
        b = self.grab(x, y, 1, 1)
        return b[2], b[1], b[0]

    def locate(self, step):
        """Finds the picture: the band's blocks that change from one frame
        to the next give a point inside it; from there the picture reaches
        to where the dark frame around it begins; its top from the aspect."""
        w, h = SIZE
        before = self.grab(0, 0, w, h)
        step()
        time.sleep(1.0)
        after = self.grab(0, 0, w, h)
        changed = []
        for y in range(0, h, 2):
            row = y * w * 4
            for x in range(0, w, 2):
                i = row + x * 4
                if abs(before[i + 1] - after[i + 1]) > 100:
                    changed.append((x, y))
        if len(changed) < 50:
            raise RuntimeError("no picture found on screen")
        # The band's top is the picture's; a block that changed runs down
        # to the band's bottom, a sixth of the picture's height.
        top = min(y for _, y in changed)
        bx = min((x for x, y in changed if y == top))
        cells = set(changed)
        bottom_of_band = top
        while (bx, bottom_of_band + 2) in cells:
            bottom_of_band += 2
        guess = (bottom_of_band - top + 2) * 6
        py = top + guess * 4 // 5
        if not 0 <= py < h:
            raise RuntimeError("no band found")

        def dark(x, y):
            r, g, b = self.pixel(x, y)
            return max(r, g, b) < 60

        def edge(x, y, dx):
            run = 0
            while 0 <= x < w:
                run = run + 1 if dark(x, y) else 0
                if run == 3:
                    return x - 2 * dx
                x += dx
            return x - dx

        left = edge(bx, py, -1)
        right = edge(bx, py, 1) + 1
        bottom = top + round((right - left) * SIZE[1] / SIZE[0])
        width = right - left
        height = round(width * SIZE[1] / SIZE[0])
        if width < 320 or bottom - height < 0:
            raise RuntimeError("what changed is no picture: %s" % ((left, right, bottom),))
        self.rect = (left, bottom - height, width, height)
        return self.rect

    def frame(self):
        """The frame number on screen, -1 while the band is unclear."""
        if self.on_poll:
            self.on_poll()
        x0, y0, w, h = self.rect
        row = self.grab(x0, y0 + h // 12, w, 1)
        n = 0
        for block in range(16):
            x = block * w // 16 + w // 32
            g = row[x * 4 + 1]
            if 60 < g < 190:
                return -1
            n = n * 2 + (1 if g >= 190 else 0)
        return n if n < FRAMES else -1

    def wait_frame(self, want, start, timeout=15.0):
        """Seconds from start until frame want is on screen, or None."""
        while now() - start < timeout:
            if self.frame() == want:
                return now() - start
        return None

    def landing(self, since, want, near=2, quiet=1.0, timeout=15.0):
        """The frame that stays once one within near frames of want came
        (a busy machine takes seconds), and the seconds from since until it
        came."""
        last, changed = self.frame(), now()
        while now() - since < timeout:
            f = self.frame()
            if f != last:
                last, changed = f, now()
            elif abs(last - want) <= near and now() - changed >= quiet:
                break
        return last, (changed - since if last is not None and last >= 0 else None)

    def settled(self, quiet=0.5, timeout=8.0):
        """The frame once it has not changed for quiet seconds."""
        last, since, start = None, now(), now()
        while now() - start < timeout:
            f = self.frame()
            if f != last:
                last, since = f, now()
            elif now() - since >= quiet:
                return f
        return last


class Desktop:
    def __init__(self, work):
        self.procs = []
        fd_path = os.path.join(work, "display")
        with open(fd_path, "w") as fd:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0",
                                     "%dx%dx24" % SIZE, "-nolisten", "tcp"],
                                    pass_fds=[fd.fileno()], stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        for _ in range(100):
            if os.path.getsize(fd_path) > 0:
                break
            time.sleep(0.1)
        os.environ["DISPLAY"] = ":" + open(fd_path).read().strip()
        self.procs.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        time.sleep(1)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


def stats(values, unit=1000.0, fmt="%.0f"):
    vals = [v for v in values if v is not None]
    missed = len(values) - len(vals)
    if not vals:
        return "no value (%d missed)" % missed
    vals = [v * unit for v in vals]
    q = statistics.quantiles(vals, n=4) if len(vals) > 1 else [vals[0]] * 3
    text = ("median " + fmt + ", quartiles " + fmt + "-" + fmt + ", min " + fmt + ", max " + fmt) % (
        statistics.median(vals), q[0], q[2], min(vals), max(vals))
    if missed:
        text += ", %d of %d never exact" % (missed, len(values))
    return text


def far_targets(rng, n):
    """Frames at least 4 s from the one before (no cache holds them), each
    one a whole TMU (a position that Ctrl+G takes as typed)."""
    out, last = [], 0
    while len(out) < n:
        tmu = rng.randrange(20, (FRAMES - 30) * 40 // TMU_MS)
        frame = tmu * TMU_MS * FPS // 1000
        if abs(frame - last) >= 100:
            out.append((tmu, frame))
            last = frame
    return out


def drag(screen, x_from, x_to, seconds, moves_per_second=60):
    """Presses at x_from, moves at a steady pace to x_to over seconds and
    releases; the frames read meanwhile. Returns the distinct frames shown
    while dragging and the release time."""
    y = screen.drag_y
    screen.move(x_from, y)
    time.sleep(0.1)
    screen.button(True)
    start = now()
    shown, last, n_moves = [], None, int(seconds * moves_per_second)
    k = 0
    while True:
        t = now() - start
        while k < n_moves and t >= k / moves_per_second:
            k += 1
            screen.move(x_from + (x_to - x_from) * k / n_moves, y)
        if k >= n_moves and t >= seconds:
            break
        f = screen.frame()
        if f >= 0 and f != last:
            shown.append(f)
            last = f
    screen.button(False)
    return shown, now()


def large_study(demo, points):
    """The demonstration study with its measured rows replaced by points
    rows of the same six elements, cycle after cycle."""
    lines = demo.split(b"\r\n")
    head = lines.index(b"[ZEMKZT20]") + 2
    end = head
    while end < len(lines) and lines[end].strip():
        end += 1
    rows, fz = [], 0
    for i in range(points):
        element, cycle = i % 6 + 1, i // 6 + 1
        ez = 400 + (i * 37) % 800
        fz += ez
        clock = "%02d:%02d:%02d" % (8 + fz // 3600000 % 16, fz // 60000 % 60, fz // 1000 % 60)
        rows.append(("%d\t%d\t%d\t100\t\t%.2f\t%.2f\t%.2f\t\t\t%.1f\t%.1f\t%d\t%d\t%s\t\t" % (
            element, cycle, element, ez / 600, fz / 600, fz / 600, ez / 36, fz / 36, ez, fz,
            clock)).encode())
    return b"\r\n".join(lines[:head] + rows + lines[end:])


def fresh_installation(build, work):
    """The installation of the build copied into a fresh home; its path."""
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    for f in ["ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI", "ZEMKDATA", "MTM_DATA",
              "ZemkMobil", "Sprachen"]:
        src = os.path.join(build, f)
        (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(home, f))
    return home


def make_home(args, work, video, points=0):
    """A fresh installation with the video and a study on it (the
    demonstration study's, or points measured rows); the study's path."""
    home = fresh_installation(args.build, work)
    shutil.copy(video, os.path.join(home, "ZemkMobil", "bench.mp4"))
    text = open(os.path.join(ROOT, "data/ZemkMobil/demo_video.dod"), "rb").read()
    text = text.replace(b"\tdemo_video\t", b"\tbench\t")
    text = text.replace(b"DOD_vdLen=36660", b"DOD_vdLen=%d" % (FRAMES * 40 + 500))
    text = text.replace(b"DOD_vdFile=demo_video.mp4", b"DOD_vdFile=bench.mp4")
    if points:
        text = large_study(text, points)
    study = os.path.join(home, "ZemkMobil", "bench.dod")
    open(study, "wb").write(text)
    return home, study


def start_program(args, home, study):
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb",
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    return subprocess.Popen([os.path.join(args.build, "zizivudiz"), "--home", home, study],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_program(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def run_open(args, work, video, screen):
    """From the start of the program until the video's picture shows, for
    the demonstration study and for one of 100 000 points, in turn."""
    res = {"demonstration study (32 points)": ([], []),
           "study of 100 000 points": ([], [])}
    x0, y0, w, h = screen.rect
    for run in range(args.opens):
        for name, points in (("demonstration study (32 points)", 0),
                             ("study of 100 000 points", 100000)):
            home, study = make_home(args, work, video, points)
            time.sleep(1)
            res[name][1].append(load())
            start = now()
            proc = start_program(args, home, study)
            shown = None
            while now() - start < 60:
                # The band read and the noise below it: the picture is there.
                r, g, b = screen.pixel(x0 + w // 3, y0 + h * 9 // 10)
                if 60 < g < 200 and screen.frame() >= 0:
                    shown = now() - start
                    break
            res[name][0].append(shown)
            stop_program(proc)
            time.sleep(1)
    return res


def run_program(args, work, video, screen_holder):
    home, study = make_home(args, work, video)
    proc = start_program(args, home, study)
    time.sleep(6)
    screen = Screen()
    screen_holder.append(screen)
    res = {}
    try:
        for attempt in range(15):  # the start takes a while on a busy machine
            try:
                screen.locate(lambda: screen.key("Right"))
                break
            except Exception:  # the window not yet there, or not yet at rest
                if attempt == 14:
                    raise
                time.sleep(2)
        x0, y0, w, h = screen.rect
        print("program: picture at %s" % (screen.rect,), file=sys.stderr)
        # The timeline's ruler: the first row below the picture of its grey.
        ruler_y, ruler_x0, ruler_x1 = None, None, None
        ruler = ((0x48, 0x48, 0x48), (0xA0, 0xA0, 0xA0), (0xFF, 0x30, 0x30))
        for y in range(y0 + h - 12, SIZE[1] - 40):
            row = screen.grab(0, y, SIZE[0], 1)
            xs = [x for x in range(SIZE[0])
                  if (row[x * 4 + 2], row[x * 4 + 1], row[x * 4]) in ruler]
            if len(xs) > w // 2:
                ruler_y, ruler_x0, ruler_x1 = y + 3, xs[0], xs[-1] + 1
                print("program: ruler at y %d, x %d..%d" % (ruler_y, ruler_x0, ruler_x1),
                      file=sys.stderr)
                break
        if ruler_y is None:
            raise RuntimeError("no ruler found")
        length = FRAMES * 40

        def ruler_x(ms):
            return ruler_x0 + ms * (ruler_x1 - ruler_x0) / length

        def ruler_frame(x):
            ms = round((x - ruler_x0) * length / (ruler_x1 - ruler_x0))
            return min(FRAMES - 1, ms * FPS // 1000)

        rng = random.Random(args.seed)
        # Far jumps by Ctrl+G and a typed position.
        times, loads = [], []
        for tmu, frame in far_targets(rng, args.targets):
            screen.key("g", ["Control_L"])
            time.sleep(0.2)
            screen.type(str(tmu), args.key_interval)
            loads.append(load())
            start = now()
            screen.key("Return")
            times.append(screen.wait_frame(frame, start))
            screen.settled(0.3)
        res["far jump (Ctrl+G)"] = (times, loads)
        # Far jumps by a click on the ruler.
        times, loads = [], []
        for _, frame in far_targets(rng, args.targets):
            x = round(ruler_x(frame * 40 + 20))
            want = ruler_frame(x)
            screen.move(x, ruler_y)
            time.sleep(args.dwell)
            loads.append(load())
            start = now()
            screen.button(True)
            screen.button(False)
            times.append(screen.wait_frame(want, start))
            screen.settled(0.3)
        res["far jump (ruler click)"] = (times, loads)
        # Ruler drags: 10 s of video in 2 s, forward and back.
        res.update(drags(screen, "ruler drag", ruler_y, ruler_x, ruler_frame, True, rng, args))
        # The slider: its handle found by where it moves when the video moves.
        slider_y, slider_x, slider_frame = find_slider(screen, ruler_x, ruler_y, ruler_x0,
                                                       ruler_x1)
        if slider_y is not None:
            res.update(drags(screen, "slider drag", slider_y, slider_x, slider_frame, False, rng,
                             args))
    finally:
        stop_program(proc)
    return res


def find_slider(screen, ruler_x, ruler_y, left_edge, right_edge):
    """The track bar: its groove's row, and the x of a time from where its
    filled (blue) part ends at two known times."""
    ends = []
    for ms in (4000, 36000):
        screen.move(round(ruler_x(ms)), ruler_y)
        screen.button(True)
        screen.button(False)
        screen.settled(0.3)
        screen.move(0, 0)
        time.sleep(0.3)
        best = (0, None, None)
        for y in range(ruler_y + 8, ruler_y + 80):
            row = screen.grab(left_edge, y, right_edge - left_edge, 1)
            blue = [x for x in range(right_edge - left_edge)
                    if row[x * 4] > row[x * 4 + 2] + 60]
            if len(blue) > best[0]:
                best = (len(blue), y, left_edge + blue[-1])
        ends.append(best)
    (_, y, a), (_, y2, b) = ends
    if y is None or b <= a:
        return None, None, None

    def slider_x(ms):
        return a + (ms - 4000) * (b - a) / 32000

    def slider_frame(x):
        return min(FRAMES - 1, max(0, round(4000 + (x - a) * 32000 / (b - a)) * FPS // 1000))

    print("program: slider at y %d, x %.0f..%.0f" % (y, a, b), file=sys.stderr)
    return y, slider_x, slider_frame


def drags(screen, name, y, x_of, frame_of, exact, rng, args):
    """Drags over 10 s of video in 2 s; frame_of(x) is the frame under the
    mouse at x, exact when the mapping is known to the pixel."""
    screen.drag_y = y
    rates, releases, loads, wrong = [], [], [], 0
    for run in range(args.drags):
        start_ms = rng.randrange(2000, 28000)
        a, b = (start_ms, start_ms + 10000) if run % 2 == 0 else (start_ms + 10000, start_ms)
        # The handle first stands where the drag begins.
        screen.move(round(x_of(a)), y)
        screen.button(True)
        screen.button(False)
        screen.settled(0.3)
        loads.append(load())
        shown, released = drag(screen, round(x_of(a)), round(x_of(b)), 2.0)
        rates.append(len(set(shown)) / 2.0)
        want = frame_of(round(x_of(b)))
        final, t = screen.landing(released, want, 0 if exact else 2)
        if exact and final != want:
            print("%s: landed on %s, under the mouse %d" % (name, final, want), file=sys.stderr)
            wrong += 1
        releases.append(t)
    out = {name + ": distinct frames/s": (rates, loads, 1.0, "%.1f"),
           name + ": release to exact frame": (releases, loads)}
    if wrong:
        out[name + ": landed off the frame under the mouse"] = ([wrong], loads, 1.0, "%.0f")
    return out


class Mpv:
    def __init__(self, work, video, rect):
        self.sock_path = os.path.join(work, "mpv.sock")
        self.proc = subprocess.Popen(
            ["mpv", "--no-config", "--hr-seek=yes", "--pause", "--keep-open=yes", "--no-osc",
             "--osd-level=0", "--no-audio", "--no-border", "--gpu-sw=yes",
             "--geometry=%dx%d+%d+%d" % (rect[2], rect[3], rect[0], rect[1]),
             "--input-ipc-server=" + self.sock_path, video],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(self.sock_path):
                break
            time.sleep(0.1)
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(self.sock_path)
        time.sleep(2)

    def command(self, *args):
        self.sock.sendall((json.dumps({"command": list(args)}) + "\n").encode())
        self.drain()

    def drain(self):
        # mpv's replies and events are read and dropped: left unread they
        # would fill the socket until mpv stops reading commands.
        self.sock.setblocking(False)
        try:
            while self.sock.recv(65536):
                pass
        except BlockingIOError:
            pass
        finally:
            self.sock.setblocking(True)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def run_mpv(args, work, video, screen_holder):
    # The picture as large as the program's, where the program showed it.
    screen = screen_holder[0] if screen_holder else Screen()
    mpv = Mpv(work, video, screen.rect or (0, 0) + SIZE)
    screen.on_poll = mpv.drain
    res = {}
    try:
        # mpv's window stands where the program's picture stood, as large.
        start = now()
        while screen.frame() != 0 and now() - start < 60:
            time.sleep(0.2)
        rng = random.Random(args.seed)
        times, loads = [], []
        for _, frame in far_targets(rng, args.targets):
            # mpv shows the frame at or after the time sought: a frame's start.
            loads.append(load())
            start = now()
            mpv.command("seek", "%.3f" % (frame * 40 / 1000.0), "absolute+exact")
            times.append(screen.wait_frame(frame, start))
            screen.settled(0.3)
        res["far jump (exact seek)"] = (times, loads)
        rates, releases, loads = [], [], []
        rng2 = random.Random(args.seed + 1)
        for run in range(args.drags):
            start_ms = rng2.randrange(50, 700) * 40
            a, b = (start_ms, start_ms + 10000) if run % 2 == 0 else (start_ms + 10000, start_ms)
            mpv.command("seek", "%.3f" % (a / 1000.0), "absolute+exact")
            screen.settled(0.3)
            loads.append(load())
            n, shown, last, start, k = 120, [], None, now(), 0
            while True:
                t = now() - start
                while k < n and t >= k / 60.0:
                    k += 1
                    mpv.command("seek", "%.3f" % ((a + (b - a) * k / n) / 1000.0),
                                "absolute+exact")
                if k >= n and t >= 2.0:
                    break
                f = screen.frame()
                if f >= 0 and f != last:
                    shown.append(f)
                    last = f
            released = now()
            rates.append(len(set(shown)) / 2.0)
            want = b * FPS // 1000
            releases.append(screen.wait_frame(want, released, 5.0))
            screen.settled(0.3)
        res["drag as exact seeks: distinct frames/s"] = (rates, loads, 1.0, "%.1f")
        res["drag as exact seeks: release to exact frame"] = (releases, loads)
    finally:
        screen.on_poll = None
        mpv.close()
    return res


def report(title, res):
    print("%s:" % title)
    for name, value in res.items():
        values, loads = value[0], value[1]
        unit = value[2] if len(value) > 2 else 1000.0
        fmt = value[3] if len(value) > 3 else "%.0f"
        suffix = "" if len(value) > 2 else " ms"
        print("  %-44s %s%s (load %.1f-%.1f)" % (name, stats(values, unit, fmt), suffix,
                                                  min(loads), max(loads)))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--targets", type=int, default=20)
    p.add_argument("--drags", type=int, default=6)
    p.add_argument("--seed", type=int, default=7)
    p.add_argument("--key-interval", type=float, default=0.03,
                   help="seconds between the typed digits")
    p.add_argument("--dwell", type=float, default=0.0,
                   help="seconds the mouse rests on the ruler before the click")
    p.add_argument("--skip-mpv", action="store_true")
    p.add_argument("--opens", type=int, default=5, help="runs of each study opened")
    p.add_argument("--video", default=os.path.join(
        os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
        "zizivudiz-bench", "display_1080p_gop50.mp4"))
    args = p.parse_args()
    os.makedirs(os.path.dirname(args.video), exist_ok=True)
    make_video(args.video)
    work = tempfile.mkdtemp(prefix="bench_display.")
    desktop = Desktop(work)
    try:
        print("machine: %d cores, load average %.2f %.2f %.2f at the start" %
              ((os.cpu_count() or 0,) + os.getloadavg()))
        holder = []
        app = run_program(args, work, args.video, holder)
        report("zizivudiz", app)
        if not args.skip_mpv:
            report("mpv --hr-seek=yes", run_mpv(args, work, args.video, holder))
        if args.opens:
            report("zizivudiz: opening until the picture shows", run_open(args, work, args.video, holder[0]))
        print("load average %.2f %.2f %.2f at the end" % os.getloadavg())
    finally:
        desktop.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(1))
    main()
