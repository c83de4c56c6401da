#!/usr/bin/env python3
"""Peak memory and time of "zizivudiz-cli resave" on large studies.

  bench/bench_resave_large.py [--cli BUILD/zizivudiz-cli] [--points N] [--runs R]
                              [--headers N ...]

1. A cyclic study of N measuring points (default 1 000 000, about 75 MB:
   20 work elements, every row with its derived cells and a time of day, as
   a long recording leaves it) is generated and resaved R times; then the
   study as the program saved it (86 MB) is resaved and recomputed R times.
   Each run's wall time, CPU time and peak resident memory (the child's
   maximum RSS) are printed; on a busy machine the CPU time is the figure
   to compare.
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


def run_cli(cli, command, src, dst):
    """Wall time, CPU time (user + system) and peak RSS in KiB of one run."""
    start = time.monotonic()
    child = subprocess.Popen([cli, command, src, dst], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    # wait4 gives the figures of this child alone (RUSAGE_CHILDREN keeps the
    # largest peak of all children so far).
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    if child.returncode != 0:
        sys.exit("%s failed: %s" % (command, stderr.decode(errors="replace")))
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def report(label, size, figures):
    seconds, cpu, peak = figures
    print("  %-28s %.2f s (CPU %.2f s), peak RSS %.0f MB (%.1f x the file)" % (
        label, seconds, cpu, peak / 1024, peak * 1024 / size))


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
        print("generated study: %d points, %.1f MB (its derived cells differ from what the"
              " program computes, so every row changes on opening)" % (args.points, size / 1e6))
        saved = os.path.join(tmp, "saved.dod")
        for run in range(args.runs):
            report("resave %d:" % (run + 1), size, run_cli(args.cli, "resave", src, saved))
        os.remove(src)
        size = os.path.getsize(saved)
        print("the same study as the program saves it: %.1f MB" % (size / 1e6))
        for run in range(args.runs):
            report("resave %d:" % (run + 1), size,
                   run_cli(args.cli, "resave", saved, os.path.join(tmp, "out.dod")))
            report("recompute %d:" % (run + 1), size,
                   run_cli(args.cli, "recompute", saved, os.path.join(tmp, "out.dod")))
        os.remove(saved)

        print("repeated section headers:")
        for count in args.headers:
            doc = os.path.join(tmp, "headers.dod")
            with open(doc, "wb") as f:
                f.write(repeated_headers(count))
            seconds, cpu, _ = run_cli(args.cli, "resave", doc,
                                      os.path.join(tmp, "headers_out.dod"))
            print("  %6d headers (%.1f MB): %.2f s (CPU %.2f s)" % (
                count, os.path.getsize(doc) / 1e6, seconds, cpu))


if __name__ == "__main__":
    main()
