#!/usr/bin/env bash
# Inside a virtual X screen: the batch dialog, set to show the output folder when done, retouches
# three 6000 x 6000 copies of the astronaut's photo; SIGTERM (a log-out) comes once the run's
# progress shows. The progress dialog stays up while the photo under way is written (kept as
# screens/batch-signal-progress.png), the run stops after it, and the session then ends in
# order (status 143 on the way out) without opening the output folder: a stand-in xdg-open
# records any launch. Every photo written is whole.
set -euo pipefail
program=$1
preset=$2
photos=$3
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
failed_screen=batch-signal-failed

export MORVANE_DATA_DIR=$work/data MORVANE_CHECK_SIGNALS=1
mkdir -p "$work/in" "$work/out" "$work/noface" "$MORVANE_DATA_DIR" "$work/bin"
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
echo "\$@" >>"$work/opened"
SH
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
python3 "$(dirname "$0")/enlarge_png.py" "$photos/astronaut.png" "$work/in/portrait-1.png" 6000
names=("$work/in/portrait-1.png")
for n in 2 3; do
    cp "$work/in/portrait-1.png" "$work/in/portrait-$n.png"
    names+=("$work/in/portrait-$n.png")
done

"$program" run "$status" "$preset" "$work/out" "$work/noface" "${names[@]}" &
pid=$!
wait_for "^dialog "
read -r _ ex ey < <(grep "^effect " "$status")
read -r _ ix iy < <(grep "^effect-item " "$status")
read -r _ fx fy < <(grep "^folder " "$status")
sleep 0.5
click_to_open "$ex" "$ey"
xdotool mousemove "$ix" "$iy" click 1
sleep 0.3
xdotool mousemove "$fx" "$fy" click 1
sleep 0.2
xdotool type --delay 20 "$work/out"
wait_for "^start .* 1$"
read -r _ sx sy _ < <(grep "^start .* 1$" "$status" | tail -1)
xdotool mousemove "$sx" "$sy" click 1
wait_for "^progress"
kill -TERM "$pid"
sleep 1
save_screen batch-signal-progress

wait_for "^ended 143$"
wait_until process_ended "$pid" || wait_failed "the check still runs $wait_limit s after the end"
wait "$pid" || wait_failed "the check ended with status $?"
pid=
[ ! -e "$work/opened" ] || wait_failed "the end opened: $(cat "$work/opened")"
written=$(ls "$work/out")
count=$(wc -w <<<"$written")
[ "$count" -ge 1 ] && [ "$count" -lt 3 ] || wait_failed "the run did not stop after the photo under way: $written"
for name in $written; do
    case $name in portrait-?.jpg) ;; *) wait_failed "the output folder holds $name" ;; esac
    [ "$(jpeg_size "$work/out/$name")" = "6000 6000" ] || wait_failed "$name is not a 6000 x 6000 JPEG"
    [ "$(tail -c 2 "$work/out/$name" | od -An -tx1 | tr -d ' ')" = ffd9 ] || wait_failed "$name is cut short"
done
echo "X11 batch signal check passed: $written"
