#!/usr/bin/env bash
# Inside a virtual X screen: the panel host with four docked panels round its centre window.
# xdotool clicks the bottom bar, which hides the bottom panel (the centre window shows where it
# was, as xwd reads the screen). The pointer on the bar then shows the panel over the centre
# window, and leaving the program's window below the bar hides it again; a click docks it back.
# The docked screen is kept as screens/panel-host.png, the one with the bottom panel hidden as
# screens/panel-host-hidden.png.
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
pixel() {
    xwd -root -silent >"$work/screen.xwd"
    "$pixels" pixel "$work/screen.xwd" "$1" "$2"
}
# Waits for the screen point to show the colour.
pixel_is() {
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ]
}
expect_pixel() {
    local got
    wait_until pixel_is "$1" "$2" "$3" && return 0
    echo "pixel $1,$2 is $got, not $4 ($3)"
    exit 1
}
# Waits for the program's last word on the bottom panel to be "bottom <state> <shown>".
bottom_is() {
    last=$(grep "^bottom " "$status" | tail -1)
    [ "$last" = "bottom $1 $2" ]
}
expect_bottom() {
    local last
    wait_until bottom_is "$1" "$2" && return 0
    echo "the bottom panel is '$last', not 'bottom $1 $2'; the program said:"
    cat "$status"
    exit 1
}

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ bar_x bar_y panel_x panel_y panel_colour centre_colour < <(grep "^ready " "$status")

expect_pixel "$panel_x" "$panel_y" "$panel_colour" "the docked bottom panel"
save_screen panel-host 0 0 1000 700

xdotool mousemove "$bar_x" "$bar_y" click 1
expect_bottom 0 0
expect_pixel "$panel_x" "$panel_y" "$centre_colour" "the centre window behind the hidden panel"
save_screen panel-host-hidden 0 0 1000 700

# The pointer comes onto the bar from the centre window and leaves the window downwards.
xdotool mousemove "$bar_x" "$((bar_y - 200))"
sleep 0.2
xdotool mousemove "$bar_x" "$bar_y"
expect_bottom 1 1
expect_pixel "$panel_x" "$panel_y" "$panel_colour" "the bottom panel shown over the centre window"
xdotool mousemove "$bar_x" "$((bar_y + 60))"
expect_bottom 0 0
expect_pixel "$panel_x" "$panel_y" "$centre_colour" "the centre window once the pointer left"

xdotool mousemove "$bar_x" "$bar_y" click 1
expect_bottom 2 1

xdotool key q
wait "$pid"
pid=
echo "X11 panel host check passed"
