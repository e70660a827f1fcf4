#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them, one process at a time:
#   tools/fuzz.sh                          every target, 300 seconds each
#   tools/fuzz.sh <target> [seconds] [libFuzzer options...]
# The checked-in seeds (fuzz/corpus/<target>) are read, never written; what the fuzzer adds
# goes to build/fuzz/corpus/<target>, and an input that breaks a reader to
# build/fuzz/findings/<target>/ (replay it with the test build's fuzz_replay <target> <file>).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh clang-14 libfuzzer-14-dev libclang-rt-14-dev

build=${MORVANE_FUZZ_BUILD_DIR:-build/fuzz}
jobs=${MORVANE_JOBS:-$(nproc)}
seconds=${2:-300}
if [ $# -ge 1 ] && [ "$1" != all ]; then
    targets=("$1")
else
    targets=()
    for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
extra=("${@:3}")

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF "${launcher[@]}"
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    echo "== $target: $seconds s"
    if ! "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "${extra[@]}" \
        "$build/corpus/$target" "fuzz/corpus/$target"; then
        echo "== $target: FAILED (see $build/findings/$target/)"
        status=1
    fi
done
exit $status
