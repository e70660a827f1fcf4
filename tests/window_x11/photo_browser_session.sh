#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: the bottom panel with the photo browser on a folder of
# two copies of two fixture photos. Once the thumbnails arrived, a point inside the first
# photo cell's picture must differ from the strip's background; the pointer then rests on
# that cell and the screen is kept as screens/photo-browser.png.
set -euo pipefail
program=$1
pixels=$2
photos=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

folder=$work/photos
mkdir -p "$folder/album"
cp "$photos/astronaut.png" "$folder/astronaut.png"
cp "$photos/astronaut.png" "$folder/astronaut copy.png"
cp "$photos/coffee.png" "$folder/coffee.png"
cp "$photos/coffee.png" "$folder/coffee copy.png"
export MORVANE_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work

"$program" run "$status" "$folder" &
pid=$!
wait_for "^ready "
read -r _ x y background status_text < <(grep "^ready " "$status")
echo "status line:$status_text"
sleep 0.3
xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$x" "$y")
# The pointer on the cell shows its hover buttons (rename, delete, the two turns) for the
# screenshot.
xdotool mousemove "$x" "$y"
sleep 0.5
save_screen photo-browser 0 0 900 420

echo "first photo cell at $x,$y: $got (background $background)"
[ "$got" != "$background" ] || { echo "the first photo cell shows no picture"; exit 1; }

xdotool key q
wait "$pid"
pid=
echo "X11 photo browser check passed"
