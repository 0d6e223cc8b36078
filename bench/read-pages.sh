#!/usr/bin/env bash
# Reads a run's pages back with OCR and tells how many of the document's
# words come back, in order: a check that a page setting (a lower --quality,
# say) still reads as well. Needs tesseract-ocr with its Russian and English
# data, ImageMagick and python3.
#
#   bench/read-pages.sh DOCUMENT PAGE_FOLDER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DOCUMENT PAGE_FOLDER" >&2; exit 2; }
document=$1 pages=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in "$pages"/B1????.jpg; do
  # Three times larger, as the recogniser wants letters of some size.
  convert "$page" -resize 300% "$work/page.png"
  tesseract "$work/page.png" stdout -l rus+eng 2>/dev/null
done >"$work/read.txt"
python3 - "$document" "$work/read.txt" "$pages" <<'PY'
import difflib, re, sys
words = lambda path: re.findall(r"\w+", open(path, encoding="utf-8", errors="replace").read().lower())
source, read = words(sys.argv[1]), words(sys.argv[2])
matched = sum(b.size for b in difflib.SequenceMatcher(None, source, read, autojunk=False).get_matching_blocks())
print(f"{sys.argv[3]}: {matched} of {len(source)} words read back in order ({100 * matched / len(source):.1f} %), {len(read)} words read")
PY
