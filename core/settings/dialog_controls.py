#!/usr/bin/env python3
"""Generates the control lists of the dialog table and the dialog templates.

Reads dialog_controls.tsv, control_extras.tsv, symbol_rows.inc and dialog_pages.inc
beside this file; writes dialog_controls.inc and the generated block of every
language script resources/qvexui_<ll>.rc. Prints the totals of the tables.
Run from anywhere: python3 core/settings/dialog_controls.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Window class and style of each kind's template control.
CLASS_BY_KIND = {
    1: ("STATIC", "SS_LEFT"),
    2: ("STATIC", "SS_OWNERDRAW | SS_NOTIFY"),
    3: ("STATIC", "SS_OWNERDRAW | SS_NOTIFY"),
    4: ("BUTTON", "BS_GROUPBOX"),
    21: ("BUTTON", "BS_PUSHBUTTON | WS_TABSTOP"),
    22: ("BUTTON", "BS_AUTOCHECKBOX | WS_TABSTOP"),
    23: ("SCROLLBAR", "SBS_VERT"),
    24: ("BUTTON", "BS_OWNERDRAW | WS_TABSTOP"),
    41: ("BUTTON", "BS_AUTORADIOBUTTON | WS_TABSTOP"),
    42: ("LISTBOX", "LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP"),
    43: ("COMBOBOX", "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"),
    47: ("LISTBOX", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER | WS_TABSTOP"),
    48: ("COMBOBOX", "CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP"),
    49: ("LISTBOX", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER | WS_TABSTOP"),
    50: ("LISTBOX", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | WS_HSCROLL | WS_BORDER | WS_TABSTOP"),
    61: ("EDIT", "ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"),
    62: ("EDIT", "ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"),
    63: ("EDIT", "ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"),
    81: ("SCROLLBAR", "SBS_VERT"),
    82: ("SCROLLBAR", "SBS_HORZ"),
    84: ("SCROLLBAR", "SBS_HORZ"),
    85: ("msctls_trackbar32", "TBS_HORZ | WS_TABSTOP"),
    104: ("SysTabControl32", "WS_TABSTOP"),
    105: ("SysTreeView32", "WS_BORDER | WS_TABSTOP"),
}
TALL_KINDS = {42, 47, 49, 50, 105}
BUTTON_TEXT = {"us": {1: "OK", 2: "Cancel", 9: "Help"}, "gm": {1: "OK", 2: "Abbrechen", 9: "Hilfe"}}
BEGIN_MARK = "// BEGIN dialog templates made by core/settings/dialog_controls.py: do not edit\n"
END_MARK = "// END dialog templates\n"


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def symbol_keys():
    text = open(os.path.join(HERE, "symbol_rows.inc"), encoding="utf-8").read()
    keys, field_keys = {}, {}
    for field, key, name in re.findall(r'SYMBOL_ROW\((\d+), (\d+), "([A-Za-z0-9_]+)"\)', text):
        keys.setdefault(name, int(key))
        if int(field):
            field_keys.setdefault(int(field), int(key))
    return keys, field_keys


def dialog_pages():
    text = open(os.path.join(HERE, "dialog_pages.inc"), encoding="utf-8").read()
    return [(int(d), int(f, 16), n) for d, f, n in
            re.findall(r'DIALOG_PAGE\((\d+), \d+, (0x[0-9A-Fa-f]+), \d+, "([A-Z0-9_]+)"\)', text)]


def extra_records(field_keys):
    lines, words_of = [], {}
    for name, kind, values in read_rows(os.path.join(HERE, "control_extras.tsv")):
        values = values.split()
        if kind == "ids":
            ids = []
            for v in values:
                a, _, b = v.partition("-")
                ids += list(range(int(a), int(b or a) + 1))
            lines.append("const WORD kExtra_%s[] = {%s};" % (name, ", ".join(map(str, ids))))
            words_of[name] = len(ids)
        elif values and values[0] == "steps":
            steps = [v.split(":") for v in values[1:]]
            lines.append("const StepRow kSteps_%s[] = {%s};" % (
                name, ", ".join("{%s, 0, %s, 0}" % (c, s) for c, s in steps)))
            lines.append("const StepExtraRecord kExtra_%s = {%s, 0, %d, 0, kSteps_%s};" % (name, kind, len(steps), name))
        else:
            words = [str(field_keys[int(v[1:])]) if v.startswith("@") else v for v in values]
            lines.append("const WORD kExtra_%s[] = {%s, %s};" % (name, kind, ", ".join(words)))
    return lines


def text_of(name, control, lang, given):
    if given:
        return given
    if control in (1, 2, 9):
        return BUTTON_TEXT[lang][control]
    words = re.sub(r"^QPD_(IDC|IDD|RADIOLIST)_", "", name).split("_")
    return " ".join(w.capitalize() for w in words[-2:] if not w.isdigit()) or name


def template(dialog, flags, name, rows, lang):
    page = flags & 0x3 or flags & 0x20
    style = "WS_CHILD | WS_CAPTION | DS_CONTROL" if page else "WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME"
    caption = " ".join(w.capitalize() for w in re.sub(r"^QPD_(IDD_)?(DIALOG_|DLG_)?", "", name).split("_"))
    out, y, col = [], [6, 6], 0
    for r in rows:
        control, symbol, kind, given = int(r[1]), r[2], int(r[3]), r[13].strip('"')
        cls, cstyle = CLASS_BY_KIND[kind]
        if control == 1:
            cstyle = cstyle.replace("BS_PUSHBUTTON", "BS_DEFPUSHBUTTON")
        height = 40 if kind in TALL_KINDS else 12
        cx = 10 if kind in (23, 81) else 150
        out.append('    CONTROL "%s", %d, "%s", %s, %d, %d, %d, %d' % (
            text_of(symbol, control, lang, given), control, cls, cstyle, 6 + 160 * col, y[col], cx, height))
        y[col] += height + 4
        col = 1 - col
    bottom = max(y) + 6
    return ["%d DIALOG 0, 0, 326, %d" % (dialog, bottom), "STYLE " + style, 'CAPTION "%s"' % caption,
            'FONT 8, "MS Shell Dlg"', "BEGIN"] + out + ["END", ""]


def main():
    keys, field_keys = symbol_keys()
    rows = read_rows(os.path.join(HERE, "dialog_controls.tsv"))
    pages = dialog_pages()
    by_dialog = {}
    for r in rows:
        by_dialog.setdefault(int(r[0]), []).append(r)
    inc = ["// Made by dialog_controls.py from dialog_controls.tsv and control_extras.tsv: do not edit.",
           "// The control lists of the dialog table, one array per dialog, and their extra records.",
           "#define QVEX_CONTROL_ROW_COUNT %d" % len(rows)]
    inc += extra_records(field_keys)
    for dialog, _, _ in pages:
        inc.append("CONTROL_LIST(%d)" % dialog)
        for r in by_dialog.get(dialog, []):
            extra = "nullptr" if r[9] == "-" else "&kExtra_%s" % r[9]
            if r[9] != "-" and not any(x.startswith("const StepExtraRecord kExtra_%s " % r[9]) for x in inc):
                extra = "kExtra_%s" % r[9]
            flags = "0x80000000u" if r[10] == "1" else "0"
            inc.append("CONTROL_ROW(%d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)" % (
                keys[r[2]], r[1], r[3], r[4], r[5], r[6], r[7], r[8], extra, flags, r[11], r[12]))
        inc.append("END_CONTROL_LIST")
    with open(os.path.join(HERE, "dialog_controls.inc"), "w", encoding="utf-8") as f:
        f.write("\n".join(inc) + "\n")
    for lang in ("us", "gm"):
        path = os.path.join(ROOT, "resources", "qvexui_%s.rc" % lang)
        text = open(path, encoding="utf-8").read()
        before = text.split(BEGIN_MARK)[0]
        after = text.split(END_MARK)[1] if END_MARK in text else ""
        kept = set(int(d) for d in re.findall(r"^(\d+) DIALOG", before + after, re.M))
        block = []
        for dialog, flags, name in pages:
            if dialog not in kept:
                block += template(dialog, flags, name, by_dialog.get(dialog, []), lang)
        with open(path, "w", encoding="utf-8") as f:
            f.write(before + BEGIN_MARK + "\n".join(block) + END_MARK + after)
    count = lambda col: sum(1 for r in rows if r[col] not in ("0", "-"))
    print("rows %d (1488 in the design)" % len(rows))
    for label, col, given in (("help ids", 4, 983), ("tooltips", 5, 50), ("notes", 6, 17), ("linked controls", 7, 165),
                              ("change actions", 8, 57), ("extra records", 9, 33), ("bit 31", 10, 47),
                              ("lock notes", 11, 24), ("lock settings", 12, 12)):
        print("%s %d (%d in the design)" % (label, count(col), given))


if __name__ == "__main__":
    sys.exit(main())
