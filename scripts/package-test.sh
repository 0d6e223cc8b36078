#!/usr/bin/env bash
# Release check of the Debian package, run as root (CI does):
#
#   scripts/package-test.sh [BUILD_DIR]        (default: build)
#
# Builds the package with cpack, checks it with lintian (no error, no
# warning), makes a fresh Debian 12 root with debootstrap, installs the
# package there with apt-get, pages through the bundled sample from another
# folder, purges the package with everything it pulled in, and compares the
# root's file list with the one from before the installation. Any failing
# step stops the check with a message and a non-zero status.
#
# The untouched debootstrap result is kept as a tarball in
# BUILD_DIR/package-test for a week, so that a second run needs no new
# bootstrap; every run unpacks its own copy. FOLIVEX_DEBIAN_MIRROR chooses
# another Debian mirror.
set -euo pipefail

cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath -m "${1:-build}")
mirror=${FOLIVEX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
suite=bookworm
work=$build/package-test
root=$work/root
cache=$work/$suite-minbase.tar

fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}
step() { printf '\n== %s [%ds]\n' "$*" "$SECONDS"; }

[ "$(id -u)" -eq 0 ] || fail "needs root for debootstrap, chroot and mount"
case $root in *[[:space:]]*) fail "the build folder's path must not contain white space: $root" ;; esac

# The tools of this check only; the main set-up (scripts/setup.sh) stays
# lean, as every build and test run goes through it.
tools=(lintian debootstrap dpkg-dev libjpeg-turbo-progs)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step "installing ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mounts_under_root() {
  awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}
unmount_root() {
  local m
  for m in $(mounts_under_root); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}
remove_root() {
  unmount_root
  [ -z "$(mounts_under_root)" ] || fail "cannot unmount everything below $root"
  rm -rf --one-file-system "$root"
}
on_exit() {
  local status=$?
  unmount_root
  if [ $status -ne 0 ]; then
    echo "package-test: FAILED (status $status) after ${SECONDS}s" >&2
    [ ! -d "$root" ] || echo "package-test: the root stays in $root for a look" >&2
  fi
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'echo "package-test: command failed (line $LINENO): $BASH_COMMAND" >&2' ERR

# Runs a command inside the root with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# Every path in the root with its type, but for the mounted /proc and /dev.
file_list() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev \) -prune -o -printf '%y %p\n' | LC_ALL=C sort)
}

step "building the package"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build"
rm -f "$build"/folivex_*.deb
# cpack builds what the package holds, and nothing else, first.
(cd "$build" && cpack -G DEB)
debs=("$build"/folivex_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single folivex_*.deb in $build"; fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb (version $version)"
# The package has no maintainer scripts at all: neither ldconfig calls nor
# anything else that could leave files behind.
for script in preinst postinst prerm postrm; do
  if dpkg-deb -I "$deb" "$script" >/dev/null 2>&1; then fail "the package has a $script script"; fi
done

step "lintian"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports errors or warnings (above)"

step "a fresh $suite root"
mkdir -p "$work"
[ ! -e "$root" ] || remove_root
if [ -f "$cache" ] && [ -n "$(find "$cache" -mtime -7)" ]; then
  echo "unpacking the bootstrap of $(date -r "$cache" +%F) from $cache"
  mkdir "$root"
  tar --numeric-owner --xattrs -xpf "$cache" -C "$root"
else
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap (log: $work/debootstrap.log)"; }
  in_root apt-get clean
  tar --numeric-owner --xattrs -cpf "$cache.part" -C "$root" . && mv "$cache.part" "$cache"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root apt-get update -q
file_list >"$work/files-before.txt"

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")"
rm "$root/tmp/$(basename "$deb")"
# shellcheck disable=SC2016 # dpkg-query's own field syntax
in_root dpkg-query -W -f='${Status}\n' folivex | grep -qx "install ok installed" || fail "folivex is not installed"
in_root dpkg -L folivex >"$work/folivex-files.txt"

step "folivex in the root"
got=$(in_root folivex --version)
[ "$got" = "folivex $version" ] || fail "folivex --version says '$got', the package is $version"
[ -f "$root/usr/share/man/man1/folivex.1.gz" ] || fail "no manual page"
mkdir "$root/tmp/elsewhere"
in_root sh -c 'cd /tmp/elsewhere && folivex --out /tmp/book' || fail "folivex --out /tmp/book exited with status $?"
[ -z "$(ls -A "$root/tmp/elsewhere")" ] || fail "folivex wrote into the folder it was started from: $(ls -A "$root/tmp/elsewhere")"
pages=$root/tmp/book/DCIM/100MEDIA
[ -d "$pages" ] || fail "no folder $pages"
count=$(find "$pages" -mindepth 1 | wc -l)
[ "$count" -ge 2 ] || fail "$count page(s) in $pages, the sample makes more"
for ((i = 0; i < count; i++)); do
  page=$pages/B$((10000 + i)).jpg
  [ -f "$page" ] || fail "$count files in $pages but no $(basename "$page")"
  djpeg -pnm -outfile "$work/page.ppm" "$page" || fail "$(basename "$page") is not a JPEG that decodes cleanly"
  header=$(head -c 15 "$work/page.ppm" | tr '\n' ' ')
  [ "$header" = "P6 320 240 255 " ] || fail "$(basename "$page") decodes to '$header', not a 320 x 240 colour picture"
done
echo "$count pages, B10000.jpg to B$((10000 + count - 1)).jpg, each a 320 x 240 JPEG"
rm -rf "$root/tmp/elsewhere" "$root/tmp/book" "$work/page.ppm"

step "apt-get purge --autoremove folivex"
in_root apt-get purge -y -q --autoremove folivex
if in_root dpkg-query -W folivex >/dev/null 2>&1; then fail "dpkg still knows folivex after the purge"; fi
file_list >"$work/files-after.txt"
# Apt's and dpkg's own state, caches and logs change with any installation.
# adduser backs up the user and group files and keeps a lock folder when a
# dependency (dbus) adds its system user; folivex has no maintainer scripts
# (checked above), so none of these can be its own.
ignored='^[<>] . \./((var/cache/apt|var/lib/apt|var/log)(/.*)?|var/lib/dpkg/[^/]+|var/cache/debconf/[^/]+|etc/(passwd|group|shadow|gshadow)-|run/adduser)$'
left=$(diff "$work/files-before.txt" "$work/files-after.txt" | grep '^[<>] ' | grep -Ev "$ignored" || true)
if [ -n "$left" ]; then
  echo "The root's file list differs from the one before the installation ('>' is new, '<' is gone):" >&2
  echo "$left" >&2
  fail "the purge left the root changed"
fi
while read -r path; do
  [ -d "$root$path" ] || [ ! -e "$root$path" ] || fail "$path is still there after the purge"
done <"$work/folivex-files.txt"
echo "nothing of folivex is left"

remove_root
step "package test passed"
