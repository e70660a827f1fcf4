#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: a button's tip shows when the pointer rests on it
# (screens/tooltip-hover.png) and goes, from the screen too, when the pointer leaves
# (screens/tooltip-gone.png); a click where the "[E] Red-eye removal" tip lies over the slider
# reaches the slider and the tip goes (screens/tooltip-click.png); the tip of a button at the
# screen's right edge lies inside the screen, its text whole (screens/tooltip-edge.png).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ rx ry nx ny sl st sr sb < <(grep "^shown " "$status")
sleep 0.5

tips() { grep -c "^tip [0-9]" "$status" || true; }
gone() { grep -c "^tip gone" "$status" || true; }
# The colour of a screen point now.
pixel() {
    xwd -root -silent >"$work/screen.xwd"
    "$pixels" pixel "$work/screen.xwd" "$1" "$2"
}
# Whether the screen point shows the colour now ($got is what it shows).
screen_reads() {
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ]
}
screen_leaves() { ! screen_reads "$@"; }

# Hover: the tip shows below the pointer.
xdotool mousemove "$rx" "$ry"
wait_for_count "^tip [0-9].*\[E\] Red-eye removal" 1
read -r _ tl tt tr tb _ < <(grep "^tip [0-9]" "$status" | tail -1)
wait_until screen_reads $((tl + 3)) $((tt + 3)) ffffff || true
inside=$got
[ "$inside" = ffffff ] || { echo "the tip's inside reads $inside on the screen, not white"; exit 1; }
save_screen tooltip-hover 600 80 424 240

# Leave for the desktop: the tip goes, from the screen too.
xdotool mousemove 200 600
wait_for_count "^tip gone" 1
wait_until screen_leaves $((tl + 3)) $((tt + 3)) ffffff || true
after=$got
[ "$after" != ffffff ] || { echo "the tip's place still shows white after the pointer left"; exit 1; }
save_screen tooltip-gone 600 80 424 240
[ "$(tips)" = 1 ] || { echo "$(tips) tips showed for one hover"; exit 1; }

# Hover again, then click where the tip lies over the slider: the slider takes the click.
xdotool mousemove "$rx" "$ry"
wait_for_count "^tip [0-9].*\[E\] Red-eye removal" 2
read -r _ tl tt tr tb _ < <(grep "^tip [0-9]" "$status" | tail -1)
cx=$(((tl + tr) / 2))
cy=$(((tt + tb) / 2))
[ "$cx" -gt "$sl" ] && [ "$cx" -lt "$sr" ] && [ "$cy" -ge "$st" ] && [ "$cy" -lt "$sb" ] ||
    { echo "the tip ($tl $tt $tr $tb) does not lie over the slider ($sl $st $sr $sb)"; exit 1; }
sleep 0.3
xdotool mousemove "$cx" "$cy" click 1
wait_for "^scroll "
wait_for_count "^tip gone" 2
sleep 0.4
save_screen tooltip-click 600 80 424 240

# A button at the right edge: its tip lies inside the screen.
xdotool mousemove "$nx" "$ny"
wait_for_count "^tip [0-9].*Go on to the next step" 1
read -r _ tl tt tr tb _ < <(grep "^tip [0-9]" "$status" | tail -1)
[ "$tl" -ge 0 ] && [ "$tr" -le 1024 ] && [ "$tb" -le 768 ] ||
    { echo "the tip at the right edge lies at $tl $tt $tr $tb, past the 1024 x 768 screen"; exit 1; }
[ $((tr - tl)) -gt 100 ] || { echo "the tip is only $((tr - tl)) pixels wide"; exit 1; }
wait_until screen_reads $((tr - 3)) $((tt + 3)) ffffff || true
edge=$got
[ "$edge" = ffffff ] || { echo "the tip's right end reads $edge on the screen, not white"; exit 1; }
save_screen tooltip-edge 600 80 424 280

xdotool mousemove 200 600
wait_for_count "^tip gone" 3
# Keys go where the pointer is (no window manager): back over the panel, away from the tools.
xdotool mousemove "$sl" $((sb + 40))
xdotool key q
wait "$pid"
pid=
echo "X11 tooltip check passed"
