#!/usr/bin/env python3
"""Peak memory and time of "zizivudiz-cli resave" on large studies.

  bench/bench_resave_large.py [--cli BUILD/zizivudiz-cli] [--points N] [--runs R]
                              [--headers N ...]

1. A cyclic study of N measuring points (default 1 000 000, about 75 MB:
   20 work elements, every row with its derived cells and a time of day, as
   a long recording leaves it) is resaved R times; each run's
   wall time, CPU time and peak resident memory (the child's maximum RSS)
   are printed; on a busy machine the CPU time is the figure to compare.
2. Reading is linear in the size of the file: documents that repeat one
   section header 25 000, 50 000, 100 000 and 200 000 times (or the counts
   given) are resaved and their times printed; doubling the count should
   about double the time.

The installation is the directory of the program (a build tree is one).
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time


def study_text(points):
    elements = 20
    lines = ["[DOD]", "DOD_P=ZT", "DOD_START=0", "DOD_LG=100", "",
             "[ZEMKZT00]", "PGM_NR\tMEDIA", "1\tlang.mp4", "",
             "[ZEMKZT10]", "AA_NR\tZART\tBESCHR1"]
    lines += ["%d\tTB\tArbeitsschritt %d" % (e, e) for e in range(1, elements + 1)]
    lines += ["", "[ZEMKZT20]",
              "SAA\tAA_ZY\tAA_NR\tLG\tBM\tEZ\tFZ\tSFZ\tSK\tFOLGE\tEZEHT\tFZEHT\tM_EZ\tM_FZ\tZEIT\tBEMERK"]
    fz = 0
    for i in range(points):
        element = i % elements + 1
        cycle = i // elements + 1
        ez = 800 + (i * 37) % 900
        fz += ez
        hm_ez = round(ez / 600, 2)
        hm_fz = round(fz / 600, 2)
        clock = "%02d:%02d:%02d" % (8 + fz // 3600000 % 16, fz // 60000 % 60, fz // 1000 % 60)
        lines.append("%d\t%d\t%d\t100\t\t%.2f\t%.2f\t%.2f\t\t\t%d\t%d\t%d\t%d\t%s\t" % (
            element, cycle, element, hm_ez, hm_fz, hm_fz, ez // 1000, fz // 1000, ez, fz, clock))
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def repeated_headers(count):
    head = "[DOD]\r\nDOD_P=ZT\r\n\r\n[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tA\r\n"
    return (head + "[ZEMKZT20]\r\n" * count).encode("cp1252")


def resave(cli, src, dst):
    """Wall time, CPU time (user + system) and peak RSS in KiB of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    run = subprocess.run([cli, "resave", src, dst], capture_output=True)
    seconds = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0:
        sys.exit("resave failed: " + run.stderr.decode(errors="replace"))
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    # ru_maxrss of the children is the largest of any child so far.
    peak = after.ru_maxrss if after.ru_maxrss > before.ru_maxrss else None
    return seconds, cpu, peak


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "zizivudiz-cli"))
    parser.add_argument("--points", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--headers", type=int, nargs="*", default=[25000, 50000, 100000, 200000])
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "large.dod")
        with open(src, "wb") as f:
            f.write(study_text(args.points))
        size = os.path.getsize(src)
        print("study: %d points, %.1f MB" % (args.points, size / 1e6))
        for run in range(args.runs):
            seconds, cpu, peak = resave(args.cli, src, os.path.join(tmp, "out.dod"))
            peak_text = "%.0f MB (%.1f x the file)" % (peak / 1024, peak * 1024 / size) if peak else "-"
            print("  resave %d: %.2f s (CPU %.2f s), peak RSS %s" % (run + 1, seconds, cpu, peak_text))
        os.remove(src)

        print("repeated section headers:")
        for count in args.headers:
            doc = os.path.join(tmp, "headers.dod")
            with open(doc, "wb") as f:
                f.write(repeated_headers(count))
            seconds, cpu, _ = resave(args.cli, doc, os.path.join(tmp, "headers_out.dod"))
            print("  %6d headers (%.1f MB): %.2f s (CPU %.2f s)" % (
                count, os.path.getsize(doc) / 1e6, seconds, cpu))


if __name__ == "__main__":
    main()
