#!/usr/bin/env bash
# Inside a virtual X screen: a make-over step page whose accordion sub-panels paint their own
# colours. A click on the collapsed second section's title shows its sub-panel and hides the
# open first one; a wheel notch over that sub-panel, on a page taller than its view, moves
# the content up by a tenth of the page and shows the top hint (xwd reads both). The page
# with its one open section is kept as screens/step-page.png.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
pixel() { "$pixels" pixel "$work/screen.xwd" "$1" "$2"; }
screen() { sleep 0.4; xwd -root -silent >"$work/screen.xwd"; }

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ left top title first second hint_line < <(grep "^ready " "$status")
x=$((left + 100))
screen
[ "$(pixel $x $((top + 100)))" = "$first" ] || { echo "the open first section does not show its colour"; exit 1; }

xdotool mousemove $x "$title" click 1
screen
# The first section closed to its title (32 px); the second opened under it: its sub-panel
# starts 30 + 2 px below its top.
got=$(pixel $x $((top + 100)))
[ "$got" = "$second" ] || { echo "after the click $x,$((top + 100)) is $got, not the second colour $second"; exit 1; }
for y in $((top + 60)) $((top + 200)) $((top + 400)); do
    [ "$(pixel $x $y)" != "$first" ] || { echo "the first sub-panel still shows at $y"; exit 1; }
done
got=$(pixel $x $((top + 20)))
[ "$got" != "$second" ] || { echo "the second colour shows too high before the wheel"; exit 1; }
save_screen step-page 660 0 340 600

xdotool mousemove $x $((top + 300)) click 5
wait_for "^position "
position=$(grep "^position " "$status" | tail -1 | cut -d' ' -f2)
[ "$position" = 50 ] || { echo "a notch moved the page to $position, not a tenth of its 503-px view"; exit 1; }
screen
got=$(pixel $x $((top + 20)))
[ "$got" = "$second" ] || { echo "after the notch $x,$((top + 20)) is $got, not the second colour"; exit 1; }
got=$(pixel $x $((top + 5)))
[ "$got" = "$hint_line" ] || { echo "the top hint's line is $got, not $hint_line"; exit 1; }

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "X11 step page check passed"
