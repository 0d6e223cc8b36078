#!/usr/bin/env bash
# Installs what Folivex needs to build and test on Debian 12. Does nothing
# when everything is there already; otherwise uses apt-get (as root, or
# through sudo).
#
#   scripts/setup.sh          the build, the tests and the Debian package
#   scripts/setup.sh --ci     and what CI adds: clang with its sanitizer and
#                             libFuzzer runtimes, clang-format, clang-tidy
set -euo pipefail

ci=false
case "${1:-}" in
  "") ;;
  --ci) ci=true ;;
  *)
    echo "usage: $0 [--ci]" >&2
    exit 2
    ;;
esac

packages=(
  g++ cmake make pkg-config
  libjpeg62-turbo-dev libturbojpeg0-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  libcli11-dev
  libgtest-dev libbenchmark-dev
  libsdl2-dev libx11-dev xvfb xdotool
  libjpeg-turbo-progs imagemagick libimage-exiftool-perl ffmpeg python3
  libuchardet-dev
  fonts-inconsolata
  libhyphen-dev
  libxml2-dev libzip-dev
  libgif-dev
  hyphen-ru
  hyphen-en-us
  dpkg-dev
)
if $ci; then
  packages+=(clang libclang-rt-14-dev clang-format clang-tidy)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root (or sudo) to install ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
