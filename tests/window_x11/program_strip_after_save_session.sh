#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a photo in a folder of its own, which the photo
# browser's strip shows with the photo marked and selected. Save As "portrait-retouched" beside
# it: the strip marks and selects the new file at once (kept as
# screens/strip-after-save-as.png). Save As into another folder: the strip goes there and marks
# the file written (screens/strip-after-save-as-elsewhere.png).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=strip-after-save-as-failed

use_data_folder
mkdir -p "$work/photos" "$work/other" "$work/no-zenity"
cp "$photo" "$work/photos/portrait.png" && chmod u+w "$work/photos/portrait.png"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
# save_as <text typed over the proposal> <caption's end>: Save As (the tool bar's button, the
# second disk; a click reaches the window whatever has the keyboard after a dialog) through
# the save options and our own file dialog, until the caption names the file written.
save_as() {
    focus "$window"
    xdotool mousemove $((X + 131)) $((Y + 73)) click 1
    focus "$(find_window '^Save Options$')"
    xdotool key Return
    local dialog
    dialog=$(find_window '^Save As$')
    focus "$dialog"
    wait_for_focus "$dialog" Edit
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    wait_until caption_ends "$2" && return 0
    save_screen "$failed_screen"
    echo "the caption '$(xdotool getwindowname "$window")' never named '$2'"
    exit 1
}
caption_ends() { xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$1\$"; }
# keep_strip <screen name>: the bottom panel, once the new file's thumbnail had a moment to come.
keep_strip() {
    sleep 2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    save_screen "$1" "$X" $((Y + HEIGHT - 230)) "$WIDTH" 230
}

(cd "$work" && PATH="$work/no-zenity" exec "$program" "$work/photos/portrait.png") &
pid=$!
window=$(find_window ' - portrait.png$')
sleep 1

save_as "portrait-retouched" " - portrait-retouched.jpg"
[ -s "$work/photos/portrait-retouched.jpg" ] || { echo "nothing written beside the photo"; ls -la "$work/photos"; exit 1; }
keep_strip strip-after-save-as

save_as "$work/other/moved" " - moved.jpg"
[ -s "$work/other/moved.jpg" ] || { echo "nothing written in the other folder"; ls -la "$work/other"; exit 1; }
keep_strip strip-after-save-as-elsewhere

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "X11 strip after save as check passed"
