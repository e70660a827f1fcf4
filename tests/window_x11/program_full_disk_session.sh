#!/usr/bin/env bash
# Inside a virtual X screen: Morvane on a copy of the astronaut's photo, with the photo, its
# data folder and temp folder on a private disk of 24 MiB (a tmpfs in a mount namespace of this
# session's own); once the face's points show, the disk is filled up and Ctrl+S saves. The
# message names the free space; the screen with it is kept as screens/program-disk-full.png.
# The photo is the same bytes afterwards and no file is left beside it or in the temp folder.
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

mount -t tmpfs -o size=24m morvane-test "$work" || { echo "no tmpfs can be mounted: skipped"; exit 77; }
# The lists of what the disk holds are kept off it: the full disk takes no more.
lists=$(mktemp -d)
unmount() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    pid=
    umount -l "$work" 2>/dev/null || true
    rm -rf "$work" "$lists"
}
trap unmount EXIT

use_data_folder
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
before=$(md5sum <"$photo")
start_on_portrait "$program" "$photo"
wait_for_face_points "$markers" "$work/screen.xwd"
rm -f "$work/screen.xwd"
ls -A "$work" | sort >"$lists/before"
ls -A "$MORVANE_DATA_DIR/temp" 2>/dev/null | sort >"$lists/temp-before" || : >"$lists/temp-before"
# Every block the disk has left, then one more write that it refuses.
dd if=/dev/zero of="$work/filler" bs=64k 2>/dev/null || true
[ "$(df --output=avail "$work" | tail -1)" -lt 64 ] || { echo "the disk did not fill up"; exit 1; }

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
shown=
wait_until window_shown '^MV Morvane$' >/dev/null && shown=1
sleep 0.5 # the box's first paint, for the picture
save_screen program-disk-full
[ -n "$shown" ] || { echo "no message after Ctrl+S on the full disk"; exit 1; }
box=$(xdotool search --onlyvisible --name '^MV Morvane$' | head -1)
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the photo on the full disk changed"; exit 1; }
ls -A "$work" | grep -vx filler | sort >"$lists/after" || true
diff "$lists/before" "$lists/after" >/dev/null ||
    { echo "files beside the photo after the failed save:"; diff "$lists/before" "$lists/after" || true; exit 1; }
ls -A "$MORVANE_DATA_DIR/temp" 2>/dev/null | sort >"$lists/temp-after" || true
diff "$lists/temp-before" "$lists/temp-after" >/dev/null ||
    { echo "files left in the temp folder:"; cat "$lists/temp-after"; exit 1; }
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
echo "X11 program full disk check passed"
