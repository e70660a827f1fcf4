#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, retouched in the
# make-over step (the red-eye key), saves a copy 200 pixels wide through Ctrl+Shift+S and
# "Save as copy": the title keeps its "*", and the window's close request asks about the
# unsaved changes (kept as screens/unsaved-after-copy.png); Cancel keeps the photo open.
# File > Close asks the same question (screens/file-close-question.png); No closes the photo
# without writing it, and the close request then ends the program with status 0, asking
# nothing.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=unsaved-question-failed

use_data_folder
mkdir -p "$work/no-zenity"
cp "$photo" "$work/portrait.png" && chmod u+w "$work/portrait.png"
before=$(md5sum <"$work/portrait.png")

title_now() { xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | grep -v 'Morvane$' | head -1 || true; }
# wait_title <pattern>: waits for the main window's title to end as the pattern says.
title_ends() { grep -q -- "$1\$" <<<"$(title_now)"; }
wait_title() {
    wait_until title_ends "$1" && return 0
    save_screen unsaved-question-failed
    echo "the title is '$(title_now)', not '...$1'"
    exit 1
}
# Keys go to the window under the pointer (there is no window manager): rest it on the window.
point_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    sleep 0.3
}

# Our own file dialog (no zenity on the PATH).
(PATH="$work/no-zenity" exec "$program" "$work/portrait.png") &
pid=$!
wait_title ' - portrait.png'
window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
wait_for_face_points "$markers" "$work/screen.xwd"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
open_menu alt+e
xdotool key Up Up Up Return
# The red-eye key works once the make-over step is shown; it marks the photo modified.
red_eye_key_took() {
    sleep 1
    xdotool key e
    sleep 0.5
    title_ends ' - portrait.png\*'
}
wait_until red_eye_key_took || true
wait_title ' - portrait.png\*'

xdotool key --clearmodifiers ctrl+shift+s
options=$(find_window '^Save Options$')
sleep 0.5
# The width field, at its place in the dialog at 96 DPI; a new width leaves only Save as copy,
# which Return presses.
eval "$(xdotool getwindowgeometry --shell "$options")"
xdotool mousemove $((X + 498)) $((Y + 35)) click --repeat 2 1
wait_for_focus_under_pointer Edit
xdotool type --delay 50 200
sleep 0.3
xdotool key Return
dialog=$(find_window '^Save As$')
sleep 0.5
point_at "$dialog"
wait_for_focus "$dialog" Edit
xdotool type --delay 20 "portrait-small"
xdotool key Return
wait_until file_written "$work/portrait-small.jpg" || true
[ -s "$work/portrait-small.jpg" ] || { save_screen unsaved-question-failed; echo "no portrait-small.jpg"; exit 1; }
size=$(jpeg_size "$work/portrait-small.jpg")
[ "$size" = "200 200" ] || { echo "the copy is $size, not 200 200"; exit 1; }
sleep 0.5
title=$(title_now)
grep -q -- ' - portrait.png\*$' <<<"$title" || { echo "after the copy the title is '$title'"; exit 1; }

# The close request asks; Cancel keeps the photo and its changes.
"$closer" close "$title"
box=$(find_window '^MV Morvane$')
sleep 0.5
save_screen unsaved-after-copy
point_at "$box"
xdotool key Escape
wait_for_no_window '^MV Morvane$'
sleep 1 # time for a wrong end to show
kill -0 "$pid" 2>/dev/null || { echo "Cancel ended the program"; exit 1; }
wait_title ' - portrait.png\*'

# File > Close (the fifth entry) asks the same; No closes the photo unsaved.
point_at "$window"
open_menu alt+f
xdotool key Down Down Down Down Down Return
box=$(find_window '^MV Morvane$')
sleep 0.5
save_screen file-close-question
point_at "$box"
xdotool key Tab
sleep 0.2
xdotool key Return
wait_title '6\.0\.1\[64-bit\]'
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "No wrote the photo"; exit 1; }

"$closer" close "$(title_now)"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 unsaved question check passed"
