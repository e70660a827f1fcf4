#!/usr/bin/env bash
# Inside a virtual X screen: Morvane, run from a folder of its own, on a PNG with transparent
# areas. Ctrl+S says in one sentence why the photo goes to a new file (the box is kept as
# screens/save-as-transparency.png) and goes on to Save As; Enter in the save options dialog
# brings the file dialog. Its first proposal, the photo's folder and name with the kind's
# extension, is kept as screens/save-as-proposal.png (our own dialog, without zenity) and
# screens/save-as-proposal-zenity.png (zenity's, when installed). A bare name typed into ours
# writes "<name>.jpg" beside the photo; the photo keeps its bytes and nothing is written in the
# folder the program runs in.
# Saved as PNG, the proposal is "portrait_hat-1.png"; the photo's own name typed anyway
# brings the question of what it would lose, whose default No writes nothing.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=save-as-failed

use_data_folder
mkdir -p "$work/photos" "$work/running" "$work/no-zenity"
photo=$work/photos/portrait_hat.png
# 480 × 360 RGBA: a warm gradient with a transparent frame around it.
python3 - "$photo" <<'PY'
import struct, sys, zlib
w, h = 480, 360
rows = bytearray()
for y in range(h):
    rows.append(0)
    for x in range(w):
        clear = x < 40 or x >= w - 40 or y < 40 or y >= h - 40
        rows += bytes((200, 120 + y * 100 // h, 60 + x * 120 // w, 0 if clear else 255))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(bytes(rows))) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY
before=$(md5sum <"$photo")

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
keep() {
    eval "$(xdotool getwindowgeometry --shell "$2")"
    save_screen "$1" "$X" "$Y" "$WIDTH" "$HEIGHT"
}
# start [ours]: the program on the photo, run from its own folder ($pid), its window focused;
# "ours" keeps zenity off the PATH, so that the file dialog is our own.
start() {
    if [ "${1:-}" = ours ]; then
        (cd "$work/running" && PATH="$work/no-zenity" exec "$program" "$photo") &
    else
        (cd "$work/running" && exec "$program" "$photo") &
    fi
    pid=$!
    local main
    main=$(find_window ' - portrait_hat.png$')
    sleep 1
    focus "$main"
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
# focus_window <name pattern> [screen name]: waits for the window ($shown), keeps its screen
# when named, and focuses it.
focus_window() {
    shown=$(find_window "$1")
    sleep 0.5
    [ -n "${2:-}" ] && keep "$2" "$shown"
    focus "$shown"
}
# wait_for_beside <file>: waits for it to be written beside the photo, else the test fails.
wait_for_beside() {
    wait_until file_written "$work/photos/$1" && return 0
    save_screen save-as-failed
    echo "no $1 beside the photo"
    ls -la "$work/photos"
    exit 1
}
unchanged() {
    [ "$(md5sum <"$photo")" = "$before" ] || { echo "$1"; exit 1; }
}

start ours
xdotool key --clearmodifiers ctrl+s
focus_window 'Morvane$' save-as-transparency
xdotool key Return
focus_window '^Save Options$'
xdotool key Return
focus_window '^Save As$' save-as-proposal
# The proposal is selected: a bare name typed over it lands beside the photo, with ".jpg".
wait_for_focus "$shown" Edit
xdotool type --delay 20 "portrait_hat-retouched"
xdotool key Return
wait_for_beside portrait_hat-retouched.jpg
unchanged "the photo with transparency was written over"
[ -z "$(ls -A "$work/running")" ] || { echo "written where the program runs:"; ls -la "$work/running"; exit 1; }
stop

# zenity's dialog, when it is installed: the same first proposal, then cancelled.
if command -v zenity >/dev/null 2>&1; then
    rm -f "$work/photos/portrait_hat-retouched.jpg"
    start
    xdotool key --clearmodifiers ctrl+shift+s
    focus_window '^Save Options$'
    xdotool key Return
    shown=$(find_window '^zenity$' --class)
    sleep 2
    keep save-as-proposal-zenity "$shown"
    focus "$shown"
    xdotool key Escape
    stop
fi
unchanged "the photo with transparency was written over"

# Saving as PNG, the photo's own kind: the proposal is a name not taken beside the photo,
# "portrait_hat-1.png" (kept as screens/save-as-free-name.png). The photo's own name typed
# anyway, and its replacing confirmed in the dialog, brings the question of what the file would
# lose (screens/save-as-over-transparency.png); Enter answers its default, No: nothing is
# written, the dialog comes back with its proposal, and Enter there writes the new file.
printf '<settings><save_format>png</save_format></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
start ours
xdotool key --clearmodifiers ctrl+s
focus_window 'Morvane$'
xdotool key Return
focus_window '^Save Options$'
xdotool key Return
focus_window '^Save As$' save-as-free-name
wait_for_focus "$shown" Edit
xdotool type --delay 20 "portrait_hat"
xdotool key Return
sleep 0.5
xdotool key Return # the dialog's own question: the file exists, OK again replaces it
focus_window 'Morvane$' save-as-over-transparency
xdotool key Return
focus_window '^Save As$'
xdotool key Return
wait_for_beside portrait_hat-1.png
unchanged "No to the question wrote over the photo"
stop
echo "X11 save as check passed"
