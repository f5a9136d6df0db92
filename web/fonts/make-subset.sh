#!/usr/bin/env bash
# Makes DejaVuSansMono-cp437.woff2, the page's font: Debian's DejaVu Sans Mono (fonts-dejavu-core)
# cut down to the glyphs of code page 437, which is all the screens draw. Characters beyond it (a
# UTF-8 word list's) fall back to the system's fonts. Needs fonts-dejavu-core and fonttools with
# brotli (python3-fonttools, python3-brotli). Run it again after a new DejaVu release.
set -euo pipefail
cd "$(dirname "$0")"

source_font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
# Code page 437: the glyphs of the codes 1-31 and 127 as the screen shows them, ASCII, and the
# codes 128-255 as Python's cp437 codec has them.
unicodes=$(/usr/bin/python3 - <<'PYTHON'
low = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
high = bytes(range(128, 256)).decode("cp437")
ascii = "".join(chr(c) for c in range(32, 127))
print(",".join("U+%04X" % ord(c) for c in sorted(set(low + ascii + high))))
PYTHON
)
/usr/bin/pyftsubset "$source_font" --unicodes="$unicodes" --flavor=woff2 \
  --layout-features='' --no-hinting --desubroutinize --name-IDs='*' \
  --output-file=DejaVuSansMono-cp437.woff2
cp /usr/share/doc/fonts-dejavu-core/copyright LICENSE
echo "DejaVuSansMono-cp437.woff2: $(stat -c %s DejaVuSansMono-cp437.woff2) bytes"
