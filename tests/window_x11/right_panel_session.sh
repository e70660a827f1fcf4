#!/usr/bin/env bash
# Inside a virtual X screen: the application with a main window showing the astronaut beside
# the right panel on the make-over page. The navigator's small view shows the photo (xwd
# reads it) and only the skin-details section is open; clicks on the scroll bar page down
# until more titles show, and a click on the lowest of them opens it and closes skin details.
# The window is kept as screens/right-panel.png.
set -euo pipefail
program=$1
photo=$2
pixels=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
export MORVANE_DATA_DIR=$work/data
export XDG_RUNTIME_DIR=$work

"$program" run "$status" "$photo" &
pid=$!
wait_for "^ready "
read -r _ sx sy panel_colour left top width height < <(grep "^ready " "$status")
grep -q "^open 100000$" "$status" || { echo "the page did not open with only skin details:"; cat "$status"; exit 1; }
# The small copy follows half a second after the view's image.
navigator_shows_photo() {
    xwd -root -silent >"$work/screen.xwd"
    got=$("$pixels" pixel "$work/screen.xwd" "$sx" "$sy")
    [ "$got" != "$panel_colour" ]
}
wait_until navigator_shows_photo || true
[ "$got" != "$panel_colour" ] || { echo "the navigator at $sx,$sy shows no photo, only $got"; exit 1; }
save_screen right-panel "$left" "$top" "$width" "$height"

# Skin details fills the scroll part: clicks on the bar's track under the thumb page down
# until the next titles come into sight.
for _ in 1 2 3 4 5 6; do
    grep -q "^title " "$status" && break
    xdotool mousemove "$((left + width - 5))" "$((top + height - 70))" click 1
    sleep 0.3
done
wait_for "^title "
sleep 0.3
read -r _ index tx ty < <(grep "^title " "$status" | tail -1)
xdotool mousemove "$tx" "$ty" click 1
expected=$(printf '%06d' 0 | sed "s/./1/$((index + 1))")
wait_for "^open $expected$"

xdotool key q
wait "$pid"
pid=
grep -q "^message " "$status" && { echo "the application complained:"; grep "^message " "$status"; exit 1; }
echo "X11 right panel check passed"
