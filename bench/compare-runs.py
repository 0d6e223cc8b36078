#!/usr/bin/env python3
"""Two or more folivex binaries on the same book, their runs taken in turn.

    bench/compare-runs.py FOLIVEX [FOLIVEX ...] [--cores 0-3] [--runs 9] [--lines 10500]

Where bench/whole-run.py measures one build against the bare encode, this
one sets builds side by side (say a Release build of an earlier commit, made
in a worktree of its own, and one of now). Each round runs every binary once,
one after the other, on the same book of numbered lines into a new empty
folder, pinned with taskset to CORES; so a machine whose load changes during
the measurement changes every binary's figures alike. It prints, per binary,
the pages made and the least wall, CPU (user and system of every thread,
from wait4), user and system microseconds per page over the rounds, the
range of the runs' peak resident sets, and the machine's load average
before and after.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def make_book(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        for i in range(1, lines + 1):
            f.write(f"Line {i} of a book of numbered lines for timing the whole run.\n")


def run_once(exe, book, cores):
    out = tempfile.mkdtemp(prefix="folivex-compare-")
    try:
        start = time.perf_counter()
        proc = subprocess.Popen(["taskset", "-c", cores, exe, book, "--out", out],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{exe} ended with status {os.waitstatus_to_exitcode(status)}")
        pages = len(os.listdir(os.path.join(out, "DCIM", "100MEDIA")))
        return wall, usage.ru_utime, usage.ru_stime, pages, usage.ru_maxrss
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--cores", default="0-3")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--lines", type=int, default=10500)
    args = parser.parse_args()
    if shutil.which("taskset") is None:
        sys.exit("taskset is needed to pin the runs to cores")
    work = tempfile.mkdtemp(prefix="folivex-compare-book-")
    try:
        book = os.path.join(work, "book.txt")
        make_book(book, args.lines)
        load_before = os.getloadavg()[0]
        runs = {exe: [] for exe in args.binaries}
        for _ in range(args.runs):
            for exe in args.binaries:
                runs[exe].append(run_once(exe, book, args.cores))
        load_after = os.getloadavg()[0]
        for exe, rs in runs.items():
            pages = rs[0][3]
            per_page = lambda values: min(values) / pages * 1e6
            print(f"{exe}: {pages} pages on cores {args.cores}, least of {args.runs}: "
                  f"wall {per_page([r[0] for r in rs]):.0f}, cpu {per_page([r[1] + r[2] for r in rs]):.0f} "
                  f"(user {per_page([r[1] for r in rs]):.0f}, system {per_page([r[2] for r in rs]):.0f}) us/page; "
                  f"peak resident {min(r[4] for r in rs) / 1024:.1f}-{max(r[4] for r in rs) / 1024:.1f} MiB")
        print(f"load average {load_before:.1f} before, {load_after:.1f} after")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
