#!/usr/bin/env bash
# Inside a virtual X screen with a German keyboard (setxkbmap de) and without zenity: Save As
# comes in the typed-path dialog, and a name is typed over its proposal with real key events:
# letters, the layout's ü, é from the dead key ´ and e, € (AltGr+E), and 漢, which no key of
# the layout has (xdotool gives it a key of its own, as an input method commits a character).
# The dialog is kept as screens/typing-de.png, and Return hands the name back in the folder,
# with ".jpg". Another program's clipboard text with a byte that is not UTF-8, a tab and a
# control character is pasted as U+FFFD, a space and nothing; 100 KB of text is cut to the
# edit's 30 000 characters, and a notice under the edit says so (screens/edit-paste-cut.png);
# the dead key still composes in the edit once the notice's window came after the dialog's.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
failed_screen=typing-failed
folder=$work/photos
mkdir -p "$folder" "$work/no-zenity"
setxkbmap de

# save_as: Save As proposing "portrait" ($pid), once the dialog's edit takes the keys; the
# dialog is $window at X, Y (WIDTH × HEIGHT).
save_as() {
    rm -f "$status"
    PATH="$work/no-zenity" "$program" run "$status" "$folder" portrait &
    pid=$!
    wait_for "^asking"
    window=$(wait_for_window '^Save As$')
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Without a window manager the keyboard follows the pointer: it rests over the dialog.
    xdotool mousemove $((X + 40)) $((Y + 10))
    wait_for_focus "$window" Edit
}
# answered <line>: what the dialog handed back, once it ended.
answered() {
    wait_for "^chosen \|^cancelled"
    local got
    got=$(grep -a "^chosen \|^cancelled" "$status")
    [ "$got" = "$1" ] || wait_failed "the dialog gave '$got', expected '$1'"
    wait "$pid"
    pid=
}
# offer <text>: another program holds the clipboard with the text ($offer_pid), until the
# program takes it over.
offer() {
    rm -f "$work/offer"
    "$program" clip-offer "$work/offer" "$1" &
    offer_pid=$!
    wait_until grep -q "^holding" "$work/offer" 2>/dev/null || wait_failed "the other program holds no clipboard"
}

save_as
xdotool type --delay 20 "Team "
xdotool key --delay 20 udiaeresis space dead_acute e space EuroSign space
xdotool type --delay 20 "漢"
sleep 0.5 # its paint, for the picture
save_screen typing-de "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool key Return
answered "chosen $folder/Team ü é € 漢.jpg"

save_as
offer "a"$'\xff'"b"$'\t'"c"$'\x01'"d"
xdotool key ctrl+v
xdotool key Return
answered "chosen $folder/a"$'\xef\xbf\xbd'"b cd.jpg"
kill "$offer_pid" 2>/dev/null || true
wait "$offer_pid" 2>/dev/null || true

save_as
offer "$(head -c 102400 /dev/zero | tr '\0' x)"
before=$(shown_windows)
xdotool key ctrl+v
wait_until window_added "$before" || wait_failed "no notice shows under the edit after a paste that was cut"
sleep 0.5 # its paint, for the picture
save_screen edit-paste-cut "$X" "$Y" "$WIDTH" $((HEIGHT + 60))
# The edit's text goes back to the clipboard; the other program, no longer holding it, ends.
xdotool key ctrl+a ctrl+c
wait "$offer_pid" || wait_failed "the clipboard was not taken over"
copied=$("$program" clip-read)
[ "${#copied}" = 30000 ] || wait_failed "the edit holds ${#copied} characters of the 102400 pasted, not 30000"
xdotool key dead_acute e Return
answered "chosen $folder/é.jpg"
echo "X11 typing check passed"
