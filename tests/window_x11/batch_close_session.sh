#!/usr/bin/env bash
# Inside a virtual X screen: the batch dialog owned by a main window that ends the run on a
# close request, as the program's does. The desktop's close request on the main window while
# the dialog waits, and again while it retouches four photos, is refused: every photo is
# written, the dialog goes on (the run under the request is kept as screens/batch-close-run.png)
# and the main window is still there when the dialog is closed.
set -euo pipefail
program=$1
preset=$2
photos=$3
closer=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

export MORVANE_DATA_DIR=$work/data
export MORVANE_CHECK_OWNER="Batch owner"
mkdir -p "$work/in" "$work/out" "$work/noface" "$MORVANE_DATA_DIR"
names=()
for n in 1 2 3 4; do
    cp "$photos/astronaut.png" "$work/in/portrait-$n.png"
    names+=("$work/in/portrait-$n.png")
done

"$program" run "$status" "$preset" "$work/out" "$work/noface" "${names[@]}" &
pid=$!
wait_for "^owner "
wait_for "^dialog "
read -r _ ex ey < <(grep "^effect " "$status")
read -r _ ix iy < <(grep "^effect-item " "$status")
read -r _ fx fy < <(grep "^folder " "$status")
sleep 0.5

refused() {
    if grep -q "^owner closes" "$status" || grep -q "^result " "$status"; then
        echo "the close request $1 reached the main window:"
        cat "$status"
        exit 1
    fi
}

# The dialog waits: the close request on the main window is refused.
"$closer" close "Batch owner"
sleep 1
refused "on an idle dialog"

click_to_open "$ex" "$ey"
xdotool mousemove "$ix" "$iy" click 1
sleep 0.3
xdotool mousemove "$fx" "$fy" click 1
wait_for_focus_under_pointer Edit
xdotool type --delay 20 "$work/out"
wait_for "^start .* 1$"
read -r _ sx sy _ < <(grep "^start .* 1$" "$status" | tail -1)

# The run: a close request on the main window while it retouches.
xdotool mousemove "$sx" "$sy" click 1
wait_for "^progress"
"$closer" close "Batch owner"
sleep 0.5
save_screen batch-close-run
refused "during the run"
wait_for "^finished"
refused "during the run"
written=$(ls "$work/out" | wc -l)
[ "$written" = 4 ] || { echo "$written of 4 photos written: $(ls "$work/out" | tr '\n' ' ')"; exit 1; }

xdotool key Escape
wait_for "^result "
wait_for "^owner alive"
wait "$pid"
pid=
echo "X11 batch close check passed"
