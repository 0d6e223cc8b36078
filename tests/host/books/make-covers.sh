#!/usr/bin/env bash
# Writes the cover test books: pictures drawn here by ImageMagick (Debian:
# imagemagick), books around them by pandoc from lamp.md, and the broken
# covers by Python. The books are checked in; run this only to remake them.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A tall cover (a sunset with a sun) and a wide one (bands and a hill).
convert -size 240x360 gradient:'#d02020-#2030b0' -fill '#f0e040' -draw "circle 120,170 120,90" \
  -fill '#103010' -draw "rectangle 0,300 240,360" "$work/tall.png"
convert "$work/tall.png" -quality 92 "$work/tall.jpg"
convert -size 300x200 xc:white -fill '#2060c0' -draw "rectangle 0,0 300,50" -fill '#e0a020' \
  -draw "rectangle 0,100 300,150" -fill '#208040' -draw "polygon 150,20 270,180 30,180" \
  -fill '#402010' -draw "rectangle 0,185 300,200" "$work/wide.gif"
cp "$work/tall.png" cover-tall.png
cp "$work/tall.jpg" cover-tall.jpg
cp "$work/wide.gif" cover-wide.gif
pandoc lamp.md -t epub3 --epub-cover-image=cover-tall.png -o cover-epub3.epub
pandoc lamp.md -t epub2 --epub-cover-image=cover-tall.jpg -o cover-epub2.epub
pandoc lamp.md -s -t fb2 --metadata cover-image=cover-wide.gif -o cover.fb2
python3 - <<'PY'
import base64, re, struct, zipfile, zlib
# The EPUB 3 with its cover cut to its first 200 bytes.
src = zipfile.ZipFile("cover-epub3.epub")
with zipfile.ZipFile("cut-cover.epub", "w", zipfile.ZIP_DEFLATED) as z:
    for info in src.infolist():
        data = src.read(info.filename)
        if info.filename.endswith("cover-tall.png"):
            data = data[:200]
        z.writestr(info, data)
# A 1-bit PNG of 8000 x 8000 white pixels: 8 kB that inflate to 64 million pixels.
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
row = b"\x00" + b"\xff" * 1000
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8000, 8000, 1, 0, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(row * 8000, 9)) + chunk(b"IEND", b""))
fb2 = open("cover.fb2", encoding="utf-8").read()
def binary(data, kind):
    return re.sub(r'(<binary id="[^"]*" content-type=")[^"]*(">)[^<]*(</binary>)',
                  lambda m: m.group(1) + kind + m.group(2) + base64.b64encode(data).decode() + m.group(3), fb2)
open("bomb-cover.fb2", "w", encoding="utf-8").write(binary(png, "image/png"))
open("not-base64-cover.fb2", "w", encoding="utf-8").write(
    re.sub(r'(<binary id="[^"]*"[^>]*>)', r'\1!!', fb2))
PY
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("cover.fb2.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("cover.fb2", "cover.fb2")
PY
# Eight by eight pixels, the right half transparent.
convert -size 8x8 xc:none -fill '#ff0000' -draw "rectangle 0,0 3,7" half-clear.png
python3 - <<'PY'
import re, zipfile
# The EPUB 3 whose package marks its cover only by properties="cover-image",
# and one whose cover file is gone from the zip.
src = zipfile.ZipFile("cover-epub3.epub")
def repack(name, opf=None, skip=()):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            if info.filename in skip:
                continue
            data = src.read(info.filename)
            if opf and info.filename.endswith(".opf"):
                data = opf(data.decode()).encode()
            # A fresh entry: writestr would change the source's own record.
            entry = zipfile.ZipInfo(info.filename, info.date_time)
            entry.compress_type = info.compress_type
            z.writestr(entry, data)
repack("cover-property-only.epub", opf=lambda t: re.sub(r'\s*<meta name="cover"[^>]*/>', "", t))
repack("missing-cover.epub", skip=("EPUB/media/cover-tall.png",))
PY
