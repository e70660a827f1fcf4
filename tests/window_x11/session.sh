# Sourced by the window tests' session scripts: a work folder that goes at the end with the
# program (its pid in $pid) if it still runs, the program's status file $status, and waits
# that end when what they wait for happens. Every wait gives up after $wait_limit seconds
# (MORVANE_WAIT_SECONDS, 120 by default), which a machine busy with other work does not reach:
# only a hang does. Those that fail the test keep the screen as screens/$failed_screen.png
# first when the script names one (and has save_screen from screens.sh).
#   wait_until <command> [<argument>...]
#       runs the command every 0.1 s until it succeeds; status 1 if it never did in time;
#   wait_for <pattern>
#       waits for the program to write a matching line to $status, else shows what it wrote
#       and fails the test;
#   wait_for_count <pattern> <count>
#       the same for the count of matching lines to reach <count>;
#   wait_for_window <name pattern> [--class]
#       prints the first visible window of that name (or class) once one shows, else fails
#       the test (as $(wait_for_window ...) under set -e);
#   wait_for_no_window <name pattern>
#       waits until no visible window has that name, else fails the test;
#   wait_for_focus <window> [<class>]
#       waits until the program's keyboard focus is in that X window (in a window of that
#       class, "Edit" say, when one is named), so that keys typed then reach it, else fails
#       the test: type only after it;
#   wait_for_focus_under_pointer [<class>]
#       the same for the window under the pointer, which takes the keys without a window
#       manager;
#   open_menu <key>...
#       presses the keys that open a menu (or box) and waits for its window to show, else
#       fails the test;
#   click_to_open <x> <y> [<button>]
#       the same for a click there (button 1 unless named) that opens a menu or drop-down list;
#   wait_failed <message>
#       fails the test with the message (and the screen, as above);
#   jpeg_size <file>
#       prints a JPEG's width and height, read from its frame header.
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
status=$work/status

wait_limit=${MORVANE_WAIT_SECONDS:-120}

wait_until() {
    local end=$((SECONDS + wait_limit))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

wait_failed() {
    if [ -n "${failed_screen:-}" ] && declare -F save_screen >/dev/null; then
        save_screen "$failed_screen" || true
    fi
    echo "$1" >&2
    exit 1
}

status_says() { grep -q -- "$1" "$status" 2>/dev/null; }
status_counts() {
    local count
    count=$(grep -c -- "$1" "$status" 2>/dev/null) || true
    [ "${count:-0}" -ge "$2" ]
}
file_written() { [ -s "$1" ]; }
window_shown() { xdotool search --onlyvisible "${2:---name}" "$1" 2>/dev/null | head -1 | grep .; }
no_window_shown() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
process_ended() { ! kill -0 "$1" 2>/dev/null; }
# The visible windows, and whether one shows now that was not among those listed.
shown_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
window_added() { [ -n "$(comm -13 <(printf '%s\n' "$1") <(shown_windows))" ]; }

wait_for() {
    wait_until status_says "$1" && return 0
    echo "no '$1' from the program in $wait_limit s; it said:" >&2
    cat "$status" >&2 2>/dev/null || true
    wait_failed "(end of what the program said)"
}

wait_for_count() {
    wait_until status_counts "$1" "$2" && return 0
    echo "no '$1' number $2 from the program in $wait_limit s; it said:" >&2
    cat "$status" >&2 2>/dev/null || true
    wait_failed "(end of what the program said)"
}

wait_for_window() {
    wait_until window_shown "$@" || wait_failed "no window ${2:---name} '$1' after $wait_limit s"
}

# The program names the class of the window that has its keyboard focus on the X window
# holding it.
focus_in() {
    local got
    got=$(xprop -id "$1" -notype _MORVANE_FOCUS 2>/dev/null) || return 1
    if [ -n "${2:-}" ]; then
        [ "$got" = "_MORVANE_FOCUS = \"$2\"" ]
    else
        [[ "$got" == "_MORVANE_FOCUS = \""* ]]
    fi
}

wait_for_focus() {
    wait_until focus_in "$@" || wait_failed "the keyboard focus did not come to window $1${2:+ (its $2)} in $wait_limit s"
}

wait_for_focus_under_pointer() {
    local WINDOW=
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    [ -n "$WINDOW" ] || wait_failed "no window under the pointer"
    wait_for_focus "$WINDOW" "$@"
}

wait_for_no_window() {
    wait_until no_window_shown "$1" || wait_failed "the window '$1' still shows after $wait_limit s"
}

open_menu() {
    local before
    before=$(shown_windows)
    xdotool key "$@"
    wait_until window_added "$before" || wait_failed "no menu shows after the keys $*"
}

click_to_open() {
    local before
    before=$(shown_windows)
    xdotool mousemove "$1" "$2" click "${3:-1}"
    wait_until window_added "$before" || wait_failed "no menu shows after the click at $1,$2"
}

jpeg_size() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
i = 2
while i < len(data):
    marker, length = data[i + 1], struct.unpack('>H', data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        h, w = struct.unpack('>HH', data[i + 5:i + 9])
        print(w, h)
        break
    i += 2 + length
PY
}
