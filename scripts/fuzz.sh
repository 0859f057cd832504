#!/usr/bin/env bash
# Runs every fuzz target with clang's libFuzzer for SECONDS seconds each (default 600),
# starting from its committed corpus. New inputs collect in build/fuzz/corpus; copy
# any input that crashed a target into fuzz/corpus/<target>/ so the test run replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-tools.sh"
if ! command -v clang++ >/dev/null || [ ! -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev
fi
seconds=${SECONDS_PER_TARGET:-${1:-600}}
build="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQVEX_FUZZ=ON -DQVEX_SANITIZE=ON -DQVEX_TESTS=OFF >/dev/null
targets=$(ls "$top/fuzz/corpus" | sed 's/^/fuzz_/')
# Only the fuzz programs: the deliverables are not built with the fuzzing toolchain.
cmake --build "$build" -j "$(nproc)" --target $targets >&2
for target in $(ls "$top/fuzz/corpus"); do
  work="$build/corpus/$target"
  mkdir -p "$work" "$build/crashes/$target"
  echo "== $target: ${seconds}s"
  (cd "$build/crashes/$target" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
     "$work" "$top/fuzz/corpus/$target") || echo "$target found a crash: see $build/crashes/$target"
done
