#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo; File > "Install the
# filter plug-in" opens the install dialog (kept as screens/plugin-install-command.png with the
# folder typed in), and Install runs the console companion beside the program, which puts the
# plug-in into the folder (the success message kept as screens/plugin-install-command-done.png).
# The top bar's plug button opens the dialog again with the folder still in it: Install alone
# puts the plug-in back after it was removed.
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
# The console keeps its record and lock under the home folder: a private one.
mkdir -p "$work/home" "$work/editor/plug-ins"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share MORVANE_MACHINE_REGISTRY_DIR=$work/machine
target=$work/editor/plug-ins
start_on_portrait "$program" "$photo"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1

wait_for_dialog() {
    dialog=$(wait_until window_shown '^Install the Filter Plug-in$') && return 0
    echo "no install dialog after $1"
    exit 1
}
plugin_there() { [ -e "$target/MV Morvane.8bf" ]; }
wait_for_plugin() {
    wait_until plugin_there && return 0
    echo "no plug-in in the folder after $1:"
    ls -la "$target"
    exit 1
}
# Focus order of the dialog: folder, Browse, the shortcut box, Install.
press_install() {
    xdotool key Tab Tab Tab
    sleep 0.2
    xdotool key space
}

# Up from the top of the File menu: Quit, then the install item (separators are passed over).
open_menu alt+f
xdotool key Up Up Return
wait_for_dialog "File > Install"
wait_for_focus "$dialog" Edit
xdotool type --delay 20 "$target"
sleep 0.5
save_screen plugin-install-command
press_install
wait_for_plugin "Install"
sleep 0.5
save_screen plugin-install-command-done
xdotool key Return
sleep 0.3
xdotool key Escape
sleep 0.5

rm -f "$target/MV Morvane.8bf"
xdotool mousemove $((X + 292)) $((Y + 73)) click 1
wait_for_dialog "the top bar's plug button"
sleep 0.3
press_install
wait_for_plugin "Install with the folder kept from the first opening"
xdotool key Return
sleep 0.3
xdotool key Escape
echo "X11 plug-in install command check passed"
