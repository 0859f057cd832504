#!/usr/bin/env bash
# The generated tables whose generators have no --check of their own are the ones their
# generators write: each generator runs on a copy of its folder, and what it writes
# there must be the committed file byte for byte. Usage: generated_files_test.sh ROOT
set -euo pipefail
root="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stale=0
# folder, generator, output; a generator that prints its table is marked by ">".
while read -r folder generator output; do
  copy="$work/$folder"
  mkdir -p "$copy"
  cp -r "$root/$folder/." "$copy/"
  if [[ "$generator" == ">"* ]]; then
    (cd "$copy" && python3 "${generator#>}" >"$output")
  else
    (cd "$copy" && python3 "$generator")
  fi
  if ! cmp -s "$copy/$output" "$root/$folder/$output"; then
    echo "$folder/$output is out of date: run $generator in $folder"
    stale=1
  fi
done <<'LIST'
gr64/pdev make_trig_tables.py trig_tables.inc
ui64/controls preview_regions.py preview_region_rows.inc
ui64/install make_printer_key_rows.py printer_key_rows.inc
ui64/modules make_entry_boxes.py entry_boxes.inc
ui64/modules make_option_list_rules.py option_list_rules.inc
ui64/preview >preview_trig.py preview_trig_rows.inc
LIST
exit "$stale"
