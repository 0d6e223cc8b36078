#!/usr/bin/env bash
# Smoke test of `cmake --install`:
#
#   scripts/install-test.sh [BUILD_DIR]        (default: build)
#
# Installs a built tree into a scratch prefix, moves the prefix elsewhere
# (the installation must not depend on where it was put), then runs the
# installed folivex from another folder: its version, the bundled sample
# paged into a folder of its own, and --gui answered as the build was
# configured (refused with status 2 and a message when built without the
# live window). Any failing step stops the test with a message and a
# non-zero status.
set -euo pipefail

cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")

fail() {
  echo "install-test: FAILED: $*" >&2
  exit 1
}
step() { printf '\n== %s [%ds]\n' "$*" "$SECONDS"; }

[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build folder"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step "cmake --install $build"
cmake --build "$build" -j"$(nproc)" --target folivex ijl11 folivex_docs
cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
mv "$scratch/first" "$scratch/prefix"
prefix=$scratch/prefix
folivex=$prefix/bin/folivex
[ -x "$folivex" ] || fail "no $folivex after the installation"
find "$prefix" -type f -printf '%P\n' | LC_ALL=C sort

step "the installed folivex"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
got=$("$folivex" --version)
[ "$got" = "folivex $version" ] || fail "folivex --version says '$got', the project is $version"
man=$(find "$prefix" -path '*/man1/folivex.1.gz')
[ -n "$man" ] || fail "no manual page folivex.1.gz"
zcat "$man" | grep -q "\"folivex $version\"" || fail "the manual page does not name version $version"

mkdir "$scratch/elsewhere"
status=0
(cd "$scratch/elsewhere" && "$folivex" --out "$scratch/book") >"$scratch/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/run.log" >&2; fail "folivex --out exited with status $status"; }
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "folivex wrote into the folder it was started from"
pages=$(find "$scratch/book/DCIM/100MEDIA" -name 'B1*.jpg' | wc -l)
[ "$pages" -ge 2 ] || fail "$pages page(s) of the sample, it makes more"
echo "$pages pages of the sample"

gui=$(sed -n 's/^FOLIVEX_GUI:BOOL=//p' "$build/CMakeCache.txt")
if [ "$gui" = OFF ]; then
  status=0
  (cd "$scratch/elsewhere" && "$folivex" --gui --out "$scratch/gui") >"$scratch/gui.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "folivex --gui without the live window ended with status $status, not 2"
  grep -q -- "--gui is not available" "$scratch/gui.log" || fail "folivex --gui said: $(cat "$scratch/gui.log")"
  [ ! -e "$scratch/gui" ] || fail "folivex --gui without the live window made $scratch/gui"
  echo "--gui refused: $(cat "$scratch/gui.log")"
fi

step "install test passed"
