#!/usr/bin/env bash
# Inside a virtual X screen: an editor stand-in runs the filter plug-in with its dialog on a
# copy of the astronaut's photo; the plug-in starts the real program from the folder its
# installation record names. The program's window shows the layer (kept as
# screens/filter_run.png); Return confirms the run as its OK does, the program ends, and the
# editor gets result 0, its output, and a layer changed, if at all, only about the face.
set -euo pipefail
host=$1
plugin=$2
program=$3
photo=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run MORVANE_DATA_DIR=$work/home/data
export XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
chmod 700 "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
cp "$photo" "$work/astronaut.png"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<appinfo>\n    <path>%s</path>\n    <version>6.0.1</version>\n</appinfo>\n' \
    "$(dirname "$program")" >"$MORVANE_DATA_DIR/appinfo.xml"
chmod 600 "$MORVANE_DATA_DIR/appinfo.xml"

"$host" --dialog --raw "$work/layer" "$plugin" "$work/astronaut.png" "$work/out.png" >"$status" 2>&1 &
pid=$!

# The program's window, once shown under its title with the version.
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '6\.0\.1\[64' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the editor ended before the program showed; it said:"; cat "$status"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window of the program appeared; the editor said:"; cat "$status"; exit 1; }
# The face is found and its points are fitted before the program takes the confirmation.
sleep 4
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

# The bounding box of the changed pixels, if any: well short of all of the photo.
read -r _ width height planes depth < <(grep '^layer ' "$status")
row=$((width * planes * depth / 8))
box=$(cmp -l "$work/layer.before" "$work/layer.after" | awk -v row="$row" -v cell=$((planes * depth / 8)) '
    { o = $1 - 1; y = int(o / row); x = int((o % row) / cell)
      if (n++ == 0 || x < l) l = x; if (n == 1 || y < t) t = y
      if (x > r) r = x; if (y > b) b = y }
    END { if (n == 0) print "none"; else print l, t, r, b, n }' || true)
if [ "$box" = none ]; then
    echo "X11 filter run check passed: the layer came back as it went (nothing retouched)"
    exit 0
fi
read -r left top right bottom count <<<"$box"
area=$(((right - left + 1) * (bottom - top + 1)))
[ $((area * 2)) -lt $((width * height)) ] ||
    { echo "changes reach over ($left, $top)-($right, $bottom) of ${width}x$height"; exit 1; }
echo "X11 filter run check passed: $count bytes changed in ($left, $top)-($right, $bottom)"
