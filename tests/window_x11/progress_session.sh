#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: the progress window over a coloured window is cut to
# its rounded outline (the screen shows the window below at its corner), draws its bar at
# stage 3 of 4 half way, and closes itself once the work is done. Then the multi-task
# progress dialog with two bars and an error list is kept as a picture and stopped with a
# click: Stop greys, the worker ends, and the errors keep the dialog open until Close (2);
# without errors a click on Stop ends the run by itself (1).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
pixel() { "$pixels" pixel "$work/screen.xwd" "$1" "$2"; }
expect_pixel() { # <x> <y> <colour> <what>
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || { echo "$4: the screen shows $got at $1,$2, not $3"; exit 1; }
}

"$program" window "$status" "$work/done" &
pid=$!
wait_for "^shown "
read -r _ left top right bottom below background bar < <(grep "^shown " "$status")
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
middle=$(((top + bottom) / 2))
expect_pixel "$left" "$top" "$below" "the cut corner"
expect_pixel $((right - 1)) "$top" "$below" "the cut top right corner"
expect_pixel $(((left + right) / 2)) $((top + 3)) "$background" "the window's margin"
expect_pixel $((left + 20)) "$middle" "$bar" "the bar's start"
# 62.5 % of the inner width: the bar ends short of the right, past the middle.
expect_pixel $(((left + right) / 2 + 20)) "$middle" "$bar" "the bar past the middle"
expect_pixel $((right - 20)) "$middle" "$background" "the rest of the window"
save_screen progress-window $((left - 30)) $((top - 30)) $((right - left + 60)) $((bottom - top + 60))
touch "$work/done"
wait_for "^closed "
grep -qx "closed 1" "$status" || { echo "the owner was not enabled again"; exit 1; }
wait "$pid"
pid=

: >"$status"
"$program" dialog "$status" 1 &
pid=$!
wait_for "^shown "
read -r _ sx sy left top right bottom < <(grep "^shown " "$status")
sleep 0.5
save_screen multi-task-progress $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))
cp "$SCREENS_DIR/multi-task-progress.png" "$SCREENS_DIR/progress.png"
xdotool mousemove "$sx" "$sy" click 1
wait_for "^stop-disabled"
wait_for "^worker-stopped"
wait_for "^closable "
read -r _ cx cy < <(grep "^closable " "$status")
sleep 0.3
xdotool mousemove "$cx" "$cy" click 1
wait_for "^result "
grep -qx "result 2" "$status" || { echo "Close gave:"; grep "^result" "$status"; exit 1; }
wait "$pid"
pid=

: >"$status"
"$program" dialog "$status" 0 &
pid=$!
wait_for "^shown "
read -r _ sx sy _ < <(grep "^shown " "$status")
sleep 0.3
xdotool mousemove "$sx" "$sy" click 1
wait_for "^stop-disabled"
wait_for "^result "
grep -qx "result 1" "$status" || { echo "Stop without errors gave:"; grep "^result" "$status"; exit 1; }
wait "$pid"
pid=
echo "X11 progress check passed"
