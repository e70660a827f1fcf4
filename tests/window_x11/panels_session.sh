#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: drags the inner edge of a resizable left panel (200 to
# 400 px wide at 96 DPI) far to the left with xdotool. The panel must stop at 300 px, with its
# dark edge strip there and the main window's colour beyond it, as xwd reads the screen. The
# screen is kept as screens/panels.png.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
pixel() { "$pixels" pixel "$work/screen.xwd" "$1" "$2"; }

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ edge dpi edge_colour host_colour panel_colour < <(grep "^ready " "$status")
[ "$dpi" = 144 ] || { echo "the panels are at $dpi DPI, not 144"; exit 1; }
[ "$edge" = 450 ] || { echo "the left panel starts $edge px wide, not 450"; exit 1; }
sleep 0.5

y=300
xdotool mousemove $((edge - 3)) $y
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove 200 $y
sleep 0.2
xdotool mousemove 50 $y
sleep 0.2
xdotool mouseup 1
wait_for "^width "
width=$(grep "^width " "$status" | tail -1 | cut -d' ' -f2)
[ "$width" = 300 ] || { echo "the drag left the panel $width px wide, not 300"; exit 1; }
sleep 0.5

xwd -root -silent >"$work/screen.xwd"
for x in 297 299; do
    got=$(pixel $x $y)
    [ "$got" = "$edge_colour" ] || { echo "pixel $x,$y is $got, not the edge colour $edge_colour"; exit 1; }
done
for x in 300 320; do
    got=$(pixel $x $y)
    [ "$got" = "$host_colour" ] || { echo "pixel $x,$y is $got, not the main window's colour $host_colour"; exit 1; }
done
got=$(pixel 150 $y)
[ "$got" = "$panel_colour" ] || { echo "pixel 150,$y is $got, not the panel colour $panel_colour"; exit 1; }
save_screen panels 0 0 1000 700

xdotool key q
wait "$pid"
pid=
echo "X11 panels check passed"
