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

# Each phase's wall time and the processor time of what it ran, for reading a slow run. `times`
# must run in this shell: a subshell has no children of its own.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
children_cpu() {
    times >"$times_file"
    cpu=$(awk 'NR == 2 { gsub(/[ms]/, " "); print ($1 * 60 + $2) + ($3 * 60 + $4) }' "$times_file")
}
phase() {
    local name=$1 start=$SECONDS before status=0
    shift
    children_cpu
    before=$cpu
    "$@" || status=$?
    children_cpu
    echo "== $name: $((SECONDS - start)) s, $(awk -v a="$before" -v b="$cpu" 'BEGIN { printf "%.0f", b - a }') s of processor time"
    return "$status"
}

phase configure cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=ON "${launcher[@]}"
phase build cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The face library links OpenBLAS, which starts a spinning thread per core in every process
# it is loaded into: with a process per test case that was most of a face test's start-up.
# The tests run side by side already; each keeps to one BLAS thread.
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-1}
cd "$build"
tests_log=$(mktemp)
trap 'rm -f "$times_file" "$tests_log"' EXIT
run_tests() { ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@" 2>&1 | tee "$tests_log"; }
status=0
phase tests run_tests "$@" || status=$?
# LeakSanitizer's own tracer now and then crashes at a process's exit on a busy machine
# ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"): a fault of the
# tool, not a leak nor a failed check. Only then are the failed tests run once more, alone;
# whatever fails again fails the run.
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$tests_log"; then
    echo "== the sanitizer's tracer crashed in a test; the failed tests run once more"
    status=0
    phase rerun ctest --output-on-failure --rerun-failed --timeout 600 || status=$?
fi
exit "$status"
