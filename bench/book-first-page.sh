#!/usr/bin/env bash
# Time to the first page and peak memory for an FB2 book of 100 KB, one of
# 100 MB, and one of 100 MB with a cover picture (its base64 at the book's
# end, as FB2 keeps pictures), each made here of generated paragraphs. The run is stopped
# (SIGTERM, which it honours) once its first page is there; the peak is the
# run's resident set up to then (VmHWM). Needs python3 and bc.
#
#   bench/book-first-page.sh [FOLIVEX]     (default: build/stage/bin/folivex)
set -euo pipefail
folivex=${1:-build/stage/bin/folivex}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The cover: a JPEG of the tools' own, a page of a one-line text.
printf 'Обложка\n' >"$work/cover.txt"
"$folivex" "$work/cover.txt" --out "$work/cover" >/dev/null 2>&1
python3 - "$work" "$work/cover/DCIM/100MEDIA/B10000.jpg" <<'PY'
import base64, random, sys
random.seed(7)
words = "фонарь мост улица вечер лестница огонь стекло дождь письмо свет река окно дом сад ветер".split()
head = ('<?xml version="1.0" encoding="UTF-8"?>\n<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0">'
        '<description><title-info><author><first-name>A</first-name><last-name>B</last-name></author>'
        '<book-title>Bench</book-title>%s<lang>ru</lang></title-info></description><body>\n')
with open(sys.argv[2], "rb") as f:
    picture = base64.b64encode(f.read()).decode()
for name, target, cover in (("small", 100 << 10, False), ("large", 100 << 20, False), ("covered", 100 << 20, True)):
    with open(f"{sys.argv[1]}/{name}.fb2", "w", encoding="utf-8") as f:
        f.write(head.replace('<FictionBook ', '<FictionBook xmlns:l="http://www.w3.org/1999/xlink" ')
                % ('<coverpage><image l:href="#cover.jpg"/></coverpage>' if cover else ''))
        size, chapter = 0, 0
        while size < target:
            chapter += 1
            paragraphs = "".join("<p>%s</p>\n" % " ".join(random.choice(words) for _ in range(40)) for _ in range(50))
            section = f"<section><title><p>Глава {chapter}</p></title>\n{paragraphs}</section>\n"
            f.write(section)
            size += len(section.encode())
        f.write("</body>")
        if cover:
            f.write(f'<binary id="cover.jpg" content-type="image/jpeg">{picture}</binary>')
        f.write("</FictionBook>\n")
PY
for name in small large covered; do
  book="$work/$name.fb2" out="$work/out-$name"
  start=$(date +%s.%N)
  "$folivex" "$book" --out "$out" >/dev/null 2>"$work/err-$name" &
  pid=$!
  until [ -e "$out/DCIM/100MEDIA/B10000.jpg" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$name: the run ended before its first page" >&2; cat "$work/err-$name" >&2; exit 1; }
    sleep 0.01
  done
  first=$(date +%s.%N)
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  printf '%s (%s bytes): first page after %.2f s, peak resident %s KiB\n' "$name" "$(stat -c %s "$book")" \
    "$(echo "$first - $start" | bc -l)" "$peak"
done
