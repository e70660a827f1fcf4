#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo finds the face and
# shows face-point fitting with its panels around the photo; Alt+E opens the Edit menu and the
# make-over step is picked from it with the keyboard (Up from the end: next step, reshape,
# make-over; the greyed step back is passed over). The top bar, the step page at the right
# (which changes), the photo browser's first cell and the photo are read back from the
# screen, which is kept as screens/main-window.png. A close request with the photo unchanged
# ends the program with status 0.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
check=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
start_on_portrait "$program" "$photo"
eval "$(xdotool getwindowgeometry --shell "$window")"
wait_for_face_points "$markers" "$work/step2.xwd"
sleep 0.5
xwd -root -silent >"$work/step2.xwd"

xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
open_menu alt+e
xdotool key Up Up Up Return

# The make-over page replaces the face-point page at the right.
result=
makeover_page_shown() {
    sleep 0.2
    xwd -root -silent >"$work/step3.xwd"
    read -r _ top _ right _ cell _ middle < <("$check" "$work/step2.xwd" "$work/step3.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT")
    result="top $top right $right cell $cell photo $middle"
    [ "$right" -ge 100 ]
}
wait_until makeover_page_shown || true
sleep 0.5 # the page's first paint, for the picture
save_screen main-window
[ "$right" -ge 100 ] || { echo "the right panel did not change to the make-over page: $result"; exit 1; }
[ "$top" -ge 6 ] || { echo "no top bar under the menu bar: $result"; exit 1; }
[ "$cell" -ge 4 ] || { echo "the photo browser's first cell is empty: $result"; exit 1; }
[ "$middle" -ge 20 ] || { echo "no photo in the display area: $result"; exit 1; }

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 main window check passed: $result"
