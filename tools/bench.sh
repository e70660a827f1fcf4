#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs them. Extra arguments go to
# every benchmark program (for example --benchmark_filter=Blur).
set -euo pipefail
cd "$(dirname "$0")/.."

# Yardsticks the benchmarks compare against; they are not dependencies of the program.
bash tools/install-deps.sh libbenchmark-dev libopencv-dev libjpeg-turbo-progs

build=${MORVANE_BENCH_BUILD_DIR:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF -DMORVANE_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"

cd "$build/bin"
for program in ./bench_*; do
    [ -x "$program" ] || continue
    echo "== ${program#./}"
    "$program" "$@"
done
