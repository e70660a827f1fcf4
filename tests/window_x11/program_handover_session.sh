#!/usr/bin/env bash
# Inside a virtual X screen: Morvane runs on a copy of the astronaut's photo with a face point
# moved (a change not saved, "*" in the title). A second start named a photo whose name holds
# both quotes and blanks: it ends at once with status 0 and shows nothing, and only then the
# running program asks about the unsaved changes (the screen with the question up and the
# second start gone is kept as screens/handover-question.png). No lets the changes go and the
# named photo opens under its whole name; a second start naming no file is told so by the
# running program (screens/handover-no-file.png); the close request ends it with status 0.
set -euo pipefail
program=$1
photo=$2
other=$3
closer=$4
markers=$5
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=handover-failed

use_data_folder
start_on_portrait "$program" "$photo"
wait_for_face_points "$markers" "$work/screen.xwd"
sleep 1

# The chin's point dragged a little way down: the photo has a change that is not saved.
xwd -root -silent >"$work/screen.xwd"
read -r word x y < <("$markers" "$work/screen.xwd" lowest)
[ "$word" = lowest ] || { echo "no face point found: '$word'"; exit 1; }
xdotool mousemove "$x" $((y - 4)) sleep 0.2 mousedown 1 sleep 0.2 mousemove "$x" $((y + 2)) sleep 0.1 \
    mousemove $((x + 4)) $((y + 12)) sleep 0.2 mouseup 1
changed=
wait_until window_shown ' - portrait.png\*$' >/dev/null && changed=1
[ -n "$changed" ] || { save_screen handover-failed; echo "the dragged point made no change: '$(xdotool search --onlyvisible --name Morvane getwindowname | head -1)'"; exit 1; }

# The second start, from the photo's folder with the name as one argument.
mkdir -p "$work/shoot"
name="it's \"my\" photo.png"
cp "$other" "$work/shoot/$name"
chmod u+w "$work/shoot/$name"
second=0
# A second start that waited on the question would never end by itself.
(cd "$work/shoot" && exec timeout "$wait_limit" "$program" "$name") >"$work/second.log" 2>&1 || second=$?
[ "$second" = 0 ] || { echo "the second start ended with status $second"; cat "$work/second.log"; exit 1; }

# The question of the running program, alone: no box says that the program already runs.
box=$(find_window '^MV Morvane$') # the question about the unsaved changes
boxes=$(xdotool search --onlyvisible --name '^MV Morvane$' | wc -l)
[ "$boxes" = 1 ] || { echo "$boxes boxes are up, not the question alone"; exit 1; }
sleep 0.5
save_screen handover-question
# The title still names the photo with its change: nothing was opened before the answer.
xdotool search --onlyvisible --name ' - portrait.png\*$' >/dev/null || { echo "the photo changed before the answer"; exit 1; }

# No: the change is let go and the named photo opens.
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Tab
sleep 0.2
xdotool key Return
opened=
wait_until window_shown " - it's \"my\" photo.png\$" >/dev/null && opened=1
[ -n "$opened" ] || { save_screen handover-failed; echo "the named photo did not open: '$(xdotool search --onlyvisible --name Morvane getwindowname | head -1)'"; exit 1; }
[ "$(md5sum <"$work/portrait.png")" = "$(md5sum <"$photo")" ] || { echo "the let-go change was written"; exit 1; }

# A second start naming no file: it ends quietly, and the running program says there is none.
second=0
(cd "$work/shoot" && exec "$program" "$work/shoot/it's \"not\" here.jpg") >"$work/second.log" 2>&1 || second=$?
[ "$second" = 0 ] || { echo "the second start naming no file ended with status $second"; exit 1; }
box=$(find_window '^MV Morvane$') # what is said of the missing file
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$box")"
save_screen handover-no-file "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5

title=$(xdotool search --onlyvisible --name " - it's \"my\" photo.png\$" getwindowname | head -1)
"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 hand-over check passed"
