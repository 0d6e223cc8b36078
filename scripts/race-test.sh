#!/usr/bin/env bash
# The real process's first run while a racer plants a hard link to a file
# outside the output folder (and, in a second run, a pipe) at the next
# pages' temporary names, again and again:
#
#   scripts/race-test.sh [BUILD_DIR] [RUNS]    (defaults: build, 3)
#
# Each run must end within a minute, the file outside must stay byte for
# byte as it was, and every page file left must be whole and its own (one
# link; a JPEG from FF D8 to FF D9, or the whole bitmap of the page being
# converted when the run stopped). A run the racer stopped
# may end with status 1; it must say which file. Any other outcome stops
# the test with a message and a non-zero status.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${2:-3}
folivex="$build/stage/bin/folivex"

fail() {
  echo "race-test: FAILED: $*" >&2
  exit 1
}

[ -x "$folivex" ] || fail "$folivex is not built"
scratch=$(mktemp -d)
racer=
cleanup() {
  [ -n "$racer" ] && kill "$racer" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for i in $(seq 1 3000); do echo "Line $i of the book, long enough to wrap once or twice on a page of its own."; done \
  >"$scratch/book.txt"
head -c 65536 /dev/urandom >"$scratch/outside.bin"
cp "$scratch/outside.bin" "$scratch/outside.orig"

# Plants at the temporaries of the two pages after the last one written.
race() {
  local kind=$1 media=$2 last next name
  while :; do
    last=$(ls "$media" 2>/dev/null | grep -E '^B1[0-9]{4}\.jpg$' | sort | tail -n 1 || true)
    next=0
    [ -n "$last" ] && next=$((10#${last:2:4} + 1))
    for k in "$next" $((next + 1)); do
      name=$(printf '%s/B1%04d.jpg.~new' "$media" "$k")
      if [ "$kind" = link ]; then ln "$scratch/outside.bin" "$name" 2>/dev/null || true
      else mkfifo "$name" 2>/dev/null || true; fi
    done
  done
}

for kind in link fifo; do
  for run in $(seq 1 "$runs"); do
    out="$scratch/out-$kind-$run"
    media="$out/DCIM/100MEDIA"
    mkdir -p "$media"
    race "$kind" "$media" &
    racer=$!
    status=0
    timeout 60 "$folivex" --out "$out" "$scratch/book.txt" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    kill "$racer" 2>/dev/null || true
    wait "$racer" 2>/dev/null || true
    racer=
    [ "$status" -ne 124 ] || fail "$kind run $run hung"
    cmp -s "$scratch/outside.bin" "$scratch/outside.orig" || fail "$kind run $run wrote through to the file outside"
    pages=0
    for page in "$media"/B1????.jpg; do
      [ -e "$page" ] || continue
      [ -f "$page" ] && [ ! -L "$page" ] || fail "$page is not a plain file"
      [ "$(stat -c %h "$page")" = 1 ] || fail "$page is someone else's link"
      if [ "$(head -c 2 "$page")" = BM ]; then
        # The page being converted when the run stopped: its whole bitmap.
        [ "$(stat -c %s "$page")" = $((54 + 320 * 240 * 3)) ] || fail "$page is a bitmap cut short"
      else
        [ "$(head -c 2 "$page" | od -An -tx1 | tr -d ' ')" = ffd8 ] || fail "$page does not start as a JPEG"
        [ "$(tail -c 2 "$page" | od -An -tx1 | tr -d ' ')" = ffd9 ] || fail "$page is not whole"
      fi
      pages=$((pages + 1))
    done
    if [ "$status" -ne 0 ]; then
      [ "$status" -eq 1 ] || fail "$kind run $run ended with status $status"
      grep -q '\.~new' "$scratch/stderr" || fail "$kind run $run failed without naming the file: $(cat "$scratch/stderr")"
    fi
    echo "race-test: $kind run $run: status $status, $pages whole pages, the file outside unchanged"
  done
done
echo "race-test: passed"
