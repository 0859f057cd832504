#!/usr/bin/env python3
# Writes control_types.inc, the rows of the kind table, from control_types.tsv. Run it
# after changing a row; with --check it only says whether the committed file is
# current (exit 1 if not).
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "control_types.tsv"
OUTPUT = HERE / "control_types.inc"


def main():
    rows = []
    for line in SOURCE.read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != 8:
            sys.exit("bad row: %r" % line)
        slots = ["nullptr" if c == "-" else c for c in cells[1:7]]
        rows.append("    {%s, %s},  // %s" % (cells[0], ", ".join(slots), cells[7]))
    text = "\n".join(["// Made by control_types.py from control_types.tsv: do not edit.",
                      "// clang-format off"] + rows + ["// clang-format on", ""])
    if "--check" in sys.argv[1:]:
        sys.exit(0 if OUTPUT.exists() and OUTPUT.read_text() == text else 1)
    OUTPUT.write_text(text)


if __name__ == "__main__":
    main()
