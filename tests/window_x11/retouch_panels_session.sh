#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: a make-over page shows the eye panel in its open
# section; xdotool drags the sharpen slider to the right and lets go. The panel must push
# exactly one undo step, with both eyes at the new value. The right panel is kept as
# screens/retouch-panels.png; then all six make-over panels side by side as
# screens/makeover-panels.png.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ x y width left panel_width < <(grep "^ready " "$status")
sleep 0.3

xdotool mousemove "$x" "$y"
sleep 0.1
xdotool mousedown 1
sleep 0.1
xdotool mousemove $((x + width / 6)) "$y"
sleep 0.1
xdotool mousemove $((x + width / 3)) "$y"
sleep 0.1
xdotool mouseup 1
wait_for "^snapshot "
read -r _ l r < <(grep "^snapshot " "$status" | tail -1)
[ "$l" -gt 0 ] && [ "$l" = "$r" ] || { echo "the drag pushed the eyes at $l and $r, not one value above 0"; exit 1; }
xdotool mousemove $((left + 10)) 650
sleep 0.3
count=$(grep -c "^snapshot " "$status")
[ "$count" = 1 ] || { echo "$count undo steps, not 1"; exit 1; }

save_screen retouch-panels "$left" 0 "$panel_width" 700

xdotool key g
wait_for "^gallery"
sleep 0.3
save_screen makeover-panels 0 0 1380 990
xdotool key q
wait "$pid"
pid=
echo "X11 retouch panels check passed"
