#!/usr/bin/env bash
# Inside a virtual X screen: Morvane opened on a symbolic link to a PNG, whose file is then
# deleted. Ctrl+S says that the file the link leads to no longer exists, naming both, rather
# than that the file changed on disk (kept as screens/save-link-target-gone.png); Enter answers
# its default, Yes, and the photo is written where the link leads, the link left as it was.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=save-link-target-gone-failed

use_data_folder
mkdir -p "$work/photos/shoot" "$work/running" "$work/no-zenity"
target=$work/photos/shoot/scan.png
python3 - "$target" <<'PY'
import struct, sys, zlib
w, h = 320, 240
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b''.join(b'\0' + bytes(v for x in range(w) for v in (200 - x * 120 // w, 120 + y * 100 // h, 90))
                for y in range(h))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
open(sys.argv[1], 'wb').write(png)
PY
ln -s shoot/scan.png "$work/photos/link.png"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}

# zenity kept off the PATH: no dialog of another program.
(cd "$work/running" && PATH="$work/no-zenity" exec "$program" "$work/photos/link.png") &
pid=$!
main=$(find_window ' - link.png$')
sleep 1
rm "$target"
focus "$main"
xdotool key --clearmodifiers ctrl+s
shown=$(find_window 'Morvane$')
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$shown")"
save_screen save-link-target-gone "$X" "$Y" "$WIDTH" "$HEIGHT"
focus "$shown"
xdotool key Return
for _ in $(seq 1 150); do
    [ -s "$target" ] && [ -z "$(xdotool search --onlyvisible --name 'Morvane$' 2>/dev/null)" ] && break
    sleep 0.2
done
[ -s "$target" ] || { echo "Yes did not write the photo where the link leads"; exit 1; }
[ -L "$work/photos/link.png" ] || { echo "the link was replaced"; exit 1; }
[ "$(ls "$work/photos")" = "$(printf 'link.png\nshoot')" ] || { echo "written beside the link: $(ls "$work/photos")"; exit 1; }
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "X11 save through a link whose file is gone check passed"
