#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo that has a second name,
# so that a save writes into the file itself, on a disk that takes 256 KiB of the new bytes and
# then refuses every byte more, the old ones included (refusing_disk_shim.c). Ctrl+S says the
# photo could not be put back and names the copy that holds its old content
# (screens/save-not-put-back.png); that copy is the photo's old bytes. The program ends; the
# next start, on a disk that takes writes again, puts the old bytes back before the photo is
# read and says so before its main window shows (screens/startup-unfinished-save.png): the photo is the same bytes as before
# the save and no copy or record is left. With a file where the folder of such copies would be,
# Ctrl+S is refused before the photo is touched and the message names that folder
# (screens/save-old-content-not-kept.png).
set -euo pipefail
program=$1
photo=$2
markers=$3
shim=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
focus() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
}

use_data_folder
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
before=$(md5sum <"$photo")
unfinished=$MORVANE_DATA_DIR/unfinished-writes
# The address sanitizer's runtime, where the program has it, must stay the first library loaded.
preload=$(ldd "$program" | awk '/libasan/ { print $3 }')
export MORVANE_REFUSED_AFTER=262144
(
    cp "$photo" "$work/portrait.png" && chmod u+w "$work/portrait.png"
    ln "$work/portrait.png" "$work/also-portrait.png"
)
export MORVANE_REFUSED_INODE=$(stat -c %i "$work/portrait.png")
LD_PRELOAD=${preload:+$preload:}$shim "$program" "$work/portrait.png" &
pid=$!
title=
wait_until portrait_shown || wait_failed "no window of the program shows portrait.png"
window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
wait_for_face_points "$markers" "$work/screen.xwd"
rm -f "$work/screen.xwd"

focus "$window"
xdotool key --clearmodifiers ctrl+s
box=$(failed_screen=save-not-put-back find_window '^MV Morvane$')
sleep 0.5 # the box's first paint, for the picture
save_screen save-not-put-back
kept=$(ls "$unfinished" | grep -v '\.record$' || true)
[ "$(echo "$kept" | grep -c .)" = 1 ] || { echo "not one copy of the old content:"; ls -A "$unfinished"; exit 1; }
[ "$(md5sum <"$unfinished/$kept")" = "$before" ] || { echo "the copy is not the photo's old content"; exit 1; }
[ "$(md5sum <"$work/portrait.png")" != "$before" ] || { echo "the refusing disk took no byte of the save"; exit 1; }
focus "$box"
xdotool key --clearmodifiers Return
wait_for_no_window '^MV Morvane$'
kill -TERM "$pid"
wait "$pid" || true
pid=

"$program" "$work/portrait.png" &
pid=$!
box=$(failed_screen=startup-unfinished-save find_window '^MV Morvane$')
sleep 0.5
save_screen startup-unfinished-save
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the next start did not put the photo back"; exit 1; }
[ "$(md5sum <"$work/also-portrait.png")" = "$before" ] || { echo "the photo's other name was not put back"; exit 1; }
[ -z "$(ls -A "$unfinished")" ] || { echo "left in the unfinished-writes folder:"; ls -A "$unfinished"; exit 1; }
[ "$(ls -A "$work" | grep -c 'portrait')" = 2 ] || { echo "files left beside the photo:"; ls -A "$work"; exit 1; }
focus "$box"
xdotool key --clearmodifiers Return
failed_screen=startup-unfinished-save-stays wait_for_no_window '^MV Morvane$'

rmdir "$unfinished"
: >"$unfinished"
wait_until portrait_shown || wait_failed "no window of the program shows portrait.png"
window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
focus "$window"
xdotool key --clearmodifiers ctrl+s
box=$(failed_screen=save-old-content-not-kept find_window '^MV Morvane$')
sleep 0.5
save_screen save-old-content-not-kept
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the refused save changed the photo"; exit 1; }
focus "$box"
xdotool key --clearmodifiers Return
echo "X11 program unfinished save check passed"
