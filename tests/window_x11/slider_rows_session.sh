#!/usr/bin/env bash
# Inside a virtual X screen: shows three slider rows and a text row with a check box, keeps their picture as
# screens/slider-rows.png, drags the first row's thumb 40 px (the panel hears SB_THUMBTRACK
# while it moves and one SB_ENDSCROLL, and the screen shows the thumb at its new place), then
# types 25 and Return into the first row's value edit (the slider follows, the box shows +25
# and the focus has left it).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
thumb_colour=cdcdcd # scheme entry 40

screen_pixel() {
    xwd -root -silent >"$work/screen.xwd"
    "$pixels" pixel "$work/screen.xwd" "$1" "$2"
}
last_thumb() { grep "^thumb 0 " "$status" | tail -1 | cut -d' ' -f3-; }
# The program's lines since the mark.
since() { tail -n +$((mark + 1)) "$status"; }

"$program" run "$status" &
pid=$!
wait_for "^shown"
sleep 0.5
save_screen slider-rows 90 90 380 140
read -r x y < <(last_thumb)
read -r ex ey < <(grep "^edit 0 " "$status" | tail -1 | cut -d' ' -f3-)
got=$(screen_pixel "$x" "$y")
[ "$got" = "$thumb_colour" ] || { echo "the thumb's centre $x,$y shows $got"; exit 1; }

mark=$(wc -l <"$status")
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool mousedown 1
for dx in 8 16 24 32 40; do
    sleep 0.1
    xdotool mousemove $((x + dx)) "$y"
done
sleep 0.2
xdotool mouseup 1
wait_for "^scroll 8 "
sleep 0.3
tracks=$(since | grep -c "^scroll 5 " || true)
ends=$(since | grep -c "^scroll 8 " || true)
[ "$tracks" -ge 3 ] || { echo "only $tracks SB_THUMBTRACK during the drag:"; since; exit 1; }
[ "$ends" = 1 ] || { echo "$ends SB_ENDSCROLL after the drag:"; since; exit 1; }
read -r nx ny < <(last_thumb)
[ $((nx - x)) -ge 38 ] && [ $((nx - x)) -le 42 ] && [ "$ny" = "$y" ] ||
    { echo "the thumb went from $x,$y to $nx,$ny"; exit 1; }
got=$(screen_pixel "$nx" "$ny")
[ "$got" = "$thumb_colour" ] || { echo "the thumb's new centre $nx,$ny shows $got"; exit 1; }
got=$(screen_pixel "$x" "$y")
[ "$got" != "$thumb_colour" ] || { echo "the thumb still shows at $x,$y"; exit 1; }

xdotool mousemove "$ex" "$ey"
sleep 0.2
xdotool click 1
wait_for_focus_under_pointer Edit
xdotool type --delay 80 25
sleep 0.2
xdotool key Return
wait_for "^left 0 "
grep -qx "left 0 25 +25 out" "$status" || { echo "after 25 and Return:"; grep "^left" "$status"; exit 1; }
read -r tx ty < <(last_thumb)
got=$(screen_pixel "$tx" "$ty")
[ "$got" = "$thumb_colour" ] || { echo "the thumb at value 25 ($tx,$ty) shows $got"; exit 1; }
save_screen slider-rows-typed 90 90 380 140

xdotool key q
wait "$pid"
pid=
echo "X11 slider rows check passed"
