#!/usr/bin/env bash
# Inside a virtual X screen of 1920 x 1080: the program on a tall portrait and on a group of
# three takes each road of its table to the after view (a step entered, a layout and a zoom
# clicked, "Show before" held or let go) and dumps the screen, then repaints the view whole
# and dumps it again. On every road the two agree pixel for pixel in the after view: the
# paint the roads leave is the whole state, not a stale part; and once "Show before" is let
# go the view differs from the one held, the retouch shown again. Both are kept as
# screens/after-view-<road>-shown.png and screens/after-view-<road>-repainted.png.
set -euo pipefail
program=$1
portrait=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
"$program" run "$status" "$portrait" "$work" &
pid=$!
# The roads take minutes; each settle of the check has a limit of its own, and the test's
# limit stops a hang.
result=0
wait "$pid" || result=$?
pid=
mkdir -p "$SCREENS_DIR"
failed=0
roads=0
while read -r _ name x y width height differing _ retouch; do
    roads=$((roads + 1))
    "$SCREEN_PNG" "$work/$name-shown.xwd" "$SCREENS_DIR/after-view-$name-shown.png" "$x" "$y" "$width" "$height"
    "$SCREEN_PNG" "$work/$name-repainted.xwd" "$SCREENS_DIR/after-view-$name-repainted.png" "$x" "$y" "$width" "$height"
    if [ "$differing" != 0 ]; then
        echo "road $name: $differing pixels of the after view ($width x $height) differ from its whole repaint"
        failed=1
    fi
    if [ -n "$retouch" ] && [ "$retouch" -lt 1000 ]; then
        echo "road $name: the retouch hardly shows ($retouch pixels differ from the view with Show before held)"
        failed=1
    fi
done < <(grep -E '^road [^ ]+ [0-9]+ ' "$status")
if [ "$result" != 0 ] || [ "$roads" -ne 9 ]; then
    echo "the check ended with status $result after $roads roads; it said:"
    cat "$status"
    exit 1
fi
[ "$failed" = 0 ] || exit 1
echo "X11 after view check passed: $roads roads show what a whole repaint shows"
