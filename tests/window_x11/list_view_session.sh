#!/usr/bin/env bash
# Inside a virtual X screen: the presets list shows its selection in grey while another
# control has the focus; a Ctrl click adds a row, a plain click selects one row alone in the
# highlight colour, Shift+Down extends it. The screen is kept as screens/list-view.png.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
row_pixel() { # <row>: a pixel near the right end of the row
    xwd -root -silent >"$work/screen.xwd"
    "$pixels" pixel "$work/screen.xwd" $((right - 8)) $((y + $1 * height - height / 2 + 2))
}

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ x y height left top right bottom < <(grep "^shown " "$status")
sleep 0.5
got=$(row_pixel 1)
[ "$got" = d9d9d9 ] || { echo "a selected row without the focus shows $got"; exit 1; }
got=$(row_pixel 0)
[ "$got" = ffffff ] || { echo "a row not selected shows $got"; exit 1; }
save_screen list-view $((left - 30)) $((top - 30)) $((right - left + 160)) $((bottom - top + 60))

xdotool mousemove "$x" $((y + 4 * height)) keydown ctrl click 1 keyup ctrl
wait_for "^selected 1 3 4$"
xdotool mousemove "$x" "$y" click 1
wait_for "^selected 0$"
xdotool keydown shift key Down keyup shift
wait_for "^selected 0 1$"
sleep 0.3
got=$(row_pixel 1)
[ "$got" = 0078d7 ] || { echo "a selected row of the focused list shows $got"; exit 1; }
save_screen list-view-focused $((left - 30)) $((top - 30)) $((right - left + 160)) $((bottom - top + 60))
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "X11 list view check passed"
