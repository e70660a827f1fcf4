#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: the top bar in the make-over step with three faces
# and a newer version known, the face list of the three faces cut from the photo and the
# key-point guide. The checked make-over tab shows its fill and the fitting tab the panel's
# colour, as xwd reads the screen, the logo is drawn and the first thumbnail shows the current
# face's frame. The bar is kept as screens/top-panel.png, the three panels together as
# screens/step-panels.png.
set -euo pipefail
program=$1
pixels=$2
photo=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ dpi x y checked_colour fx fy panel_colour marks < <(grep "^ready " "$status")
[ "$dpi" = 144 ] || { echo "the bar is at $dpi DPI, not 144"; exit 1; }
[ "$marks" = 10 ] || { echo "the make-over tab is not the one checked ($marks)"; exit 1; }
sleep 0.5

xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$x" "$y")
[ "$got" = "$checked_colour" ] || { echo "the checked tab at $x,$y is $got, not $checked_colour"; exit 1; }
got=$("$pixels" pixel "$work/screen.xwd" "$fx" "$fy")
[ "$got" = "$panel_colour" ] || { echo "the unchecked tab at $fx,$fy is $got, not the panel's $panel_colour"; exit 1; }
read -r _ lx ly < <(grep "^logo " "$status")
got=$("$pixels" pixel "$work/screen.xwd" "$lx" "$ly")
[ "$got" != "$panel_colour" ] || { echo "no logo drawn at $lx,$ly"; exit 1; }
read -r _ tx ty frame_colour < <(grep "^face " "$status")
got=$("$pixels" pixel "$work/screen.xwd" "$tx" "$ty")
[ "$got" = "$frame_colour" ] || { echo "the first thumbnail's frame at $tx,$ty is $got, not $frame_colour"; exit 1; }
save_screen top-panel 0 0 1400 120
save_screen step-panels 0 0 1400 860

# Keys go to the window under the pointer.
xdotool mousemove 1300 700
sleep 0.2
xdotool key q
wait "$pid"
pid=
echo "X11 top bar check passed"
