#!/usr/bin/env bash
# Inside a virtual X screen: Morvane run by a user who may read the photo but not write it (the
# user nobody, on a copy that is root's), in a folder the user may write. Once the face's
# points show, Ctrl+S: the message says that the file may not be changed, not that its folder
# cannot be written; the screen with it is kept as screens/save-file-read-only.png. The photo
# is the same bytes afterwards and nothing is left beside it. Skipped (77) when the session is
# not root's, which cannot act as another user.
set -euo pipefail
program=$1
photo=$2
markers=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

[ "$(id -u)" = 0 ] || { echo "not root: no other user to run the program as; skipped"; exit 77; }
use_data_folder
printf '<settings><save_dont_ask_overwrite>1</save_dont_ask_overwrite><save_dont_ask_png_metadata_loss>1</save_dont_ask_png_metadata_loss></settings>\n' >"$MORVANE_DATA_DIR/settings.xml"
# The folder and the program's own folders are nobody's; the photo copied in is root's.
mkdir -p "$work/home"
chown -R nobody:nogroup "$work"
if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$work/xauth"
    chown nobody "$work/xauth"
    export XAUTHORITY=$work/xauth
fi
run=$work/as-nobody.sh
printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=%s "%s" "$@"\n' \
    "$work/home" "$program" >"$run"
chmod 755 "$run"
before=$(md5sum <"$photo")
start_on_portrait "$run" "$photo"
wait_for_face_points "$markers" "$work/screen.xwd"
rm -f "$work/screen.xwd"
entries=$(ls -A "$work")

xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
box=$(failed_screen=save-file-read-only find_window '^MV Morvane$')
sleep 0.5
save_screen save-file-read-only
[ "$(md5sum <"$work/portrait.png")" = "$before" ] || { echo "the read-only photo changed"; exit 1; }
[ "$(ls -A "$work")" = "$entries" ] ||
    { echo "files beside the photo after the refused save:"; ls -A "$work"; exit 1; }
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key --clearmodifiers Return
echo "X11 program read-only file check passed"
