#!/usr/bin/env python3
# Writes value_names.inc, one name per setting value, from the value symbol rows
# (value_symbols_record.inc, value_symbols_extended.inc), the value texts of the English
# language script and the command texts of the model descriptions. Run it after
# changing any of them; with --check it only says whether the committed file is current
# (exit 1 if not).
#
# Naming rule: kVal_ + the row's value name (kVal_A3, kVal_SAME, kVal_PAPER256). A row
# name that says only a setting and a number (PrnMethod_1) carries the value's word in
# place of the number where the vocabulary gives it one: first the value's text (the
# English string whose id is the option id of a mapped setting: "Proof print" gives
# kVal_PrnMethod_ProofPrint), else the text a model description sends to the printer
# for it on its own setting ("@PJL SET JOBTYPE=PROOF<0A>" would give
# kVal_PrnMethod_Proof). A value without a word, or whose word another value of the
# same name's setting also takes, keeps its number (kVal_PrnMethod_7). The rows give
# every value name one option id whatever setting it appears on; this script also
# holds each name to one field value, so that a name means one number wherever code
# compares a setting with it.
import pathlib
import re
import sys

from generated_file import write_or_check

HERE = pathlib.Path(__file__).resolve().parent
TOP = HERE.parent.parent
SOURCES = ["value_symbols_record.inc", "value_symbols_extended.inc"]
MAPS = HERE / "value_maps.inc"
SYMBOLS = HERE / "symbol_rows.inc"
STRINGS = TOP / "resources" / "qvexui_us.rc"
MODELS = sorted((TOP / "models").glob("*.QPD"))
OUTPUT = HERE / "value_names.inc"
ROW = re.compile(r'VALUE_SYMBOL_ROW\((\d+),\s*(\d+),\s*\d+,\s*\d+,\s*"([^"]*)",\s*(0[xX][0-9A-Fa-f]+|-?\d+)\)')
OPTION = re.compile(r'VALUE_SYMBOL_ROW\((\d+),\s*\d+,\s*(\d+),')
IDENT = re.compile(r"[A-Za-z0-9_]+")
NUMBERED = re.compile(r"(\w+?)_(\d+)")
COMMAND_WORD = re.compile(r"^@PJL SET \w+=(.*)<0A>$|^([^<@]*)$")


def read_values():
    """{name: (value, first setting id, option id, set of symbol keys)} per value name,
    in the rows' order of first use."""
    values = {}
    for source in SOURCES:
        for line in (HERE / source).read_text(encoding="utf-8").splitlines():
            if not line.startswith("VALUE_SYMBOL_ROW("):
                continue
            m = ROW.match(line)
            if m is None:
                sys.exit(f"{source}: a row this script cannot read: {line}")
            setting, key, name, value = int(m.group(1)), int(m.group(2)), m.group(3), int(m.group(4), 0) & 0xFFFFFFFF
            option = int(OPTION.match(line).group(2))
            if not IDENT.fullmatch(name):
                sys.exit(f"{source}: value name {name!r} is no identifier's end")
            if name in values and values[name][0] != value:
                sys.exit(f"{source}: {name} is {values[name][0]} on setting {values[name][1]} "
                         f"and {value} on setting {setting}")
            values.setdefault(name, (value, setting, option, set(), set()))
            values[name][3].add(key)
            values[name][4].add(setting)
    return values


def mapped_settings():
    """The settings whose option ids are string ids (those with a value map)."""
    return {int(s) for s in re.findall(r"^VALUE_MAP\((\d+),", MAPS.read_text(encoding="utf-8"), re.M)}


def symbol_names():
    """{symbol key: symbol name} of the symbol rows."""
    text = SYMBOLS.read_text(encoding="utf-8")
    return {int(k): n for k, n in re.findall(r'SYMBOL_ROW\(-?\d+, (\d+), "(\w+)"\)', text)}


def english_texts():
    """{string id: text} of the English script's string tables (first of each id)."""
    text = STRINGS.read_text(encoding="utf-8")
    strings = {}
    for block in re.findall(r"^STRINGTABLE\s*\nBEGIN\n(.*?)^END", text, re.M | re.S):
        for sid, value in re.findall(r'^\s+(\d+), "((?:[^"\\]|\\.|"")*)"', block, re.M):
            strings.setdefault(int(sid), value.replace('""', '"'))
    return strings


def command_texts():
    """{(symbol name, value name): set of command texts} of the model descriptions: the
    option lines of an item and the braced elements of its option list."""
    texts = {}
    for path in MODELS:
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            if (m := re.match(r'\*(QPD_\w+) (\w+)(?:/[^:]*)?:\s*"([^"]*)"\s*$', line)) is not None:
                texts.setdefault((m.group(1), m.group(2)), set()).add(m.group(3))
            elif (m := re.match(r"\*(QPD_\w+): IDList\{(.*)\}\s*$", line)) is not None:
                for name, command in re.findall(r'\{(\w+) "([^"]*)"\}', m.group(2)):
                    texts.setdefault((m.group(1), name), set()).add(command)
    return texts


def camel(words, lower_capitals):
    """The words as one identifier's part (CamelCase), or None when they hold no letter."""
    part = ""
    for word in words:
        if lower_capitals and word.isupper():
            word = word.lower()
        part += word[:1].upper() + word[1:]
    return part if re.search(r"[A-Za-z]", part) else None


def label_word(text):
    """A value text made into a word: its mnemonic and any bracketed remark left out;
    None for a text with a placeholder or without a letter."""
    if "%" in text or "\\" in text:
        return None
    text = re.sub(r"\([^)]*\)", " ", text.replace("&", "").replace("'", ""))
    return camel(re.findall(r"[A-Za-z0-9]+", text), False)


def command_word(commands):
    """The value a command text sets ("@PJL SET JOBTYPE=PROOF<0A>": PROOF) made into a
    word; None when the descriptions send different texts or none."""
    words = set()
    for command in commands:
        m = COMMAND_WORD.match(command)
        if m is None:
            return None
        words.add(camel(re.findall(r"[A-Za-z0-9]+", m.group(1) if m.group(1) is not None else m.group(2)), True))
    return words.pop() if len(words) == 1 else None


def worded_names(values):
    """{row name: generated name without kVal_} for every value name; a numbered name
    takes its value's word where the vocabulary gives one (see the naming rule)."""
    mapped, symbols, texts, commands = mapped_settings(), symbol_names(), english_texts(), command_texts()
    words = {}
    for name, (value, _, option, keys, settings) in values.items():
        m = NUMBERED.fullmatch(name)
        if m is None or int(m.group(2)) != value:
            continue
        word = label_word(texts[option]) if settings & mapped and option in texts else None
        if word is None:
            own = set().union(*(commands.get((symbols.get(k), name), set()) for k in keys))
            word = command_word(own) if own else None
        if word is not None:
            words[name] = m.group(1) + "_" + word
    taken = {}
    for name, new in words.items():
        taken.setdefault(new, []).append(name)
    generated = {}
    for name in values:
        new = words.get(name)
        shared = new is None or len(taken[new]) > 1 or new in values
        generated[name] = name if shared else new
    return generated


def render(values):
    names = worded_names(values)
    worded = sum(1 for name in values if names[name] != name)
    lines = [
        "// One name per setting value, generated by value_names.py from the value symbol",
        "// rows, the English value texts and the models' command texts (edit those and run",
        f"// the script, never this file): VALUE_NAME(name, value), {len(values)} names in the rows'",
        "// order of first use. Naming rule: kVal_ + the row's value name, where a name of a",
        "// setting and a number carries its value's word in place of the number (the row's",
        f"// name follows in a comment; {worded} names); every name has one value whatever",
        "// setting it appears on.",
    ]
    for name, (value, *_) in values.items():
        shown = f"0x{value:X}" if value > 0x7FFFFFFF else str(value)
        note = f"  // {name}" if names[name] != name else ""
        lines.append(f"VALUE_NAME(kVal_{names[name]}, {shown}){note}")
    return "\n".join(lines) + "\n"


def main():
    write_or_check(OUTPUT, render(read_values()), __file__)


if __name__ == "__main__":
    main()
