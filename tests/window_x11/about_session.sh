#!/usr/bin/env bash
# Inside a virtual X screen: the about box, the product picture without a frame with its
# version and rights lines, is kept as screens/about.png, and a click on its picture closes it.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ left top right bottom < <(grep "^shown " "$status")
[ $((right - left)) -ge 409 ] || { echo "the box is $((right - left)) wide"; exit 1; }
sleep 0.5
save_screen about $((left - 10)) $((top - 10)) $((right - left + 20)) $((bottom - top + 20))
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
wait_for "^closed"
grep -q "^closed 1" "$status" || { echo "the box ended with:"; grep "^closed" "$status"; exit 1; }
wait "$pid"
pid=
echo "X11 about check passed"
