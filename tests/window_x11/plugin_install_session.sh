#!/usr/bin/env bash
# Inside a virtual X screen: a program folder holding the console companion and a plug-in
# file, and an image editor's plug-in folder beside it. The install dialog is shown over that
# folder (its picture kept as screens/plugin_install.png); a click on Install runs the console,
# which puts the plug-in into the folder, and the success message follows. Over a protected
# folder the Install button carries the shield (screens/plugin_install_shield.png).
set -euo pipefail
program=$1
console=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

mkdir -p "$work/Morvane" "$work/editor/plug-ins" "$work/home"
cp "$console" "$work/Morvane/MorvaneCL"
printf 'plug-in' >"$work/Morvane/MV Morvane.8bf"
# The console keeps its record and lock under the home folder: a private one.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/home/run MORVANE_DATA_DIR=$work/home/data
export MORVANE_MACHINE_REGISTRY_DIR=$work/machine
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$program" run "$status" "$work/Morvane" "$work/editor/plug-ins" &
pid=$!
wait_for "^shown "
read -r _ left top right bottom ix iy < <(grep "^shown " "$status")
sleep 0.5
save_screen plugin_install $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))

xdotool mousemove "$ix" "$iy"
sleep 0.2
xdotool click 1
wait_for "^result "
grep -q "^result The filter plug-in was installed" "$status" || { echo "the install said:"; grep "^result" "$status"; exit 1; }
[ -e "$work/editor/plug-ins/MV Morvane.8bf" ] || { echo "no plug-in in the folder:"; ls -la "$work/editor/plug-ins"; exit 1; }
sleep 0.5
save_screen plugin_install_done
xdotool key Return
sleep 0.3
xdotool key Escape
wait_for "^closed"
wait "$pid"
pid=

# A folder that takes no new files (not even from root) under the default policy: the
# install would ask for the rights, and the button shows the shield.
: >"$status"
"$program" run "$status" "$work/Morvane" /proc &
pid=$!
wait_for "^shown "
read -r _ left top right bottom ix iy < <(grep "^shown " "$status")
sleep 0.5
save_screen plugin_install_shield $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))
xdotool key Escape
wait_for "^closed"
wait "$pid"
pid=
echo "X11 plug-in install check passed"
