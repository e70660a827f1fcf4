#!/usr/bin/env bash
# Inside a virtual X screen: Add Folder in the batch dialog on a folder of six files, four of
# which the list cannot take (a CMYK JPEG, a TIFF cut in half, a text file and an empty file
# named .jpg). One message names the four with their reasons; it is kept as
# screens/batch-left-out.png, Enter closes it and the list holds the other two.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data
mkdir -p "$MORVANE_DATA_DIR"
"$program" run "$status" "$work/mixed" &
pid=$!
wait_for "^add-folder "
read -r _ ax ay < <(grep "^add-folder " "$status")
sleep 0.5
xdotool mousemove "$ax" "$ay" click 1
wait_for "^message "
read -r _ left top right bottom < <(grep "^message " "$status")
sleep 0.5
save_screen batch-left-out $((left - 10)) $((top - 10)) $((right - left + 20)) $((bottom - top + 20))
xdotool key Return
wait_for "^listed "
grep -q "^listed 2$" "$status" || { echo "the list holds: $(grep '^listed' "$status")"; exit 1; }
xdotool key Escape
wait_for "^result "
wait "$pid"
pid=
echo "X11 batch left-out check passed"
