#!/usr/bin/env bash
# Builds the driver, installs the embedded default printer ("VORNA Lineo 520 QVEX")
# in a machine root under the build folder, opens its document property sheets
# headless and saves their pages as build/run/document-sheets-<n>.png, prints the
# sample document through its
# graphics library into build/run/job-stream.bin and prints the job-stream reader's
# summary of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure-tools.sh"
build="$top/build/run"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVEX_SANITIZE=OFF -DQVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
exec "$build/tools/qvexhost" --root "$build/machine" --sheets "$build" --print "$build/job-stream.bin" "$@"
