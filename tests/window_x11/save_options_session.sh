#!/usr/bin/env bash
# Inside a virtual X screen: the save options dialog over the astronaut photo (512 × 512). A
# width of 256 typed into its width edit halves the height too; Save is then off, the screen is
# kept as screens/save-options.png, and a click on Save as copy writes the copy at 256 wide
# next to the photo.
set -euo pipefail
program=$1
photo=$2
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"

cp "$photo" "$work/astronaut.png"
"$program" run "$status" "$work/astronaut.png" "$work/astronaut-copy.jpg" &
pid=$!
wait_for "^shown "
read -r _ left top right bottom wx wy cx cy < <(grep "^shown " "$status")
sleep 0.5
xdotool mousemove "$wx" "$wy" click --repeat 2 1
wait_for_focus_under_pointer Edit
xdotool type --delay 50 256
sleep 0.5
save_screen save-options $((left - 20)) $((top - 20)) $((right - left + 40)) $((bottom - top + 40))
xdotool mousemove "$cx" "$cy" click 1
wait_for "^result "
read -r _ code width height < <(grep "^result " "$status")
[ "$code" = 1019 ] || { echo "the dialog ended with $code"; exit 1; }
[ "$width" = 256 ] || { echo "width $width"; exit 1; }
wait_for "^saved\|^not saved"
grep -q "^saved" "$status" || { echo "the copy was not written"; exit 1; }
wait "$pid"
pid=
size=$(jpeg_size "$work/astronaut-copy.jpg")
read -r _ photo_height < <(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); print(*struct.unpack('>II', d[16:24]))" "$work/astronaut.png")
[ "$size" = "256 $((photo_height / 2))" ] || { echo "the copy is $size"; exit 1; }
echo "X11 save options check passed"
