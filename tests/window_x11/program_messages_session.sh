#!/usr/bin/env bash
# Inside a virtual X screen, the program's messages name what went wrong. Started with two
# files, the first of them no photo, it names that file (kept as screens/open-not-a-photo.png).
# Ctrl+S after the photo's whole folder was moved away says the folder is gone and offers Save
# As (screens/save-folder-gone.png); Enter, Yes, brings the save options and then the file
# dialog, where a path elsewhere writes the photo, and the folder is never made again. Ctrl+S on
# a TIFF of two pages with transparent areas names both (screens/save-as-pages-transparency.png).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=program-messages-failed

use_data_folder
export HOME=$work/home
mkdir -p "$HOME" "$work/shoot" "$work/elsewhere" "$work/no-zenity"
cp "$photo" "$work/shoot/portrait.png" && chmod u+w "$work/shoot/portrait.png"
printf 'not a photo\n' >"$work/notes.png"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
# focus_window <name pattern> [screen name]: waits for the window ($shown), keeps its screen
# when named, and focuses it.
focus_window() {
    shown=$(find_window "$1")
    sleep 0.5
    if [ -n "${2:-}" ]; then
        eval "$(xdotool getwindowgeometry --shell "$shown")"
        save_screen "$2" "$X" "$Y" "$WIDTH" "$HEIGHT"
    fi
    focus "$shown"
}
# start <files>...: the program on the files, with our own file dialog ($pid).
start() {
    PATH="$work/no-zenity" "$program" "$@" &
    pid=$!
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# Two files handed over, the first no photo: the message names it.
start "$work/notes.png" "$work/shoot/portrait.png"
focus_window '^MV Morvane$' open-not-a-photo
xdotool key Return
stop

# The photo's folder moved away while it is open.
start "$work/shoot/portrait.png"
focus_window ' - portrait.png$'
mv "$work/shoot" "$work/moved"
xdotool key --clearmodifiers ctrl+s
focus_window '^MV Morvane$' save-folder-gone
xdotool key Return
focus_window '^Save Options$'
xdotool key Return
focus_window '^Save As$'
wait_for_focus "$shown" Edit
xdotool type --delay 20 "$work/elsewhere/portrait-retouched"
xdotool key Return
wait_until file_written "$work/elsewhere/portrait-retouched.jpg" || { save_screen "$failed_screen"; echo "Save As wrote nothing"; exit 1; }
[ ! -e "$work/shoot" ] || { echo "the gone folder was made again"; exit 1; }
stop

# 480 × 360, two pages, each with a transparent frame.
python3 - "$work/layers.tif" <<'PY'
import struct, sys
w, h = 480, 360
pixels = bytearray()
for y in range(h):
    for x in range(w):
        clear = x < 40 or x >= w - 40 or y < 40 or y >= h - 40
        pixels += bytes((200, 120 + y * 100 // h, 60 + x * 120 // w, 0 if clear else 255))
pages = 2
out = bytearray(b'II*\x00\x08\x00\x00\x00')
for page in range(pages):
    entries = 11
    ifd = len(out)
    bits = ifd + 2 + entries * 12 + 4
    data = bits + 8
    following = data + len(pixels) if page + 1 < pages else 0
    tags = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 4, bits), (259, 3, 1, 1), (262, 3, 1, 2),
            (273, 4, 1, data), (277, 3, 1, 4), (278, 4, 1, h), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
            (338, 3, 1, 2)]
    out += struct.pack('<H', entries)
    for tag, kind, count, value in tags:
        out += struct.pack('<HHI', tag, kind, count)
        out += struct.pack('<HH', value, 0) if kind == 3 and count == 1 else struct.pack('<I', value)
    out += struct.pack('<I', following)
    out += struct.pack('<HHHH', 8, 8, 8, 8) + pixels
open(sys.argv[1], 'wb').write(out)
PY
start "$work/layers.tif"
focus_window ' - layers.tif$'
xdotool key --clearmodifiers ctrl+s
focus_window '^MV Morvane$' save-as-pages-transparency
xdotool key Return
focus_window '^Save Options$'
xdotool key Escape
stop
echo "X11 program messages check passed"
