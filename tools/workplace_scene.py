"""Scenes of a workplace seen from above, drawn frame by frame for
make_workplace_video.py: a bench with stations, a moving part (the worker's
hand or a tool) that goes from station to station, one movement per work
element, and what marks an element's end. Everything a camera adds to such
a scene is optional: sensor noise (done by ffmpeg), slow brightness drift,
flicker, exposure steps, camera shake, a person passing, a partial
occlusion, and a cycle in which the worker stops.

Pictures are single-channel (grey) bytes; what the proposals look at is the
brightness. Drawing stays cheap in plain Python: the background is made
once, the moving things are short runs of bytes copied into each frame, the
brightness changes are one translate() per frame and the shake one slice per
row.
"""

import math
import random

# Named styles: defaults of the scene options (any option given on the
# command line wins). "part" is the moving part's size as a share of the
# picture's width.
STYLES = {
    # The scene of the first generator: a large bright block on dark pads.
    "blocks": dict(scene="blocks"),
    "small-noise": dict(part=1 / 20, look="dark", marker="part", motion="ease", dwell=0.4,
                        noise=4, drift=0.08),
    "tiny-dark": dict(part=1 / 30, look="dark", marker="part", motion="ease", dwell=0.3,
                      noise=4, drift=0.08),
    "shake-flicker": dict(part=1 / 20, look="dark", marker="part", motion="ease", dwell=0.4,
                          noise=3, flicker=0.04, shake=4),
    "light-lamp": dict(part=1 / 15, look="light", marker="lamp", motion="linear", dwell=0.3,
                       noise=3, exposure=3),
    "low-contrast": dict(part=1 / 12, look="low", marker="part", motion="ease", dwell=0.4,
                         noise=3, drift=0.06),
    "pause-only": dict(part=1 / 20, look="dark", marker="none", motion="ease", dwell=0.5,
                       noise=4, drift=0.05),
    "no-dwell": dict(part=1 / 18, look="light", marker="part", motion="linear", dwell=0.0,
                     noise=3, flicker=0.03),
    "passer": dict(part=1 / 20, look="dark", marker="part", motion="ease", dwell=0.4, noise=3,
                   drift=0.05, passer=True),
    "occlusion": dict(part=1 / 16, look="low", marker="lamp", motion="ease", dwell=0.4,
                      noise=3, shake=2, occlusion=True),
    "big-exposure": dict(part=1 / 5, look="light", marker="none", motion="linear", dwell=0.5,
                         noise=4, exposure=4, shake=3),
    "hardest": dict(part=1 / 30, look="low", marker="part", motion="ease", dwell=0.3, noise=4,
                    drift=0.08, flicker=0.04, exposure=2, shake=4, passer=True, occlusion=True),
}

DEFAULTS = dict(scene="bench", part=1 / 20, look="dark", marker="part", motion="ease",
                dwell=0.4, noise=0, drift=0.0, flicker=0.0, exposure=0, shake=0,
                passer=False, occlusion=False, elements=5)


def style_options(name):
    if name not in STYLES:
        raise SystemExit("unknown style %r (styles: %s)" % (name, ", ".join(sorted(STYLES))))
    out = dict(DEFAULTS)
    out.update(STYLES[name])
    return out


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


class Runs:
    """Rows of bytes to copy into a picture: (y, x, bytes) of a shape."""

    def __init__(self):
        self.runs = []

    def disc(self, cx, cy, r, value, w, h):
        for y in range(int(cy - r), int(cy + r) + 1):
            if y < 0 or y >= h:
                continue
            d = r * r - (y + 0.5 - cy) ** 2
            if d <= 0:
                continue
            half = math.sqrt(d)
            x0, x1 = max(0, int(round(cx - half))), min(w, int(round(cx + half)))
            if x1 > x0:
                self.runs.append((y, x0, bytes([value]) * (x1 - x0)))
        return self

    def rect(self, x0, y0, x1, y1, value, w, h):
        x0, x1 = max(0, int(x0)), min(w, int(x1))
        for y in range(max(0, int(y0)), min(h, int(y1))):
            if x1 > x0:
                self.runs.append((y, x0, bytes([value]) * (x1 - x0)))
        return self

    def ring(self, cx, cy, r_out, r_in, value, w, h):
        for y in range(int(cy - r_out), int(cy + r_out) + 1):
            if y < 0 or y >= h:
                continue
            dy = (y + 0.5 - cy) ** 2
            if r_out * r_out - dy <= 0:
                continue
            ho = math.sqrt(r_out * r_out - dy)
            hi = math.sqrt(r_in * r_in - dy) if r_in * r_in - dy > 0 else 0.0
            spans = [(cx - ho, cx - hi), (cx + hi, cx + ho)] if hi > 0 else [(cx - ho, cx + ho)]
            for a, b in spans:
                x0, x1 = max(0, int(round(a))), min(w, int(round(b)))
                if x1 > x0:
                    self.runs.append((y, x0, bytes([value]) * (x1 - x0)))
        return self

    def paint(self, buf, stride, dx=0, dy=0):
        for y, x, data in self.runs:
            o = (y + dy) * stride + x + dx
            buf[o:o + len(data)] = data


class Scene:
    """One workplace: stations, the moving part, its schedule and what the
    camera adds. Coordinates are pixels of the drawn picture; the picture
    is drawn with a margin for the shake and cropped."""

    def __init__(self, opts, w, h, seed):
        self.o = opts
        self.w, self.h = w, h
        self.rnd = random.Random(seed * 7919 + 17)
        self.margin = int(math.ceil(opts["shake"])) + 1
        self.W, self.H = w + 2 * self.margin, h + 2 * self.margin
        look = opts["look"]
        # Bench, moving part (with its rim), station ring, marker.
        if look == "dark":
            self.bench, self.hand, self.rim, self.ring_v, self.mark = 175, 45, 215, 95, 120
        elif look == "light":
            self.bench, self.hand, self.rim, self.ring_v, self.mark = 70, 215, 150, 115, 160
        else:  # low contrast
            self.bench, self.hand, self.rim, self.ring_v, self.mark = 128, 104, 140, 112, 146
        self.radius = max(2.0, opts["part"] * w / 2)
        self.stations = self._place_stations(opts["elements"])
        self.lamp = (self.W - self.margin - max(4, w // 25), self.margin + max(4, w // 25))
        self.background = self._background()
        self._make_shapes()

    def _place_stations(self, k):
        w, h, m = self.w, self.h, self.margin
        r = max(self.radius * 2.2, w / 22)
        out = []
        tries = 0
        while len(out) < k:
            tries += 1
            x = self.rnd.uniform(0.12, 0.82) * w + m
            y = self.rnd.uniform(0.18, 0.85) * h + m
            limit = 3.2 * r if tries < 4000 else 1.2 * r
            if all((x - a) ** 2 + (y - b) ** 2 > limit * limit for a, b in out):
                out.append((x, y))
        return out

    def _background(self):
        """A smooth textured bench: low-frequency waves and a fine grain,
        a few grooves; the stations are rings on it."""
        W, H = self.W, self.H
        rnd = self.rnd
        waves = [(rnd.uniform(0.002, 0.02), rnd.uniform(0.002, 0.02), rnd.uniform(0, 6.3),
                  rnd.uniform(3, 9)) for _ in range(4)]
        grain_w = max(8, W // 6)
        grain = [rnd.uniform(-5, 5) for _ in range(grain_w * 7)]
        scale_x = 640.0 / W
        rows = bytearray(W * H)
        for y in range(H):
            base = self.bench
            row = bytearray(W)
            for x in range(W):
                v = base
                xs, ys = x * scale_x, y * scale_x
                for fx, fy, ph, amp in waves:
                    v += amp * math.sin(fx * xs * 6.3 + fy * ys * 6.3 + ph)
                v += grain[(x * 7 + y * 3) % len(grain)]
                row[x] = clamp(v)
            rows[y * W:(y + 1) * W] = row
        # Grooves across the bench.
        for k in range(3):
            y0 = int(rnd.uniform(0.1, 0.9) * H)
            for y in range(y0, min(H, y0 + max(1, H // 150))):
                for x in range(W):
                    rows[y * W + x] = clamp(rows[y * W + x] - 18)
        r = max(self.radius * 1.6, self.w / 30)
        for cx, cy in self.stations:
            Runs().ring(cx, cy, r, r * 0.72, self.ring_v, W, H).paint(rows, W)
        if self.o["marker"] == "lamp":
            lx, ly = self.lamp
            Runs().disc(lx, ly, max(3, self.w // 45) + 2, clamp(self.bench - 40), W, H).paint(rows, W)
            Runs().disc(lx, ly, max(3, self.w // 45), clamp(self.bench - 25), W, H).paint(rows, W)
        return bytes(rows)

    def _make_shapes(self):
        W, H = self.W, self.H
        r = self.radius
        self.station_r = max(r * 1.6, self.w / 30)
        # The part placed beside a station, and the station filled.
        self.placed = []
        self.filled = []
        for cx, cy in self.stations:
            pr = max(2.0, self.station_r * 0.45)
            px = cx + self.station_r * 1.5
            self.placed.append(Runs().rect(px - pr, cy - pr, px + pr, cy + pr, self.mark, W, H))
            self.filled.append(Runs().disc(cx, cy, self.station_r * 0.70, self.mark, W, H))
        lx, ly = self.lamp
        self.lamp_on = Runs().disc(lx, ly, max(3, self.w // 45), 250, W, H)

    def hand_runs(self, x, y):
        runs = Runs()
        if self.o["look"] == "dark":
            runs.disc(x, y, self.radius, self.rim, self.W, self.H)
            runs.disc(x, y, self.radius * 0.8, self.hand, self.W, self.H)
        else:
            runs.disc(x, y, self.radius, self.hand, self.W, self.H)
        return runs


def ease(u):
    return u * u * (3 - 2 * u)


def make_schedule(opts, durations, cycles, seed, interrupt, interruption_s, jitter):
    """Elements in order as dicts: cycle, element, start, end, dwell, stop
    (from, to) of the worker's stop inside it or None."""
    rnd = random.Random(seed)
    out = []
    t = 0.0
    k = len(durations)
    for c in range(1, cycles + 1):
        for e in range(1, k + 1):
            d = durations[e - 1] * (1 + rnd.uniform(-jitter, jitter))
            dwell = min(opts["dwell"], 0.5 * d)
            stop = None
            if c == interrupt and e == min(2, k):
                at = t + dwell + (d - dwell) / 2
                stop = (at, at + interruption_s)
                d += interruption_s
            out.append(dict(cycle=c, element=e, start=t, end=t + d, dwell=dwell, stop=stop))
            t += d
    return out, t


class Timeline:
    """Where everything is at a time t (seconds)."""

    def __init__(self, scene, sched, opts, seed, passer_cycle, occlusion_cycle):
        self.s = scene
        self.sched = sched
        self.o = opts
        rnd = random.Random(seed * 31 + 5)
        self.k = len(scene.stations)
        # Exposure steps: times and gains.
        total = sched[-1]["end"]
        self.steps = []
        if opts["exposure"] > 0:
            n = int(opts["exposure"] * max(1.0, total / 60.0))
            for _ in range(n):
                self.steps.append((rnd.uniform(2.0, total), rnd.choice([-1, 1]) * rnd.uniform(0.06, 0.12)))
            self.steps.sort()
        self.shake_phase = [rnd.uniform(0, 6.3) for _ in range(6)]
        self.flicker_hz = rnd.uniform(2.5, 4.5)
        # A person passing (work goes on) in one cycle, an occlusion in another.
        self.passer = None
        self.occlusion = None
        for el in sched:
            if passer_cycle and el["cycle"] == passer_cycle and el["element"] == min(3, self.k):
                self.passer = (el["start"], el["start"] + 2.0)
            if occlusion_cycle and el["cycle"] == occlusion_cycle and el["element"] == 1:
                self.occlusion = (el["start"] + 0.3, el["start"] + 1.8)
        # The interrupted element's stop: a figure walks through it.
        self.stops = [el["stop"] for el in sched if el["stop"]]

    def element_at(self, t):
        lo, hi = 0, len(self.sched) - 1
        while lo < hi:
            mid = (lo + hi) // 2
            if self.sched[mid]["end"] <= t:
                lo = mid + 1
            else:
                hi = mid
        return self.sched[lo]

    def hand(self, t):
        el = self.element_at(t)
        st = self.s.stations
        a = st[(el["element"] - 2) % self.k]
        b = st[(el["element"] - 1) % self.k]
        start, end, dwell = el["start"], el["end"], el["dwell"]
        stop = el["stop"]
        moving = end - start - dwell - ((stop[1] - stop[0]) if stop else 0)
        if t < start + dwell:
            u = 0.0
        else:
            run = t - start - dwell
            if stop and t >= stop[0]:
                run -= min(t, stop[1]) - stop[0]
            u = min(1.0, max(0.0, run / moving)) if moving > 0 else 1.0
        if self.o["motion"] == "ease":
            u = ease(u)
        return a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u

    def markers(self, t):
        """Stations showing their end marker at t: an element's end shows
        from its end until the hand has left the station again."""
        out = []
        lamp = False
        for el in self.sched:
            if el["end"] > t:
                break
            if t - el["end"] < max(0.35, el["dwell"] + 0.25):
                out.append((el["element"] - 1) % self.k)
                if t - el["end"] < 0.3:
                    lamp = True
        return out[-2:], lamp

    def gain(self, t):
        g = 1.0
        if self.o["drift"]:
            g *= 1 + self.o["drift"] * math.sin(2 * math.pi * t / 37.0)
        if self.o["flicker"]:
            g *= 1 + self.o["flicker"] * math.sin(2 * math.pi * self.flicker_hz * t)
        for at, step in self.steps:
            if t >= at:
                g *= 1 + step
        return g

    def shake(self, n):
        a = self.o["shake"]
        if not a:
            return 0, 0
        p = self.shake_phase
        fx = 0.6 * math.sin(n * 0.9 + p[0]) + 0.3 * math.sin(n * 2.3 + p[1]) + 0.1 * math.sin(n * 5.1 + p[2])
        fy = 0.6 * math.sin(n * 1.1 + p[3]) + 0.3 * math.sin(n * 2.9 + p[4]) + 0.1 * math.sin(n * 4.7 + p[5])
        return int(round(a * fx)), int(round(a * fy))


def draw(scene, tl, t, n, lut_cache):
    s = scene
    W, H = s.W, s.H
    buf = bytearray(s.background)
    stations, lamp = tl.markers(t)
    if s.o["marker"] == "part":
        for i in stations:
            s.filled[i].paint(buf, W)
            s.placed[i].paint(buf, W)
    elif s.o["marker"] == "lamp" and lamp:
        s.lamp_on.paint(buf, W)
    x, y = tl.hand(t)
    s.hand_runs(x, y).paint(buf, W)
    figure = None
    for a, b in tl.stops:
        if a <= t < b:
            figure = (t - a) / (b - a)
    if tl.passer and tl.passer[0] <= t < tl.passer[1]:
        figure = (t - tl.passer[0]) / (tl.passer[1] - tl.passer[0])
    if figure is not None:
        fw = W // 4
        fx = int(-fw + figure * (W + fw))
        Runs().rect(fx, H // 8, fx + fw, H, 35, W, H).paint(buf, W)
        Runs().disc(fx + fw / 2, H // 8, fw / 3, 60, W, H).paint(buf, W)
    if tl.occlusion and tl.occlusion[0] <= t < tl.occlusion[1]:
        # Something held in front of a corner of the bench.
        Runs().rect(0, H * 0.55, W * 0.35, H, 90, W, H).paint(buf, W)
    dx, dy = tl.shake(n)
    m = s.margin
    w, h = s.w, s.h
    out = b"".join(bytes(buf[(y + m + dy) * W + m + dx:(y + m + dy) * W + m + dx + w]) for y in range(h))
    g = round(tl.gain(t), 3)
    lut = lut_cache.get(g)
    if lut is None:
        lut = bytes(clamp(v * g) for v in range(256))
        lut_cache[g] = lut
    return out.translate(lut)
