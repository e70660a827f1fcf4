#!/usr/bin/env bash
# Inside a virtual X screen, Save As in a folder named in Latin-1 bytes, with a zenity that
# answers "(null)" as the real one does there: the typed-path dialog comes instead, in that
# folder, saying why; its screen is kept as path-dialog-unnamed.png, and Return hands back the
# proposed name in that folder, its bytes kept.
set -euo pipefail
program=$1
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
folder="$work/caf"$'\xe9'
mkdir -p "$folder" "$work/zenity-bin"
printf '#!/bin/sh\necho "(null)"\n' >"$work/zenity-bin/zenity"
chmod +x "$work/zenity-bin/zenity"

PATH="$work/zenity-bin" "$program" run "$status" "$folder" "portrait 01" &
pid=$!

wait_for "^asking"
window=$(wait_for_window '^Save As$')
eval "$(xdotool getwindowgeometry --shell "$window")"
# Without a window manager the keyboard follows the pointer: it rests over the dialog.
xdotool mousemove $((X + 40)) $((Y + 10))
sleep 0.5

save_screen path-dialog-unnamed "$X" "$Y" "$WIDTH" "$HEIGHT"

xdotool key Return
wait_for "^chosen \|^cancelled"
got=$(grep -a "^chosen \|^cancelled" "$status")
[ "$got" = "chosen $folder/portrait 01.jpg" ] || { echo "the dialog gave '$got'"; exit 1; }
wait "$pid"
pid=
