#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: the version check finds 7.0.0 on a loopback server and
# the top bar's new-version link says so; the pointer over the link brings its tooltip, and
# the bar with the tooltip is kept as screens/version-notice.png. The link's text must be
# drawn (pixels other than the bar's colour inside it).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

"$program" run "$status" &
pid=$!
wait_for "^shown "
read -r _ left top width height lx ly lw lh found text < <(grep "^shown " "$status")
[ "$found" = 1 ] || { echo "the check found no new version"; exit 1; }
case "$text" in
*"(7.0.0)") ;;
*) echo "the link says '$text'"; exit 1 ;;
esac
# Twelve points along the link's lower third, where the letters' bodies and the underline run;
# the link is drawn once the screen shows ink at four of them.
link_inked() {
    xwd -root -silent >"$work/screen.xwd"
    background=$("$pixels" pixel "$work/screen.xwd" $((lx + 2)) $((ly + 2)))
    inked=0
    for i in $(seq 1 12); do
        x=$((lx + lw * i / 14))
        for dy in $((lh / 2)) $((lh / 2 + 3)); do
            if [ "$("$pixels" pixel "$work/screen.xwd" "$x" $((ly + dy)))" != "$background" ]; then
                inked=$((inked + 1))
                break
            fi
        done
    done
    [ "$inked" -ge 4 ]
}
wait_until link_inked || true
[ "$inked" -ge 4 ] || { echo "only $inked of 12 places along the link are drawn"; exit 1; }

before=$(shown_windows)
xdotool mousemove $((lx + lw / 2)) $((ly + lh / 2))
sleep 0.3
xdotool mousemove $((lx + lw / 2 + 2)) $((ly + lh / 2))
wait_until window_added "$before" || wait_failed "no tooltip over the link"
sleep 0.3 # its first paint, for the picture
save_screen version-notice $((left - 10)) $((top - 10)) $((width + 160)) $((height + 60))

xdotool key q
wait "$pid"
pid=
echo "X11 version notice check passed"
