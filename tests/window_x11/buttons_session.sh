#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: shows the buttons panel, keeps its picture as
# screens/buttons.png, clicks the "Show grid" check box with xdotool and checks from the screen
# that its box now holds the mark, and that exactly one command came.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ left top width height bx by bsize < <(grep "^shown " "$status")
[ "$bsize" = 12 ] || { echo "the check box is $bsize pixels at 96 DPI, not 12"; exit 1; }

# Points inside the box on the mark's path (it runs from a quarter across, half down, to the
# middle near the bottom and up to the top right) that differ from the box's inside colour:
# few before the click, most after it.
inked() {
    xwd -root -silent >"$work/screen.xwd"
    local count=0 reference
    reference=$("$pixels" pixel "$work/screen.xwd" $((bx + 2)) $((by + 2)))
    for at in "4 7" "5 7" "7 6" "7 5" "8 4"; do
        set -- $at
        [ "$("$pixels" pixel "$work/screen.xwd" $((bx + $1)) $((by + $2)))" != "$reference" ] && count=$((count + 1))
    done
    echo "$count"
}
sleep 0.5
before=$(inked)
[ "$before" = 0 ] || { echo "the unchecked box already shows $before marked points"; exit 1; }
save_screen buttons $((left - 10)) $((top - 10)) $((width + 20)) $((height + 20))

xdotool mousemove $((bx + 40)) $((by + 6)) click 1
wait_for "^command 300 1"
wait_for "^painted 300 1"
sleep 0.3
after=$(inked)
[ "$after" -ge 4 ] || { echo "the clicked box shows only $after of 5 marked points"; exit 1; }
echo "marked points: $before before the click, $after after it"
commands=$(grep -c "^command " "$status")
[ "$commands" = 1 ] || { echo "the click sent $commands commands"; exit 1; }

xdotool key q
wait "$pid"
pid=
echo "X11 buttons check passed"
