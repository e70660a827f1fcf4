#!/usr/bin/env bash
# Inside a virtual X screen: an editor stand-in runs the filter plug-in with its dialog on a
# copy of the astronaut's photo; the plug-in starts the real program from the folder its
# installation record names, whose data folder holds a default preset (strong smoothing,
# lighter skin, a slimmer face). The program's window shows the layer (kept as
# screens/filter_run.png); Return confirms the run as its OK does, the program ends, and the
# editor gets result 0 and its layer retouched inside the face's regions only (within 2 levels
# of the original outside them).
set -euo pipefail
host=$1
plugin=$2
program=$3
photo=$4
face_change=$5
markers=$6
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run MORVANE_DATA_DIR=$work/home/data
export XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
chmod 700 "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
cp "$photo" "$work/astronaut.png"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<appinfo>\n    <path>%s</path>\n    <version>6.0.1</version>\n</appinfo>\n' \
    "$(dirname "$program")" >"$MORVANE_DATA_DIR/appinfo.xml"
chmod 600 "$MORVANE_DATA_DIR/appinfo.xml"
preset=6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90
mkdir -p "$MORVANE_DATA_DIR/presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<mv_morvane_preset><id>%s</id><version>3</version><category>19</category><makeover><skin><smoothing>90</smoothing><lighting>60</lighting></skin></makeover><reshape><face><slim_face>60</slim_face></face></reshape></mv_morvane_preset>\n' \
    "$preset" >"$MORVANE_DATA_DIR/presets/portrait.mvqp"
printf '<settings><default_preset>%s</default_preset></settings>\n' "$preset" >"$MORVANE_DATA_DIR/settings.xml"

"$host" --dialog --raw "$work/layer" "$plugin" "$work/astronaut.png" "$work/out.png" >"$status" 2>&1 &
pid=$!

# The program's window, once shown under its title with the version.
window=
program_shown() {
    window=$(xdotool search --onlyvisible --name '6\.0\.1\[64' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || { echo "the editor ended before the program showed; it said:"; cat "$status"; exit 1; }
    return 1
}
wait_until program_shown || { echo "no window of the program appeared; the editor said:"; cat "$status"; exit 1; }
# The face is found and its points are fitted before the program takes the confirmation.
wait_for_face_points "$markers" "$work/screen.xwd"
save_screen filter_run
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for '^result '
code=0
wait "$pid" || code=$?
pid=
grep -q '^result 0$' "$status" || { echo "the run did not succeed; the editor said:"; cat "$status"; exit 1; }
[ "$code" = 0 ] || { echo "the editor ended with status $code"; exit 1; }
[ -s "$work/out.png" ] || { echo "the editor wrote no output"; exit 1; }

# The layer that came back: retouched inside the face's regions, as it went outside them.
change=$("$face_change" "$work/astronaut.png" "$work/out.png") || { echo "the output: $change"; exit 1; }
read -r _ inside _ outside <<<"$change"
[ "$inside" -ge 5000 ] || { echo "the layer came back without the retouch: $change"; exit 1; }
[ "$outside" -le 2 ] || { echo "the layer changed outside the face's regions: $change"; exit 1; }
echo "X11 filter run check passed: $change"
