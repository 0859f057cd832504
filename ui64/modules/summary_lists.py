#!/usr/bin/env python3
"""Generates the summary lists of the settings-status controls and their texts.

Reads summary_lists.tsv and summary_texts.tsv beside this file and the core's
setting_id_names.inc and symbol_rows.inc; writes summary_lists.inc (one extra record
of kind 4 per control: kind, entry count, then label, switch key and value key per
entry; the kSummaryLists rows binding each record to its control; the string ids of
the summary texts and the labels whose words live under another id) and the summary
block of each language script resources/qvexui_<ll>.rc. Prints the counts.
With --check it only says whether the committed files are current (exit 1 if not).
Run from anywhere: python3 ui64/modules/summary_lists.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CORE = os.path.join(ROOT, "core", "settings")
CONTROL_PREFIXES = ("QPD_IDC_", "QPD_IDD_", "QPD_RADIOLIST_")
LANGUAGES = ("us", "gm")  # the column of summary_texts.tsv: English, then German
BEGIN_MARK = "// BEGIN settings summary texts made by ui64/modules/summary_lists.py: do not edit\n"
END_MARK = "// END settings summary texts\n"


def symbol_keys():
    ids = {}
    for name, sid in re.findall(r"SETTING_ID\(kId_([A-Za-z0-9_]+), (\d+)\)",
                                open(os.path.join(CORE, "setting_id_names.inc"), encoding="utf-8").read()):
        ids.setdefault(name, int(sid))
    by_name, by_field = {}, {}
    for field, key, name in re.findall(r'SYMBOL_ROW\((\d+), (\d+), "([A-Za-z0-9_]+)"\)',
                                       open(os.path.join(CORE, "symbol_rows.inc"), encoding="utf-8").read()):
        by_name.setdefault(name, int(key))
        # A setting's line names the setting's own symbol, never a control or radio
        # list that happens to edit it (those rows carry the setting too).
        if int(field) and not name.startswith(CONTROL_PREFIXES):
            by_field.setdefault(int(field), int(key))

    def key_of(name):
        if name == "-":
            return 0
        if name.startswith("QPD_"):
            return by_name[name]
        return by_field[ids[name]]
    return key_of


def data_lines(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                yield line.rstrip("\n").split("\t")


def read_texts():
    """Rows (string id, {language: text}, label or None), in file order."""
    rows, seen = [], set()
    for cells in data_lines("summary_texts.tsv"):
        string_id = int(cells[0])
        if string_id in seen:
            sys.exit("summary_texts.tsv: string %d twice" % string_id)
        seen.add(string_id)
        texts = {}
        for lang, cell in zip(LANGUAGES, cells[1:3]):
            if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
                sys.exit("summary_texts.tsv: string %d: text not in quotes" % string_id)
            texts[lang] = cell[1:-1]
        label = int(cells[3]) if len(cells) > 3 and cells[3] != "-" else None
        rows.append((string_id, texts, label))
    return rows


def render_inc(lists, texts):
    out = ["// Made by summary_lists.py from summary_lists.tsv and summary_texts.tsv: do not edit.",
           "// The summary lists of the settings-status controls as extra records of kind 4."]
    for control, entries in lists.items():
        words = ", ".join("%d, %d, %d" % e for e in entries)
        out.append("constexpr WORD kSummaryList%d[] = {4, %d, %s};" % (control, len(entries), words))
    out.append("constexpr SummaryListRow kSummaryLists[] = {")
    for control, entries in lists.items():
        out.append("    {%d, %d, kSummaryList%d}," % (control, len(entries), control))
    out.append("};")
    out.append("// The string ids of the summary texts in the language scripts, and the labels whose")
    out.append("// words live under another string id: {label, string id}.")
    out.append("constexpr int kSummaryTextCount = %d;" % len(texts))
    ids = [str(t[0]) for t in texts]
    out.append("constexpr WORD kSummaryTextIds[] = {")
    for i in range(0, len(ids), 12):
        out.append("    " + ", ".join(ids[i:i + 12]) + ",")
    out.append("};")
    moved = ["{%d, %d}" % (label, string_id) for string_id, _, label in texts if label is not None]
    out.append("constexpr WORD kSummaryLabelStrings[][2] = {%s};" % ", ".join(moved))
    return "\n".join(out) + "\n"


def render_block(texts, lang):
    out = [BEGIN_MARK.rstrip("\n"),
           "// The settings summaries: the lines' labels, the tray and unit lines, the version",
           "// headings, and the lock confirmation.",
           "STRINGTABLE", "BEGIN"]
    for string_id, words, _ in texts:
        out.append('    %d, "%s"' % (string_id, words[lang].replace('"', '""')))
    out += ["END", END_MARK.rstrip("\n")]
    return "\n".join(out) + "\n"


def with_block(script, block):
    begin, end = script.find(BEGIN_MARK), script.find(END_MARK)
    if begin < 0 or end < begin:
        sys.exit("the language script has no summary block between its marks")
    return script[:begin] + block + script[end + len(END_MARK):]


def main():
    check = "--check" in sys.argv[1:]
    key_of = symbol_keys()
    lists = {}
    for control, label, switch, value in data_lines("summary_lists.tsv"):
        lists.setdefault(int(control), []).append((int(label), key_of(switch), key_of(value)))
    texts = read_texts()
    outputs = {os.path.join(HERE, "summary_lists.inc"): render_inc(lists, texts)}
    for lang in LANGUAGES:
        path = os.path.join(ROOT, "resources", "qvexui_%s.rc" % lang)
        with open(path, encoding="utf-8") as f:
            outputs[path] = with_block(f.read(), render_block(texts, lang))
    stale = []
    for path, text in outputs.items():
        with open(path, encoding="utf-8") as f:
            current = f.read()
        if current == text:
            continue
        stale.append(os.path.relpath(path, ROOT))
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if check:
        if stale:
            sys.exit("%s out of date: run ui64/modules/summary_lists.py" % ", ".join(stale))
        return 0
    for control, entries in lists.items():
        print("control %d: %d entries" % (control, len(entries)))
    print("summary texts: %d" % len(texts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
