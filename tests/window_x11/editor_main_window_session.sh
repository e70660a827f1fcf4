#!/usr/bin/env bash
# Inside a virtual X screen: the editor's main window, empty, with its menu bar. F10 opens the
# File menu (kept with the window as screens/editor-main-window.png), Escape closes it, a click
# on the Help title opens Help, and Down and Return choose its first item, Help (command 400).
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ left top right bottom bar < <(grep "^shown " "$status")
[ "$bar" -gt 10 ] || { echo "the menu bar is $bar high"; exit 1; }
read -r _ _ help_left help_right < <(grep "^title 3 " "$status")
xdotool mousemove $(((left + right) / 2)) $(((top + bottom) / 2))
sleep 0.3
xdotool key F10
wait_for "^popup 0"
sleep 0.4
save_screen editor-main-window $((left - 10)) $((top - bar - 10)) $((right - left + 20)) $((bottom - top + bar + 20))
xdotool key Escape
sleep 0.3
xdotool mousemove $(((help_left + help_right) / 2)) $((top - bar / 2)) click 1
wait_for "^popup 3"
sleep 0.2
xdotool key Down key Return
wait_for "^done"
grep -q "^command 400" "$status" || { echo "the program said:"; cat "$status"; exit 1; }
wait "$pid"
pid=
echo "X11 editor main window check passed"
