#!/usr/bin/env bash
# Inside a virtual X screen: an editor stand-in runs the filter plug-in on the photo with the
# program stand-in installed. When the program ends with "cannot write the result" (107),
# the plug-in's own error box shows the language file's text over the editor (kept as
# screens/filter_error.png); Return closes it and the editor gets 107. Without an installation
# record the box carries the built-in English text (screens/filter_not_installed.png).
set -euo pipefail
host=$1
plugin=$2
fake=$3
dict=$4
photo=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run MORVANE_DATA_DIR=$work/home/data
mkdir -p "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR" "$work/program/dict"
chmod 700 "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
ln -s "$fake" "$work/program/Morvane"
cp "$dict/en_com.lc" "$dict/en.lc" "$work/program/dict/"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<appinfo>\n    <path>%s</path>\n    <version>5.2</version>\n</appinfo>\n' \
    "$work/program" >"$MORVANE_DATA_DIR/appinfo.xml"
chmod 600 "$MORVANE_DATA_DIR/appinfo.xml"

# Runs the editor with the plug-in's own error box, saves the box as screens/<name>.png,
# answers it with Return and checks the editor's result.
run_with_box() {
    local name=$1 expected=$2
    : >"$status"
    "$host" --show-errors "$plugin" "$photo" "$work/out.png" >"$status" 2>&1 &
    pid=$!
    local window=
    window=$(wait_until window_shown '^MV Morvane$') ||
        { echo "no error box appeared; the editor said:"; cat "$status"; exit 1; }
    sleep 1 # its first paint, for the picture
    eval "$(xdotool getwindowgeometry --shell "$window")"
    save_screen "$name" $((X > 20 ? X - 20 : 0)) $((Y > 20 ? Y - 20 : 0)) $((WIDTH + 40)) $((HEIGHT + 40))
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Return
    wait_for "^result $expected\$"
    wait "$pid" || true
    pid=
}

FAKE_MORVANE_EXIT=107 run_with_box filter_error 107
rm "$MORVANE_DATA_DIR/appinfo.xml"
run_with_box filter_not_installed 102
echo "X11 filter plug-in error box check passed"
