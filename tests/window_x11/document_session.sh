#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started with a copy of the astronaut's photo in a fresh
# data folder finds its face and shows face-point fitting: the face's points and outlines are
# drawn over the photo in their green (read back from the screen), and the screen is kept as
# screens/document-step2.png. A close request ends the program with status 128.
set -euo pipefail
program=$1
photo=$2
closer=$3
check=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$photo" "$work/portrait.png"

"$program" "$work/portrait.png" &
pid=$!
title=
for _ in $(seq 1 300); do
    title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
    grep -q -- ' - portrait.png$' <<<"$title" && break
    title=
    sleep 0.1
done
[ -n "$title" ] || { echo "no window of the program shows portrait.png"; exit 1; }

# The points are drawn once the view has zoomed onto the face; wait until they stay.
found=
for _ in $(seq 1 100); do
    sleep 0.2
    xwd -root -silent >"$work/screen.xwd"
    read -r word count left top right bottom < <("$check" "$work/screen.xwd")
    [ "$word" = markers ] || { echo "the check said '$word'"; exit 1; }
    if [ "$count" -ge 400 ] && [ $((right - left)) -ge 300 ] && [ $((bottom - top)) -ge 300 ]; then
        found=1
        break
    fi
done
save_screen document-step2
[ -n "$found" ] || { echo "no face points over the photo: $count green pixels in ($left, $top)-($right, $bottom)"; exit 1; }

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 128 ] || { echo "the program ended with status $status, not 128"; exit 1; }
echo "X11 document check passed: $count green pixels in ($left, $top)-($right, $bottom)"
