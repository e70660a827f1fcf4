#!/usr/bin/env bash
# Inside a virtual X screen: Morvane started with a copy of the astronaut's photo in a fresh
# data folder finds its face and shows face-point fitting: the face's points and outlines are
# drawn over the photo in their green (read back from the screen), and the screen is kept as
# screens/document-step2.png. A close request ends the program with status 0.
set -euo pipefail
program=$1
photo=$2
closer=$3
check=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"

use_data_folder
start_on_portrait "$program" "$photo"
# The points are drawn once the view has zoomed onto the face; wait until they stay.
wait_for_face_points "$check" "$work/screen.xwd"
save_screen document-step2

"$closer" close "$title"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
echo "X11 document check passed: $count green pixels in ($left, $top)-($right, $bottom)"
