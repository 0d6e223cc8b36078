#!/usr/bin/env bash
# Release check of the source tarball:
#
#   scripts/source-test.sh [BUILD_DIR]        (default: build)
#
# Makes folivex-VERSION.tar.gz with cpack, checks that it holds every file
# git tracks and nothing git ignores, unpacks it in a temporary folder and
# runs the README's build command there, which ends by paging through the
# bundled sample. Any failing step stops the check with a message and a
# non-zero status.
set -euo pipefail

cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath -m "${1:-build}")

fail() {
  echo "source-test: FAILED: $*" >&2
  exit 1
}
step() { printf '\n== %s [%ds]\n' "$*" "$SECONDS"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'echo "source-test: command failed (line $LINENO): $BASH_COMMAND" >&2' ERR

# The first command of the README's shell blocks that builds and runs folivex.
command=$(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' README.md |
  grep -m1 -e 'cmake --build' | grep -e 'folivex --out' || true)
[ -n "$command" ] || fail "README.md has no shell block line that builds folivex and runs 'folivex --out'"
out=$(sed -E 's/.*folivex --out ([^ ;&|]+).*/\1/' <<<"$command")

step "making the tarball"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build"
rm -f "$build"/folivex-*.tar.gz
(cd "$build" && cpack --config CPackSourceConfig.cmake)
tarballs=("$build"/folivex-*.tar.gz)
if [ ${#tarballs[@]} -ne 1 ] || [ ! -f "${tarballs[0]}" ]; then fail "cpack made no single folivex-*.tar.gz in $build"; fi
tarball=${tarballs[0]}
name=$(basename "$tarball" .tar.gz)
echo "tarball: $tarball"

tar -tzf "$tarball" | grep -v '/$' | sed "s|^$name/||" | LC_ALL=C sort >"$scratch/in-tarball.txt"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  missing=$(git -C "$top" ls-files | LC_ALL=C sort | comm -23 - "$scratch/in-tarball.txt")
  [ -z "$missing" ] || fail "tracked files missing from the tarball:"$'\n'"$missing"
  ignored=$(git -C "$top" check-ignore --no-index --stdin <"$scratch/in-tarball.txt" || true)
  [ -z "$ignored" ] || fail "files that git ignores are in the tarball:"$'\n'"$ignored"
fi
echo "$(wc -l <"$scratch/in-tarball.txt") files"

step "the README's build command in the unpacked tarball"
echo "$command"
tar -xzf "$tarball" -C "$scratch"
(cd "$scratch/$name" && bash -euo pipefail -c "$command") >"$scratch/build.log" 2>&1 ||
  { tail -40 "$scratch/build.log" >&2; fail "the README's build command failed in the unpacked tarball"; }
pages=$scratch/$name/$out/DCIM/100MEDIA
[ -f "$pages/B10000.jpg" ] || fail "the build ran but made no $out/DCIM/100MEDIA/B10000.jpg"
echo "built; $(find "$pages" -name 'B*.jpg' | wc -l) pages in $out/DCIM/100MEDIA"

step "source test passed"
