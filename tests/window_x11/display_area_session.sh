#!/usr/bin/env bash
# Inside a virtual X screen: a photo in the image display area, the after view warmed by a
# preview function. An xdotool click on the bar's side-by-side button shows both views; a
# click on "1:1" zooms them one to one; the before view's pixels read back from the screen
# match the photo within 2 levels. The screen is kept as screens/view_display.png.
set -euo pipefail
program=$1
photo=$2
pixels=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ sx sy ox oy < <(grep "^ready " "$status")
wait_for "^layout 0"
wait_for "^zoom 0"
sleep 0.5

xdotool mousemove "$sx" "$sy" click 1
wait_for "^layout 1"
xdotool mousemove "$ox" "$oy" click 1
wait_for "^zoom 2"
wait_for "^probed"
xdotool mousemove 50 50
sleep 0.8

xwd -root -silent >"$work/screen.xwd"
count=0
while read -r _ x y want; do
    got=$("$pixels" pixel "$work/screen.xwd" "$x" "$y")
    for shift in 0 2 4; do
        g=$((16#${got:$shift:2})) w=$((16#${want:$shift:2}))
        d=$((g > w ? g - w : w - g))
        [ "$d" -le 2 ] || { echo "screen ($x, $y) shows $got, the photo has $want"; exit 1; }
    done
    count=$((count + 1))
done < <(grep "^probe " "$status")
[ "$count" -ge 4 ] || { echo "only $count points were probed"; exit 1; }

save_screen view_display 100 100 900 560
touch "$status.quit"
wait "$pid"
pid=
echo "X11 display area check passed ($count points)"
