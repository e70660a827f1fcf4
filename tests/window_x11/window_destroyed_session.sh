#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, retouched in the
# make-over step (the red-eye key) and so with unsaved changes (kept as
# screens/window-destroyed-before.png), has its main window destroyed by another program
# (xdotool windowclose). It ends as when its display goes away: in order (status 3, not the
# watchdog's 4 after 5 s or a signal's), asking nothing, the photo's file untouched, its
# settings saved, its temp folder empty, and no report of the sanitizers. The next start
# finds the single-instance lock free: its window shows (kept as
# screens/window-destroyed-next-start.png) and ends on a close request.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=window-destroyed-failed

use_data_folder
before=$(md5sum <"$photo")

# What the program writes goes to a file of its own, its debug lines among them.
exec 5>&2 2>"$work/program.err"
MORVANE_DEBUG=1 start_on_portrait "$program" "$photo"
exec 2>&5 5>&-
wait_for_face_points "$markers" "$work/screen.xwd"

# The make-over step from the Edit menu; the red-eye key works once it shows and marks the
# photo modified.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
open_menu alt+e
xdotool key Up Up Up Return
red_eye_key_took() {
    sleep 1
    xdotool key e
    sleep 0.5
    xdotool search --onlyvisible --name ' - portrait.png\*$' >/dev/null 2>&1
}
wait_until red_eye_key_took || wait_failed "the photo was never marked modified"
sleep 0.5
save_screen window-destroyed-before

xdotool windowclose "$window"
if ! wait_until process_ended "$pid"; then
    save_screen "$failed_screen"
    echo "the program still runs $wait_limit s after its main window was destroyed; it wrote:"
    tail -20 "$work/program.err"
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=
report=$(grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/program.err" | head -3) || true
[ -z "$report" ] || { echo "the sanitizers reported:"; echo "$report"; exit 1; }
[ "$status" = 3 ] || {
    echo "the program ended with status $status, not 3 (an orderly end without its window); it wrote:"
    tail -20 "$work/program.err"
    exit 1
}
grep -q 'was destroyed by another program: the program ends' "$work/program.err" ||
    { echo "the program did not say why it ended"; exit 1; }
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the photo's file was changed"; exit 1; }
[ -f "$MORVANE_DATA_DIR/settings.xml" ] || { echo "the settings were not saved"; exit 1; }
left=$(find "$MORVANE_DATA_DIR/temp" -mindepth 1 | head -3)
[ -z "$left" ] || { echo "the temp folder still holds: $left"; exit 1; }

# The next start is not handed to the ended one: its own window shows.
"$program" &
pid=$!
title=
a_title_shown() {
    title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
    [ -n "$title" ]
}
wait_until a_title_shown || wait_failed "the next start shows no window"
sleep 1 # its first paint, for the picture
save_screen window-destroyed-next-start
"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the next start ended with status $status, not 0"; exit 1; }
echo "X11 destroyed main window check passed"
