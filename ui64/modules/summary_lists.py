#!/usr/bin/env python3
"""Generates the summary lists of the settings-status controls.

Reads summary_lists.tsv beside this file and the core's setting_id_names.inc and
symbol_rows.inc; writes summary_lists.inc: one extra record of kind 4 per control
(kind, entry count, then label, switch key and value key per entry) and the
kSummaryLists rows binding each record to its control. Prints the entry counts.
Run from anywhere: python3 ui64/modules/summary_lists.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORE = os.path.normpath(os.path.join(HERE, "..", "..", "core", "settings"))


def symbol_keys():
    ids = {}
    for name, sid in re.findall(r"SETTING_ID\(kId_([A-Za-z0-9_]+), (\d+)\)",
                                open(os.path.join(CORE, "setting_id_names.inc"), encoding="utf-8").read()):
        ids.setdefault(name, int(sid))
    by_name, by_field = {}, {}
    for field, key, name in re.findall(r'SYMBOL_ROW\((\d+), (\d+), "([A-Za-z0-9_]+)"\)',
                                       open(os.path.join(CORE, "symbol_rows.inc"), encoding="utf-8").read()):
        by_name.setdefault(name, int(key))
        if int(field):
            by_field.setdefault(int(field), int(key))

    def key_of(name):
        if name == "-":
            return 0
        if name.startswith("QPD_"):
            return by_name[name]
        return by_field[ids[name]]
    return key_of


def main():
    key_of = symbol_keys()
    lists = {}
    with open(os.path.join(HERE, "summary_lists.tsv"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            control, label, switch, value = line.rstrip("\n").split("\t")
            lists.setdefault(int(control), []).append((int(label), key_of(switch), key_of(value)))
    out = ["// Made by summary_lists.py from summary_lists.tsv: do not edit.",
           "// The summary lists of the settings-status controls as extra records of kind 4."]
    for control, entries in lists.items():
        words = ", ".join("%d, %d, %d" % e for e in entries)
        out.append("constexpr WORD kSummaryList%d[] = {4, %d, %s};" % (control, len(entries), words))
    out.append("constexpr SummaryListRow kSummaryLists[] = {")
    for control, entries in lists.items():
        out.append("    {%d, %d, kSummaryList%d}," % (control, len(entries), control))
    out.append("};")
    with open(os.path.join(HERE, "summary_lists.inc"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    for control, entries in lists.items():
        print("control %d: %d entries" % (control, len(entries)))


if __name__ == "__main__":
    sys.exit(main())
