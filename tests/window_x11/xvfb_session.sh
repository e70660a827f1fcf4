#!/usr/bin/env bash
# xvfb_session.sh "<server options>" <command> [<argument>...]
# Runs the command on a virtual X screen of its own: Xvfb with those options (e.g. "-screen 0
# 1024x768x24 -dpi 96", split on spaces) takes a display number that is free when it starts
# (-displayfd) and admits only clients holding this session's random cookie. DISPLAY and
# XAUTHORITY name it for the command; the server runs on between the command's clients, and
# it ends and its files go when the command has ended, whose exit status is this script's.
# Status 1 with a message when no server starts.
set -u
options=$1
shift

dir=$(mktemp -d "${TMPDIR:-/tmp}/morvane-xvfb.XXXXXX") || exit 1
server=
finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

cookie=$(mcookie 2>/dev/null) || cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server takes every cookie of its file whatever display an entry names; the clients'
# file gets the entry for the display the server took.
: >"$dir/server-auth" && : >"$dir/Xauthority" || exit 1
xauth -q -f "$dir/server-auth" add :0 . "$cookie" || { echo "xauth cannot write $dir/server-auth" >&2; exit 1; }

limit=${MORVANE_WAIT_SECONDS:-120}
number=
for attempt in 1 2 3; do
    : >"$dir/display"
    # shellcheck disable=SC2086 # the options are words
    # -noreset: the server does not start over when its last client leaves, which would
    # refuse the connections of a program that starts just then.
    Xvfb -displayfd 3 $options -nolisten tcp -noreset -auth "$dir/server-auth" 3>"$dir/display" >"$dir/server.log" 2>&1 &
    server=$!
    # The number is written once the server takes connections.
    end=$((SECONDS + limit))
    while [ "$SECONDS" -lt "$end" ] && kill -0 "$server" 2>/dev/null; do
        read -r number <"$dir/display" 2>/dev/null && [ -n "$number" ] && break
        number=
        sleep 0.05
    done
    [ -n "$number" ] && break
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
    echo "Xvfb did not start (attempt $attempt):" >&2
    cat "$dir/server.log" >&2
done
[ -n "$number" ] || exit 1

export DISPLAY=:$number XAUTHORITY=$dir/Xauthority
xauth -q add "$DISPLAY" . "$cookie" || { echo "xauth cannot write $XAUTHORITY" >&2; exit 1; }

"$@"
status=$?
exit "$status"
