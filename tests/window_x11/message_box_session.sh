#!/usr/bin/env bash
# Inside a virtual X screen at 144 DPI: shows a Yes/No question box, reads it back from the
# screen (face colour round a 48-pixel picture at 12, 12), leaves its picture in the screens
# folder, answers it from the keyboard (Tab to No, Return: 7), then closes an OK/Cancel box
# as a window manager does (Cancel: 2).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
face=f0f0f0
pixel() { "$pixels" pixel "$work/screen.xwd" "$1" "$2"; }

"$program" run "$status" 0x24 &
pid=$!
wait_for "^shown "
read -r _ cx cy left top right bottom ix iy isize dpi < <(grep "^shown " "$status")
[ "$dpi" = 144 ] || { echo "the box is at $dpi DPI, not 144"; exit 1; }
[ "$ix,$iy,$isize" = "12,12,48" ] || { echo "the picture is at $ix,$iy size $isize"; exit 1; }
# The box is painted once the screen shows its face colour and the picture's ink.
count_ink() {
    inked=0
    for dy in 8 16 24 32 40; do
        for dx in 8 16 24 32 40; do
            [ "$(pixel $((cx + ix + dx)) $((cy + iy + dy)))" != "$face" ] && inked=$((inked + 1))
        done
    done
    return 0
}
box_painted() {
    xwd -root -silent >"$work/screen.xwd"
    [ "$(pixel $((cx + 4)) $((cy + 4)))" = "$face" ] || return 1
    count_ink
    [ "$inked" -ge 5 ]
}
wait_until box_painted || true
for at in "4 4" "$((ix - 2)) $((iy + 24))" "$((ix + isize + 2)) $((iy + 24))" "$((ix + 24)) $((iy + isize + 2))"; do
    set -- $at
    got=$(pixel $((cx + $1)) $((cy + $2)))
    [ "$got" = "$face" ] || { echo "client pixel $1,$2 is $got, not the face colour"; exit 1; }
done
count_ink
[ "$inked" -ge 5 ] || { echo "only $inked of 25 samples inside the picture differ from the face"; exit 1; }
save_screen message-box $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))

xdotool mousemove $((cx + 4)) $((cy + 4))
sleep 0.2
xdotool key Tab
sleep 0.2
xdotool key Return
wait_for "^result "
grep -qx "result 7" "$status" || { echo "Tab, Return gave:"; grep "^result" "$status"; exit 1; }
wait "$pid"
pid=

: >"$status"
"$program" run "$status" 0x21 &
pid=$!
wait_for "^shown "
"$program" close "Message check"
wait_for "^result "
grep -qx "result 2" "$status" || { echo "the close request gave:"; grep "^result" "$status"; exit 1; }
wait "$pid"
pid=
echo "X11 message box check passed"
