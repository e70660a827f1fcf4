#!/usr/bin/env bash
# Inside a virtual X screen: starts the check program, reads its window back from the screen
# with xwd, clicks it with xdotool, and checks the colour changed and the DPI it reported.
set -euo pipefail
program=$1
source "$(dirname "$0")/session.sh"
unset MORVANE_DPI

"$program" run "$status" &
pid=$!
pixel() {
    xwd -root -silent >"$work/screen.xwd"
    "$program" pixel "$work/screen.xwd" "$1" "$2"
}
expect_pixel() {
    local got
    got=$(pixel "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "pixel $1,$2: expected $3, got $got"
        exit 1
    fi
}

wait_for "^painted ff0000"
grep -qx "dpi 144" "$status" || { echo "wrong DPI:"; cat "$status"; exit 1; }
expect_pixel 150 150 ff0000
expect_pixel 299 249 ff0000
[ "$(pixel 90 90)" != ff0000 ] || { echo "the window reaches outside its rectangle"; exit 1; }

xdotool mousemove 160 170 click 1
wait_for "^clicked 60,70"
wait_for "^painted 00ff00"
expect_pixel 150 150 00ff00

xdotool key q
wait "$pid"
pid=

# MORVANE_DPI wins over the screen, in steps of 24 and never below 96.
for pair in 130:120 100:96 50:96 200:192; do
    got=$(MORVANE_DPI=${pair%%:*} "$program" dpi)
    [ "$got" = "${pair##*:}" ] || { echo "MORVANE_DPI=${pair%%:*} gave $got"; exit 1; }
done
echo "X11 window check passed"
