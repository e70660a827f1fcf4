#!/usr/bin/env bash
# Inside a virtual X screen: the save options dialog as Save As brings it back after its file
# dialog was cancelled. PNG chosen in the format list and Save clicked, the dialog comes back on
# the options handed back with PNG chosen and neither the quality row nor the compression row
# shown, as PNG has neither; its screen is kept as screens/save-options-png-again.png, and
# Cancel ends it.
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

cp "$photo" "$work/astronaut.png"
"$program" again "$status" "$work/astronaut.png" &
pid=$!
wait_for "^shown "
read -r _ _ _ _ _ fx fy px py sx sy < <(grep "^shown " "$status")
sleep 0.5
# The list drops down under the click; PNG is its third entry.
xdotool mousemove "$fx" "$fy" click 1
sleep 0.3
xdotool mousemove "$px" "$py" click 1
sleep 0.3
xdotool mousemove "$sx" "$sy" click 1
wait_for "^first "
read -r _ code format < <(grep "^first " "$status")
[ "$code" = 1018 ] || { echo "the first dialog ended with $code"; exit 1; }
[ "$format" = 2 ] || { echo "the format chosen is $format, not PNG"; exit 1; }

wait_until status_counts "^shown " 2 || true
[ "$(grep -c "^shown " "$status")" -ge 2 ] || { echo "the dialog did not come back"; cat "$status"; exit 1; }
read -r _ left top right bottom cx cy selected quality compression < <(grep "^shown " "$status" | tail -n 1)
sleep 0.5
save_screen save-options-png-again $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))
[ "$selected" = 2 ] || { echo "the format list shows entry $selected, not PNG"; exit 1; }
[ "$quality" = 0 ] || { echo "the quality row shows for PNG"; exit 1; }
[ "$compression" = 0 ] || { echo "the compression row shows for PNG"; exit 1; }
xdotool mousemove "$cx" "$cy" click 1
wait_for "^result "
read -r _ code < <(grep "^result " "$status")
[ "$code" = 2 ] || { echo "Cancel ended the dialog with $code"; exit 1; }
wait "$pid"
pid=
echo "X11 save options again check passed"
