#!/usr/bin/env bash
# Inside a virtual X screen: the batch dialog opened through the program's batch entry with the
# astronaut and the coffee cup. xdotool chooses the adjustment preset and types the output
# folder, which enables Start; the dialog is kept as screens/batch-dialog.png. Start retouches
# the astronaut into the folder, sets the coffee cup aside into the no-face folder, and the
# progress dialog closes by itself. A second Start finds the astronaut's target there: the
# overwrite question is kept as screens/batch-overwrite.png, and Skip leaves the file alone;
# the output format's options are kept as screens/batch-format.png.
# With a fourth argument (a name suffix) the screens are kept under names ending in it; on any
# screen the dialog lies wholly inside it.
set -euo pipefail
program=$1
preset=$2
photos=$3
suffix=${4:-}
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data
mkdir -p "$work/in" "$work/out" "$work/noface" "$MORVANE_DATA_DIR"
cp "$photos/astronaut.png" "$photos/coffee.png" "$work/in/"

"$program" run "$status" "$preset" "$work/out" "$work/noface" "$work/in/astronaut.png" "$work/in/coffee.png" &
pid=$!
wait_for "^dialog "
read -r _ left top right bottom < <(grep "^dialog " "$status")
read -r _ ex ey < <(grep "^effect " "$status")
read -r _ ix iy < <(grep "^effect-item " "$status")
read -r _ fx fy < <(grep "^folder " "$status")
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt "$screen_width" ] || [ "$bottom" -gt "$screen_height" ]; then
    echo "the dialog ($left, $top)-($right, $bottom) leaves the ${screen_width}x$screen_height screen"
    exit 1
fi
sleep 0.5
grep -q "^start .* 0$" "$status" || { echo "Start was enabled before a preset and a folder"; cat "$status"; exit 1; }

# The adjustment preset: open the list, take the entry below "<None>".
click_to_open "$ex" "$ey"
xdotool mousemove "$ix" "$iy" click 1
sleep 0.3
xdotool mousemove "$fx" "$fy" click 1
wait_for_focus_under_pointer Edit
xdotool type --delay 20 "$work/out"
wait_for "^start .* 1$"
sleep 0.5
save_screen "batch-dialog$suffix" "$left" "$top" $((right - left)) $((bottom - top))
[ -n "$suffix" ] || cp "$SCREENS_DIR/batch-dialog.png" "$SCREENS_DIR/batch_dialog.png"

read -r _ sx sy _ < <(grep "^start .* 1$" "$status" | tail -1)
xdotool mousemove "$sx" "$sy" click 1
wait_for "^progress"
wait_for "^finished"
[ "$(ls "$work/out")" = "astronaut.jpg" ] || { echo "written: $(ls "$work/out" | tr '\n' ' ')"; exit 1; }
[ "$(ls "$work/noface")" = "coffee.png" ] || { echo "set aside: $(ls "$work/noface" | tr '\n' ' ')"; exit 1; }
cmp -s "$work/in/coffee.png" "$work/noface/coffee.png" || { echo "the set-aside copy differs"; exit 1; }

# Again: the astronaut's target exists now.
before=$(stat -c %Y "$work/out/astronaut.jpg")
rm "$work/noface/coffee.png"
xdotool mousemove "$sx" "$sy" click 1
wait_for "^overwrite "
read -r _ oleft otop oright obottom < <(grep "^overwrite " "$status")
read -r _ kx ky < <(grep "^skip " "$status")
sleep 0.5
save_screen "batch-overwrite$suffix" $((oleft - 10)) $((otop - 10)) $((oright - oleft + 20)) $((obottom - otop + 20))
xdotool mousemove "$kx" "$ky" click 1
wait_for_count "^finished" 2 # the second run's end
[ "$(stat -c %Y "$work/out/astronaut.jpg")" = "$before" ] || { echo "Skip replaced the astronaut"; exit 1; }

# The output format's options, kept as screens/batch-format.png; Escape closes them.
read -r _ ox oy < <(grep "^options " "$status")
xdotool mousemove "$ox" "$oy" click 1
wait_for "^format "
read -r _ gleft gtop gright gbottom < <(grep "^format " "$status")
sleep 0.5
save_screen "batch-format$suffix" $((gleft - 10)) $((gtop - 10)) $((gright - gleft + 20)) $((gbottom - gtop + 20))
xdotool key Escape
sleep 0.5

xdotool key Escape
wait_for "^result "
wait "$pid"
pid=
echo "X11 batch dialog check passed"
