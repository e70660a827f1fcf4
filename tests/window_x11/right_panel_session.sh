#!/usr/bin/env bash
# Inside a virtual X screen: the application with a main window showing the astronaut beside
# the right panel on the make-over page. The navigator's small view shows the photo (xwd
# reads it), only the skin-details section is open, and an xdotool click on the mouth
# section's title opens it and closes skin details. The window is kept as
# screens/right-panel.png.
set -euo pipefail
program=$1
photo=$2
pixels=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
export MORVANE_DATA_DIR=$work/data
export XDG_RUNTIME_DIR=$work

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ sx sy panel_colour mx my < <(grep "^ready " "$status")
grep -q "^open 100000$" "$status" || { echo "the page did not open with only skin details:"; cat "$status"; exit 1; }
# The small copy follows half a second after the view's image.
sleep 1
xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$sx" "$sy")
[ "$got" != "$panel_colour" ] || { echo "the navigator at $sx,$sy shows no photo, only $got"; exit 1; }
save_screen right-panel 0 0 1000 720

xdotool mousemove "$mx" "$my" click 1
wait_for "^open 000001$"

xdotool key q
wait "$pid"
pid=
grep -q "^message " "$status" && { echo "the application complained:"; grep "^message " "$status"; exit 1; }
echo "X11 right panel check passed"
