#!/usr/bin/env bash
# Inside a virtual X screen: the file thumbnail list over copies of the fixture photos. Once
# every visible thumbnail has arrived the first cell shows the photo (not the list's colour);
# an xdotool click selects the third cell and Shift+End extends the selection to the last.
# The screen is kept as screens/file-thumb-list.png.
set -euo pipefail
program=$1
shift
pixels=$1
shift
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$@" &
pid=$!
wait_for "^ready "
read -r _ tx ty background < <(grep "^ready " "$status")
read -r _ _ cx cy < <(grep "^cell 2 " "$status")
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
got=$("$pixels" pixel "$work/screen.xwd" "$tx" "$ty")
[ "$got" != "$background" ] || { echo "the first thumbnail's centre $tx,$ty shows the list's colour"; exit 1; }

xdotool mousemove "$cx" "$cy" click 1
wait_for "^selected 1 2"
xdotool key shift+End
wait_for "^selected [0-9]* [0-9]"
sleep 0.4
grep -q "^selected [2-9] " "$status" || { echo "Shift+End did not extend the selection:"; cat "$status"; exit 1; }
save_screen file-thumb-list 100 100 680 420

xdotool key q
wait "$pid" 2>/dev/null || true
pid=
echo "X11 file thumbnail list check passed"
