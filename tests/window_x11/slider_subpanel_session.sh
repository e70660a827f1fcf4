#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: xdotool drags the first slider of a retouch panel to
# the right and lets go. The panel must push exactly one undo step with the new value; a
# second press and release on the thumb without moving pushes none. The screen is kept as
# screens/slider-subpanel.png.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ x y width < <(grep "^ready " "$status")
sleep 0.5

xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove $((x + width / 8)) "$y"
sleep 0.2
xdotool mousemove $((x + width / 4)) "$y"
sleep 0.2
xdotool mouseup 1
wait_for "^snapshot "
value=$(grep "^snapshot " "$status" | tail -1 | cut -d' ' -f2)
[ "$value" -gt 0 ] || { echo "the drag pushed the value $value, not one above 0"; exit 1; }

# A press and release in place changes nothing: no second step.
xdotool mousemove $((x + width / 4)) "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mouseup 1
sleep 0.5
count=$(grep -c "^snapshot " "$status")
[ "$count" = 1 ] || { echo "$count undo steps, not 1"; exit 1; }

xdotool mousemove 5 250
sleep 0.3
save_screen slider-subpanel 0 0 480 260

xdotool key q
wait "$pid"
pid=
echo "X11 slider sub-panel check passed"
