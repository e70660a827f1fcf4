#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a photo of two faces, the second at the photo's right
# edge. Delete, answered Yes, takes the first face away, and the program zooms onto the second
# by itself (3:1, scrolled to the edge): the view shows the photo, not its plain background
# with the face points over it (kept as screens/edge-face-zoom.png).
set -euo pipefail
program=$1
portrait=$2
markers=$3
check=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
"$check" photo "$portrait" "$work/two.tif"
"$program" "$work/two.tif" &
pid=$!
failed_screen=edge-face-zoom-failed
window=$(wait_for_window ' - two.tif$')
wait_for_face_points "$markers" "$work/step2.xwd"
eval "$(xdotool getwindowgeometry --shell "$window")"

# The face list's Delete button, then Yes on the question.
xdotool mousemove $((X + 61)) $((Y + 133)) click 1
wait_for_window '^MV Morvane$' >/dev/null
xdotool key Return
wait_for_no_window '^MV Morvane$'
# A strip at the left of the view (x 105..705, y 95..590 of the 1024 x 768 window), beside
# the face's points: the zoom has come when it shows the photo's many colours.
view_shows_photo() {
    xwd -root -silent >"$work/zoomed.xwd"
    read -r _ colours < <("$check" colours "$work/zoomed.xwd" $((X + 110)) $((Y + 100)) 80 480)
    [ "$colours" -ge 50 ]
}
colours=0
wait_until view_shows_photo ||
    wait_failed "the view shows its plain background: $colours colours"
save_screen edge-face-zoom
echo "X11 edge face zoom check passed: $colours colours in the view"
