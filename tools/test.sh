#!/usr/bin/env bash
# The test command: installs what the build needs, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh ninja-build ccache

build=${MORVANE_TEST_BUILD_DIR:-build/test}
jobs=${MORVANE_JOBS:-$(nproc)}

# Ninja keeps both cores busy across folders; a compiler cache, where one is installed,
# makes rebuilds of unchanged files free.
launcher=()
if command -v ninja >/dev/null 2>&1; then
    launcher+=(-G Ninja)
fi
if command -v ccache >/dev/null 2>&1; then
    launcher+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=ON "${launcher[@]}"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
