#!/usr/bin/env bash
# Inside a virtual X screen: the batch dialog on two photos, one deep in folders of long names,
# with an adjustment preset that changes nothing; the deep one is deleted once it is listed.
# Start writes the other; the progress dialog stays open on its error list, whose row begins
# with the photo's name and the reason and then names the photo's path, cut at its end where
# the row is full (kept as screens/batch-failed-long-name.png); the pointer resting on the row
# shows its whole text in a tip (screens/batch-failed-tip.png); Close brings the dialog back.
set -euo pipefail
program=$1
preset=$2
photos=$3
pixels=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data
deep="$work/in/a folder of holiday photos from the summer by the sea/another folder of the second week"
deep="$deep/and one more folder whose name alone is long enough to fill a row of the list"
mkdir -p "$deep" "$work/out" "$work/noface" "$MORVANE_DATA_DIR"
cp "$photos/coffee.png" "$work/in/coffee.png"
cp "$photos/coffee.png" "$deep/the photo at the end of a long path.png"

"$program" run "$status" "$preset" "$work/out" "$work/noface" "$work/in/coffee.png" \
    "$deep/the photo at the end of a long path.png" &
pid=$!
wait_for "^dialog "
read -r _ ex ey < <(grep "^effect " "$status")
read -r _ ix iy < <(grep "^effect-item " "$status")
read -r _ fx fy < <(grep "^folder " "$status")
rm "$deep/the photo at the end of a long path.png"
sleep 0.5
# The adjustment preset: open the list, take the entry below "<None>"; then the folder.
xdotool mousemove "$ex" "$ey" click 1
sleep 0.4
xdotool mousemove "$ix" "$iy" click 1
sleep 0.3
xdotool mousemove "$fx" "$fy" click 1
wait_for_focus_under_pointer Edit
xdotool type --delay 20 "$work/out"
wait_for "^start .* 1$"
read -r _ sx sy _ < <(grep "^start .* 1$" "$status" | tail -1)
xdotool mousemove "$sx" "$sy" click 1
wait_for "^progress"
wait_for "^close "
read -r _ left top right bottom < <(grep "^errors " "$status")
read -r _ cx cy < <(grep "^close " "$status")
sleep 0.5
save_screen batch-failed-long-name $((left - 10)) $((top - 10)) $((right - left + 20)) $((bottom - top + 20))
read -r _ rx ry < <(grep "^error-row " "$status")
xdotool mousemove "$rx" "$ry"
wait_for "^tip "
read -r _ tl tt tr tb < <(grep "^tip " "$status")
# The tip's inside is white once the server has drawn it.
screen_reads() {
    xwd -root -silent >"$work/screen.xwd"
    [ "$("$pixels" pixel "$work/screen.xwd" "$1" "$2")" = ffffff ]
}
wait_until screen_reads $((tl + 3)) $((tt + 3)) || { echo "the row's tip is not on the screen"; exit 1; }
shot_left=$(( (tl < left ? tl : left) - 10 )); shot_top=$((top - 10))
shot_right=$(( (tr > right ? tr : right) + 10 )); shot_bottom=$(( (tb > bottom ? tb : bottom) + 10 ))
save_screen batch-failed-tip $shot_left $shot_top $((shot_right - shot_left)) $((shot_bottom - shot_top))
[ "$(ls "$work/out" | tr '\n' ' ')" = "coffee.jpg " ] || { echo "written: $(ls "$work/out" | tr '\n' ' ')"; exit 1; }
xdotool mousemove "$cx" "$cy" click 1
wait_for "^finished"
xdotool key Escape
wait_for "^result "
wait "$pid"
pid=
echo "X11 batch failed-row check passed"
