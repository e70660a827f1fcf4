#!/usr/bin/env bash
# Inside a virtual X screen: an xdotool drag across the left view paints the brush's mask
# along the way (the pointer positions come through the X11 pointer feed), two clicks in the
# right view add two blemish spots and a drag from clear skin adds a third with its source
# pulled away (link and arrow). The screen is kept as screens/blemish_brush.png. The host's
# client area starts at screen (100, 100); the left view at (108, 108), the right at (556, 108).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/screens.sh"

"$program" run "$status" "$photo" &
pid=$!

wait_for "^ready"
sleep 0.5
# The brush: a press, a pause for the pointer feed to start, then a drag along row 220 to
# x = 360. The moves are relative: the virtual server's absolute test moves make no raw motion
# events, which is what the pointer feed reads.
xdotool mousemove $((108 + 80)) $((108 + 220))
sleep 0.2
xdotool mousedown 1
sleep 0.4
for step in $(seq 1 14); do
    xdotool mousemove_relative -- 20 $(((step % 2) * 4 - 2))
    sleep 0.02
done
xdotool mouseup 1
wait_for "^stroke \([0-9]*\)/\1$"

# The blemish tool: two clicks on the cheeks, then a drag from the chin pulls a source away.
xdotool mousemove $((556 + 190)) $((108 + 150))
sleep 0.2
xdotool click 1
wait_for "^spots 1"
xdotool mousemove $((556 + 265)) $((108 + 145))
sleep 0.2
xdotool click 1
wait_for "^spots 2"
xdotool mousemove $((556 + 230)) $((108 + 210))
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((556 + 230 + 12 * step)) $((108 + 210 + 9 * step))
    sleep 0.05
done
xdotool mouseup 1
wait_for "^spots 3"
# Rest the pointer inside the right view, away from the spots, so the overlay shows.
xdotool mousemove $((556 + 120)) $((108 + 380))
sleep 0.8
save_screen blemish_brush 100 100 900 460
xdotool key q
wait "$pid"
pid=
echo "X11 blemish and brush check passed"
