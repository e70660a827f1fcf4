#!/usr/bin/env bash
# Sourced by the window tests that run under Xvfb. Needs SCREEN_PNG (the screen_png program)
# and SCREENS_DIR (build/test/screens) in the environment, which CMake gives every test made
# with morvane_x11_test.
#   save_screen <name> [<x> <y> <width> <height>]
# writes the screen (or that rectangle of it) to $SCREENS_DIR/<name>.png.
save_screen() {
    local name=$1
    shift
    local dump
    dump=$(mktemp)
    mkdir -p "$SCREENS_DIR"
    xwd -root -silent >"$dump"
    "$SCREEN_PNG" "$dump" "$SCREENS_DIR/$name.png" "$@"
    local status=$?
    rm -f "$dump"
    return $status
}
