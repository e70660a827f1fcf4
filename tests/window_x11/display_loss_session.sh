#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started on a private X server of its own shows its photo
# with the face's points, and its about box over it (kept as screens/display-loss-about.png).
# That server then ends, as at a logout: the program ends in order (status 3, the end of a
# lost display, not the watchdog's 4 after 5 s or a signal's), with its settings saved and its
# temp folder empty. The next start, with the same runtime folder, on the screen that is left,
# shows its window (kept as screens/display-loss-next-start.png) and ends on a close request.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
screen=$DISPLAY

# The private server, on a display number it picks itself.
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; cleanup' EXIT
exec 3>"$work/display-number"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
server=$!
exec 3>&-
wait_until file_written "$work/display-number" || true
[ -s "$work/display-number" ] || { echo "the private X server did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$work/display-number")

start_on_portrait "$program" "$photo"
# The work thread is idle once the points are drawn.
wait_for_face_points "$markers" "$work/screen.xwd"
# The about box (Help, the last item), a modal loop of its own, is open when the server goes.
open_menu alt+h
with_menu=$(shown_windows)
xdotool key Up Return
# The box is a window that showed neither before nor with the menu.
wait_until window_added "$with_menu" || true
sleep 0.5 # the box's first paint, for the picture
save_screen display-loss-about
window_added "$with_menu" || { echo "no about box"; exit 1; }

kill "$server"
wait "$server" 2>/dev/null || true
server=
wait_until process_ended "$pid" || { echo "the program still runs $wait_limit s after its X server ended"; exit 1; }
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 3 ] || { echo "the program ended with status $status, not 3 (an orderly end without a display)"; exit 1; }
[ -f "$MORVANE_DATA_DIR/settings.xml" ] || { echo "the settings were not saved"; exit 1; }
left=$(find "$MORVANE_DATA_DIR/temp" -mindepth 1 | head -3)
[ -z "$left" ] || { echo "the temp folder still holds: $left"; exit 1; }

# The next start finds neither a lock nor an endpoint of the ended one: its window shows.
export DISPLAY=$screen
"$program" &
pid=$!
title=
a_title_shown() {
    title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
    [ -n "$title" ]
}
wait_until a_title_shown || { echo "the next start shows no window"; exit 1; }
sleep 1 # its first paint, for the picture
save_screen display-loss-next-start
"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the next start ended with status $status, not 0"; exit 1; }
echo "X11 display loss check passed"
