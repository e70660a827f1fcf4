#!/usr/bin/env bash
# Inside a virtual X screen: the batch dialog on two camera JPEGs whose maker notes would not
# fit the JPEG files saved, with an adjustment preset that changes nothing. Start writes both;
# the progress dialog closes by itself, as after a run without errors, and the run's one notice
# is told in a message box once the run has ended (kept as screens/batch-notice.png); OK
# brings the dialog back.
set -euo pipefail
program=$1
preset=$2
photos=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data
mkdir -p "$work/in" "$work/out" "$work/noface" "$MORVANE_DATA_DIR"
for name in a b; do
    cp "$photos/exif-maker-notes-near-segment-size.jpg" "$work/in/$name.jpg"
    chmod u+w "$work/in/$name.jpg"
done

"$program" run "$status" "$preset" "$work/out" "$work/noface" "$work/in/a.jpg" "$work/in/b.jpg" &
pid=$!
wait_for "^dialog "
read -r _ ex ey < <(grep "^effect " "$status")
read -r _ ix iy < <(grep "^effect-item " "$status")
read -r _ fx fy < <(grep "^folder " "$status")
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
wait_for "^message "
read -r _ mleft mtop mright mbottom < <(grep "^message " "$status")
read -r _ ox oy < <(grep "^ok " "$status")
sleep 0.5
save_screen batch-notice $((mleft - 10)) $((mtop - 10)) $((mright - mleft + 20)) $((mbottom - mtop + 20))
[ "$(ls "$work/out" | tr '\n' ' ')" = "a.jpg b.jpg " ] || { echo "written: $(ls "$work/out" | tr '\n' ' ')"; exit 1; }
xdotool mousemove "$ox" "$oy" click 1
wait_for "^finished"
[ "$(grep -c "^message " "$status")" -eq 1 ] || { echo "more than one message"; cat "$status"; exit 1; }
xdotool key Escape
wait_for "^result "
wait "$pid"
pid=
echo "X11 batch notice check passed"
