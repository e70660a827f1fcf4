#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: the preset strip over three reshape panels, with the
# red-eye and skin-mask panels beside them (kept as screens/reshape-panels.png). A click on
# Apply Preset opens the menu of presets, the default one marked (screens/preset-menu.png);
# Down twice and Return apply the second preset.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ x y < <(grep "^ready " "$status")
sleep 0.5
save_screen reshape-panels 0 0 640 420

xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 0.5
save_screen preset-menu 0 0 640 420
xdotool key Down Down Return
wait_for "^applied "
applied=$(grep "^applied " "$status" | cut -d' ' -f2-)
[ "$applied" = "Soft & Bright" ] || { echo "applied '$applied', not the second preset"; exit 1; }

xdotool mousemove 630 410
sleep 0.1
xdotool key q
wait "$pid"
pid=
echo "X11 reshape panels check passed"
