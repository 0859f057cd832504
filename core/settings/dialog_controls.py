#!/usr/bin/env python3
"""Generates the control lists of the dialog table and the dialog templates.

Reads dialog_controls.tsv, control_extras.tsv, dialog_captions.tsv, symbol_rows.inc and
dialog_pages.inc beside this file; writes dialog_controls.inc, dialog_id_names.h (the one
name of every dialog id and control id) and the generated block of every language script
resources/qvexui_<ll>.rc. Prints the totals of the tables.
Run from anywhere: python3 core/settings/dialog_controls.py; with --check it only says
whether the committed files are current (exit 1 if not).
"""
import os
import pathlib
import re
import sys

from generated_file import write_or_check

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
# A kind-105 view with the layout word "list" is a list view of columns whose rows
# its feature module draws.
LIST_VIEW = ("SysListView32", "LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP")
# Kinds that show their value rather than a text of their own: their template text is
# empty. Kinds that a label before them names.
TEXTLESS_KINDS = {2, 3, 23, 42, 43, 47, 48, 49, 50, 61, 62, 63, 81, 82, 84, 85, 104, 105}
LABELLED_KINDS = {2, 3, 42, 43, 47, 48, 49, 50, 61, 62, 63, 82, 84, 85, 105}
# Height in dialog units each kind takes on the page; a drop-down list's template
# height is its open list's, the page shows only its field (COMBO_FIELD).
HEIGHT_BY_KIND = {1: 9, 2: 48, 3: 48, 4: 0, 21: 14, 22: 10, 23: 12, 24: 14, 41: 10, 42: 40, 43: 12, 47: 40, 48: 12,
                  49: 40, 50: 48, 61: 12, 62: 12, 63: 12, 81: 12, 82: 12, 84: 12, 85: 14, 104: 14, 105: 60}
COMBO_KINDS = {43, 48}
# Kinds that look alike on the page: a drop-down list, an edit field, a list.
KIND_FAMILY = {48: 43, 61: 63, 62: 63, 47: 42, 49: 42, 50: 42}
COMBO_OPEN_HEIGHT = 90
BUTTON_TEXT = {"us": {1: "OK", 2: "Cancel", 9: "Help"}, "gm": {1: "OK", 2: "Abbrechen", 9: "Hilfe"}}
BEGIN_MARK = "// BEGIN dialog templates made by core/settings/dialog_controls.py: do not edit\n"
END_MARK = "// END dialog templates\n"
MARGIN, COLUMN_WIDTH, COLUMN_GAP, ROW_GAP = 7, 150, 12, 4
PAGE_WIDTH = 2 * MARGIN + 2 * COLUMN_WIDTH + COLUMN_GAP
LABEL_WIDTH = 62
# A group whose label needs a little more room widens the labels of all its controls,
# up to this width, so that the controls beside them still line up.
LABEL_WIDTH_MAX = 70
# In a group across the page a label may take this much beside its control.
LABEL_WIDTH_ACROSS = 100
# The dialog font (8 points) in dialog units: a character is 4 across (6 pixels of 1.5),
# a line 8 down (11 pixels of 11/8); a template line of text takes 9 with its leading.
CHAR_WIDTH, LINE_HEIGHT = 4, 9
# Room a check box or radio button leaves its words (its box and the gap after it),
# and a push button (its edges).
BOX_TEXT_INDENT, BUTTON_PADDING = 12, 8
# A band lines its two columns up at one top only where their feet lie this close; past
# it each column's group goes on below its own foot, so that no group stands under a
# gap (an untitled right-hand part still starts beside the band's left part).
BAND_SLACK = 12
# The tallest a property page may be: the sheet adds its caption, tab row and buttons
# (121 pixels), and the whole sheet must fit a 1024 x 768 screen (464 units are 638
# pixels, the sheet 759).
PAGE_HEIGHT_MAX = 464
# The information mark beside a greyed control is 20 pixels wide: 14 dialog units.
MARK_ROOM = 14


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


def dialog_captions():
    """The authored captions, {(dialog, language): text}; a dialog without one is named
    after its symbol."""
    captions = {}
    for dialog, us, gm in read_rows(os.path.join(HERE, "dialog_captions.tsv")):
        captions[(int(dialog), "us")] = us.strip('"')
        captions[(int(dialog), "gm")] = gm.strip('"')
    return captions


def text_of(row, lang):
    """The template text of a row in `lang`: the row's own, the standard button words."""
    control, kind = int(row[1]), int(row[3])
    given = (row[13] if lang == "us" else row[14]).strip('"')
    if given or kind in TEXTLESS_KINDS:
        return given
    return BUTTON_TEXT[lang].get(control, "") if control in (1, 2, 9) else ""


def layout_words(row):
    words = {}
    for w in ("" if row[15] == "-" else row[15]).split(","):
        if w:
            name, _, value = w.partition("=")
            words[name] = int(value) if value else 1
    return words


def text_lines(text, width):
    """The lines `text` takes, wrapped at word ends, in a label `width` dialog units wide."""
    chars = max(1, (width * 3 // 2) // 6)
    lines, line = 1, 0
    for word in text.replace("&", "").split(" "):
        if line == 0:
            line = len(word)
        elif line + 1 + len(word) <= chars:
            line += 1 + len(word)
        else:
            lines, line = lines + 1, len(word)
        while line > chars:
            lines, line = lines + 1, line - chars
    return lines


def text_width(text):
    """The width of `text` on one line, in dialog units."""
    return CHAR_WIDTH * len(text.replace("&", ""))


def mark_room(row):
    """Room left of a control that a rule can grey with a note: its mark goes there."""
    return MARK_ROOM if row[6] != "0" or row[11] != "0" else 0


BREAK_WORDS = {"band", "col2", "wide", "out"}
BOX_KINDS = {22, 41}


def group_runs(flow):
    """The rows of each group: from a group box or layout break to the next."""
    groups, current = [], []
    for r in flow:
        if int(r[3]) == 4 or set(layout_words(r)) & BREAK_WORDS:
            groups.append(current)
            current = []
        current.append(r)
    groups.append(current)
    return groups


def label_widths(flow, lang, above=frozenset()):
    """The width of the labels beside their controls, by row: the usual width, or in a
    group with a label that needs a little more (in `lang`), that label's width for
    all the group's labels. The labels of `above` stand over their controls."""
    widths = {}
    for g in group_runs(flow):
        # A group across the page lines up its rows across the page (up to the halves
        # that split it into columns), which leave its labels more room.
        across = bool(g) and "wide" in layout_words(g[0])
        width, half_width, halves = LABEL_WIDTH, LABEL_WIDTH, set()
        for r in g:
            if "halves" in layout_words(r) or halves:
                halves.add(id(r))
        for r, nxt in zip(g, g[1:]):
            beside = layout_words(nxt).get("h", HEIGHT_BY_KIND[int(nxt[3])]) <= 14 if int(nxt[3]) in HEIGHT_BY_KIND else False
            if int(r[3]) == 1 and int(nxt[3]) in LABELLED_KINDS and beside and "above" not in layout_words(r) and \
                    id(r) not in above:
                need = text_width(text_of(r, lang)) + 2
                if id(r) in halves or not across:
                    if need <= LABEL_WIDTH_MAX:
                        half_width = max(half_width, need)
                elif text_width(text_of(r, lang)) * 6 // 5 + 2 <= LABEL_WIDTH_ACROSS:
                    # The width of a character is an average: a long label keeps a
                    # fifth more, as the widest words of either language need.
                    width = max(width, text_width(text_of(r, lang)) * 6 // 5 + 2)
        if not across:
            width = half_width
        widths.update((id(r), half_width if id(r) in halves else width) for r in g)
    return widths


def boxes_sharing_room(flow):
    """The check boxes and radio buttons that stand in one group with a box that has
    mark room: they take the same room, so that the group's boxes line up."""
    shared = set()
    for g in group_runs(flow):
        boxes = [r for r in g if int(r[3]) in BOX_KINDS]
        if any(mark_room(r) for r in boxes):
            shared.update(id(r) for r in boxes)
    return shared


def labelled_below(group, lang, label_width):
    """The controls of `group` named by a label above them (one marked so, or one whose
    words do not fit beside the control in `lang`), and the number named beside."""
    below, beside = [], 0
    for r, nxt in zip(group, group[1:]):
        if int(r[3]) != 1 or int(nxt[3]) not in LABELLED_KINDS:
            continue
        tall = layout_words(nxt).get("h", HEIGHT_BY_KIND[int(nxt[3])]) > 14
        if "above" in layout_words(r) or tall or text_width(text_of(r, lang)) > label_width[id(r)] - 2:
            below.append(nxt)
        else:
            beside += 1
    return below, beside


def controls_sharing_room(flow, lang, label_width):
    """The controls named by a label above them that stand in one group with such a
    control that has mark room: they take the same room, so that they line up."""
    shared = set()
    for g in group_runs(flow):
        below, _ = labelled_below(g, lang, label_width)
        if any(mark_room(r) for r in below):
            shared.update(id(r) for r in below)
    return shared


def groups_with_mark_column(flow, lang, label_width):
    """The rows of the groups whose controls all stand below their labels and keep room
    for a mark: every label and every row that stands alone (a box, a value field)
    keeps that room too, so that the group's labels, lists and fields start in one
    column, under one another, with the marks left of it. (A group that names some
    controls beside their labels keeps its labels at its edge.)"""
    rows = set()
    for g in group_runs(flow):
        below, beside = labelled_below(g, lang, label_width)
        if beside == 0 and any(mark_room(r) for r in below):
            rows.update(id(r) for r in g)
    return rows


def band_reaches_across(flow, start):
    """Whether a line of the band that starts at flow[start] is wider than a column (a
    control and those placed beside it on its line): such a band needs both columns."""
    line = 0
    for k in range(start, len(flow)):
        words = layout_words(flow[k])
        if k > start and set(words) & {"band", "wide", "col2"}:
            break
        line = line + 4 + words.get("w", 50) if "row" in words else words.get("w", COLUMN_WIDTH)
        if line > COLUMN_WIDTH:
            return True
    return False


def place_controls(rows, page, closing, lang):
    """Places the rows of one dialog in language `lang`; a list of [row, x, y, cx, cy]
    and the size. The closing buttons go to the bottom right where `closing` (a dialog
    opened on its own). Every text is measured in its own language, so that a longer
    word of one language takes more room in its template only.
    Controls of one kind in one column of a group are named alike: where the label of
    one stands above it (it is marked so, or its words or the control need the room),
    the labels of the others of its kind stand above theirs too, rather than some above
    and some beside."""
    labels, above = [], set()
    while True:
        placed = place_run(rows, page, closing, lang, frozenset(above), labels)
        runs = {}
        for run, kind, tall, label, over in labels:
            runs.setdefault((run, kind, tall), []).append((label, over))
        more = {label for named in runs.values() if any(over for _, over in named)
                for label, over in named if not over}
        if not more:
            return placed
        above |= more
        labels.clear()


def place_run(rows, page, closing, lang, above, labels):
    """One placing of place_controls with the labels of `above` over their controls;
    adds to `labels` (run, control kind, whether the control is tall, label id, whether
    above) for each label that names the control after it, a run being one column of
    one group."""
    placed, y, col, wide, band_tops = [], [6, 6], 0, False, [6, 6]
    # Inside a group across the page, rows from one marked "halves" flow in the two
    # columns of the page (from "half2" in the right one), within the group's frame.
    halves, halves_top = False, 0
    group = None  # [placed entry, column]
    buttons = [r for r in rows if int(r[1]) in (1, 2, 9) and closing and int(r[3]) == 21 and
               "hidden" not in layout_words(r)]
    # Rows that only carry a binding for another control stay hidden and take no room.
    hidden = [r for r in rows if "hidden" in layout_words(r)]
    placed.extend([r, 0, 0, 0, 0] for r in hidden)

    def close_group():
        nonlocal group, halves
        if halves:
            y[0] = y[1] = max(y)
            halves = False
        if group is not None:
            entry, c = group
            entry[4] = y[c] - entry[2] + 2
            y[c] += ROW_GAP + 2
            group = None

    def frame():
        x = MARGIN if (wide and not halves) or col == 0 else MARGIN + COLUMN_WIDTH + COLUMN_GAP
        w = 2 * COLUMN_WIDTH + COLUMN_GAP if wide and not halves else COLUMN_WIDTH
        return (x + 6, w - 12) if group is not None else (x, w)

    def label_height(row, width, given=0):
        """A label's height: the lines its words take at `width`, or more if given."""
        return max(given, LINE_HEIGHT * text_lines(text_of(row, lang), width))

    i, flow = 0, [r for r in rows if r not in buttons and r not in hidden]
    # A row may be laid out after another than the one before it in the table, whose
    # order the engine's control list and the help ids keep.
    for r in [r for r in flow if "after" in layout_words(r)]:
        flow.remove(r)
        at = [k for k, o in enumerate(flow) if int(o[1]) == layout_words(r)["after"]]
        if not at:
            sys.exit("dialog_controls.py: %s/%s is laid out after a control its dialog lacks" % (r[0], r[1]))
        flow.insert(at[0] + 1, r)
    label_width = label_widths(flow, lang, above)
    # The room of the marks stays as the labels' own placing leaves it: a label moved
    # above its control to match the others takes no room from them.
    shared_room = boxes_sharing_room(flow) | controls_sharing_room(flow, lang, label_width)
    mark_column = groups_with_mark_column(flow, lang, label_width)
    run = 0
    while i < len(flow):
        r = flow[i]
        kind, words = int(r[3]), layout_words(r)
        if kind == 4 or set(words) & (BREAK_WORDS | {"halves", "half2"}):
            run += 1
        if "out" in words or "band" in words or "col2" in words or "wide" in words or kind == 4:
            close_group()
        if "band" in words or "wide" in words or ("col2" in words and wide):
            if "wide" in words or wide or max(y) - min(y) <= BAND_SLACK or band_reaches_across(flow, i):
                band_tops = [max(y), max(y)]
            else:
                band_tops = list(y)
            y = list(band_tops)
            col, wide = 0, "wide" in words
            if "col2" in words:
                col = 1
        elif "col2" in words:
            col = 1
            # A titled group stands on its own at the foot of its column; a control
            # without a title of its own (a sample, a preview) stays beside the part of
            # the band it shows.
            y[1] = band_tops[1] if kind == 4 else max(band_tops)
        if wide and group is not None and "halves" in words:
            halves, halves_top, col = True, y[0], 0
        elif halves and "half2" in words:
            col, y[1] = 1, halves_top
        x, w = frame()
        right = x + w
        h = words.get("h", HEIGHT_BY_KIND[kind])
        if "w" in words:
            w = min(w, words["w"])
        if kind == 4:
            entry = [r, x, y[col], w, 0]
            placed.append(entry)
            group = [entry, col]
            y[col] += 11
        elif "row" in words and placed:
            last = placed[-1]
            lw = words.get("w", 50)
            if kind == 21:
                lw = max(lw, text_width(text_of(r, lang)) + BUTTON_PADDING)
            # A button too wide for the line beside a label narrows the label, which
            # takes the lines its words then need.
            over = last[1] + last[3] + 4 + lw - right
            if over > 0 and int(last[0][3]) == 1 and last[3] - over >= 24:
                last[3] -= over
                last[4] = label_height(last[0], last[3], last[4])
                y[col] = max(y[col], last[2] + last[4] + ROW_GAP)
            entry = [r, last[1] + last[3] + 4, last[2], lw, h]
            placed.append(entry)
            # A control beside a shorter one takes the line down to its own foot.
            y[col] = max(y[col], last[2] + h + ROW_GAP)
        elif kind == 23 and placed and int(placed[-1][0][1]) == int(r[7]):
            last = placed[-1]
            last[3] -= 11
            placed.append([r, last[1] + last[3] + 1, last[2], 10, last[4]])
        else:
            nxt = flow[i + 1] if i + 1 < len(flow) else None
            if kind == 1 and nxt is not None and int(nxt[3]) in LABELLED_KINDS and not (
                    set(layout_words(nxt)) & {"band", "col2", "wide", "out"}):
                nk, nw = int(nxt[3]), layout_words(nxt)
                nh = nw.get("h", HEIGHT_BY_KIND[nk])
                cw = min(w, nw.get("w", w))
                text = text_of(r, lang)
                room = MARK_ROOM if id(nxt) in shared_room else mark_room(nxt)
                lw = label_width[id(r)]
                beside = text_width(text) <= lw - 2 and nh <= 14 and cw > lw + room + 40 and "above" not in words
                labels.append((run, KIND_FAMILY.get(nk, nk), nh > 14, id(r), not beside or id(r) in above))
                if beside and id(r) not in above:
                    # A control's mark stands left of it: over the end of a label short
                    # enough to leave it room, so that the control lines up with the
                    # others of its column, else between the label and the control.
                    if room and text_width(text) + 2 <= lw - room:
                        placed.append([r, x, y[col] + 2, lw - room, 9])
                        room = 0
                    else:
                        placed.append([r, x, y[col] + 2, lw, 9])
                    indent = lw + 2 + room
                    placed.append([nxt, x + indent, y[col], min(cw, w) - indent, nh])
                    y[col] += max(nh, 12) + ROW_GAP
                else:
                    # In a group with a column of marks the label starts over its control.
                    lx = MARK_ROOM if id(r) in mark_column else 0
                    lh = label_height(r, w - lx, words.get("h", 0))
                    placed.append([r, x + lx, y[col], w - lx, lh])
                    y[col] += lh + 1
                    placed.append([nxt, x + room, y[col], cw - room, nh])
                    y[col] += nh + ROW_GAP
                i += 2
                continue
            room = MARK_ROOM if id(r) in shared_room or id(r) in mark_column else mark_room(r)
            room += words.get("x", 0)
            if kind == 1 and "field" not in words:
                # A label takes the lines its words need; a height of its own holds
                # at least as many lines as it names (8 dialog units a line).
                given = words.get("h", 0)
                h = label_height(r, w - room, given if text_lines(text_of(r, lang), w - room) <= given // 8 else 0)
            elif kind in BOX_KINDS and text_width(text_of(r, lang)) > w - room - BOX_TEXT_INDENT:
                # A check box or radio button whose words do not fit one line takes two.
                h = max(h, LINE_HEIGHT * text_lines(text_of(r, lang), w - room - BOX_TEXT_INDENT) + 1)
            # The mark of a control lower than itself stands on the control's foot and
            # reaches above its top: the row before leaves it that room.
            # (20 pixels are 15 dialog units down).
            if mark_room(r) and placed:
                y[col] += max(0, MARK_ROOM + 1 - h - ROW_GAP)
            placed.append([r, x + room, y[col], w - room, h])
            y[col] += h + ROW_GAP
        if wide and not halves:
            y[1] = y[0]
        i += 1
    close_group()
    width = PAGE_WIDTH if page or any(e[1] + e[3] > MARGIN + COLUMN_WIDTH for e in placed) else \
        2 * MARGIN + COLUMN_WIDTH
    bottom = max(y) + 2
    if buttons:
        width = max(width, 2 * MARGIN + 54 * len(buttons) - 4)
        bx = width - MARGIN - 50 * len(buttons) - 4 * (len(buttons) - 1)
        for r in buttons:
            placed.append([r, bx, bottom, 50, 14])
            bx += 54
        bottom += 14 + ROW_GAP
    # A page keeps its caption style for the sheet's tab; where it is shown on its own
    # the caption takes the top of the template's height.
    return placed, width, bottom + (16 if page else 4) + (4 if page and buttons else 0)


def template(dialog, flags, name, rows, lang, captions):
    page = bool(flags & 0x3 or flags & 0x20)
    style = "WS_CHILD | WS_CAPTION | DS_CONTROL" if page else "WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME"
    caption = captions.get((dialog, lang)) or " ".join(
        w.capitalize() for w in re.sub(r"^QPD_(IDD_)?(DIALOG_|DLG_)?", "", name).split("_"))
    placed, width, height = place_controls(rows, page, not page or bool(flags & 0x4), lang)
    if page and height > PAGE_HEIGHT_MAX:
        sys.exit("dialog_controls.py: page %d is %d units tall in %s, more than the %d a sheet on a "
                 "1024 x 768 screen leaves it" % (dialog, height, lang, PAGE_HEIGHT_MAX))
    out = []
    has_ok = any(int(r[1]) == 1 and int(r[3]) == 21 and "hidden" not in layout_words(r) for r in rows)
    for r, x, y, cx, cy in placed:
        control, kind = int(r[1]), int(r[3])
        words = layout_words(r)
        cls, cstyle = CLASS_BY_KIND[words.get("as", kind)]
        if "listview" in words:
            cls, cstyle = "SysListView32", "WS_BORDER | WS_TABSTOP"
        if kind == 105 and "list" in words:
            cls, cstyle = LIST_VIEW
        # Enter presses OK, or Yes in a question without OK.
        if control == 1 or (control == 6 and not has_ok):
            cstyle = cstyle.replace("BS_PUSHBUTTON", "BS_DEFPUSHBUTTON")
        if cls == "COMBOBOX" and "hidden" not in words:
            cy = COMBO_OPEN_HEIGHT
        if "drawn" in words and cls == "LISTBOX":
            cstyle = cstyle.replace("LBS_NOTIFY", "LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS")
        if "lines" in words:
            cstyle = cstyle.replace("ES_AUTOHSCROLL", "ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL")
        if "field" in words:
            cstyle += " | SS_SUNKEN"
        if kind in BOX_KINDS and cy > HEIGHT_BY_KIND[kind]:
            cstyle += " | BS_MULTILINE"
        if "password" in words:
            cstyle = "ES_PASSWORD | " + cstyle
        if "readonly" in words:
            cstyle = "ES_READONLY | " + cstyle
        if "hidden" in words:
            # The engine may show a binding row at no size: it must not take the focus.
            cstyle = re.sub(r"\s*\|\s*WS_TABSTOP\b|\bWS_TABSTOP\s*\|\s*", "", cstyle) + " | NOT WS_VISIBLE"
        out.append('    CONTROL "%s", %d, "%s", %s, %d, %d, %d, %d' % (
            text_of(r, lang), control, cls, cstyle, x, y, cx, cy))
    return ["%d DIALOG 0, 0, %d, %d" % (dialog, width, height), "STYLE " + style, 'CAPTION "%s"' % caption,
            'FONT 8, "MS Shell Dlg"', "BEGIN"] + out + ["END", ""]


CONTROL_LINE = re.compile(r'^\s*CONTROL "((?:[^"]|"")*)", (-?\d+), "(\w+)", ([^,]*),', re.M)
DIALOG_BLOCK = re.compile(r"^(\d+) DIALOG\b.*?^END$", re.M | re.S)


def access_key(text, cls, style):
    """The key a template control's words give it, folded to one case: the character
    after a single '&' ("&&" shows an '&'); None where it has none or takes none (a
    static that draws, an owner-drawn button, a control kept hidden)."""
    kind = style.split("|")[0].strip()
    if "NOT WS_VISIBLE" in style or (cls == "BUTTON" and kind == "BS_OWNERDRAW") or \
            (cls == "STATIC" and kind not in ("SS_LEFT", "SS_CENTER", "SS_RIGHT")) or cls not in ("BUTTON", "STATIC"):
        return None
    key = re.search(r"&([^&])", text.replace("&&", ""))
    return key.group(1).upper() if key else None


def repeated_access_keys(script):
    """Every access key that two controls of one dialog template of the language
    script `script` share, as "dialog key: control, control" lines: within a dialog
    Alt and a letter lead to one control only."""
    repeats = []
    for block in DIALOG_BLOCK.finditer(script):
        takers = {}
        for text, control, cls, style in CONTROL_LINE.findall(block.group(0)):
            key = access_key(text, cls, style)
            if key is not None:
                takers.setdefault(key, []).append('%s "%s"' % (control, text))
        repeats += ["%s %s: %s" % (block.group(1), key, ", ".join(named))
                    for key, named in sorted(takers.items()) if len(named) > 1]
    return repeats


IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def id_names(pages, rows):
    """The names header: kIdd_ + a dialog's symbol without its QPD_(IDD_) prefix, kIdc_ +
    a control's symbol without QPD_(IDC_). The buttons of a radio list share its symbol
    and add their place in it, from 1; any other control symbol the rows give to more
    than one id (the captions and group boxes of many dialogs) names none of them."""
    lines = ["// Generated by dialog_controls.py from dialog_pages.inc and dialog_controls.tsv: edit",
             "// those files and run the script. The one name of every dialog id (kIdd_) and",
             "// control id (kIdc_); no other file gives these numbers a name. A control's name",
             "// holds its dialog's, a radio button's its place in its list; the captions and",
             "// group boxes that many dialogs share by id have none.",
             "#pragma once",
             "",
             '#include "platform/wintypes.h"',
             "",
             "// Dialogs, in dialog-table order."]
    seen = set()

    def add(name, value):
        if not IDENT.fullmatch(name) or name in seen:
            sys.exit("dialog_controls.py: %s is no identifier or names two ids" % name)
        seen.add(name)
        lines.append("constexpr WORD %s = %d;" % (name, value))

    for dialog, _, name in pages:
        add("kIdd_" + re.sub(r"^QPD_(IDD_)?", "", name), dialog)
    ids_of = {}
    for r in rows:
        ids_of.setdefault(r[2], set()).add(int(r[1]))
    lines += ["", "// Controls, in the order the rows first name them."]
    places = {}
    for r in rows:
        name = "kIdc_" + re.sub(r"^QPD_(IDC_|IDD_)?", "", r[2])
        if len(ids_of[r[2]]) > 1 and int(r[3]) == 41:
            place = places.setdefault(r[2], {}).setdefault(int(r[1]), len(places[r[2]]) + 1)
            name += "_%d" % place
        elif len(ids_of[r[2]]) > 1:
            continue
        if name not in seen:
            add(name, int(r[1]))
    return "\n".join(lines) + "\n"


def main():
    keys, field_keys = symbol_keys()
    rows = read_rows(os.path.join(HERE, "dialog_controls.tsv"))
    pages = dialog_pages()
    captions = dialog_captions()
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
    write_or_check(pathlib.Path(HERE, "dialog_controls.inc"), "\n".join(inc) + "\n", __file__)
    write_or_check(pathlib.Path(HERE, "dialog_id_names.h"), id_names(pages, rows), __file__)
    for lang in ("us", "gm"):
        path = os.path.join(ROOT, "resources", "qvexui_%s.rc" % lang)
        text = open(path, encoding="utf-8").read()
        before = text.split(BEGIN_MARK)[0]
        after = text.split(END_MARK)[1] if END_MARK in text else ""
        kept = set(int(d) for d in re.findall(r"^(\d+) DIALOG", before + after, re.M))
        block = []
        for dialog, flags, name in pages:
            if dialog not in kept:
                block += template(dialog, flags, name, by_dialog.get(dialog, []), lang, captions)
        script = before + BEGIN_MARK + "\n".join(block) + END_MARK + after
        repeats = repeated_access_keys(script)
        if repeats:
            sys.exit("dialog_controls.py: access keys repeated in %s:\n  %s" % (
                os.path.basename(path), "\n  ".join(repeats)))
        write_or_check(pathlib.Path(path), script, __file__)
    count = lambda col: sum(1 for r in rows if r[col] not in ("0", "-"))
    print("rows %d (1488 in the design)" % len(rows))
    for label, col, given in (("help ids", 4, 983), ("tooltips", 5, 50), ("notes", 6, 17), ("linked controls", 7, 165),
                              ("change actions", 8, 57), ("extra records", 9, 33), ("bit 31", 10, 47),
                              ("lock notes", 11, 24), ("lock settings", 12, 12)):
        print("%s %d (%d in the design)" % (label, count(col), given))


if __name__ == "__main__":
    sys.exit(main())
