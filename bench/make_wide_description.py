#!/usr/bin/env python3
"""Writes a model description N times the size of a shipped one in which every copy
after the first has items, labels and Judges of its own, so that lookups by name
or number cannot stop at the first copy.

Copy k (k >= 1) of the text:
- opens each item as numbered variant 100 * k + v of it (v: the variant number the
  original opens, 0 for a base item), so each copy adds distinct items;
- renames every rule label "Name" to "Name_k" wherever it is named (outside quoted
  texts), so labels and the Judges they name are distinct per copy;
- renumbers every rule statement of a group onto numbers no other copy uses.

usage: make_wide_description.py SOURCE TARGET [COPIES]
"""

import re
import sys

RULE_GROUPS = ("Judge", "Item", "Action", "Transact", "AlertAction", "Alert")
RULE_STATEMENT = re.compile(r"^\*(" + "|".join(RULE_GROUPS) + r") (-?\d+)(?:=(\w+))?", re.M)
NUMBERED_REFERENCE = re.compile(r"\b(" + "|".join(sorted(RULE_GROUPS, key=len, reverse=True)) + r")(\d+)\b")
OPEN_ITEM = re.compile(r"^\*OpenUI \*(\w+)(?: (\d+))?:", re.M)
QUOTED = re.compile(r'"[^"\n]*"')


def rule_numbers(text):
    """The label numbers of each group and the label names, as the source uses them."""
    numbers = {group: set() for group in RULE_GROUPS}
    names = set()
    for group, number, name in RULE_STATEMENT.findall(text):
        numbers[group].add(int(number))
        if name:
            names.add(name)
    return numbers, names


def make_copy(text, k, numbers, names):
    if k == 0:
        return text
    # Each group's numbers of copy k lie above every number of the source.
    base = {}
    for group, used in numbers.items():
        ordered = sorted(used)
        first = max(ordered, default=0) + 1
        base[group] = {n: first + (k - 1) * len(ordered) + i for i, n in enumerate(ordered)}
    if any(max(m.values(), default=0) > 65535 for m in base.values()):
        sys.exit("too many copies for 16-bit label numbers")

    name_pattern = re.compile(r"\b(" + "|".join(map(re.escape, sorted(names, key=len, reverse=True))) + r")\b")

    def rename_outside_quotes(piece):
        piece = name_pattern.sub(lambda m: f"{m.group(1)}_{k}", piece) if names else piece
        return NUMBERED_REFERENCE.sub(
            lambda m: m.group(1) + str(base[m.group(1)].get(int(m.group(2)), int(m.group(2)))), piece)

    out = []
    at = 0
    for quoted in QUOTED.finditer(text):
        out.append(rename_outside_quotes(text[at:quoted.start()]))
        out.append(quoted.group(0))
        at = quoted.end()
    out.append(rename_outside_quotes(text[at:]))
    text = "".join(out)
    text = RULE_STATEMENT.sub(
        lambda m: f"*{m.group(1)} {base[m.group(1)][int(m.group(2))]}" + (f"={m.group(3)}" if m.group(3) else ""),
        text)
    return OPEN_ITEM.sub(lambda m: f"*OpenUI *{m.group(1)} {100 * k + int(m.group(2) or 0)}:", text)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    copies = int(sys.argv[3]) if len(sys.argv) == 4 else 64
    with open(source, encoding="latin-1", newline="") as f:
        text = f.read()
    if not text.endswith("\n"):
        text += "\n"
    numbers, names = rule_numbers(text)
    wide = "".join(make_copy(text, k, numbers, names) for k in range(copies))
    with open(target, "w", encoding="latin-1", newline="") as f:
        f.write(wide)


if __name__ == "__main__":
    main()
