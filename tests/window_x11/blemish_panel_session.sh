#!/usr/bin/env bash
# Inside a virtual X screen: the blemish panel beside a view of the photo shows the selected
# spot's size and opacity (radius 14 of a largest radius 25.6: size 69; opacity 55). The
# screen is kept as screens/blemish-panel.png. Dragging the size thumb to the right grows the
# selected spot along the size curve.
set -euo pipefail
program=$1
photo=$2
expected=69 # the size of radius 14 when the largest radius is 25.6
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/screens.sh"

"$program" run "$status" "$photo" &
pid=$!

wait_for "^thumb "
sleep 0.5
grep -q "^ready $expected 55$" "$status" || { echo "the panel shows:"; grep "^ready" "$status"; exit 1; }
# Rest the pointer inside the view (at screen 108, 108), away from the spots, so they show.
xdotool mousemove $((108 + 30)) $((108 + 400))
sleep 0.8
save_screen blemish-panel 100 100 780 460
read -r x y < <(grep "^thumb " "$status" | cut -d' ' -f2-)
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
for dx in 10 20 30 40; do
    sleep 0.1
    xdotool mousemove $((x + dx)) "$y"
done
sleep 0.2
xdotool mouseup 1
wait_for "^radius "
read -r radius size < <(grep "^radius " "$status" | tail -1 | cut -d' ' -f2-)
[ "$size" -gt "$expected" ] || { echo "the size went from $expected to $size"; exit 1; }
awk -v r="$radius" 'BEGIN { exit !(r > 14.0) }' || { echo "the spot's radius is $radius"; exit 1; }
save_screen blemish-panel-dragged 100 100 780 460
xdotool key q
wait "$pid"
pid=
echo "X11 blemish panel check passed"
