#!/usr/bin/env bash
# Inside a virtual X screen and without zenity: the program asks for a photo, the typed-path
# dialog shows, a path is typed into it, the screen of the dialog is kept as
# path-dialog.png, and Return hands the path back.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
mkdir -p "$work/photos" "$work/no-zenity"
photo="$work/photos/portrait 01.jpg"
echo x >"$photo"

PATH="$work/no-zenity" "$program" run "$status" "$work/photos" &
pid=$!

wait_for "^asking"
window=$(wait_for_window '^Open$')
eval "$(xdotool getwindowgeometry --shell "$window")"
# Without a window manager the keyboard follows the pointer: it rests over the dialog.
xdotool mousemove $((X + 40)) $((Y + 10))
wait_for_focus "$window" Edit
xdotool type --delay 20 "$photo"
sleep 0.5

save_screen path-dialog "$X" "$Y" "$WIDTH" "$HEIGHT"

xdotool key Return
wait_for "^chosen \|^cancelled"
got=$(grep "^chosen \|^cancelled" "$status")
[ "$got" = "chosen $photo" ] || { echo "the dialog gave '$got', expected '$photo'"; exit 1; }
wait "$pid"
pid=
