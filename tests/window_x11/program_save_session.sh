#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started on a copy of the astronaut's photo, in a data
# folder whose settings say not to ask before overwriting, shows the face's points; Ctrl+S
# typed through xdotool reaches the program's save command and writes over the copy. The
# screen after the save is kept as screens/program-saved.png, the saved photo beside the
# original as screens/saved-retouch.png. A close request then ends the program with status
# 128, no question asked; the copy reads back as a photo of the original's size whose samples
# differ from it by at most 2 levels, and the settings are written.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
compare=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
cp "$photo" "$work/portrait.png"
before=$(md5sum <"$work/portrait.png")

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

# Face-point fitting: the face's points are drawn once the view has zoomed onto the face.
found=
for _ in $(seq 1 100); do
    sleep 0.2
    xwd -root -silent >"$work/screen.xwd"
    read -r word count left top right bottom < <("$markers" "$work/screen.xwd")
    [ "$word" = markers ] || { echo "the check said '$word'"; exit 1; }
    if [ "$count" -ge 400 ] && [ $((right - left)) -ge 300 ] && [ $((bottom - top)) -ge 300 ]; then
        found=1
        break
    fi
done
[ -n "$found" ] || { echo "no face points over the photo: $count green pixels"; exit 1; }

window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
saved=
for _ in $(seq 1 300); do
    [ "$(md5sum <"$work/portrait.png")" != "$before" ] && { saved=1; break; }
    sleep 0.1
done
[ -n "$saved" ] || { save_screen program-saved; echo "Ctrl+S left the photo as it was"; exit 1; }
sleep 0.5
save_screen program-saved

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 128 ] || { echo "the program ended with status $status, not 128"; exit 1; }

result=$("$compare" "$photo" "$work/portrait.png" "$SCREENS_DIR/saved-retouch.png") ||
    { echo "the saved photo: $result"; exit 1; }
# Face-point fitting retouches nothing yet: the photo comes back as it was, to rounding.
read -r _ _ _ _ _ _ largest <<<"$result"
[ "$largest" -le 2 ] || { echo "the saved photo strays from the original: $result"; exit 1; }
[ -s "$MORVANE_DATA_DIR/settings.xml" ] && [ "$(head -c 3 "$MORVANE_DATA_DIR/settings.xml")" = enc ] ||
    { echo "the settings were not written"; exit 1; }
echo "X11 program save check passed: $result"
