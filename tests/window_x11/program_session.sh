#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started with a photo in a fresh data folder shows it under
# a title that names the version and the photo (kept as screens/program-start.png); a window
# manager's close request ends it with status 0 and scrambled settings, which a second start
# reads (its launch count is 2) and writes again when it is closed. The run the crash handler
# starts asks its question and leaves the settings alone.
set -euo pipefail
program=$1
photo=$2
closer=$3
settings_check=$4
pixels=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The title of the program's window once it is shown and ends as the pattern says; fails
# after the wait's limit with the last title seen.
title_ends() {
    title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
    [ -n "$title" ] && grep -q -- "$1\$" <<<"$title"
}
title_of_window() {
    local title=
    if wait_until title_ends "$1"; then
        echo "$title"
        return 0
    fi
    echo "no window of the program titled '...$1' appeared (last title: '$title')" >&2
    return 1
}

# Asks the window to close as a window manager does and checks the exit status.
close_and_check() {
    "$closer" close "$1"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
}

"$program" "$photo" &
pid=$!
title=$(title_of_window " - $(basename "$photo")")
case "$title" in
    *"6.0.1[64"*) ;;
    *) echo "the title is '$title'"; exit 1 ;;
esac
sleep 1.5
save_screen program-start
# The photo fills the middle of the maximised window; its corner is the view's background.
xwd -root -silent >"$work/screen.xwd"
middle=$("$pixels" pixel "$work/screen.xwd" 512 384)
corner=$("$pixels" pixel "$work/screen.xwd" 4 4)
[ "$middle" != "$corner" ] || { echo "no photo in the middle of the screen (all $corner)"; exit 1; }
close_and_check "$title"

[ "$(head -c 3 "$MORVANE_DATA_DIR/settings.xml")" = enc ] || { echo "the settings are not scrambled"; exit 1; }
[ "$("$settings_check" "$MORVANE_DATA_DIR/settings.xml")" = "start_times 1" ] || { echo "first run's count wrong"; exit 1; }

"$program" &
pid=$!
title=$(title_of_window "6\.0\.1\[64-bit\]")
close_and_check "$title"
count=$("$settings_check" "$MORVANE_DATA_DIR/settings.xml")
[ "$count" = "start_times 2" ] || { echo "after the second start the settings say '$count'"; exit 1; }
# The run the crash handler starts: only the notice's question, closed like any box (No).
"$program" --exception-notice &
pid=$!
wait_until window_shown '^MV Morvane$' >/dev/null || true
sleep 0.5 # the box's first paint, for the picture
save_screen program-exception-notice
"$closer" close "MV Morvane"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the notice run ended with status $status"; exit 1; }
[ "$("$settings_check" "$MORVANE_DATA_DIR/settings.xml")" = "start_times 2" ] || { echo "the notice run counted a start"; exit 1; }
echo "X11 program start check passed"
