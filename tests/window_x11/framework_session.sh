#!/usr/bin/env bash
# Inside a virtual X screen: starts the framework window check, reads the window back from
# the screen with xwd, clicks it with xdotool, and checks the scheme colour changed.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!

painted() { grep "^painted " "$status" 2>/dev/null | tail -1 | cut -d' ' -f2; }
screen_pixel() {
    xwd -root -silent >"$work/screen.xwd"
    "$pixels" pixel "$work/screen.xwd" "$1" "$2"
}

# What the window painted reaches the screen once the server has drawn it.
screen_shows() {
    got=$(screen_pixel 150 150)
    [ "$got" = "$1" ]
}
wait_for "^painted "
first=$(painted)
wait_until screen_shows "$first" || true
[ "$got" = "$first" ] || { echo "screen shows $got, the window painted $first"; exit 1; }

xdotool mousemove 160 170 click 1
wait_for "^clicked 60,70"
painted_other() { [ "$(painted)" != "$first" ]; }
wait_until painted_other || true
second=$(painted)
[ "$second" != "$first" ] || { echo "the click did not change the colour"; exit 1; }
wait_until screen_shows "$second" || true
[ "$got" = "$second" ] || { echo "screen shows $got after the click, the window painted $second"; exit 1; }

xdotool key q
wait "$pid"
pid=
echo "X11 framework window check passed"
