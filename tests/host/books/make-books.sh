#!/usr/bin/env bash
# Writes the test books from lamp.md with tools that are not ours: pandoc
# (Debian: pandoc) for the FB2, EPUB and HTML, iconv for the windows-1251
# FB2, and Python's zipfile for the zipped FB2 and for an EPUB whose chapter
# files are renamed and stored against its spine's order. The books are
# checked in; run this only to remake them.
set -euo pipefail
cd "$(dirname "$0")"
pandoc lamp.md -s -t fb2 -o lamp.fb2
sed 's/encoding="UTF-8"/encoding="windows-1251"/' lamp.fb2 | iconv -f UTF-8 -t CP1251 > lamp-1251.fb2
pandoc lamp.md -t epub3 -o lamp-epub3.epub
pandoc lamp.md -t epub2 -o lamp-epub2.epub
pandoc lamp.md -s -t html -o lamp.html
python3 - <<'PY'
import re, zipfile
with zipfile.ZipFile("lamp.fb2.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write("lamp.fb2", "lamp.fb2")
# The chapters' files renamed so that their names sort against the spine,
# and stored last chapter first.
src = zipfile.ZipFile("lamp-epub3.epub")
names = src.namelist()
chapters = sorted(n for n in names if re.search(r"ch0\d\d\.xhtml$", n))
renamed = {old: re.sub(r"ch0(\d\d)", lambda m: "part-%s" % "zyxwvutsrq"[int(m.group(1))], old) for old in chapters}
def fix(data):
    text = data.decode("utf-8")
    for old, new in renamed.items():
        text = text.replace(old.rsplit("/", 1)[-1], new.rsplit("/", 1)[-1])
    return text.encode("utf-8")
with zipfile.ZipFile("lamp-against-spine.epub", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), src.read("mimetype"), zipfile.ZIP_STORED)
    rest = [n for n in names if n != "mimetype"]
    for n in reversed(rest):
        data = src.read(n)
        if n.endswith((".opf", ".xhtml", ".ncx")):
            data = fix(data)
        z.writestr(renamed.get(n, n), data)
PY

# Broken and hostile containers, each a small zip made here.
python3 - <<'PY'
import zipfile
src = zipfile.ZipFile("lamp-epub3.epub")
def epub(name, skip=(), replace={}):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), b"application/epub+zip", zipfile.ZIP_STORED)
        for n in src.namelist():
            if n == "mimetype" or n in skip:
                continue
            z.writestr(n, replace.get(n, src.read(n)))
epub("no-package.epub", skip=("EPUB/content.opf",))
epub("missing-chapter.epub", skip=("EPUB/text/ch003.xhtml",))
# A chapter that inflates to 100 MB of paragraphs from 200 kB.
chapter = b"<html xmlns='http://www.w3.org/1999/xhtml'><body>" + b"<p>ha</p>\n" * (10 << 20) + b"</body></html>"
epub("inflating-chapter.epub", replace={"EPUB/text/ch001.xhtml": chapter})
# One chapter of 20 MB (spaces in paragraphs) that the spine names 20 times.
spaces = b"<html xmlns='http://www.w3.org/1999/xhtml'><body>" + (b"<p>" + b" " * (1 << 20) + b"</p>") * 20 + b"</body></html>"
opf = src.read("EPUB/content.opf").decode()
start, end = opf.index("<spine"), opf.index("</spine>")
spine = opf[start:opf.index(">", start) + 1] + '<itemref idref="ch001_xhtml" />' * 20
epub("repeated-chapter.epub", replace={"EPUB/text/ch001.xhtml": spaces,
                                       "EPUB/content.opf": (opf[:start] + spine + opf[end:]).encode()})
with zipfile.ZipFile("no-book.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("readme.txt", "A zip of notes with no book in it.\n")
PY

# The same chapter, its headers claiming it inflates to 1000 bytes.
python3 - <<'PY'
import struct
data = bytearray(open("inflating-chapter.epub", "rb").read())
name = b"EPUB/text/ch001.xhtml"
for signature, size_at, name_at in ((b"PK\x03\x04", 22, 30), (b"PK\x01\x02", 24, 46)):
    at = data.find(signature)
    while at >= 0:
        length = struct.unpack_from("<H", data, at + (26 if signature == b"PK\x03\x04" else 28))[0]
        if data[at + name_at:at + name_at + length] == name:
            struct.pack_into("<I", data, at + size_at, 1000)
        at = data.find(signature, at + 4)
open("lying-chapter.epub", "wb").write(bytes(data))
PY

# A long book (a first chapter of 3 MB of paragraphs, far more than a run's
# pages) whose spine names a chapter the zip does not hold.
python3 - <<'PY'
import zipfile
src = zipfile.ZipFile("lamp-epub3.epub")
paragraph = (b"<p>The lamp over the bridge burned all night, and the river under it kept "
             b"the light of every window of the street until the rain came.</p>\n")
chapter = (b"<html xmlns='http://www.w3.org/1999/xhtml'><body><h1>Long</h1>\n" + paragraph * 20000 +
           b"</body></html>")
with zipfile.ZipFile("long-missing-chapter.epub", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), b"application/epub+zip", zipfile.ZIP_STORED)
    for n in src.namelist():
        if n in ("mimetype", "EPUB/text/ch004.xhtml"):
            continue
        z.writestr(n, chapter if n == "EPUB/text/ch001.xhtml" else src.read(n))
PY
