#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, with the program's
# temp folder on a private disk of 16 MiB (a tmpfs in a mount namespace of this session's own)
# while the photo's own disk has room; once the face's points show, the temp folder's disk is
# filled up and Ctrl+S saves. The message says that the program's temporary folder is full and
# names it, not the photo's disk; the screen with it is kept as screens/save-temp-folder-full.png.
# The photo is the same bytes afterwards and nothing is left beside it or in the temp folder.
# Where no private file system can be made the check is skipped (77).
set -euo pipefail
if [ -z "${MORVANE_OWN_MOUNTS:-}" ]; then
    export MORVANE_OWN_MOUNTS=1
    for own in "-m" "-rm"; do
        if unshare $own --propagation private true 2>/dev/null; then
            exec unshare $own --propagation private bash "$0" "$@"
        fi
    done
    echo "no mount namespace of our own here: skipped"
    exit 77
fi
program=$1
photo=$2
markers=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
temp=$MORVANE_DATA_DIR/temp
mkdir -p "$temp"
mount -t tmpfs -o size=16m,mode=0700 morvane-test "$temp" || { echo "no tmpfs can be mounted: skipped"; exit 77; }
unmount() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    pid=
    umount -l "$temp" 2>/dev/null || true
    rm -rf "$work"
}
trap unmount EXIT
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
before=$(md5sum <"$photo")
start_on_portrait "$program" "$photo"
wait_for_face_points "$markers" "$work/screen.xwd"
rm -f "$work/screen.xwd"
entries=$(ls -A "$work")
# Every block the temp folder's disk has left, then one more write that it refuses.
dd if=/dev/zero of="$temp/filler" bs=64k 2>/dev/null || true
[ "$(df --output=avail "$temp" | tail -1)" -lt 64 ] || { echo "the temp folder's disk did not fill up"; exit 1; }
in_temp=$(ls -A "$temp")

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
box=$(failed_screen=save-temp-folder-full find_window '^MV Morvane$')
sleep 0.5
save_screen save-temp-folder-full
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the photo changed"; exit 1; }
[ "$(ls -A "$work")" = "$entries" ] || { echo "files beside the photo after the failed save:"; ls -A "$work"; exit 1; }
[ "$(ls -A "$temp")" = "$in_temp" ] || { echo "files left in the temp folder:"; ls -A "$temp"; exit 1; }
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
echo "X11 program temp folder full check passed"
