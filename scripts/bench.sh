#!/usr/bin/env bash
# Builds the benchmarks in Release (no sanitizers) and runs them all.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-tools.sh"
build="$top/build/bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVEX_SANITIZE=OFF -DQVEX_TESTS=OFF \
  -DQVEX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
for program in "$build"/bench/*_bench; do
  "$program" "$@"
done
