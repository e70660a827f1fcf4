#!/usr/bin/env bash
# Inside a virtual X screen: a photo at 1:1 under a transparency mask that fades to the
# chequered pattern round the face; the key 'p' runs a preview that inverts a block over the
# face, and that paint updates the block alone. The screen is kept as
# screens/image-view-masked-preview.png. The host's client area starts at screen (100, 100).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!

wait_for "^ready"
sleep 0.5
xdotool mousemove $((100 + 300)) $((100 + 200))
sleep 0.2
xdotool key p
wait_for "^previewed "
line=$(grep "^previewed " "$status" | tail -1)
read -r left top right bottom <<<"$(echo "${line#previewed }" | tr ',' ' ')"
# The block is 180 x 120 photo pixels; the paint covers it and a pixel round it, not the view.
if [ $((right - left)) -gt 200 ] || [ $((bottom - top)) -gt 140 ]; then
    echo "the preview repainted $left,$top to $right,$bottom, more than its block" >&2
    exit 1
fi
sleep 0.5
save_screen image-view-masked-preview 100 100 660 440
xdotool key q
wait "$pid"
pid=
echo "X11 masked image view check passed"
