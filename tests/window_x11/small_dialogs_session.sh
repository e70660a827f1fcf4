#!/usr/bin/env bash
# Inside a virtual X screen: the resize, capture-time, metadata-edit and share dialogs one after
# the other, each kept as screens/<dialog>.png and closed with Escape.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

for dialog in resize capture-time metadata-edit share; do
    : >"$status"
    "$program" run "$status" "$dialog" &
    pid=$!
    wait_for "^shown "
    read -r _ left top right bottom < <(grep "^shown " "$status")
    sleep 0.5
    save_screen "$dialog" $((left - 10)) $((top - 10)) $((right - left + 20)) $((bottom - top + 20))
    xdotool key Escape
    wait_for "^closed"
    grep -q "^closed 2" "$status" || { echo "$dialog ended with:"; grep "^closed" "$status"; exit 1; }
    wait "$pid"
    pid=
done
echo "X11 small dialogs check passed"
