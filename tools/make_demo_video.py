#!/usr/bin/env python3
"""Makes the demonstration study of the installation: the video
data/ZemkMobil/demo_video.mp4 and its time study data/ZemkMobil/demo_video.dod.

Both come from the one table of element durations below (CYCLES, in frames),
so every measuring point of the study lies exactly on a visible element
boundary of the video. The video shows a drilling work cycle of six work
elements over five cycles: each element has its own background colour, its
name, the cycle and a block on its station; the third cycle's drilling is
interrupted by a technical disturbance ("Störung"); every frame shows its
frame number and its time.

Timing rule: frame n (counted from 0) is shown from n * 40 ms on (25 frames
per second). A measuring point closes an element at the presentation time of
the FIRST frame of the following element: its M_FZ is that frame's number
times 40 ms. The point's frame thus shows the next element already, the frame
before it the element just closed.

usage: make_demo_video.py [--out DIR] [--study-only] [--check]
  --out DIR       where demo_video.mp4 and demo_video.dod go
                  (default: data/ZemkMobil beside this script's repository)
  --study-only    write only the study (no ffmpeg needed)
  --check         after writing, verify the study against the definition file
                  and every video frame's element colour against the table

Needs python3, ffmpeg/ffprobe with libx264 and the DejaVu fonts
(Debian: ffmpeg fonts-dejavu-core). The output is the same for the same
ffmpeg/x264 versions: one encoder thread, bit-exact muxing, no time stamps.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal

# --- The one table ---------------------------------------------------------

FPS = 25
FRAME_MS = 1000 // FPS  # 40 ms: frame n is shown from n * 40 ms on
WIDTH, HEIGHT = 640, 360
VIDEO_NAME = "demo_video"  # stored form of MEDIA: default directory and extension dropped
STUDY_NAME = VIDEO_NAME + ".dod"

# Work elements: (name, time type, activity, value add, description,
# background colour).
ELEMENTS = [
    ("Teil greifen", "TB", "B101", "u", "Rohteil aus dem Behälter links greifen", "0x204A87"),
    ("Teil einlegen", "TB", "A101", "u", "Rohteil in die Bohrvorrichtung einlegen", "0x0B7A75"),
    ("Spannen", "TB", "A103", "u", "Teil ausrichten und mit dem Schnellspanner spannen", "0x5C3566"),
    ("Bohren", "TM", "", "w", "Bohrung mit Vorschub, Maschine überwachen", "0x4E9A06"),
    ("Entspannen", "TN", "", "u", "Schnellspanner lösen", "0x8F5902"),
    ("Ablegen", "TB", "B103", "u", "Fertigteil in den Behälter rechts ablegen", "0x6A6A00"),
]

# Durations in frames, one row per cycle, one column per element. A column
# may be a list of parts: ("S", n) is an interruption of n frames inside the
# element (the disturbance), plain numbers are frames of work.
CYCLES = [
    [25, 30, 20, 50, 15, 20],
    [27, 28, 21, 50, 16, 19],
    [24, 31, 19, [20, ("S", 75), 30], 17, 21],
    [26, 29, 22, 50, 14, 22],
    [23, 32, 20, 50, 15, 18],
]
TAIL_FRAMES = 25  # after the last point, so that its frame exists

# The disturbance: time type "S" of the catalog page "5 Unterbrechungen".
DISTURBANCE = ("S", "Störung, technisch", "0xCC0000")
TAIL_COLOUR = "0x333333"

# Performance ratings (percent) of the measuring points, by cycle and element.
# The machine element is rated 100 (its rating is forced to 100 anyway).
RATINGS = [
    [105, 100, 110, 100, 100, 105],
    [100, 110, 100, 100, 95, 105],
    [110, 100, 105, 100, 100, 100],
    [100, 105, 95, 100, 110, 95],
    [110, 95, 100, 100, 100, 110],
]

# Header of the study.
CLOCK_START = 8 * 3600 + 30 * 60  # clock time of study time 0: 08:30:00
STUDY_DATE = "02:06:25"  # "dd:mm:yy" with the time separator, as the clock stores it
HEADER = {
    "PGM_NR": "1",
    "BESCHR": "Demonstration: Flanschteil bohren an der Ständerbohrmaschine\x06"
    "Synthetisches Video, 5 Zyklen, eine technische Störung im 3. Zyklus",
    "ZA_NR": "ZA-DEMO-01",
    "TEILE_NR": "4711-020",
    "AFO_NR": "30",
    "ZA_GRU": "Bohrerei",
    "GPARAM": "Bohrung Ø 8 mm, Stahl",
    "BEARB": "Zeitnehmer Demo",
    "MEDIA": VIDEO_NAME,
    "TS_SPEZI": "Flansch DN 50",
    "GMENGETE": "1.00",
    "GMENGE_Z": "1.00",
    "JMENGE": "12000",
    "GTUZP": "5.0",
    "GZER": "5.00",
    "PZV": "5.0",
    "PZP": "4.0",
    "PEPS_": "5.0",
}

# --- Derived timeline ------------------------------------------------------


def timeline():
    """Segments (first frame, frame count, element index or None, cycle,
    kind) in order: kind "work", "stoer" or "tail"."""
    segs = []
    n = 0
    for c, row in enumerate(CYCLES, start=1):
        for e, d in enumerate(row):
            parts = d if isinstance(d, list) else [d]
            for p in parts:
                if isinstance(p, tuple):
                    segs.append((n, p[1], e, c, "stoer"))
                    n += p[1]
                else:
                    segs.append((n, p, e, c, "work"))
                    n += p
    segs.append((n, TAIL_FRAMES, None, len(CYCLES), "tail"))
    return segs


def total_frames():
    first, count, *_ = timeline()[-1]
    return first + count


def measuring_points():
    """Points as the recording engine makes them: (element 1..6, cycle, ms,
    marker at recording, interval end?). A point ends every segment but the
    tail; the point that ends the disturbance carries the marker "-"."""
    points = []
    segs = timeline()
    for i, (first, count, e, c, kind) in enumerate(segs[:-1]):
        end_ms = (first + count) * FRAME_MS  # first frame of the next segment
        points.append((e + 1, c, end_ms, "-" if kind == "stoer" else "", kind == "stoer"))
    return points


# --- Time conversions as the program does them -----------------------------


def round_even(x):
    return int(round(x))  # Python rounds ties to even, like the program


def round_dez(x, decimals):
    """A value rounded to n decimals as the program keeps an HM time: the
    scaled value read with 15 significant digits, ties to even."""
    scale = 10 ** decimals
    return round(float("%.15g" % (x * scale))) / scale


def fmt_dez(value, decimals):
    """The program's fixed-decimals form: "0" for zero, halves away from zero
    on the shortest decimal form of the value, no negative zero."""
    if value == 0:
        return "0"
    q = Decimal(repr(value)).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    text = "%.*f" % (decimals, q)
    return text[1:] if text.startswith("-") and q == 0 else text


def unit_text(value, decimals):
    """A value in mSec, TMU, HM or Sek as written with the current unit's
    decimals: whole numbers (ties to even) when they are 0."""
    return str(round_even(value)) if decimals == 0 else fmt_dez(value, decimals)


def number_text(value):
    """The general number form of interval durations (15 significant digits,
    no trailing zeros)."""
    v = float("%.15g" % value)
    return str(int(v)) if v == int(v) else repr(v)


def ms_to_tmu(ms):
    return ms * 0.027777


def ms_to_hm(ms):
    return ms * 0.0016667


def clock_text(ms):
    s = CLOCK_START + round_even(ms / 1000)
    return "%02d:%02d:%02d" % (s // 3600, s // 60 % 60, s % 60)


# --- The study -------------------------------------------------------------


def read_definitions(ini_path):
    """Field names of every table definition of the definition file."""
    with open(ini_path, "rb") as f:
        text = f.read().decode("cp1252")
    tables, current = {}, None
    for line in text.split("\r\n"):
        if line.startswith("["):
            name = line[1 : line.index("]")]
            current = name.split(".")[0] if ".IND" in name.upper()[2:] else None
            if current:
                tables[current] = []
        elif current and "=" in line and not line.startswith((".", ";")):
            tables[current].append(line.split("=", 1)[0].strip())
    return tables


def read_decimals(ini_path):
    """The decimals the study's numbers are written with: those of the
    display unit TMU (section VEHTDEZ), those of the HM times (field FZ of
    ZEMKZT20, the same for EZ and the intervals' HM times) and those of the
    study's duration in minutes (ZAG of ZEMKZT50)."""
    with open(ini_path, "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    section, tmu, hm, zag = None, 0, 0, 0
    for line in lines:
        if line.startswith("["):
            section = line[1 : line.index("]")]
        elif section == "VEHTDEZ" and line.startswith("TMU="):
            tmu = int(line.split(";")[1])
        elif section == "ZEMKZT20.IND" and line.startswith("FZ="):
            hm = int(line.split(";")[4])
        elif section == "ZEMKZT50.IND" and line.startswith("ZAG="):
            zag = int(line.split(";")[4])
    return tmu, hm, zag


def table_section(name, fields, rows):
    lines = ["[%s]" % name, "\t".join(fields)]
    for row in rows:
        unknown = set(row) - set(fields)
        if unknown:
            raise SystemExit("%s: no such fields %s" % (name, sorted(unknown)))
        lines.append("".join(row.get(f, "").replace("\t", " ") + "\t" for f in fields))
    return lines


def measured_rows(points, tmu_dez, hm_dez):
    """ZEMKZT20 rows after the program's recompute with the display unit TMU
    (the installation default): single times, HM and TMU columns, and the
    consolidation of the element interrupted by the disturbance."""
    rows = []
    prev_ms = prev_tmu = prev_hm = 0
    for i, (e, c, ms, sk, _) in enumerate(points):
        tmu_text = unit_text(ms_to_tmu(ms), tmu_dez)
        tmu, hm = float(tmu_text), round_dez(ms_to_hm(ms), hm_dez)
        rating = "" if sk == "-" else str(RATINGS[c - 1][e - 1])
        rows.append(
            {
                "SAA": str(e),
                "AA_ZY": str(c),
                "AA_NR": str(e),
                "LG": rating,
                "EZ": fmt_dez(hm - prev_hm, hm_dez),
                "FZ": fmt_dez(hm, hm_dez),
                "SK": sk,
                "EZEHT": unit_text(tmu - prev_tmu, tmu_dez),
                "FZEHT": tmu_text,
                "M_EZ": str(ms - prev_ms),
                "M_FZ": str(ms),
                "ZEIT": clock_text(ms),
            }
        )
        prev_ms, prev_tmu, prev_hm = ms, tmu, hm

    # Parts of one element in one cycle: the earlier parts get evaluation
    # numbers above 20000 and "+", the part that ends the interruption
    # 10000 + its interval row and "-", the last part the sum of the parts.
    interval_end = {p[2]: r for r, p in enumerate((p for p in points if p[4]), start=1)}
    groups = {}
    for row, p in zip(rows, points):
        groups.setdefault((p[0], p[1]), []).append((row, p))
    next_nr = 20000
    for members in groups.values():
        s = 0
        for row, p in members[:-1]:
            if p[4]:
                row["AA_NR"] = str(10000 + interval_end[p[2]])
                row["SK"] = "-"
            else:
                next_nr += 1
                row["AA_NR"] = str(next_nr)
                row["SK"] = "+"
                s = round_dez(s + abs(float(row["EZ"])), hm_dez)
                row["EZ"] = fmt_dez(s, hm_dez)
        if s > 0:
            last = members[-1][0]
            last["EZ"] = fmt_dez(round_dez(abs(float(last["EZ"])) + s, hm_dez), hm_dez)
            last["SK"] = ""
    for row in rows:
        row["SFZ"] = row["FZ"].lstrip("-")
    return rows


def interval_rows(points, tmu_dez, hm_dez):
    # An interruption's interval runs from the previous point to its own;
    # the durations are the differences of the written begin and end.
    ends = [(points[k - 1], p) for k, p in enumerate(points) if p[4]]
    rows = []
    for i, (prev, p) in enumerate(ends, start=1):
        begin, end = prev[2], p[2]
        b_tmu, e_tmu = unit_text(ms_to_tmu(begin), tmu_dez), unit_text(ms_to_tmu(end), tmu_dez)
        b_hm, e_hm = fmt_dez(ms_to_hm(begin), hm_dez), fmt_dez(ms_to_hm(end), hm_dez)
        rows.append(
            {
                "NR": str(i),
                "AANR": str(p[0]),
                "ZYNR": str(p[1]),
                "M_BEGINN": str(begin),
                "M_ENDE": str(end),
                "M_DAUER": str(end - begin),
                "BEGINNEHT": b_tmu,
                "ENDEEHT": e_tmu,
                "DAUEREHT": number_text(float(e_tmu) - float(b_tmu)),
                "BEGINN": b_hm,
                "ENDE": e_hm,
                "DAUER": number_text(float(e_hm) - float(b_hm)),
                "BZEIT": clock_text(end),
                "ZART": DISTURBANCE[0],
                "BESCHR": DISTURBANCE[1],
            }
        )
    return rows


def element_rows():
    rows = []
    for i, (name, zart, vorg, ws, beschr, _) in enumerate(ELEMENTS, start=1):
        rows.append(
            {
                "AA_NR": str(i),
                "POS": str(10 * i),
                "FOLGE": "0",
                "ZART": zart,
                "VORG": vorg,
                "BESCHR1": name,
                "BESCHR": beschr,
                "LG": "100",
                "BM": "1.00",
                "ANZ_MA": "1",
                "WS": ws,
            }
        )
    return rows


def build_study(defs, decimals, video_len_ms):
    points = measuring_points()
    tmu_dez, hm_dez, zag_dez = decimals
    last_ms = points[-1][2]
    header = dict(HEADER)
    header.update({"ZAD": STUDY_DATE, "ZAB": clock_text(0), "ZAE": clock_text(last_ms)})
    record50 = {
        "ZNR": "1",
        "ZAD": STUDY_DATE,
        "ZAB": clock_text(0),
        "ZAE": clock_text(last_ms),
        "ZAG": fmt_dez(last_ms / 60000, zag_dez),
    }
    dod = [
        "[DOD]",
        "DOD_P=ZT",
        "DOD_START=0",
        "DOD_LG=100",
        "DOD_ZYK=1",
        "DOD_PGM=ZiziVudiz",
        "DOD_vdLen=%d" % (video_len_ms + 500),
        "DOD_vdFile=%s.mp4" % VIDEO_NAME,
        "DOD_vdBilderSek=%d" % FPS,
        "DOD_vw=%d" % WIDTH,
        "DOD_vh=%d" % HEIGHT,
    ]
    # Section order of a saved cyclic time analysis.
    sections = [
        table_section("ZEMKZT00", defs["ZEMKZT00"], [header]),
        table_section("ZEMKZT50", defs["ZEMKZT50"], [record50]),
        table_section("ZEMKZT60", defs["ZEMKZT60"], interval_rows(points, tmu_dez, hm_dez)),
        table_section("ZEMKZT20", defs["ZEMKZT20"], measured_rows(points, tmu_dez, hm_dez)),
        table_section("ZEMKZT10", defs["ZEMKZT10"], element_rows()),
        dod,
    ]
    lines = []
    for s in sections:
        if lines:
            lines.append("")
        lines.extend(s)
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


# --- The video -------------------------------------------------------------

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def esc(text):
    """A text for drawtext, quoted at graph level ('...'): the option level
    still unescapes backslashes and needs ":" escaped. Texts hold no "'"
    and no "%" (drawtext's expansion marker)."""
    assert "'" not in text and "%" not in text
    return text.replace("\\", "\\\\").replace(":", "\\:")


def enable(ranges):
    return "+".join("between(n,%d,%d)" % (a, a + c - 1) for a, c in ranges)


def filter_script():
    segs = timeline()
    f = []

    def text(t, size, x, y, colour="white", bold=True, when=None, border=2):
        opts = [
            "fontfile=%s" % (FONT_BOLD if bold else FONT),
            "text='%s'" % esc(t),
            "fontsize=%d" % size,
            "fontcolor=%s" % colour,
            "x=%s" % x,
            "y=%s" % y,
            "borderw=%d" % border,
            "bordercolor=black",
        ]
        if when:
            opts.append("enable='%s'" % when)
        f.append("drawtext=" + ":".join(opts))

    def box(x, y, w, h, colour, when=None, thickness="fill"):
        opt = "drawbox=x=%d:y=%d:w=%d:h=%d:color=%s:t=%s" % (x, y, w, h, colour, thickness)
        if when:
            opt += ":enable='%s'" % when
        f.append(opt)

    by_elem = {}
    stoer, tail = [], []
    for first, count, e, c, kind in segs:
        if kind == "work":
            by_elem.setdefault(e, []).append((first, count))
        elif kind == "stoer":
            stoer.append((first, count))
        else:
            tail.append((first, count))

    # Background: one colour per element, red while disturbed, grey at the end.
    for e, ranges in sorted(by_elem.items()):
        box(0, 0, WIDTH, HEIGHT, ELEMENTS[e][5], enable(ranges))
    box(0, 0, WIDTH, HEIGHT, DISTURBANCE[2], enable(stoer))
    box(0, 0, WIDTH, HEIGHT, TAIL_COLOUR, enable(tail))

    # Title bar.
    box(0, 0, WIDTH, 34, "black@0.55")
    text("ZiziVudiz Demo: Flanschteil bohren", 18, "12", "8", bold=False, border=0)

    # Element name and number, cycle.
    for e, ranges in sorted(by_elem.items()):
        name = ELEMENTS[e][0]
        text(name, 46, "(w-text_w)/2", "70", when=enable(ranges))
        text("AA %d von %d" % (e + 1, len(ELEMENTS)), 22, "(w-text_w)/2", "132", when=enable(ranges))
    for c in range(1, len(CYCLES) + 1):
        ranges = [(a, n) for a, n, _, cc, k in segs if cc == c and k != "tail"]
        text("Zyklus %d von %d" % (c, len(CYCLES)), 22, "w-text_w-12", "8", bold=False, border=0, when=enable(ranges))
    text("STÖRUNG", 58, "(w-text_w)/2", "64", colour="yellow", when=enable(stoer))
    text("%s - Bohren unterbrochen" % DISTURBANCE[1], 22, "(w-text_w)/2", "132", when=enable(stoer))
    text("Ende der Aufnahme", 40, "(w-text_w)/2", "90", when=enable(tail))

    # Stations: six frames in a row, the active one holds the moving block.
    sw, gap, top, sh = 84, 20, 190, 70
    left = (WIDTH - (len(ELEMENTS) * sw + (len(ELEMENTS) - 1) * gap)) // 2
    for e in range(len(ELEMENTS)):
        x = left + e * (sw + gap)
        box(x, top, sw, sh, "white@0.9", thickness="3")
        text(str(e + 1), 16, "%d" % (x + 6), "%d" % (top + 4), bold=False, border=1)
        if e in by_elem:
            box(x + 18, top + 18, sw - 36, sh - 30, "yellow", enable(by_elem[e]))
    bohren = [i for i, el in enumerate(ELEMENTS) if el[0] == "Bohren"][0]
    x = left + bohren * (sw + gap)
    box(x + 18, top + 18, sw - 36, sh - 30, "red", enable(stoer))

    # Frame number and time on every frame.
    box(0, HEIGHT - 58, WIDTH, 58, "black@0.6")
    f.append(
        "drawtext=fontfile=%s:fontsize=30:fontcolor=white:x=14:y=%d:"
        "text='Bild %%{n}':borderw=0" % (FONT_BOLD, HEIGHT - 46)
    )
    f.append(
        "drawtext=fontfile=%s:fontsize=30:fontcolor=white:x=w-text_w-14:y=%d:"
        "text='t = %%{eif\\:n*%d\\:d} ms':borderw=0" % (FONT_BOLD, HEIGHT - 46, FRAME_MS)
    )
    f.append("format=yuv420p")
    return ",\n".join(f)


def make_video(path):
    for font in (FONT, FONT_BOLD):
        if not os.path.isfile(font):
            raise SystemExit("font %s missing (Debian package fonts-dejavu-core)" % font)
    frames = total_frames()
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as script:
        script.write(filter_script())
    try:
        cmd = [
            "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "lavfi", "-i", "color=c=black:s=%dx%d:r=%d" % (WIDTH, HEIGHT, FPS),
            "-filter_script:v", script.name,
            "-frames:v", str(frames),
            "-c:v", "libx264", "-preset", "medium", "-crf", "24", "-threads", "1",
            "-g", "25", "-keyint_min", "25", "-x264-params", "scenecut=0",
            "-pix_fmt", "yuv420p", "-an", "-map_metadata", "-1",
            "-fflags", "+bitexact", "-flags:v", "+bitexact", "-movflags", "+faststart",
            path,
        ]
        subprocess.run(cmd, check=True)
    finally:
        os.unlink(script.name)


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
         "-show_entries", "stream=width,height,r_frame_rate,nb_read_frames,duration",
         "-of", "default=noprint_wrappers=1", path],
        check=True, capture_output=True, text=True,
    ).stdout
    return dict(line.split("=", 1) for line in out.split())


# --- Checks ----------------------------------------------------------------


def check_study(study_path, defs):
    with open(study_path, "rb") as f:
        data = f.read()
    assert data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), "CR LF line ends"
    lines = data.decode("cp1252").split("\r\n")[:-1]
    for i, line in enumerate(lines):
        if line.startswith("[") and line[1:-1] in defs:
            title = lines[i + 1]
            assert title == "\t".join(defs[line[1:-1]]), "%s title line" % line
            n = len(defs[line[1:-1]])
            for data_line in lines[i + 2 :]:
                if not data_line or data_line.startswith("["):
                    break
                assert data_line.count("\t") == n and data_line.endswith("\t"), "%s cells" % line
    print("study: title lines and cell counts match the definition")


def check_video(video_path):
    """Every frame's background colour is that of its segment in the table."""
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", video_path, "-vf", "crop=8:8:8:150,scale=1:1:flags=area",
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        check=True, capture_output=True,
    ).stdout
    frames = len(raw) // 3
    assert frames == total_frames(), "frame count %d, table %d" % (frames, total_frames())
    for first, count, e, c, kind in timeline():
        colour = {"work": ELEMENTS[e][5] if e is not None else None, "stoer": DISTURBANCE[2], "tail": TAIL_COLOUR}[kind]
        want = [int(colour[2:][k : k + 2], 16) for k in (0, 2, 4)]
        for n in range(first, first + count):
            got = raw[3 * n : 3 * n + 3]
            assert all(abs(g - w) <= 12 for g, w in zip(got, want)), "frame %d: %s, want %s" % (n, list(got), want)
    print("video: %d frames, every frame shows the colour of its element" % frames)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(root, "data", "ZemkMobil"))
    ap.add_argument("--study-only", action="store_true")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()

    os.makedirs(args.out, exist_ok=True)
    video = os.path.join(args.out, VIDEO_NAME + ".mp4")
    study = os.path.join(args.out, STUDY_NAME)
    ini = os.path.join(root, "data", "ZIZIVUDIZ.INI")
    defs = read_definitions(ini)

    if not args.study_only:
        make_video(video)
    length_ms = total_frames() * FRAME_MS
    if os.path.isfile(video) and not args.study_only:
        p = probe(video)
        assert (int(p["width"]), int(p["height"])) == (WIDTH, HEIGHT), p
        assert p["r_frame_rate"] == "%d/1" % FPS and int(p["nb_read_frames"]) == total_frames(), p
        assert round(float(p["duration"]) * 1000) == length_ms, p
    with open(study, "wb") as f:
        f.write(build_study(defs, read_decimals(ini), length_ms))

    if args.check:
        check_study(study, defs)
        if os.path.isfile(video):
            check_video(video)
    pts = measuring_points()
    print("%s: %d measuring points, last at %d ms" % (study, len(pts), pts[-1][2]))
    if os.path.isfile(video):
        print("%s: %dx%d, %d fps, %d frames, %d ms, %d bytes"
              % (video, WIDTH, HEIGHT, FPS, total_frames(), length_ms, os.path.getsize(video)))


if __name__ == "__main__":
    sys.exit(main())
