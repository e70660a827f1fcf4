# Sourced after session.sh by the window tests that run the program itself on a photo:
#   use_data_folder
#       gives the program a data folder, runtime folder and configuration folder of its own
#       in $work (MORVANE_DATA_DIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME);
#   start_on_portrait <program> <photo>
#       copies the photo to $work/portrait.png, starts the program on it ($pid) and waits for
#       its window to show the photo ($title, its X window in $window);
#   wait_for_face_points <marker check> <dump>
#       waits for face-point fitting: the face's markers and outlines drawn over the
#       photo (at least 400 green pixels spanning 300 x 300, say the marker check of the screen
#       dump left in <dump>); sets $count and the box $left $top $right $bottom, and fails the
#       test when they do not show;
#   find_window <name pattern> [--class]
#       prints the first visible window of that name (or class); when none shows, keeps the
#       screen as screens/$failed_screen.png (program-failed.png unless named) and fails the test.
# Their waits are session.sh's, with its limit.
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
    wait_until portrait_shown || wait_failed "no window of the program shows portrait.png"
    window=$(xdotool search --onlyvisible --name ' - portrait.png$' | head -1)
}
portrait_shown() {
    title=$(xdotool search --onlyvisible --name 'Morvane' getwindowname 2>/dev/null | head -1) || true
    grep -q -- ' - portrait.png$' <<<"$title"
}

wait_for_face_points() {
    local word end=$((SECONDS + wait_limit))
    while :; do
        sleep 0.2
        xwd -root -silent >"$2"
        read -r word count left top right bottom < <("$1" "$2")
        [ "$word" = markers ] || { echo "the marker check said '$word'"; exit 1; }
        if [ "$count" -ge 400 ] && [ $((right - left)) -ge 300 ] && [ $((bottom - top)) -ge 300 ]; then
            return 0
        fi
        [ "$SECONDS" -lt "$end" ] || break
    done
    wait_failed "no face points over the photo after $wait_limit s: $count green pixels in ($left, $top)-($right, $bottom)"
}

find_window() {
    failed_screen=${failed_screen:-program-failed} wait_for_window "$@"
}
