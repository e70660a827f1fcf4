#!/usr/bin/env bash
# Inside a virtual X screen: Morvane, run from a folder of its own, on a two-page TIFF whose
# pages have transparent areas. Ctrl+S says why the photo goes to a new file and goes on to
# Save As; the photo's own name typed there anyway, and its replacing confirmed in the dialog,
# brings the question of what the file would lose, which names both the second page and the
# transparent areas (kept as screens/save-as-over-losses.png). Enter answers its default, No:
# nothing is written and the file dialog comes back. Then Morvane on an opaque PNG that holds
# text, XMP and EXIF chunks: the first Ctrl+S asks first, naming the metadata a PNG is saved
# without (kept as screens/save-over-png-metadata.png); Enter answers its default, No, and the
# file is as it was.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=save-as-over-losses-failed

use_data_folder
mkdir -p "$work/photos" "$work/running" "$work/no-zenity"
photo=$work/photos/layers.tif
# Two uncompressed 320 × 240 RGBA pages (unassociated alpha), each with a transparent frame.
python3 - "$photo" <<'PY'
import struct, sys
w, h = 320, 240
out = bytearray(b'II*\0\0\0\0\0')
link = 4
for page in range(2):
    pixels = len(out)
    for y in range(h):
        for x in range(w):
            clear = x < 30 or x >= w - 30 or y < 30 or y >= h - 30
            out += bytes((60 + page * 120, 120 + y * 100 // h, 200 - x * 120 // w, 0 if clear else 255))
    bits = len(out)
    out += struct.pack('<4H', 8, 8, 8, 8)
    directory = len(out)
    struct.pack_into('<I', out, link, directory)
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 4, bits), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, pixels), (277, 3, 1, 4), (278, 4, 1, h), (279, 4, 1, w * h * 4), (284, 3, 1, 1),
               (338, 3, 1, 2)]
    out += struct.pack('<H', len(entries))
    for tag, kind, count, value in entries:
        packed = struct.pack('<H', value) + b'\0\0' if kind == 3 and count == 1 else struct.pack('<I', value)
        out += struct.pack('<HHI', tag, kind, count) + packed
    link = len(out)
    out += b'\0\0\0\0'
open(sys.argv[1], 'wb').write(out)
PY
before=$(md5sum <"$photo")
# Saved as TIFF, the photo's own kind.
printf '<settings><save_format>tiff</save_format></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
# focus_window <name pattern> [screen name]: waits for the window, keeps its screen when
# named, and focuses it.
focus_window() {
    local shown
    shown=$(find_window "$1")
    sleep 0.5
    if [ -n "${2:-}" ]; then
        eval "$(xdotool getwindowgeometry --shell "$shown")"
        save_screen "$2" "$X" "$Y" "$WIDTH" "$HEIGHT"
    fi
    focus "$shown"
}

# zenity kept off the PATH: the file dialog is our own.
(cd "$work/running" && PATH="$work/no-zenity" exec "$program" "$photo") &
pid=$!
main=$(find_window ' - layers.tif$')
sleep 1
focus "$main"
xdotool key --clearmodifiers ctrl+s
focus_window 'Morvane$'
xdotool key Return
focus_window '^Save Options$'
xdotool key Return
focus_window '^Save As$'
wait_for_focus "$(find_window '^Save As$')" Edit
xdotool type --delay 20 "layers"
xdotool key Return
sleep 0.5
xdotool key Return # the dialog's own question: the file exists, OK again replaces it
focus_window 'Morvane$' save-as-over-losses
xdotool key Return
find_window '^Save As$' >/dev/null
[ "$(md5sum <"$photo")" = "$before" ] || { echo "No to the question wrote over the photo"; exit 1; }
[ "$(ls "$work/photos")" = "layers.tif" ] || { echo "written beside the photo: $(ls "$work/photos")"; exit 1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

scan=$work/photos/scan.png
python3 - "$scan" <<'PY'
import struct, sys, zlib
w, h = 320, 240
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b''.join(b'\0' + bytes(v for x in range(w) for v in (200 - x * 120 // w, 120 + y * 100 // h, 90))
                for y in range(h))
xmp = b"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>"
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
       chunk(b'tEXt', b'Comment\0Scanned at the studio') + chunk(b'iTXt', b'XML:com.adobe.xmp\0\0\0\0\0' + xmp) +
       chunk(b'eXIf', b'II*\0\x08\0\0\0\0\0\0\0\0\0') + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
open(sys.argv[1], 'wb').write(png)
PY
before=$(md5sum <"$scan")
(cd "$work/running" && PATH="$work/no-zenity" exec "$program" "$scan") &
pid=$!
main=$(find_window ' - scan.png$')
sleep 1
focus "$main"
xdotool key --clearmodifiers ctrl+s
focus_window 'Morvane$' save-over-png-metadata
xdotool key Return
for _ in $(seq 1 150); do
    [ -z "$(xdotool search --onlyvisible --name 'Morvane$' 2>/dev/null)" ] && break
    sleep 0.2
done
[ -z "$(xdotool search --onlyvisible --name 'Morvane$' 2>/dev/null)" ] || { echo "the question stayed"; exit 1; }
[ "$(md5sum <"$scan")" = "$before" ] || { echo "No to the question wrote over the PNG"; exit 1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "X11 save over losses check passed"
