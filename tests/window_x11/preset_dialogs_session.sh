#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: the preset dialogs with the program's English texts.
# Each is kept in the screens folder and then worked from the keyboard as a user does:
# the name dialog (text-input.png, and text-input-list.png with its list dropped) takes a
# typed name; the groups dialog (create-preset.png) gives every group on Enter; the
# management dialog over three presets (presets-manage.png) closes on Escape. Exporting a
# preset with no export folder yet proposes "Soft Glow.mvqp" in the home folder in our own
# file dialog (preset-export.png); the bare name typed over it writes "Soft Glow.mvqp" there.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

# save <name> [<extra height below>]: the dialog's window with a little room around it.
save() {
    read -r _ left top right bottom < <(grep "^shown " "$status")
    save_screen "$1" $((left - 12)) $((top - 12)) $((right - left + 24)) $((bottom - top + 24 + ${2:-0}))
}
finish() {
    wait_for "^result "
    grep -qx "$1" "$status" || { echo "expected '$1', the program said:"; cat "$status"; exit 1; }
    wait "$pid"
    pid=
    : >"$status"
}

"$program" text-input "$status" &
pid=$!
wait_for "^shown "
sleep 0.5
save text-input
xdotool key F4
sleep 0.5
save text-input-list 90
xdotool key Escape
sleep 0.2
xdotool key Home shift+End
xdotool type --delay 30 "Evening glow"
sleep 0.2
xdotool key Return
finish "result 1 Evening glow"

"$program" create "$status" &
pid=$!
wait_for "^shown "
sleep 0.5
save create-preset
xdotool key Return
finish "result 1 55"

mkdir -p "$work/presets"
"$program" manage "$status" "$work/presets" &
pid=$!
wait_for "^shown "
sleep 0.5
save presets-manage
xdotool key Escape
finish "result 2 3"
mkdir -p "$work/home" "$work/running" "$work/no-zenity" "$work/export-presets"
(cd "$work/running" && HOME="$work/home" PATH="$work/no-zenity" exec "$program" export "$status" "$work/export-presets") &
pid=$!
wait_for "^asking"
dialog=$(wait_until window_shown '^Export Presets$') || { echo "no export dialog"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 40)) $((Y + 10))
wait_for_focus "$dialog" Edit
save_screen preset-export "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool type --delay 20 "Soft Glow"
xdotool key Return
# The report of the export, answered from the keyboard.
box=$(wait_until window_shown 'Morvane$') || { echo "no report of the export"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + 40)) $((Y + 10))
sleep 0.3
xdotool key Return
finish "result 1 $work/home"
[ -s "$work/home/Soft Glow.mvqp" ] || { echo "no Soft Glow.mvqp in the home"; ls -la "$work/home"; exit 1; }
[ -z "$(ls -A "$work/running")" ] || { echo "written where the program runs"; exit 1; }
echo "X11 preset dialogs check passed"
