#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: the key-point guide beside the face-point guide. The
# guide rectangle shows its grey and the first key point of the frontal strip lit, as xwd
# reads the screen; an xdotool click on the profile button switches the face type, and the
# profile strip then lights its first point. The screen is kept as screens/guide-panels.png.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

# A lit point: strong red and green, little blue.
is_lit() {
    local hex=$1
    [ $((16#${hex:0:2})) -ge 200 ] && [ $((16#${hex:2:2})) -ge 180 ] && [ $((16#${hex:4:2})) -le 140 ]
}

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ dpi lit_x lit_y gx gy guide_colour px py plx ply < <(grep "^ready " "$status")
[ "$dpi" = 144 ] || { echo "the guides are at $dpi DPI, not 144"; exit 1; }
sleep 0.5

xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$gx" "$gy")
[ "$got" = "$guide_colour" ] || { echo "the guide rectangle at $gx,$gy is $got, not $guide_colour"; exit 1; }
got=$("$pixels" pixel "$work/screen.xwd" "$lit_x" "$lit_y")
is_lit "$got" || { echo "the first key point at $lit_x,$lit_y is $got, not lit"; exit 1; }
save_screen guide-panels 0 0 1000 980

xdotool mousemove "$px" "$py"
sleep 0.2
xdotool click 1
wait_for "^face type 1 "
sleep 0.3
xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$plx" "$ply")
is_lit "$got" || { echo "the profile's first point at $plx,$ply is $got, not lit"; exit 1; }
save_screen guide-panels-profile 0 0 500 980

xdotool key q
wait "$pid"
pid=
echo "X11 guide panels check passed"
