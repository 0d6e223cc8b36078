#!/usr/bin/env python3
"""What a page costs the whole folivex process, against the bare encode.

    bench/whole-run.py [BUILD_DIR] [--cores 0-3] [--runs 3] [--lines 10500]

Makes a book of numbered lines (10500 lines: about 1500 pages at the default
14 px) and, every process pinned to the same cores with taskset:

- bare: build/bench/bare_encode, the TurboJPEG encode of the very pixels a run
  of that book hands the codec, one page after the other on one thread;
- files: build/bench/page_files, the host file work the program's calls make
  of a page (its bitmap written beside and moved in, read back, the JPEG
  swapped in, the date set), as many pages, into a new folder: with the bare
  encode, what a page costs at the least while the machine's files are host
  files written as the program writes them;
- fresh: the folivex binary on the book into an empty folder (a new one each
  run; the folders are removed at the end);
- earlier: the same run again into the folder of the pages the one before left;
- four at once: four folivex processes on the book at the same time, each
  into an empty folder of its own, against one process alone;
- system calls: the fresh and the earlier run under `strace -c -f`, which
  traces the process and every thread it starts through ptrace (no tracefs
  needed). Without strace, or where ptrace is refused, there is no count and
  the report says so.

Times are the least of RUNS runs each: wall time from start to exit, and CPU
time (user and system of every thread of the process) from wait4. Each
figure is printed beside its floor.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PAGE_FILE = re.compile(r"^B1\d{4}\.jpg$", re.IGNORECASE)


def make_book(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        for i in range(1, lines + 1):
            f.write(f"Строка {i}: the quick brown fox, съешь же ещё этих мягких булок {i * 7919 % 10007}\n")


def pages_in(out):
    folder = os.path.join(out, "DCIM", "100MEDIA")
    return sum(1 for name in os.listdir(folder) if PAGE_FILE.match(name))


def start(cmd, cores):
    return subprocess.Popen(["taskset", "-c", cores] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def finish(proc):
    """Waits for `proc`: its exit status and its CPU seconds, every thread's."""
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit(f"whole-run: {proc.args} ended with status {proc.returncode}:\n{err}")
    return usage.ru_utime + usage.ru_stime


def one_run(folivex, book, out, cores):
    """One folivex run into `out`: (wall seconds, CPU seconds, pages)."""
    began = time.monotonic()
    proc = start([folivex, book, "--out", out], cores)
    cpu = finish(proc)
    return time.monotonic() - began, cpu, pages_in(out)


def fresh_folder(work, name):
    """An empty folder of its own. Folders are removed only at the end: on a
    file system without a journal, new files made right after many were
    removed cost more, and a reader's empty folder has no such past."""
    out = os.path.join(work, name)
    os.makedirs(out)
    return out


def four_at_once(folivex, book, work, cores, n):
    """Four runs at the same time, each into an empty folder: (wall seconds, pages made)."""
    outs = [fresh_folder(work, f"four{n}-card{i}") for i in range(4)]
    began = time.monotonic()
    procs = [start([folivex, book, "--out", out], cores) for out in outs]
    for proc in procs:
        finish(proc)
    wall = time.monotonic() - began
    return wall, sum(pages_in(out) for out in outs)


def system_calls(folivex, book, out, cores, work):
    """All system calls of one run into `out` by strace -c -f, or None and why."""
    if shutil.which("strace") is None:
        return None, "strace is not installed"
    summary = os.path.join(work, "strace.txt")
    proc = subprocess.run(["taskset", "-c", cores, "strace", "-c", "-f", "-o", summary, folivex, book, "--out", out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        return None, "strace failed: " + proc.stderr.decode(errors="replace").strip()
    with open(summary) as f:
        for line in f:
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3]), "strace -c -f"
    return None, "strace gave no total"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--cores", default="0-3")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--lines", type=int, default=10500)
    args = parser.parse_args()
    folivex = os.path.abspath(os.path.join(args.build, "stage", "bin", "folivex"))
    bare_encode = os.path.abspath(os.path.join(args.build, "bench", "bare_encode"))
    page_files = os.path.abspath(os.path.join(args.build, "bench", "page_files"))
    for tool in (folivex, bare_encode, page_files):
        if not os.access(tool, os.X_OK):
            sys.exit(f"whole-run: {tool} is not built")

    load_before = os.getloadavg()[0]
    work = tempfile.mkdtemp(prefix="folivex-whole-run-")
    try:
        book = os.path.join(work, "book.txt")
        make_book(book, args.lines)

        bare = subprocess.run(["taskset", "-c", args.cores, bare_encode, book, str(args.runs)], check=True,
                              capture_output=True, text=True).stdout
        figures = dict(line.split() for line in bare.splitlines())
        bare_wall, bare_cpu = float(figures["bare_us_per_page"]), float(figures["bare_cpu_us_per_page"])

        files = subprocess.run(["taskset", "-c", args.cores, page_files, os.path.join(work, "files"),
                                str(int(figures["pages"])), str(args.runs)],
                               check=True, capture_output=True, text=True).stdout
        file_figures = dict(line.split() for line in files.splitlines())
        files_wall, files_cpu = float(file_figures["files_us_per_page"]), float(file_figures["files_cpu_us_per_page"])

        fresh, earlier = [], []
        for n in range(args.runs):
            out = fresh_folder(work, f"out{n}")
            fresh.append(one_run(folivex, book, out, args.cores))
            earlier.append(one_run(folivex, book, out, args.cores))
        pages = fresh[0][2]
        # The bare encode takes every picture the run hands the codec, and a
        # run's end test writes the last page once or twice more before it
        # removes those copies; folivex's figures count only the pages left.
        encoded = int(figures["pages"])
        if not pages <= encoded <= pages + 2 or any(run[2] != pages for run in fresh + earlier):
            sys.exit(f"whole-run: the runs made different numbers of pages: bare {encoded}, "
                     f"folivex {[run[2] for run in fresh + earlier]}")

        four = min(four_at_once(folivex, book, work, args.cores, n) for n in range(args.runs))

        out = fresh_folder(work, "traced")
        fresh_calls, how = system_calls(folivex, book, out, args.cores, work)
        earlier_calls, _ = system_calls(folivex, book, out, args.cores, work) if fresh_calls else (None, how)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def us(seconds):
        return seconds * 1e6 / pages

    fresh_wall, fresh_cpu = us(min(r[0] for r in fresh)), us(min(r[1] for r in fresh))
    earlier_wall, earlier_cpu = us(min(r[0] for r in earlier)), us(min(r[1] for r in earlier))
    one_rate = pages / min(r[0] for r in fresh)
    four_rate = four[1] / four[0]

    # Other work on the machine takes cores and caches from every figure,
    # the bare encode's too: the load says how quiet it was.
    print(f"book: {args.lines} lines, {pages} pages ({encoded} encoded); cores {args.cores}; least of {args.runs} runs; "
          f"load average {load_before:.1f} at the start, {os.getloadavg()[0]:.1f} at the end")
    print(f"bare encode: {bare_wall:.1f} us/page wall, {bare_cpu:.1f} us/page CPU")
    print(f"a page's host file work alone: {files_wall:.1f} us/page wall, {files_cpu:.1f} us/page CPU; "
          f"with the bare encode {(files_cpu + bare_cpu) / bare_cpu:.2f} x its CPU")

    def row(what, value, unit, ratio, floor, above=False):
        holds = ratio >= floor if above else ratio <= floor
        sign = ">=" if above else "<="
        print(f"{what:<34} {value:9.1f} {unit:<8} {ratio:5.2f} x  (floor {sign} {floor} x: "
              f"{'holds' if holds else 'not reached'})")

    row("fresh: CPU per page", fresh_cpu, "us", fresh_cpu / bare_cpu, 1.6)
    row("earlier pages: CPU per page", earlier_cpu, "us", earlier_cpu / bare_cpu, 1.6)
    row("fresh: wall per page", fresh_wall, "us", fresh_wall / bare_wall, 1.5)
    row("earlier pages: wall per page", earlier_wall, "us", earlier_wall / bare_wall, 1.5)
    print(f"one book alone: {one_rate:.0f} pages/s")
    row("four books at once: pages/s", four_rate, "pages/s", four_rate / one_rate, 3, above=True)
    if fresh_calls is None:
        print(f"system calls: no count ({how})")
    else:
        print(f"system calls ({how}, whole process): {fresh_calls / pages:.1f} a page fresh, "
              f"{earlier_calls / pages:.1f} a page into earlier pages")


if __name__ == "__main__":
    main()
