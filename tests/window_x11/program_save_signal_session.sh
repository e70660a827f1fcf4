#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a 6000 x 6000 copy of the astronaut's photo, retouched
# by the default preset at fitting, gets SIGTERM (a log-out) while Ctrl+S saves it, its progress
# showing. The end waits for the save, the progress still in sight (kept as
# screens/save-signal-progress.png), then comes in order: status 143, the settings written,
# neither the metadata tool's argument file nor the start-up socket left, nothing in the temp
# folder, and the photo's file the whole retouched photo.
set -euo pipefail
program=$1
photo=$2
markers=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=save-signal-failed

use_data_folder
runtime=$XDG_RUNTIME_DIR/morvane
preset=6A0F3C1E-2B7D-4E55-9C1A-8D2F4B6E7A90
mkdir -p "$MORVANE_DATA_DIR/presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<mv_morvane_preset><id>%s</id><version>3</version><category>19</category><makeover><skin><smoothing>90</smoothing><lighting>60</lighting></skin></makeover><reshape><face><slim_face>60</slim_face></face></reshape></mv_morvane_preset>\n' \
    "$preset" >"$MORVANE_DATA_DIR/presets/portrait.mvqp"
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><default_preset>%s</default_preset></settings>\n' \
    "$preset" >"$MORVANE_DATA_DIR/settings.xml"
mkdir -p "$work/source" # not beside the photo, where the photo browser would list it
python3 "$(dirname "$0")/enlarge_png.py" "$photo" "$work/source/large.png" 6000
before=$(md5sum <"$work/source/large.png")

cp "$work/source/large.png" "$work/portrait.png"
(MORVANE_DEBUG=1 exec "$program" "$work/portrait.png" 2>"$work/program.err") &
pid=$!
wait_until portrait_shown || wait_failed "no window of the program shows portrait.png"
window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
wait_for_face_points "$markers" "$work/screen.xwd"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
progress_shows() { xdotool search --onlyvisible --name '^ProgressWnd$' >/dev/null 2>&1; }
wait_until progress_shows || wait_failed "Ctrl+S showed no progress"
kill -TERM "$pid"
sleep 1
save_screen save-signal-progress

wait_until process_ended "$pid" || wait_failed "the program still runs $wait_limit s after SIGTERM"
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 143 ] || wait_failed "after SIGTERM during the save the program ended with status $code, not 143"
report=$(grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/program.err" | head -3) || true
[ -z "$report" ] || { echo "the sanitizers reported:"; echo "$report"; exit 1; }
grep -q 'SIGTERM asked the program to end: the program ends' "$work/program.err" ||
    wait_failed "the program did not say why it ended"
[ -s "$MORVANE_DATA_DIR/settings.xml" ] && [ "$(head -c 3 "$MORVANE_DATA_DIR/settings.xml")" = enc ] ||
    wait_failed "the settings were not written"
left=$(find "$runtime" -maxdepth 1 \( -name 'exiftool-args-*.txt' -o -name '*.socket' \) | head -3)
[ -z "$left" ] || wait_failed "the end left: $left"
temp=$(find "$MORVANE_DATA_DIR/temp" -mindepth 1 | head -3)
[ -z "$temp" ] || wait_failed "the temp folder keeps: $temp"
[ "$(md5sum <"$work/portrait.png")" != "$before" ] || wait_failed "the photo was not saved"
python3 - "$work/portrait.png" <<'PY' || wait_failed "the saved photo is not whole"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
width, height = struct.unpack('>II', data[16:24])
pos, packed = 8, b''
while pos < len(data):
    length, = struct.unpack('>I', data[pos:pos + 4])
    if data[pos + 4:pos + 8] == b'IDAT':
        packed += data[pos + 8:pos + 8 + length]
    pos += 12 + length
sys.exit(0 if (width, height) == (6000, 6000) and len(zlib.decompress(packed)) == height * (1 + width * 3) else 1)
PY
echo "X11 save signal check passed"
