#!/usr/bin/env bash
# Inside a virtual X screen, the ways Morvane's session ends from outside, on a copy of the
# astronaut's photo:
# - retouched (the red-eye key), its Save Options dialog and then its Help menu's pop-up are
#   destroyed by another program (xdotool windowclose): each counts as cancelled, the program
#   goes on with the photo unsaved (screens/session-dialog-destroyed.png), and the close
#   request then asks about it (screens/session-close-asks.png), where Cancel keeps it; its
#   hidden start-up window destroyed so is made again;
# - its main window destroyed over the desktop's file dialog (a stand-in zenity that only
#   waits): the dialog's process is ended and the program ends in order at once (status 3,
#   not the watchdog's 4), settings saved, neither the metadata tool's argument file nor the
#   start-up socket left;
# - SIGTERM: the same orderly end without questions, with status 143;
# - SIGKILL leaves the argument file behind; the next start removes it.
# The display has a colour profile: each run keeps it in a file of its own, which goes at each
# of these ordered ends, also of a second start refused while a message box is open and of
# one that hands its photo over; the file a SIGKILL left goes at the next start.
set -euo pipefail
program=$1
photo=$2
closer=$3
markers=$4
source "$(dirname "$0")/screens.sh"
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/program.sh"
failed_screen=session-end-failed

use_data_folder
runtime=$XDG_RUNTIME_DIR/morvane
# Not a profile the colour management can use (it falls back to sRGB); its bytes are kept all
# the same, as the display gave them.
xprop -root -f _ICC_PROFILE 8s -set _ICC_PROFILE "$(head -c 300 /dev/zero | tr '\0' p)"
profile_files() { find "$runtime" -maxdepth 1 -name 'display-profile-*.icc' 2>/dev/null; }
profile_count() { profile_files | wc -l; }
mkdir -p "$work/bin"
cat >"$work/bin/zenity" <<SH
#!/bin/sh
echo \$\$ >"$work/zenity.pid"
exec sleep 600
SH
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"
cp "$photo" "$work/portrait.png" && chmod u+w "$work/portrait.png"
before=$(md5sum <"$work/portrait.png")

fail() {
    save_screen "$failed_screen"
    echo "$1"
    [ -f "$work/program.err" ] && tail -15 "$work/program.err"
    exit 1
}
title_now() { xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | grep -v 'Morvane$' | head -1 || true; }
title_ends() { grep -q -- "$1\$" <<<"$(title_now)"; }
# wait_title <pattern>: waits for the main window's title to end as the pattern says.
wait_title() {
    wait_until title_ends "$1" || fail "the title is '$(title_now)', not '...$1'"
}
# Keys go to the window under the pointer (there is no window manager): rest it on the window.
point_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 12))
    sleep 0.3
}
# start: the program on the photo, its debug lines in $work/program.err, until it shows it.
start() {
    (MORVANE_DEBUG=1 exec "$program" "$work/portrait.png" 2>"$work/program.err") &
    pid=$!
    wait_title ' - portrait.png'
    window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
    [ -n "$(profile_files)" ] || fail "the running program keeps no copy of the display's profile"
}
argument_files() { find "$runtime" -maxdepth 1 -name 'exiftool-args-*.txt' 2>/dev/null; }
has_argument_file() { [ -n "$(argument_files)" ]; }
wait_for_argument_file() {
    wait_until has_argument_file || fail "the metadata tool's argument file never showed in $runtime"
}
# ended_in_order <status> <what>: the program ends with that status (the watchdog's 4 tells an
# end that did not come in order), its settings saved, no argument file and no start-up socket
# left, and no report of the sanitizers.
ended_in_order() {
    wait_until process_ended "$pid" || fail "the program still runs $wait_limit s after $2"
    local code=0
    wait "$pid" || code=$?
    pid=
    [ "$code" = "$1" ] || fail "after $2 the program ended with status $code, not $1"
    local report
    report=$(grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/program.err" | head -3) || true
    [ -z "$report" ] || { echo "the sanitizers reported:"; echo "$report"; exit 1; }
    [ -f "$MORVANE_DATA_DIR/settings.xml" ] || fail "after $2 the settings were not saved"
    [ -z "$(argument_files)" ] || fail "after $2 the argument file stays: $(argument_files)"
    local sockets
    sockets=$(find "$runtime" -maxdepth 1 -name '*.socket' | head -3)
    [ -z "$sockets" ] || fail "after $2 the start-up socket stays: $sockets"
    [ -z "$(profile_files)" ] || fail "after $2 the display's profile stays: $(profile_files)"
    [ "$(md5sum <"$work/portrait.png")" = "$before" ] || fail "after $2 the photo's file was changed"
}
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }

# A retouched photo.
start
wait_for_face_points "$markers" "$work/screen.xwd"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool key alt+e
sleep 0.5
xdotool key Up Up Up Return
retouch_end=$((SECONDS + wait_limit))
while [ "$SECONDS" -lt "$retouch_end" ]; do
    sleep 1
    xdotool key e
    sleep 0.5
    grep -q -- ' - portrait.png\*$' <<<"$(title_now)" && break
done
wait_title ' - portrait.png\*'

# The Save Options dialog destroyed by another program: cancelled, the program goes on.
xdotool key --clearmodifiers ctrl+shift+s
options=$(find_window '^Save Options$')
sleep 0.5
xdotool windowclose "$options"
wait_for_no_window '^Save Options$'
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended when its dialog was destroyed"
wait_title ' - portrait.png\*'
grep -q 'was destroyed by another program: the window is cancelled or made again' "$work/program.err" ||
    fail "the program did not say what became of its dialog"

# The Help menu's pop-up destroyed by another program: it closes unchosen.
point_at "$window"
windows=$(visible_windows)
xdotool key alt+h
wait_until window_added "$windows" || fail "the Help menu's pop-up did not show"
popup=$(comm -13 <(echo "$windows") <(visible_windows) | head -1)
sleep 0.3
xdotool windowclose "$popup"
windows_are() { [ "$(visible_windows)" = "$1" ]; }
wait_until windows_are "$windows" || fail "after the pop-up was destroyed other windows show"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended when its pop-up was destroyed"
wait_title ' - portrait.png\*'
save_screen session-dialog-destroyed

# The hidden start-up window, which a second start talks to, destroyed by another program:
# it is made again.
hidden=$(xdotool search --name '^msgwnd_' | head -1)
[ -n "$hidden" ] || fail "no start-up window"
xdotool windowclose "$hidden"
made_again() {
    local again
    again=$(xdotool search --name '^msgwnd_' 2>/dev/null | head -1) || true
    [ -n "$again" ] && [ "$again" != "$hidden" ]
}
wait_until made_again || fail "the start-up window was not made again"
kill -0 "$pid" 2>/dev/null || fail "the program ended when its start-up window was destroyed"

# The photo is still unsaved: the close request asks, and Cancel keeps it.
"$closer" close "$(title_now)"
box=$(find_window '^MV Morvane$')
sleep 0.5
save_screen session-close-asks
# A second start while the question is open is refused: it says so in a box of its own, which
# another program destroys (so it counts as read); it leaves no profile of its own.
windows=$(visible_windows)
"$program" "$work/portrait.png" >"$work/second.log" 2>&1 &
second=$!
wait_until window_added "$windows" || fail "the refused start did not say that the program runs"
told=$(comm -13 <(echo "$windows") <(visible_windows) | head -1)
sleep 0.3
xdotool windowclose "$told"
wait_until process_ended "$second" || fail "the refused start still runs $wait_limit s after its box went"
refused=0
wait "$second" || refused=$?
[ "$refused" = 128 ] || fail "the second start over the question ended with status $refused, not 128"
[ "$(profile_count)" = 1 ] || fail "a refused start left its profile: $(profile_files)"
point_at "$box"
xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Cancel ended the program"
wait_title ' - portrait.png\*'

# Save As shows the desktop's file dialog; the main window destroyed over it ends the program
# in order at once, and the dialog's process with it.
wait_for_argument_file
point_at "$window"
xdotool key --clearmodifiers ctrl+shift+s
find_window '^Save Options$' >/dev/null
sleep 0.5
xdotool key Return
wait_until file_written "$work/zenity.pid" || fail "the file dialog never started"
zenity=$(cat "$work/zenity.pid")
sleep 0.5
xdotool windowclose "$window"
ended_in_order 3 "its main window was destroyed over the file dialog"
! kill -0 "$zenity" 2>/dev/null || fail "the file dialog's process still runs"
grep -q 'the session ends: zenity is ended' "$work/program.err" || fail "the program did not say it ended the dialog"

# SIGTERM, as at a log-out: the same orderly end, status 128 + 15.
rm -f "$MORVANE_DATA_DIR/settings.xml"
start
wait_for_argument_file
sleep 0.5
kill -TERM "$pid"
ended_in_order 143 "SIGTERM"
grep -q 'SIGTERM asked the program to end: the program ends' "$work/program.err" ||
    fail "the program did not say why it ended"

# SIGKILL cannot clean up: its argument file stays, and the next start removes it.
start
wait_for_argument_file
left=$(argument_files)
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ -f "$left" ] || fail "no argument file left by the killed run"
killed_profile=$(profile_files)
[ -n "$killed_profile" ] || fail "no display profile left by the killed run"
start
file_gone() { [ ! -f "$1" ]; }
wait_until file_gone "$left" || fail "the next start left the killed run's argument file: $left"
[ ! -f "$killed_profile" ] || fail "the next start left the killed run's display profile: $killed_profile"
# A second start that hands its photo over leaves no profile of its own.
cp "$work/portrait.png" "$work/other.png"
handed=0
timeout "$wait_limit" "$program" "$work/other.png" >"$work/second.log" 2>&1 || handed=$?
[ "$handed" = 0 ] || fail "the second start that handed its photo over ended with status $handed, not 0"
wait_title ' - other.png'
[ "$(profile_count)" = 1 ] || fail "a start that handed its photo over left its profile: $(profile_files)"
"$closer" close "$(title_now)"
ended_in_order 0 "the close request"
echo "X11 session end check passed"
