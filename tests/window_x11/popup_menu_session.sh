#!/usr/bin/env bash
# Inside a virtual X screen at 96 DPI: a click on a drop-down push button opens its menu
# right-aligned under the button; Down, Down highlights the second item (read back from the
# screen) and Return picks it, then the button's command follows. A click on a menu combo box
# opens its menu, Up, Up, Return picks the last group's last-but-one item; a click on the
# folder box opens the folder menu and a click outside it closes it. Each open menu is kept
# in the screens folder (popup-menu, menu-combo-box, folder-combo-box).
set -euo pipefail
program=$1
pixels=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
highlight=0078d7

"$program" run "$status" &
pid=$!
wait_for "^ready "
read -r _ bx by zx zy fx fy < <(grep "^ready " "$status")

# The panel, with room below it for the menus.
panel_screen() { save_screen "$1" 30 30 620 300; }

menu_rect() { grep "^menu $1 " "$status" | cut -d' ' -f3-; }

xdotool mousemove "$bx" "$by" click 1
wait_for "^menu 1 "
read -r left top right bottom ax ay < <(menu_rect 1)
[ "$right,$top" = "$ax,$ay" ] || { echo "the menu is at $left,$top-$right,$bottom, not under the button's corner $ax,$ay"; exit 1; }
xdotool key Down
sleep 0.2
xdotool key Down
sleep 0.5
xwd -root -silent >"$work/screen.xwd"
# Three items of one height: the second one holds the menu's middle.
got=$("$pixels" pixel "$work/screen.xwd" $((left + 10)) $(((top + bottom) / 2)))
[ "$got" = "$highlight" ] || { echo "the middle of the menu shows $got, not the highlight"; exit 1; }
got=$("$pixels" pixel "$work/screen.xwd" $((left + 10)) $((top + 8)))
[ "$got" != "$highlight" ] || { echo "the first item is still highlighted"; exit 1; }
panel_screen popup-menu
xdotool key Return
wait_for "^chosen "
grep -qx "chosen 2" "$status" || { echo "Down, Down, Return gave:"; grep "^chosen" "$status"; exit 1; }
wait_for "^command 7"

xdotool mousemove "$zx" "$zy" click 1
wait_for "^menu 2 "
read -r left top right bottom ax ay < <(menu_rect 2)
[ "$right,$top" = "$ax,$ay" ] || { echo "the box's menu is at $left,$top, not under its corner $ax,$ay"; exit 1; }
sleep 0.3
panel_screen menu-combo-box
xdotool key Up
sleep 0.1
xdotool key Up
sleep 0.1
xdotool key Return
wait_for "^selected 5 "
grep -qx "selected 5 100%" "$status" || { echo "Up, Up, Return gave:"; grep "^selected" "$status"; exit 1; }
wait_for "^closed 2"

xdotool mousemove "$fx" "$fy" click 1
wait_for "^menu 3 "
sleep 0.3
panel_screen folder-combo-box
xdotool mousemove 150 300 click 1
wait_for "^closed 3"
if grep -q "^selected 6 " "$status"; then echo "a click outside the menu changed the folder"; exit 1; fi

xdotool key q
wait "$pid"
pid=
echo "X11 pop-up menu check passed"
