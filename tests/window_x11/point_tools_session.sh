#!/usr/bin/env bash
# Inside a virtual X screen: the astronaut's fitted face points at 4:1; an xdotool drag of a
# left eyebrow point moves the whole eyebrow, and the pointer then rests on the right eyebrow
# (screens/face_points.png). Then the photo at 1:4 with the key point tool and the magnifier:
# three clicks place three key points, and the loupe follows the pointer to the fourth
# (screens/key_points.png).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/screens.sh"

"$program" faces "$status" "$photo" &
pid=$!
wait_for "^ready"
read -r _ brow other < <(grep "^ready" "$status")
bx=${brow%,*}; by=${brow#*,}
sleep 0.5
# 4:1, so (+48, -32) on the screen is (+12, -8) in the photo.
xdotool mousemove "$bx" "$by"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove $((bx + 12 * step)) $((by - 8 * step))
    sleep 0.1
done
xdotool mouseup 1
wait_for "^dragged 12,-8 whole"
xdotool mousemove "${other%,*}" "${other#*,}"
sleep 0.8
save_screen face_points 100 100 560 540
xdotool key q
wait "$pid"
pid=

: >"$status"
"$program" keys "$status" "$photo" &
pid=$!
wait_for "^ready"
read -r _ first second third fourth < <(grep "^ready" "$status")
sleep 0.5
count=0
for at in "$first" "$second" "$third"; do
    xdotool mousemove "${at%,*}" "${at#*,}"
    sleep 0.3
    xdotool click 1
    count=$((count + 1))
    wait_for "^placed $count"
done
xdotool mousemove "${fourth%,*}" "${fourth#*,}"
sleep 0.8
save_screen key_points 100 100 560 540
xdotool key q
wait "$pid"
pid=
echo "X11 point tools check passed"
