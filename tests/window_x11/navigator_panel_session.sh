#!/usr/bin/env bash
# Inside a virtual X screen: a photo at 2:1 beside the navigator section. The section's small
# copy shows after its refresh delay; an xdotool click on the section's "1:1" button sets the
# main view to one-to-one. The screen is kept as screens/navigator-panel.png.
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ x y < <(grep "^ready " "$status")
wait_for "^small "
wait_for "^view 3 7"
sleep 0.3
xdotool mousemove "$x" "$y" click 1
wait_for "^view 2 "
sleep 0.6
save_screen navigator-panel 100 100 860 460

xdotool mousemove 300 300 key q
wait "$pid" 2>/dev/null || true
pid=
echo "X11 navigator panel check passed"
