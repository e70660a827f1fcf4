#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, saved once (Ctrl+S),
# then retouched again in the make-over (E, the red-eye tool), turned right from its thumbnail's
# context menu in the photo browser. The open's question comes up while the file is still as it
# was (kept as screens/program-rotate-question.png), and Cancel keeps both: the document with
# its "*" and the file with its bytes. Turned right again, No lets the retouch go, the file turns
# and the document is read from it (no "*" in the caption, kept as
# screens/program-rotate-reopened.png); its face lies on its side, so the photo shows at fit for
# key points: the display area's bar checks Fit and its step button, unchecked, still names
# the step a click goes to (kept as screens/zoom-box-after-turn.png). Turned left without
# changes, nothing is asked and the face is found again; retouched and turned right once more,
# Yes saves the retouch over the file before it turns and reads it, asking nothing more.
# Ctrl+S then writes over it with no question, and a close request ends the program with
# status 0.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
compare=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=program-rotate-failed

use_data_folder
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
# wait_caption <pattern>: the main window's caption comes to match it.
caption_matches() { xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$1"; }
wait_caption() {
    wait_until caption_matches "$1" && return 0
    save_screen program-rotate-failed
    echo "the caption '$(xdotool getwindowname "$window")' never matched '$1'"
    exit 1
}
# red_eye_key_took: the red-eye key, pressed once the make-over step shows (after Next), has
# marked the photo modified.
red_eye_key_took() {
    sleep 1
    focus "$window"
    xdotool key e
    sleep 0.5
    caption_matches '\*$'
}
# wait_change <md5 before>: the photo's bytes change.
bytes_differ() { [ "$(md5sum <"$photo")" != "$1" ]; }
wait_change() {
    wait_until bytes_differ "$1" && return 0
    save_screen program-rotate-failed
    echo "the photo was not written: $2"
    exit 1
}
# turn <rows above the pointer>: the context menu of the photo's thumbnail (it opens upwards
# from the pointer), then the row that far above it.
turn() {
    click_to_open "$thumb_x" "$thumb_y" 3
    xdotool mousemove "$((thumb_x + 60))" "$((thumb_y - $1))" click 1
}

# The photo in a folder of its own, so that its cell is the strip's second.
mkdir -p "$work/photos"
cp "$photo" "$work/photos/portrait.png" && chmod u+w "$work/photos/portrait.png"
photo=$work/photos/portrait.png
"$program" "$photo" &
pid=$!
window=$(find_window ' - portrait.png$')
title=$(xdotool getwindowname "$window")
wait_for_face_points "$markers" "$work/screen.xwd"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The photo's cell is the second of the browser's strip along the bottom (the first goes up a
# level); the make-over's Next button sits at the right panel's foot.
thumb_x=$((X + 133))
thumb_y=$((Y + HEIGHT - 80))
next_x=$((X + WIDTH - 103))
next_y=$((Y + HEIGHT - 161))
# From the top: batch, separator, rotate left, rotate right, separator, show, delete, rename,
# open; the pointer below the last.
rotate_left=135
rotate_right=113

original=$(md5sum <"$photo")
focus "$window"
xdotool key --clearmodifiers ctrl+s
wait_change "$original" "the first Ctrl+S"
saved=$(md5sum <"$photo")

xdotool mousemove "$next_x" "$next_y" click 1
wait_until red_eye_key_took || true
wait_caption '\*$'

# ask <rows above the pointer>: the turn chosen from the menu brings up the question about the
# unsaved changes while the photo is as it was ($box is the question).
ask() {
    local before
    before=$(md5sum <"$photo")
    turn "$1"
    box=$(find_window 'Morvane$')
    [ "$(md5sum <"$photo")" = "$before" ] || { save_screen "$failed_screen"; echo "the photo turned before the question"; exit 1; }
}
# no_question: no message box comes up within a while.
no_question() {
    sleep 1.5
    if xdotool search --onlyvisible --name 'Morvane$' >/dev/null 2>&1; then
        save_screen "$failed_screen"
        echo "a question came up: $1"
        exit 1
    fi
}

ask "$rotate_right"
sleep 0.5
save_screen program-rotate-question
focus "$box"
xdotool key Escape # Cancel
sleep 1
wait_caption '\*$'
[ "$(md5sum <"$photo")" = "$saved" ] || { echo "Cancel left the photo turned"; exit 1; }

ask "$rotate_right"
sleep 0.5
focus "$box"
xdotool key Tab Return # No
wait_change "$saved" "turned right after No"
wait_caption ' - portrait.png$'
no_question "after No"
save_screen program-rotate-reopened
save_screen zoom-box-after-turn
turned=$(md5sum <"$photo")

# Back upright without changes: nothing asked, the face found again.
turn "$rotate_left"
wait_change "$turned" "turned left without changes"
no_question "turning a photo without changes"
wait_for_face_points "$markers" "$work/screen.xwd"
upright=$(md5sum <"$photo")
xdotool mousemove "$next_x" "$next_y" click 1
wait_until red_eye_key_took || true
wait_caption '\*$'

cp "$photo" "$work/upright.png"
ask "$rotate_right"
sleep 0.5
focus "$box"
xdotool key Return # Yes
# Saved (the retouch differs only round the face), then turned (the whole photo differs).
turned_whole() {
    read -r _ _ _ _ _ _ _ _ left top right bottom < <("$compare" "$work/upright.png" "$photo" || true) || true
    [ "${left:-x}" != x ] && [ "$left" != none ] && [ "$left" -le 8 ] && [ "$top" -le 8 ] &&
        [ "$right" -ge 503 ] && [ "$bottom" -ge 503 ] && return 0
    left=x
    return 1
}
left=x
wait_until turned_whole || true
[ "$left" != x ] || { save_screen "$failed_screen"; echo "the photo was not turned after Yes"; exit 1; }
wait_caption ' - portrait.png$'
no_question "after Yes"
# A save of the photo as it was read gives back its very bytes, so the save shows in the file's
# stamp (a new file renamed over it), not in its content.
stamp_of() { stat -c '%i %y' "$photo"; }
stamp_differs() { [ "$(stamp_of)" != "$1" ]; }
back=$(stamp_of)

focus "$window"
xdotool key --clearmodifiers ctrl+s
wait_until stamp_differs "$back" || { save_screen program-rotate-failed; echo "the photo was not written: Ctrl+S after reading the file again"; exit 1; }

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 program rotate check passed"
