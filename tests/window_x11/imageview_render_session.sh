#!/usr/bin/env bash
# Inside a virtual X screen: a photo in an image view at 2:1 beside its navigator view with
# the frame of the shown part; a click in the navigator view's lower right centres the main
# view there. The screen is kept as screens/image-view.png; then 'r' closes the photo in the
# main view and shows its negative, kept as screens/image-view-reopened.png. The host's client area starts at
# screen (100, 100).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!

wait_for "^ready"
sleep 0.5
# The navigator view sits at (528, 8) in the host, 224 × 224, the photo fitted at (10, 10)
# as 204 × 204; three quarters across and down is image point (384, 384).
xdotool mousemove $((100 + 528 + 10 + 153)) $((100 + 8 + 10 + 153))
sleep 0.2
xdotool click 1
wait_for "^centred 38[0-9],38[0-9]"
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
save_screen image-view 100 100 760 440
xdotool key r
wait_for "^reopened"
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
save_screen image-view-reopened 100 100 760 440
xdotool mousemove $((100 + 200)) $((100 + 200))
sleep 0.2
xdotool key q
wait "$pid"
pid=
echo "X11 image view rendering check passed"
