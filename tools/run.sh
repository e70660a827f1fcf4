#!/usr/bin/env bash
# Starts the program: installs what it needs, builds it without the sanitizers into build/run
# and runs build/run/bin/Morvane with the arguments (photos to open). Names are taken from the
# folder this script was started in.
#   bash tools/run.sh [photo ...]
set -euo pipefail
start=$PWD
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (DISPLAY is not set); Morvane shows its windows on one." >&2
    exit 1
fi

bash tools/install-deps.sh ninja-build ccache

build=${MORVANE_RUN_BUILD_DIR:-build/run}
options=()
if command -v ninja >/dev/null 2>&1; then
    options+=(-G Ninja)
fi
if command -v ccache >/dev/null 2>&1; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=OFF -DMORVANE_TESTS=OFF "${options[@]}"
cmake --build "$build" --parallel "${MORVANE_JOBS:-$(nproc)}" --target Morvane

program=$PWD/$build/bin/Morvane
cd "$start"
exec "$program" "$@"
