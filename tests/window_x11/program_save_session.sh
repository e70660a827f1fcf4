#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started on a copy of the astronaut's photo, in a data
# folder with a default preset (strong smoothing, lighter skin, a slimmer face) and settings
# that say not to ask before overwriting, shows the face's points; Ctrl+S typed through
# xdotool reaches the program's save command and writes the retouched photo over the copy.
# The screen after the save is kept as screens/program-saved.png, the saved photo beside the
# original as screens/saved-retouch.png. A close request then ends the program with status
# 0, no question asked; the copy reads back as a photo of the original's size, retouched
# inside the face's regions and within 2 levels of the original outside them, and the
# settings are written.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
compare=$5
face_change=$6
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
# The default preset: strong smoothing, lighter skin and a slimmer face, applied to the face
# when its points are fitted.
preset=6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90
mkdir -p "$MORVANE_DATA_DIR/presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<mv_morvane_preset><id>%s</id><version>3</version><category>19</category><makeover><skin><smoothing>90</smoothing><lighting>60</lighting></skin></makeover><reshape><face><slim_face>60</slim_face></face></reshape></mv_morvane_preset>\n' \
    "$preset" >"$MORVANE_DATA_DIR/presets/portrait.mvqp"
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss><default_preset>%s</default_preset></settings>\n' \
    "$preset" >"$MORVANE_DATA_DIR/settings.xml"
before=$(md5sum <"$photo")
start_on_portrait "$program" "$photo"
# Face-point fitting: the face's points are drawn once the view has zoomed onto the face.
wait_for_face_points "$markers" "$work/screen.xwd"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
saved=
photo_written() { [ "$(md5sum <"$work/portrait.png")" != "$before" ]; }
wait_until photo_written && saved=1
[ -n "$saved" ] || { save_screen program-saved; echo "Ctrl+S left the photo as it was"; exit 1; }
sleep 0.5
save_screen program-saved

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }

result=$("$compare" "$photo" "$work/portrait.png" "$SCREENS_DIR/saved-retouch.png") ||
    { echo "the saved photo: $result"; exit 1; }
# Saved in face-point fitting, the photo carries the default preset's retouch: inside the
# face's regions only.
change=$("$face_change" "$photo" "$work/portrait.png") || { echo "the saved photo: $change"; exit 1; }
read -r _ inside _ outside <<<"$change"
[ "$inside" -ge 5000 ] || { echo "the saved photo shows no retouch: $change"; exit 1; }
[ "$outside" -le 2 ] || { echo "the saved photo changed outside the face's regions: $change"; exit 1; }
[ -s "$MORVANE_DATA_DIR/settings.xml" ] && [ "$(head -c 3 "$MORVANE_DATA_DIR/settings.xml")" = enc ] ||
    { echo "the settings were not written"; exit 1; }
echo "X11 program save check passed: $result; $change"
