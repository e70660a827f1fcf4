#!/usr/bin/env bash
# Inside a virtual X screen of 1366 x 768 at 120 DPI, where the main window's scaled minimum is
# taller than the screen: Morvane on a copy of the astronaut's photo shows its window wholly
# inside the screen, photo browser strip and all (kept as screens/main-window-120dpi.png).
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
start_on_portrait "$program" "$photo"
sleep 2
save_screen main-window-120dpi
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt "$screen_width" ] ||
    [ $((Y + HEIGHT)) -gt "$screen_height" ]; then
    echo "the main window ${WIDTH}x$HEIGHT at ($X, $Y) leaves the ${screen_width}x$screen_height screen"
    exit 1
fi
echo "X11 small screen check passed: ${WIDTH}x$HEIGHT at ($X, $Y)"
