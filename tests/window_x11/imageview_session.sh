#!/usr/bin/env bash
# Inside a virtual X screen: drags in the image view check with xdotool and reads what the
# view's tool saw. The view's client area starts at screen (100, 100).
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!

wait_for "^ready"
sleep 0.3
# A drag that leaves the window and is released outside it ends in the view.
xdotool mousemove 200 200
sleep 0.2
xdotool mousedown 1
xdotool mousemove 260 240
wait_for "^begin 100,100"
xdotool mousemove 700 600
wait_for "^move 600,500"
xdotool mouseup 1
wait_for "^end 600,500"

# With space held the view keeps the capture after the release: a move outside the window,
# no button held, still reaches it.
xdotool mousemove 200 200
sleep 0.2
xdotool keydown space
wait_for "^original shown"
# On an idle machine a press that follows the space key at once can lose its drag outside the
# window; a person's hand is never that quick, so the check leaves it a moment.
sleep 0.3
xdotool mousedown 1
xdotool mousemove 250 250
# The press has reached the view (and its capture taken) before the pointer leaves the window.
wait_for "^move 150,150"
xdotool mousemove 720 620
xdotool mouseup 1
wait_for "^end 620,520"
xdotool mousemove 650 560
wait_for "^move 550,460"
xdotool mousemove 200 200
sleep 0.2
xdotool keyup space
xdotool key q
wait "$pid"
pid=
echo "X11 image view drag check passed"
