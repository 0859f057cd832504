#!/usr/bin/env bash
# Builds the driver, installs the embedded default printer ("VORNA Lineo 520 QVEX")
# in a machine root under the build folder, opens its document property sheets
# headless and saves their pages as build/run/document-sheets-<n>.png, prints the
# sample document through its
# graphics library into build/run/job-stream.bin and prints the job-stream reader's
# summary of it.
#
# It takes --root DIR, --model 410|520|630, --brand NAME and --printer NAME; the
# run itself chooses the sheets folder and the print file, so --sheets, --print and
# --read-stream belong to the host program alone (build/run/tools/qvexhost).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    echo "usage: scripts/run.sh [--root DIR] [--model 410|520|630] [--brand NAME] [--printer NAME]" >&2
}
options=()
root=""
while [ $# -gt 0 ]; do
    case "$1" in
        --root | --model | --brand | --printer)
            if [ $# -lt 2 ]; then
                echo "run.sh: $1 needs a value" >&2
                usage
                exit 2
            fi
            if [ "$1" = --root ]; then root=$2; else options+=("$1" "$2"); fi
            shift 2
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        *)
            echo "run.sh: $1 is not an option of run.sh; --sheets, --print and --read-stream are the" \
                "host program's own (build/run/tools/qvexhost), the run chooses them itself" >&2
            usage
            exit 2
            ;;
    esac
done
"$top/scripts/ensure-tools.sh"
build="$top/build/run"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVEX_SANITIZE=OFF -DQVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >&2
exec "$build/tools/qvexhost" --root "${root:-$build/machine}" ${options[@]+"${options[@]}"} --sheets "$build" \
    --print "$build/job-stream.bin"
