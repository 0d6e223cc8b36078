#!/usr/bin/env python3
"""Four books in one card run against one of them alone, whole process.

    bench/card-run.py [BUILD_DIR] [--cores 0-3] [--runs 7] [--lines 10500]

Makes four books of numbered lines (10500 lines each: about 1600 pages at the
default 14 px), then, pinned with taskset to CORES, runs in turn `folivex
BOOK1 --out DIR` and `folivex BOOK1 BOOK2 BOOK3 BOOK4 --out DIR`, each into an
empty folder, RUNS times. It prints the least and the median wall time of
each and their ratio beside the floor a card of four books on four cores is
held to (at most 1.6 times one book alone), with the load average.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

FLOOR = 1.6


def make_book(path, k, lines):
    with open(path, "w", encoding="utf-8") as f:
        for i in range(1, lines + 1):
            f.write(f"Book {k}, line {i} of a book of numbered lines for timing a card.\n")


def one_run(folivex, books, work, cores):
    out = tempfile.mkdtemp(dir=work, prefix="card-")
    try:
        start = time.perf_counter()
        done = subprocess.run(["taskset", "-c", cores, folivex, *books, "--out", out],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"card-run: folivex ended with status {done.returncode}: {done.stderr.strip()}")
        return wall
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--cores", default="0-3")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--lines", type=int, default=10500)
    args = parser.parse_args()
    folivex = os.path.join(args.build, "stage", "bin", "folivex")
    if not os.access(folivex, os.X_OK):
        sys.exit(f"card-run: no folivex at {folivex}; build first")
    if shutil.which("taskset") is None:
        sys.exit("card-run: taskset is needed to pin the runs to cores")

    work = tempfile.mkdtemp(prefix="folivex-card-run-")
    try:
        books = []
        for k in range(4):
            books.append(os.path.join(work, f"book{k + 1}.txt"))
            make_book(books[-1], k + 1, args.lines)
        load_before = os.getloadavg()[0]
        alone, card = [], []
        for _ in range(args.runs):
            alone.append(one_run(folivex, books[:1], work, args.cores))
            card.append(one_run(folivex, books, work, args.cores))
        load_after = os.getloadavg()[0]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def median(values):
        return sorted(values)[len(values) // 2]

    least, middle = min(card) / min(alone), median(card) / median(alone)
    print(f"cores {args.cores}; {args.runs} runs each; load average {load_before:.1f} at the start, "
          f"{load_after:.1f} at the end")
    print(f"one book alone:       least {min(alone):.3f} s, median {median(alone):.3f} s")
    print(f"four books in a card: least {min(card):.3f} s, median {median(card):.3f} s")
    print(f"card against alone:   {least:.2f} x least, {middle:.2f} x median "
          f"(floor <= {FLOOR} x: {'holds' if least <= FLOOR else 'not reached'})")


if __name__ == "__main__":
    main()
