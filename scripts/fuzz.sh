#!/usr/bin/env bash
# Runs every fuzz target (or those named in FUZZ_TARGETS) with clang's libFuzzer for
# SECONDS seconds each (default 600; an input running past 60 s counts as a hang),
# starting from its committed corpus; the build
# runs FUZZ_JOBS jobs at once (default: every processor). New inputs collect in build/fuzz/corpus; copy
# any input that crashed a target into fuzz/corpus/<target>/ under the name libFuzzer gave it
# (crash-..., leak-..., timeout-...), so the test run replays it on the roads it took.
# Several runs can share the machine as lanes: build once, then start each lane with
# FUZZ_BUILD=0 (use the programs already built) and all but one with FUZZ_INJECTION=0
# (leave out the closing failure-injection pass).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-tools.sh"
# clang can link a libFuzzer program when its fuzzer runtime is where clang itself
# looks for it; ask clang rather than a versioned path. The unversioned packages
# bring the distribution's default clang and its runtime.
links_fuzzer() {
  command -v clang++ >/dev/null &&
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
      clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null
}
if ! links_fuzzer; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq clang libclang-rt-dev
  links_fuzzer || { echo "clang cannot link a libFuzzer program" >&2; exit 1; }
fi
seconds=${SECONDS_PER_TARGET:-${1:-600}}
build="$top/build/fuzz"
names=${FUZZ_TARGETS:-$(ls "$top/fuzz/corpus")}
if [ "${FUZZ_BUILD:-1}" != 0 ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQVEX_FUZZ=ON -DQVEX_SANITIZE=ON -DQVEX_TESTS=OFF >/dev/null
  targets=$(printf '%s\n' $names | sed 's/^/fuzz_/')
  # Only the fuzz programs: the deliverables are not built with the fuzzing toolchain.
  cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}" --target $targets >&2
fi
for target in $names; do
  work="$build/corpus/$target"
  mkdir -p "$work" "$build/crashes/$target"
  echo "== $target: ${seconds}s"
  (cd "$build/crashes/$target" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
     "$work" "$top/fuzz/corpus/$target") || echo "$target found a crash: see $build/crashes/$target"
done
[ "${FUZZ_INJECTION:-1}" = 0 ] && exit 0
# The test run fails a spread of the allocation points of its failure-injection tests;
# the long run fails every one (a sanitized test build, as scripts/test.sh makes).
tests="$top/build/test"
cmake -S "$top" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQVEX_SANITIZE=ON >/dev/null
cmake --build "$tests" -j "${FUZZ_JOBS:-$(nproc)}" >&2
injection='EachFailedAllocationOfEnableUndoesEverything|HandlesOpenFailAndFreeWithoutLeaks|AllocationFailure'
injection="$injection|MemoryRunningOutAtAnyStep"
(cd "$tests" && QVEX_EVERY_ALLOCATION_POINT=1 ctest --output-on-failure -j "${FUZZ_JOBS:-$(nproc)}" -R "$injection") ||
  echo "a failure-injection test failed at one of its allocation points"
