#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: the face list with three faces of the photo, the
# current one framed in the cell colour, and two previous/next strips, the second made in the last
# step. The gap between the second strip's buttons shows the panel colour, as xwd reads the
# screen; an xdotool click on its save-as button must send the main window command 103 and
# leave the application in step 4. The screen is kept as screens/prev-next-panel.png and the
# face list as screens/face-list.png.
set -euo pipefail
program=$1
photo=$2
pixels=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ dpi x y panel_colour gap_x < <(grep "^ready " "$status")
[ "$dpi" = 144 ] || { echo "the strips are at $dpi DPI, not 144"; exit 1; }
sleep 0.5

xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$gap_x" "$y")
[ "$got" = "$panel_colour" ] || { echo "the gap at $gap_x,$y is $got, not the panel colour $panel_colour"; exit 1; }
got=$("$pixels" pixel "$work/screen.xwd" "$x" "$y")
[ "$got" != "$panel_colour" ] || { echo "no button drawn at $x,$y"; exit 1; }
wait_for "^faces "
read -r _ fx fy frame_colour < <(grep "^faces " "$status")
got=$("$pixels" pixel "$work/screen.xwd" "$fx" "$fy")
[ "$got" = "$frame_colour" ] || { echo "the current face's frame at $fx,$fy is $got, not $frame_colour"; exit 1; }
save_screen prev-next-panel 0 0 800 420
save_screen face-list 0 0 140 420

xdotool mousemove "$x" "$y"
sleep 0.2
xdotool click 1
wait_for "^command 103 "
line=$(grep "^command 103 " "$status" | head -1)
[ "$line" = "command 103 step 4" ] || { echo "save as came as '$line'"; exit 1; }
[ "$(grep -c '^command 103 ' "$status")" = 1 ] || { echo "save as was sent more than once"; exit 1; }

xdotool key q
wait "$pid"
pid=
echo "X11 previous/next check passed"
