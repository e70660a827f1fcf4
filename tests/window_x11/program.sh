# Sourced after session.sh by the window tests that run the program itself on a photo:
#   use_data_folder
#       gives the program a data folder, runtime folder and configuration folder of its own
#       in $work (MORVANE_DATA_DIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME);
#   start_on_portrait <program> <photo>
#       copies the photo to $work/portrait.png, starts the program on it ($pid) and waits up to
#       30 s for its window to show the photo ($title, its X window in $window);
#   wait_for_face_points <marker check> <dump>
#       waits up to 20 s for face-point fitting: the face's markers and outlines drawn over the
#       photo (at least 400 green pixels spanning 300 x 300, say the marker check of the screen
#       dump left in <dump>); sets $count and the box $left $top $right $bottom, and fails the
#       test when they do not show;
#   find_window <name pattern> [--class]
#       prints the first visible window of that name (or class) within 30 s; when none shows,
#       keeps the screen as screens/$failed_screen.png and fails the test.
use_data_folder() {
    export MORVANE_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
    mkdir -p "$XDG_RUNTIME_DIR" "$MORVANE_DATA_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

start_on_portrait() {
    # The fixtures may be read-only; the copy is the user's own, writable photo.
    cp "$2" "$work/portrait.png" && chmod u+w "$work/portrait.png"
    "$1" "$work/portrait.png" &
    pid=$!
    title=
    for _ in $(seq 1 300); do
        title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
        grep -q -- ' - portrait.png$' <<<"$title" && break
        title=
        sleep 0.1
    done
    [ -n "$title" ] || { echo "no window of the program shows portrait.png"; exit 1; }
    window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
}

wait_for_face_points() {
    local word
    for _ in $(seq 1 100); do
        sleep 0.2
        xwd -root -silent >"$2"
        read -r word count left top right bottom < <("$1" "$2")
        [ "$word" = markers ] || { echo "the marker check said '$word'"; exit 1; }
        if [ "$count" -ge 400 ] && [ $((right - left)) -ge 300 ] && [ $((bottom - top)) -ge 300 ]; then
            return 0
        fi
    done
    echo "no face points over the photo: $count green pixels in ($left, $top)-($right, $bottom)"
    exit 1
}

find_window() {
    local found= by=--name
    [ $# -gt 1 ] && by=$2
    for _ in $(seq 1 150); do
        found=$(xdotool search --onlyvisible "$by" "$1" 2>/dev/null | head -1) || true
        [ -n "$found" ] && break
        sleep 0.2
    done
    [ -n "$found" ] || { save_screen "${failed_screen:-program-failed}"; echo "no window named '$1'" >&2; exit 1; }
    echo "$found"
}
