#!/usr/bin/env bash
# Inside a virtual X screen, Save As with a zenity that answers as the real one does after the
# user went into a folder named in Latin-1 bytes: with the name it shows for it, U+FFFD for the
# bytes and " (invalid encoding)" after it. The typed-path dialog comes instead, in the folder
# the dialog opened in, saying why (kept as path-dialog-unnamed.png), and Return hands back the
# proposed name there. Save As started in the Latin-1 folder itself never asks zenity: the
# typed-path dialog opens there, saying the folder is kept as it is (path-dialog-not-utf8.png),
# and Return hands back the proposed name in that folder, its bytes kept.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
latin1="$work/caf"$'\xe9'
photos="$work/photos"
mkdir -p "$latin1" "$photos" "$work/zenity-bin"
shown="$work/caf"$'\xef\xbf\xbd'" (invalid encoding)/portrait 01.jpg"
printf '%s\n' "$shown" >"$work/zenity-answer"
printf '#!/bin/sh\necho run >>"%s"\nexec /bin/cat "%s"\n' "$work/zenity-runs" "$work/zenity-answer" >"$work/zenity-bin/zenity"
chmod +x "$work/zenity-bin/zenity"

# save_in <folder> <screen>: Save As starting in the folder, its dialog kept as the screen and
# answered with Return; prints what the dialog gave.
save_in() {
    rm -f "$status"
    PATH="$work/zenity-bin" "$program" run "$status" "$1" "portrait 01" &
    pid=$!
    wait_for "^asking"
    local window
    window=$(wait_for_window '^Save As$')
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Without a window manager the keyboard follows the pointer: it rests over the dialog.
    xdotool mousemove $((X + 40)) $((Y + 10))
    wait_for_focus "$window" Edit
    save_screen "$2" "$X" "$Y" "$WIDTH" "$HEIGHT"
    xdotool key Return
    wait_for "^chosen \|^cancelled"
    wait "$pid"
    pid=
}

save_in "$photos" path-dialog-unnamed
got=$(grep -a "^chosen \|^cancelled" "$status")
[ "$got" = "chosen $photos/portrait 01.jpg" ] || { echo "the dialog gave '$got'"; exit 1; }
[ "$(wc -l <"$work/zenity-runs")" = 1 ] || { echo "zenity was not asked once"; exit 1; }

save_in "$latin1" path-dialog-not-utf8
got=$(grep -a "^chosen \|^cancelled" "$status")
[ "$got" = "chosen $latin1/portrait 01.jpg" ] || { echo "the dialog gave '$got'"; exit 1; }
[ "$(wc -l <"$work/zenity-runs")" = 1 ] || { echo "zenity was asked for a folder it cannot show"; exit 1; }
echo "X11 unnamed choice check passed"
