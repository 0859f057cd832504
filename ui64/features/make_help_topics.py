#!/usr/bin/env python3
"""Generates the help of the printer interface from the dialog tables.

Reads help_groups.tsv (which help ids each dialog carries and which topic file of the
help file answers them), core/settings/dialog_controls.tsv (the controls, their texts
and layout), symbol_rows.inc and value_maps.inc (the setting each control sets and the
values it can take) and the string tables of resources/qvexui_us.rc and qvexui_gm.rc
(the texts of those values and the dialogs' captions), and the shipped model descriptions
(a tray list's help names only the trays some printer offers on it). Writes:
- the help id column of dialog_controls.tsv (the ids the grouping gives each control)
  and the dialogs' own help ids in dialog_pages.inc;
- help_topic_rows.tsv and help_topic_rows.inc: the help-topic table, one row per help
  id, each control's id with the anchor of its own section;
- resources/qvexhelp_us.htm and qvexhelp_gm.htm: the help file's topics in English
  and German. The installation ships them as the help files "QVEX_US.CHM" and
  "QVEX_GM.CHM". A help file holds its topics one after another, each starting with a
  line "<!-- topic: folder/file.htm -->" and going on with the topic's HTML page, in
  which every control has a section headed <h2 id="anchor">.
Run from anywhere: python3 ui64/features/make_help_topics.py; with --check it only says
whether the committed files are current (exit 1 if not). Run dialog_controls.py after
it when the help ids changed.
"""
import html
import os
import pathlib
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SETTINGS = os.path.join(ROOT, "core", "settings")
sys.path.insert(0, SETTINGS)
from generated_file import write_or_check  # noqa: E402

# The help ids of the help-topic table, in ascending order; 13405 has two rows.
TABLE_IDS = (
    "101-108 10101-10118 10201-10210 10301-10321 10401-10404 10451-10453 10501 10601 10701-10704 "
    "10706-10711 10801-10802 10901-10907 11001-11010 11101-11102 11205-11206 11301-11302 11401-11405 "
    "11407-11415 11417-11419 11501 11551-11555 11601-11621 11701 11704 11706 11801-11803 11805-11807 "
    "11901-11902 12001-12026 12051 12101-12102 12105 12201-12202 12204 12301-12322 12351 12401-12416 "
    "12501-12510 12601-12620 12701-12720 12751 12771-12775 12781-12791 12795-12796 12801-12806 "
    "12808-12818 12851 12901-12918 13201 13203 13401-13405 13405 13406-13410 13501-13506 13618 13701 "
    "13801 13901-13906 14001-14031 14101 14103-14119 15102-15106 16101-16108 16201-16211 16301 "
    "17101-17103 20101 20201 20301-20303 20401 20501 20601 20701 20801 20901 21001 21101 21201 21301 "
    "21401-21403 21501 21601 21801 21901 22001 22101 22201 22301 22401 22501 22601 22701 22801 22901 "
    "22903-22904 23201 23402-23403 23501 23601 23701 23801 23901 24001 24012-24014 25101 25201 26101 "
    "26201 27001-27009 27101-27108 27201-27202 27301-27302 27401-27402 27501 28001-28005")
TABLE_ROWS = 517
# The common ids: OK, Cancel and Help of every dialog, the restore-defaults buttons, the
# closing button, and the name and icon of a stored quality setting.
COMMON = {101: ("qvexContext_rtf", "KEY_COM_OK"), 102: ("qvexContext_rtf", "KEY_COM_CANCEL"),
          103: ("qvexContext_rtf", "KEY_COM_HELP"), 104: ("qvexContext_rtf", "KEY_COM_DEFAULT"),
          105: ("qvexContext_rtf", "KEY_COM_CLOSE"), 106: ("qvex_rtf", "TAB_PRINTQUALITY_QUALITY"),
          107: ("qvexContext_rtf", "KEY_PRINTQUALITY_CHANGE_NAME"),
          108: ("qvexContext_rtf", "KEY_PRINTQUALITY_CHANGE_ICON")}
# Ids that go to one control of their dialog, with the anchor the help file gives them:
# {help id: (dialog, control id, anchor)}. 106 goes to the quality dialog's Restore
# Defaults button, whichever id that has.
PINNED = {12001: (1002, 2388, "customsettingname"), 16201: (4031, 3141, "limitpapersoucetray"),
          13405: (4010, 2829, "editcolorprofile")}
RESTORE_ANCHOR = "restoredefaults"
RESTORE_WORDS = {"us": "Restore Defaults", "gm": "Standard wiederherstellen"}
# The English words of the buttons that set a dialog's settings back to their defaults.
DEFAULT_BUTTON_WORDS = {"Restore Defaults", "Default", "Defaults"}
LABEL_KINDS, GROUP_KIND = {1}, 4
# A value text that is a name the list replaces when it fills (a preset slot's "PresetList3").
INTERNAL_NAME = re.compile(r"[A-Z][a-z]+[A-Z][A-Za-z]*[0-9]*")
# The value names of the paper sources.
TRAY_NAME = re.compile(r"(TRAY|SOURCE)[0-9]+")
# An edit, its slider and its spin set one thing: their symbols differ only in these
# kind words, and they share a help id.
KIND_WORDS = r"_(EDIT|SCROLLBAR|SPIN)(?=_|$)"
VALUE_PEER_KINDS = {23, 61, 62, 63, 82, 84, 85}
# Controls that set one thing in several places share a help id too: a length shown in
# millimetres, inches or another unit (the same setting in three boxes), and the
# tray-name boxes, each of which names one output tray.
SAME_SUBJECT = ((r"_(MM|INCH|MISC)$", ""), (r"^(QPD_IDC_PRINTPOST_TRAYNAME)\d$", r"\1"))

TEXTS = {
    "us": {
        "lang": "en", "values": "Values:", "title_common": "Buttons of every dialog",
        43: "Choose one of the values in the list.", 48: "Choose one of the values in the list.",
        42: "Choose an entry in the list.", 47: "Choose an entry in the list.",
        49: "Tick the entries in the list that apply.",
        22: "Tick the box to turn this on; clear it to turn it off.",
        41: "Click one of the choices; only one of them applies at a time.",
        21: "Click the button to carry out what it names.", 24: "Click the button to carry out what it names.",
        "dialog_button": "Click the button to open a dialog with these settings.",
        "default_button": "Sets the settings of this page or dialog back to the values they take when nothing "
                          "has been changed.",
        61: "Type the text into the box.", 62: "Type the text into the box.", 63: "Type the value into the box.",
        "readonly": "Shows the value; it cannot be typed over here.",
        84: "Drag the slider or click its arrows to change the value; the box beside it shows the value.",
        82: "Drag the slider or click its arrows to change the value.",
        85: "Drag the slider to change the value.",
        23: "Click the arrows to step the value up or down.",
        2: "Shows a picture of the current settings.", 3: "Shows a picture of the current settings.",
        50: "Click a preset to choose it; rest the pointer on a preset to read its comment.",
        105: "Choose an entry in the list.",
        1: "Shows the value the printer reports.",
        "greyed": "A choice the printer or its installed options cannot make is greyed.",
        "page_intro": "This page holds the following settings. Click a setting for its help.",
        "dialog_intro": "This dialog holds the following settings.",
        "absent": "The printers of this driver have no settings of this kind.",
        "common": {101: ("OK", "Closes the dialog and keeps the settings you made."),
                   102: ("Cancel", "Closes the dialog and forgets the settings you made in it."),
                   103: ("Help", "Opens the help of this dialog."),
                   104: ("Restore Defaults", "Sets every setting of this page or dialog back to the value it "
                                             "takes when nothing has been changed."),
                   105: ("Close", "Closes the window."),
                   106: ("Restore Defaults", "Sets the quality settings back to the values they take when "
                                             "nothing has been changed."),
                   107: ("Name", "The name under which the quality setting is stored."),
                   108: ("Icon", "The picture that stands for the stored quality setting in the list.")},
        "absent_titles": {"TAB_MARKING": "Marking", "DLG_MARKING_SECURITY": "Security marking",
                          "DLG_MARKING_SECURITYTRACE.": "Tracking marks",
                          "DLG_MARKING_SECURITYALTER": "Alteration marks",
                          "DLG_MARKING_REFRESH": "Refreshing the marks",
                          "DLG_MARKING_SECURITY_CONTROLCODE.": "Control codes",
                          "DLG_MARKING_SECURITYTRACE": "Tracking"},
    },
    "gm": {
        "lang": "de", "values": "Werte:", "title_common": "Schaltflächen aller Dialoge",
        43: "Wählen Sie einen der Werte in der Liste.", 48: "Wählen Sie einen der Werte in der Liste.",
        42: "Wählen Sie einen Eintrag in der Liste.", 47: "Wählen Sie einen Eintrag in der Liste.",
        49: "Markieren Sie die zutreffenden Einträge in der Liste.",
        22: "Aktivieren Sie das Kästchen, um dies einzuschalten; deaktivieren Sie es, um es auszuschalten.",
        41: "Klicken Sie eine der Möglichkeiten an; es gilt immer nur eine.",
        21: "Klicken Sie auf die Schaltfläche, um auszuführen, was sie nennt.",
        24: "Klicken Sie auf die Schaltfläche, um auszuführen, was sie nennt.",
        "dialog_button": "Klicken Sie auf die Schaltfläche, um einen Dialog mit diesen Einstellungen zu öffnen.",
        "default_button": "Setzt die Einstellungen dieser Seite oder dieses Dialogs auf die Werte zurück, die sie "
                          "ohne Änderung haben.",
        61: "Geben Sie den Text in das Feld ein.", 62: "Geben Sie den Text in das Feld ein.",
        63: "Geben Sie den Wert in das Feld ein.",
        "readonly": "Zeigt den Wert; er kann hier nicht überschrieben werden.",
        84: "Ziehen Sie den Schieberegler oder klicken Sie auf seine Pfeile, um den Wert zu ändern; "
            "das Feld daneben zeigt den Wert.",
        82: "Ziehen Sie den Schieberegler oder klicken Sie auf seine Pfeile, um den Wert zu ändern.",
        85: "Ziehen Sie den Schieberegler, um den Wert zu ändern.",
        23: "Klicken Sie auf die Pfeile, um den Wert zu erhöhen oder zu verringern.",
        2: "Zeigt ein Bild der aktuellen Einstellungen.", 3: "Zeigt ein Bild der aktuellen Einstellungen.",
        50: "Klicken Sie auf eine Voreinstellung, um sie zu wählen; ruht der Zeiger auf einer "
            "Voreinstellung, erscheint ihr Kommentar.",
        105: "Wählen Sie einen Eintrag in der Liste.",
        1: "Zeigt den Wert, den der Drucker meldet.",
        "greyed": "Was der Drucker oder seine installierten Optionen nicht können, ist grau dargestellt.",
        "page_intro": "Diese Seite enthält die folgenden Einstellungen. Klicken Sie auf eine Einstellung, "
                      "um ihre Hilfe zu lesen.",
        "dialog_intro": "Dieser Dialog enthält die folgenden Einstellungen.",
        "absent": "Die Drucker dieses Treibers haben keine Einstellungen dieser Art.",
        "common": {101: ("OK", "Schließt den Dialog und übernimmt die vorgenommenen Einstellungen."),
                   102: ("Abbrechen", "Schließt den Dialog und verwirft die darin vorgenommenen Einstellungen."),
                   103: ("Hilfe", "Öffnet die Hilfe zu diesem Dialog."),
                   104: ("Standard wiederherstellen", "Setzt alle Einstellungen dieser Seite oder dieses "
                                                      "Dialogs auf den Wert zurück, den sie ohne Änderung haben."),
                   105: ("Schließen", "Schließt das Fenster."),
                   106: ("Standard wiederherstellen", "Setzt die Qualitätseinstellungen auf die Werte zurück, "
                                                      "die sie ohne Änderung haben."),
                   107: ("Name", "Der Name, unter dem die Qualitätseinstellung gespeichert wird."),
                   108: ("Symbol", "Das Bild, das in der Liste für die gespeicherte Qualitätseinstellung steht.")},
        "absent_titles": {"TAB_MARKING": "Markierung", "DLG_MARKING_SECURITY": "Sicherheitsmarkierung",
                          "DLG_MARKING_SECURITYTRACE.": "Verfolgungsmarken",
                          "DLG_MARKING_SECURITYALTER": "Änderungsmarken",
                          "DLG_MARKING_REFRESH": "Marken erneuern",
                          "DLG_MARKING_SECURITY_CONTROLCODE.": "Steuercodes",
                          "DLG_MARKING_SECURITYTRACE": "Verfolgung"},
    },
}


def id_list(text):
    ids = []
    for part in re.split(r"[ ,]+", text.strip()):
        if part in ("", "-"):
            continue
        a, _, b = part.partition("-")
        ids += list(range(int(a), int(b or a) + 1))
    return ids


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def string_table(lang):
    """{string id: text} of a language script's string tables."""
    text = open(os.path.join(ROOT, "resources", "qvexui_%s.rc" % lang), encoding="utf-8").read()
    strings = {}
    for block in re.findall(r"^STRINGTABLE\s*\nBEGIN\n(.*?)^END", text, re.M | re.S):
        for sid, value in re.findall(r'^\s+(\d+), "((?:[^"\\]|\\.|"")*)"', block, re.M):
            strings.setdefault(int(sid), value.replace('""', '"').replace("\\n", " "))
    captions = {int(d): c for d, c in re.findall(r'^(\d+) DIALOG[^\n]*\n(?:[^\n]*\n)*?CAPTION "([^"]*)"', text, re.M)}
    return strings, captions


def value_lists():
    """{setting id: [option ids]} of the value maps (first section)."""
    text = open(os.path.join(SETTINGS, "value_maps.inc"), encoding="utf-8").read()
    lists = {}
    for field, body in re.findall(r"VALUE_MAP\((\d+),[^\n]*\n(.*?)\)\n", text, re.S):
        options = []
        for value, option in re.findall(r"\{(-?\d+), (0x[0-9A-Fa-f]+|\d+), 0\}", body):
            option = int(option, 0)
            if option == 0 and value == "0" and options:
                break
            options.append(option)
        lists[int(field)] = options
    return lists


def value_names():
    """{(setting id, option id): the value's name} of the value symbol tables."""
    names = {}
    for part in ("value_symbols_record.inc", "value_symbols_extended.inc"):
        text = open(os.path.join(SETTINGS, part), encoding="utf-8").read()
        for field, _, option, _, name in re.findall(
                r'VALUE_SYMBOL_ROW\((\d+), (\d+), (\d+), (\d+), "([^"]*)"', text):
            names.setdefault((int(field), int(option)), name)
    return names


def model_offers():
    """{symbol: set of value names} that any shipped model description offers for an
    item, keyed by the item's name and by the name of every control bound to it, so that
    a tray list's help names no tray that no printer has."""
    offers, bound = {}, []
    for path in sorted(pathlib.Path(ROOT, "models").glob("*.QPD")):
        for line in open(path, encoding="utf-8", errors="replace"):
            m = re.match(r"\*OpenUI \*(QPD_\w+): Identity \*(QPD_\w+)", line)
            if m:
                bound.append(m.groups())
                continue
            m = re.match(r"\*(QPD_\w+): IDList\{(.*)\}\s*$", line)
            if m:
                offers.setdefault(m.group(1), set()).update(re.findall(r"\w+", re.sub(r'"[^"]*"', "", m.group(2))))
                continue
            m = re.match(r"\*(QPD_\w+) (\w+)(/[^:]*)?:", line)
            if m:
                offers.setdefault(m.group(1), set()).add(m.group(2))
    for control, item in bound:
        if item in offers:
            offers.setdefault(control, set()).update(offers[item])
    return offers


def symbol_fields():
    text = open(os.path.join(SETTINGS, "symbol_rows.inc"), encoding="utf-8").read()
    fields = {}
    for field, _, name in re.findall(r'SYMBOL_ROW\((\d+), (\d+), "([A-Za-z0-9_]+)"\)', text):
        fields.setdefault(name, int(field))
    return fields


def plain(text):
    text = text.strip('"').replace("&&", "\0").replace("&", "").replace("\0", "&")
    return text.rstrip(":").strip()


def subject_of(row):
    if int(row[3]) not in VALUE_PEER_KINDS:
        return row[2]
    subject = re.sub(KIND_WORDS, "", row[2])
    for pattern, replacement in SAME_SUBJECT:
        subject = re.sub(pattern, replacement, subject)
    return subject


def assign(rows, groups):
    """The help id of every control row, {row index: id}, and the control rows each
    handed-out id answers, {id: [row index, ...]}."""
    ids, owners = {}, {}
    for i, r in enumerate(rows):
        # OK, Cancel and Help keep the common ids where they have help (the file
        # dialogs' and the progress window's have none).
        ids[i] = int(r[4]) if int(r[1]) in (1, 2, 9) and int(r[4]) in (101, 102, 103) else 0
    by_dialog = {}
    for i, r in enumerate(rows):
        by_dialog.setdefault(int(r[0]), []).append(i)
    for dialog, page, free, folder, name in groups:
        if dialog is None:
            continue
        pool = [x for x in free if x not in PINNED]
        subjects = {}
        for i in by_dialog.get(dialog, []):
            r = rows[i]
            control, kind, layout = int(r[1]), int(r[3]), r[15]
            if control in (1, 2, 9) or kind in LABEL_KINDS or kind == GROUP_KIND or "hidden" in layout:
                continue
            # A button in the common restore-defaults words opens the common topic;
            # one in words of its own gets a section of its dialog headed with them.
            if (plain(r[13]), plain(r[14])) == (RESTORE_WORDS["us"], RESTORE_WORDS["gm"]):
                ids[i] = 106 if name == "TAB_PRINTQUALITY_QUALITY" else 104
                continue
            pinned = [h for h, (d, c, _) in PINNED.items() if d == dialog and c == control]
            subject = subject_of(r)
            if pinned:
                subjects[subject] = pinned[0]
            elif subject not in subjects:
                subjects[subject] = pool.pop(0) if pool else 0
            ids[i] = subjects[subject]
    for i, h in ids.items():
        if h:
            owners.setdefault(h, []).append(i)
    return ids, owners


def anchor_of(row):
    name = re.sub(r"_(EDIT|SCROLLBAR|SPIN|CHOICE|CHECK|BUTTON|STATIC|BMP|PREVIEW)(?=_|$)", "", row[2])
    return re.sub(r"[^a-z0-9]", "", name.lower().replace("qpd_idc_", "").replace("qpd_", ""))


def main():
    groups = []
    for dialog, page, free, folder, name in read_rows(os.path.join(HERE, "help_groups.tsv")):
        groups.append((None if dialog == "-" else int(dialog), id_list(page) if page != "0" else [],
                       id_list(free), folder, name))
    table = id_list(TABLE_IDS)
    assert len(table) == TABLE_ROWS, len(table)
    wanted = sorted(set(table))
    claimed = {}
    for dialog, pages, free, folder, name in groups:
        for h in pages + free:
            if h in claimed:
                sys.exit("make_help_topics.py: help id %d given twice in help_groups.tsv" % h)
            claimed[h] = (dialog, folder, name)
    for h, (folder, name) in COMMON.items():
        claimed[h] = (None, folder, name)
    missing = sorted(set(wanted) - set(claimed))
    extra = sorted(set(claimed) - set(wanted))
    if missing or extra:
        sys.exit("make_help_topics.py: help_groups.tsv lacks %s and names %s outside the table" % (missing, extra))

    tsv_path = os.path.join(SETTINGS, "dialog_controls.tsv")
    lines = open(tsv_path, encoding="utf-8").read().split("\n")
    rows, places = [], []
    for n, line in enumerate(lines):
        if line.strip() and not line.startswith("#"):
            rows.append(line.split("\t"))
            places.append(n)
    ids, owners = assign(rows, groups)
    for i, r in enumerate(rows):
        r[4] = str(ids[i])
        lines[places[i]] = "\t".join(r)
    write_or_check(pathlib.Path(tsv_path), "\n".join(lines), __file__)
    # The dialog rows' own help ids: the first page id of each dialog's group.
    pages_path = os.path.join(SETTINGS, "dialog_pages.inc")
    page_text = open(pages_path, encoding="utf-8").read()
    own = {dialog: pages[0] if pages else 0 for dialog, pages, _, _, _ in groups if dialog is not None}
    page_text = re.sub(r"DIALOG_PAGE\((\d+), (\d+), (0x[0-9A-Fa-f]+), (\d+),",
                       lambda m: "DIALOG_PAGE(%s, %s, %s, %d," % (m.group(1), m.group(2), m.group(3),
                                                                own.get(int(m.group(1)), 0)), page_text)
    write_or_check(pathlib.Path(pages_path), page_text, __file__)

    # The topic of every id: the group's file, with the anchor of the control it answers.
    anchors, topics = {}, {}
    used = {}
    for h in wanted:
        dialog, folder, name = claimed[h]
        anchor = None
        if h in PINNED:
            anchor = PINNED[h][2]
        elif h == 106:
            anchor = RESTORE_ANCHOR
        elif h >= 10000 and h < 20000 and h in owners:
            anchor = anchor_of(rows[owners[h][0]])
            key = (folder, name)
            while anchor in used.setdefault(key, set()):
                anchor += "x"
        if anchor:
            used.setdefault((folder, name), set()).add(anchor)
            anchors[h] = anchor
        topics[h] = "%s/IDH_%s.htm" % (folder, name) + ("#" + anchor if anchor else "")
    tsv = ["# Made by make_help_topics.py from help_groups.tsv and the dialog tables: do not edit.",
           "# The help-topic table: one row per help id, %d rows in ascending id order (13405" % TABLE_ROWS,
           "# twice). Columns: help id, folder, topic file (without \"IDH_\" and \".htm\"), anchor",
           "# (- none). A control's id opens its own section of its dialog's topic file."]
    inc = ["// Generated by make_help_topics.py from help_groups.tsv and the dialog tables: do not edit."]
    for h in table:
        dialog, folder, name = claimed[h]
        tsv.append("%d\t%s\t%s\t%s" % (h, folder, name, anchors.get(h, "-")))
        inc.append('{%d, u"%s"},' % (h, topics[h]))
    write_or_check(pathlib.Path(HERE, "help_topic_rows.tsv"), "\n".join(tsv) + "\n", __file__)
    write_or_check(pathlib.Path(HERE, "help_topic_rows.inc"), "\n".join(inc) + "\n", __file__)

    fields, lists = symbol_fields(), value_lists()
    lists = (lists, value_names(), model_offers())
    for lang in ("us", "gm"):
        strings, captions = string_table(lang)
        words = TEXTS[lang]
        files = {}
        for h in wanted:
            dialog, folder, name = claimed[h]
            files.setdefault((folder, name), [])
        page_of = {}
        for dialog, pages, free, folder, name in groups:
            if dialog is not None and dialog not in [d for d, _ in files[(folder, name)]]:
                files[(folder, name)].append((dialog, pages[0] if pages else 0))
        out = []
        for (folder, name), dialogs in sorted(files.items()):
            body = []
            title = None
            common = [h for h, fn in COMMON.items() if fn == (folder, name)]
            if common and not dialogs:
                label, text = words["common"][common[0]]
                title = label
                body.append("<h1>%s</h1>" % html.escape(label))
                body.append("<p>%s</p>" % html.escape(text))
            if name == "TAB_PRINTQUALITY_QUALITY" and 106 in common:
                label, text = words["common"][106]
                body.append('<h2 id="%s">%s</h2>' % (RESTORE_ANCHOR, html.escape(label)))
                body.append("<p>%s</p>" % html.escape(text))
            for dialog, page in dialogs:
                caption = captions.get(dialog, str(dialog))
                title = title or caption
                body.append("<h1>%s</h1>" % html.escape(caption))
                body.append("<p>%s</p>" % html.escape(words["page_intro"] if page else words["dialog_intro"]))
                body += section_list(rows, ids, anchors, dialog, lang, words, strings, fields, lists)
            if not body:
                title = words["absent_titles"].get(name, name)
                body += ["<h1>%s</h1>" % html.escape(title), "<p>%s</p>" % html.escape(words["absent"])]
            out.append("<!-- topic: %s/IDH_%s.htm -->" % (folder, name))
            out.append('<html lang="%s"><head><meta charset="utf-8"><title>%s</title></head><body>' % (
                words["lang"], html.escape(title or name)))
            out += body
            out.append("</body></html>")
        write_or_check(pathlib.Path(ROOT, "resources", "qvexhelp_%s.htm" % lang), "\n".join(out) + "\n", __file__)
    given = sum(1 for r in rows if r[4] != "0")
    print("help ids on %d control rows; %d topic rows; %d ids answer a control" % (
        given, len(table), sum(1 for h in wanted if h in owners)))


def section_list(rows, ids, anchors, dialog, lang, words, strings, fields, lists):
    """The sections of one dialog's controls: label, what to do, the values."""
    out = []
    seen = set()
    label_before, group_text = "", ""
    dialog_rows = [(i, r) for i, r in enumerate(rows) if int(r[0]) == dialog]
    texts_of = {}
    labels_of, groups_of = {}, {}
    for i, r in dialog_rows:
        kind = int(r[3])
        text = plain(r[13] if lang == "us" else r[14])
        if kind == GROUP_KIND:
            group_text = text
            continue
        if kind in LABEL_KINDS and "field" not in r[15]:
            label_before = text
            continue
        h = ids[i]
        label = text if kind in (21, 22, 24, 41) and text and text != "..." else (label_before or group_text)
        if kind not in (21, 22, 24, 41) and label_before and h:
            labels_of.setdefault(h, set()).add(label_before)
            groups_of.setdefault(h, group_text)
        if kind == 41:
            label = group_text or label
            texts_of.setdefault(h, []).append(text)
        label_before = ""
        if not h or h < 10000 or h in seen or h not in anchors:
            continue
        seen.add(h)
        entry = {"h": h, "label": label or (group_text or str(int(r[1]))), "kind": kind, "row": r}
        out.append(entry)
    # Boxes that share a section under labels of their own (one per tray) are answered
    # under their group's words.
    for e in out:
        if len(labels_of.get(e["h"], ())) > 1 and groups_of.get(e["h"]):
            e["label"] = groups_of[e["h"]]
    html_out = []
    for e in out:
        r, kind = e["row"], e["kind"]
        html_out.append('<h2 id="%s">%s</h2>' % (anchors[e["h"]], html.escape(e["label"])))
        if kind in (61, 62, 63) and "readonly" in r[15]:
            say = words["readonly"]
        elif kind == 21 and plain(r[13]) in DEFAULT_BUTTON_WORDS:
            say = words["default_button"]
        elif kind == 21 and plain(r[13]).endswith("..."):
            say = words["dialog_button"]
        else:
            say = words.get(kind, words[21])
        html_out.append("<p>%s</p>" % html.escape(say))
        if int(r[5]) and int(r[5]) in strings:
            html_out.append("<p>%s</p>" % html.escape(strings[int(r[5])]))
        values = []
        if kind == 41:
            values = texts_of.get(e["h"], [])
        elif kind in (42, 43, 47, 48, 49):
            value_list, names, offers = lists
            field = fields.get(r[2], 0)
            offered = offers.get(r[2])
            for option in value_list.get(field, []):
                text = strings.get(option)
                # A tray is named only where some printer has it on this list; the
                # driver's own values (custom sizes, media, profiles) stay.
                name = names.get((field, option), "")
                if offered is not None and TRAY_NAME.fullmatch(name) and name not in offered:
                    continue
                if text and text not in values and option != 0xFFFF and not INTERNAL_NAME.fullmatch(text):
                    values.append(text)
        if values:
            html_out.append("<p>%s %s</p>" % (words["values"], html.escape(", ".join(values))))
            html_out.append("<p>%s</p>" % html.escape(words["greyed"]))
    return html_out


if __name__ == "__main__":
    sys.exit(main())
