#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, in a data folder whose
# settings say not to ask before overwriting, shows the face's points. Another program then
# writes the file (its time moves on): Ctrl+S still asks first, saying the file changed on disk
# since the photo was opened (kept as screens/save-over-changed-file.png); Enter answers its
# default, No, and the file stays as the other program left it. The file is then deleted:
# Ctrl+S says it no longer exists (screens/save-file-gone.png), and Enter, Yes, writes the
# retouched photo there again. Last, a camera's JPEG whose file is deleted while it is open
# (the question kept as screens/save-camera-file-gone.png): Yes writes it again with its
# metadata, and the notice names the maker notes that could not be copied
# (screens/maker-notes-not-copied.png).
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
camera=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=save-changed-failed

use_data_folder
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
start_on_portrait "$program" "$photo"
wait_for_face_points "$markers" "$work/screen.xwd"

# Keys go to the window under the pointer (there is no window manager): rest it on the window.
point_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    sleep 0.3
}
# ask <screen>: Ctrl+S in the main window, the question box kept as screens/<screen>.png and
# answered with Enter.
ask() {
    point_at "$window"
    xdotool key --clearmodifiers ctrl+s
    local box
    box=$(find_window '^MV Morvane$')
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$box")"
    save_screen "$1" "$X" "$Y" "$WIDTH" "$HEIGHT"
    point_at "$box"
    xdotool key Return
}

# Another program writes the file: a second later, a few bytes longer.
sleep 1
printf 'x' >>"$work/portrait.png"
changed=$(md5sum <"$work/portrait.png")
ask save-over-changed-file
sleep 2
[ "$(md5sum <"$work/portrait.png")" = "$changed" ] || { echo "No to the question wrote over the file"; exit 1; }

rm "$work/portrait.png"
ask save-file-gone
wait_until file_written "$work/portrait.png" || true
[ -s "$work/portrait.png" ] || { save_screen save-changed-failed; echo "Yes did not write the photo again"; exit 1; }
[ "$(head -c 8 "$work/portrait.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    { echo "what was written is no PNG"; exit 1; }

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }

cp "$camera" "$work/camera.jpg" && chmod u+w "$work/camera.jpg"
"$program" "$work/camera.jpg" &
pid=$!
window=$(find_window ' - camera.jpg$')
title=$(xdotool getwindowname "$window")
sleep 1
rm "$work/camera.jpg"
ask save-camera-file-gone
notice=$(find_window '^MV Morvane$')
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$notice")"
save_screen maker-notes-not-copied "$X" "$Y" "$WIDTH" "$HEIGHT"
point_at "$notice"
xdotool key Return
[ -s "$work/camera.jpg" ] || { echo "Yes did not write the camera's photo again"; exit 1; }
artist=$(exiftool -s3 -IFD0:Artist "$work/camera.jpg")
[ "$artist" = "A. Walker" ] || { echo "the camera's photo came back without its Artist: '$artist'"; exit 1; }
"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 save over a changed file check passed"
