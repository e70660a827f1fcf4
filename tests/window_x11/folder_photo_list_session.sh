#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: the folder strip over a folder of two sub-folders, the
# fixture photos (one under a name in ISO-8859-1, which is labelled with U+FFFD for its byte
# that is not UTF-8) and one RAW-like name that holds no picture. Once the thumbnails arrived the
# pointer rests on a photo cell (its hover buttons show) and the screen is kept as
# screens/folder-photo-list.png; a point inside a thumbnail must differ from the same point
# of the generic file picture.
set -euo pipefail
program=$1
pixels=$2
photos=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

folder=$work/photos
mkdir -p "$folder/holiday" "$folder/2024" "$folder/.hidden"
cp "$photos/astronaut.png" "$folder/astronaut.png"
cp "$photos/chelsea.png" "$folder/Chelsea.png"
cp "$photos/coffee.png" "$folder/coffee.png"
cp "$photos/coffee.png" "$folder/caf"$'\xe9'" portrait.png"
cp "$photos/chessboard_GRAY_U16.tif" "$folder/chessboard.tif"
printf 'not a raw file' >"$folder/camera.nef"
printf 'notes' >"$folder/notes.txt"

"$program" run "$status" "$folder" &
pid=$!
wait_for "^ready "
read -r _ cx cy tx ty fx fy < <(grep "^ready " "$status")
xdotool mousemove "$cx" "$cy"
sleep 0.8
save_screen folder-photo-list 10 100 1000 180

xwd -root -silent >"$work/screen.xwd"
thumb=$("$pixels" pixel "$work/screen.xwd" "$tx" "$ty")
file=$("$pixels" pixel "$work/screen.xwd" "$fx" "$fy")
echo "thumbnail pixel $thumb, file picture pixel $file"
[ "$thumb" != "$file" ] || { echo "the thumbnail cell still shows the file picture"; exit 1; }

xdotool key q
wait "$pid"
pid=
echo "X11 folder photo list check passed"
