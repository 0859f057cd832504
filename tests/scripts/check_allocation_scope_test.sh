#!/usr/bin/env bash
# The allocation boundary check passes the tree as it is and refuses a copy broken
# in each of its ways: a platform entry that opens no scope, a stand-in library's
# export (a file-local function handed out) that opens none, a window procedure, an
# enumeration callback or a graphics hook called without leaving the platform's
# scope, an export that calls its body outside AnswerOutOfMemory and a hook-table row
# without its guard.
set -euo pipefail
check="$1"
source_root="$2"
python3 "$check" "$source_root" >/dev/null
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$source_root/platform" "$source_root/gr64" "$source_root/ui64" "$source_root/exclude" "$tree/"
chmod -R u+w "$tree"
edit() {  # file, sed expression: the edit must change the file
  local before
  before=$(cksum <"$tree/$1")
  sed -i "$2" "$tree/$1"
  [ "$(cksum <"$tree/$1")" != "$before" ] || { echo "the edit of $1 found nothing to change"; exit 1; }
}
edit platform/files.cpp '0,/^    const QvexPlatformScope platformScope;$/{//d}'
edit platform/output_module.cpp '/^BOOL DrvSplWritePrinter(/{n;/QvexPlatformScope/d}'
edit platform/windows.cpp 's/QvexCallOut(procedure, window, message, wParam, lParam)/procedure(window, message, wParam, lParam)/'
edit platform/gdi_fonts.cpp 's/answer = QvexCallOut(callback, /answer = callback(/'
edit platform/eng_host_internal.h 's/QvexCallOut(QvexHookAs<Hook>(hook), args...)/QvexHookAs<Hook>(hook)(args...)/'
edit exclude/drv/exports/api_exports.cpp 's/return AnswerOutOfMemory(0, \[&\] { return SaveQualityData/return ([\&] { return SaveQualityData/'
edit gr64/entry/driver_entry.cpp 's/AsPfn(&GuardedHook<&DrvTextOut>::Call)/AsPfn(\&DrvTextOut)/'
if python3 "$check" "$tree" >"$tree/refusals.txt"; then
  echo "the check passed a broken tree"
  exit 1
fi
for expected in "platform/files.cpp:.* opens no QvexPlatformScope first" \
  "platform/output_module.cpp:.*DrvSplWritePrinter opens no QvexPlatformScope first" \
  "platform/windows.cpp:.*procedure is called outside QvexCallOut" \
  "platform/gdi_fonts.cpp:.*callback is called outside QvexCallOut" \
  "platform/eng_host_internal.h:.*a hook is called outside QvexCallOut" \
  "api_exports.cpp:.*QVEXDrvSaveQualityData calls SaveQualityData outside AnswerOutOfMemory" \
  "hook INDEX_DrvTextOut is not called through GuardedHook"; do
  grep -q "$expected" "$tree/refusals.txt" || { echo "not refused: $expected"; cat "$tree/refusals.txt"; exit 1; }
done
[ "$(wc -l <"$tree/refusals.txt")" -eq 8 ] || { echo "refusals beyond the seven edits:"; cat "$tree/refusals.txt"; exit 1; }
