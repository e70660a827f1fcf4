#!/usr/bin/env bash
# Inside a virtual X screen and without zenity: the program asks for a photo, and another
# program holds the photo's path on the clipboard. Ctrl+V pastes it into the typed-path
# dialog's edit; Ctrl+A and Ctrl+C put the edit's text on the clipboard, where the other
# program reads it. The dialog's screen is kept as edit-paste.png, and Return hands back the
# path pasted.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
mkdir -p "$work/photos" "$work/no-zenity"
photo="$work/photos/Été 01.jpg"
echo x >"$photo"

PATH="$work/no-zenity" "$program" run "$status" "$work/photos" &
pid=$!

wait_for "^asking"
window=$(wait_for_window '^Open$')
eval "$(xdotool getwindowgeometry --shell "$window")"
# Without a window manager the keyboard follows the pointer: it rests over the dialog.
xdotool mousemove $((X + 40)) $((Y + 10))
wait_for_focus "$window" Edit

offer=$work/offer
"$program" clip-offer "$offer" "$photo" &
offer_pid=$!
holding() { grep -q "^holding" "$offer" 2>/dev/null; }
wait_until holding || { echo "the other program holds no clipboard"; exit 1; }

xdotool key ctrl+a ctrl+v
# The edit's text goes back to the clipboard; the other program, no longer holding it, ends.
xdotool key ctrl+a ctrl+c
wait "$offer_pid" || { echo "the other program was not asked for its text, or the clipboard was not taken over"; exit 1; }
grep -q "^answered [1-9]" "$offer" || { echo "the paste asked the other program for nothing"; exit 1; }
copied=$("$program" clip-read)
[ "$copied" = "$photo" ] || { echo "the clipboard holds '$copied', expected '$photo'"; exit 1; }

xdotool key End
sleep 0.5
save_screen edit-paste "$X" "$Y" "$WIDTH" "$HEIGHT"

xdotool key Return
wait_for "^chosen \|^cancelled"
got=$(grep "^chosen \|^cancelled" "$status")
[ "$got" = "chosen $photo" ] || { echo "the dialog gave '$got', expected '$photo'"; exit 1; }
wait "$pid"
pid=
