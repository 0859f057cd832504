# The generators' shared end: write the generated text to its file, or with --check
# only say whether the committed file is current (exit 1 naming the script to run).
import pathlib
import sys


def write_or_check(output, text, script):
    """Writes `text` to `output`; with --check on the command line, compares instead."""
    if "--check" in sys.argv[1:]:
        current = output.read_text(encoding="utf-8") if output.exists() else ""
        if current != text:
            sys.exit(f"{output.name} is out of date: run {pathlib.Path(script).name}")
        return
    output.write_text(text, encoding="utf-8")
