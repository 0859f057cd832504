#!/usr/bin/env python3
# Allocation boundary check: who owns an operator new is decided by the platform's
# scope (platform/allocation_scope.h), and memory running out never throws out of a
# driver library. `check_allocation_scope.py ROOT` checks another tree (its test).
#
# The rules:
#   - every function platform/ defines outside an anonymous namespace (what the driver,
#     the tools and the tests can call), and every file-local one whose address it
#     hands out (a window procedure, an export of a stand-in library, a callback),
#     opens a QvexPlatformScope first, except the files and functions below;
#   - every call platform/ makes through a function pointer it was handed (a value of
#     one of its callback types, or a pointer cast from a looked-up address) goes
#     through QvexCallOut, so what that code allocates is the caller's own;
#   - every name a deliverable exports (its exports.map) answers through
#     AnswerOutOfMemory, or is listed below as making no allocation;
#   - every row of the graphics library's hook table calls its hook through
#     GuardedHook.
import os
import re
import sys

# Platform files whose functions open no scope, and why.
PLATFORM_FILES_WITHOUT_SCOPE = {
    # The heap and the failure hooks the test programs' operator new asks: blocks
    # come from malloc, movable handles from global_memory.cpp (which opens its own).
    "platform/heap.cpp",
    # The thread's last error: a thread-local word.
    "platform/last_error.cpp",
}

# File-local platform functions handed out as values that open no scope, and why.
HANDED_OUT_WITHOUT_SCOPE = {
    # The bus-fault signal handler of the shared lock words: it allocates nothing.
    ("platform/lock_word.cpp", "OnBusFault"),
}

# What an export may call outside AnswerOutOfMemory: calls that make no allocation,
# and why. Anything else an export calls must run inside the guard.
CALLS_WITHOUT_ALLOCATION = {
    # The thread's last-error word.
    "SetLastError",
    # The programming interface's handle table: a scan of one fixed block.
    "FindApiHandleContext",
    # The handle scan and a test of the status enable bitmap.
    "ContextForStatusCall",
    # A test of an enable bitmap.
    "IsApiIdEnabled",
    # A field of the handle's state.
    "GetApiLastError",
    # Fills the caller's bitmap from the enable bitmap.
    "WriteStatusSupportBitmap",
    # Frees the record's noted blocks and forgets them.
    "FreeAllCapsRecord",
    # Reads four bytes of the caller's record.
    "ReadLe32",
    # Per-call memos made with new (std::nothrow), with only empty containers.
    "PageControlScope",
    "StampEntryScope",
    "MessageTextScope",
    # A thread-local pointer set and cleared.
    "SettingsDataFolderScope",
    "FunctionSwitchScope",
}

# Words that look like calls and are none.
NOT_CALLS = {"if", "for", "while", "switch", "return", "sizeof", "static_cast", "reinterpret_cast", "const_cast",
             "decltype", "alignof", "noexcept"}

# Function-pointer types the platform is handed code by, besides those it declares
# with `using NAME = R (*)(...)`.
HANDED_CODE_TYPES = {"PFN", "FARPROC"}
# Function-pointer types that carry the platform's own code, and why.
PLATFORM_CODE_TYPES = {
    # A frame bar's scroll source: the list and edit controls' own.
    "FrameScrollSource",
    # How a scripted answer is put into a dialog: the dialogs' own appliers.
    "QvexApplyAnswer",
    # A modal loop's responder plays the user at the keyboard, as the scripted
    # answers do: the machine's side, whoever wrote it.
    "QvexResponder",
}


def code_of(text):
    """The text with comments, string and character literals and preprocessor lines
    blanked, newlines kept."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and text[i:].lstrip(" \t").startswith("#"):
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] != "\\":
                    break
                end += 1
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c == '"' and i > 0 and text[i - 1] == "R":
            m = re.match(r'"([^(]*)\(', text[i:])
            close = text.find(")" + m.group(1) + '"', i)
            end = close + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def definitions(code, hidden=False):
    """[name, line, body start, body end, hidden] of each function defined outside
    an anonymous namespace, class or function: at file scope, in a named namespace or
    in an extern "C" block; with `hidden`, also those of anonymous namespaces and the
    static ones (marked hidden). Templates are left out."""
    found = []
    stack = []
    start = 0
    outer = ("named", "extern", "anonymous") if hidden else ("named", "extern")
    for i, c in enumerate(code):
        if c == "{":
            head = " ".join(code[start:i].split())
            kind = "block"
            if all(k in outer for k in stack):
                if re.search(r"\bnamespace$", head):
                    kind = "anonymous"
                elif re.search(r"\bnamespace \w+$", head):
                    kind = "named"
                elif re.search(r'extern ""$', head):
                    kind = "extern"
                elif (re.search(r"\)( const)?( noexcept)?( override)?$", head) and
                      not re.match(r"(struct|class|enum|union)\b", head) and "=" not in head.split("(")[0]):
                    kind = "function"
                    static = bool(re.match(r"static\b", head))
                    if not re.match(r"template\b", head) and (hidden or not static):
                        name = re.search(r"([\w:~]+) ?\(", head)
                        found.append([name.group(1) if name else head, code.count("\n", 0, i) + 1, i + 1, None,
                                      static or "anonymous" in stack])
            stack.append(kind)
            start = i + 1
        elif c == "}":
            kind = stack.pop()
            if kind == "function" and found and found[-1][3] is None:
                found[-1][3] = i
            start = i + 1
        elif c == ";":
            start = i + 1
    return found


def platform_sources(root):
    folder = os.path.join(root, "platform")
    return sorted(os.path.join("platform", name) for name in os.listdir(folder) if name.endswith(".cpp"))


def handed_out(code, name, line):
    """Whether a file-local function `name` (defined at `line`) is used as a value:
    its address handed to other code (a window procedure, an export, a callback)."""
    for use in re.finditer(rf"(?<![\w.>:])&?\b{re.escape(name)}\b(?!\s*[(<])", code):
        if code.count("\n", 0, use.start()) + 1 != line:
            return True
    return False


def scope_refusals(root):
    refusals = []
    for path in platform_sources(root):
        if path in PLATFORM_FILES_WITHOUT_SCOPE:
            continue
        code = code_of(open(os.path.join(root, path), encoding="utf-8").read())
        for name, line, body, _, hidden in definitions(code, hidden=True):
            if hidden and ((path, name) in HANDED_OUT_WITHOUT_SCOPE or not handed_out(code, name, line)):
                continue
            if not re.match(r"\s*const QvexPlatformScope \w+;", code[body:]):
                refusals.append(f"{path}:{line}: {name} opens no QvexPlatformScope first")
    return refusals


def handed_code_types(root):
    types = set(HANDED_CODE_TYPES)
    folder = os.path.join(root, "platform")
    for name in os.listdir(folder):
        if name.endswith((".h", ".cpp")):
            text = code_of(open(os.path.join(folder, name), encoding="utf-8").read())
            types.update(re.findall(r"\busing (\w+) = [^;(]*\(\s*\*\s*\)\s*\(", text))
    return types - PLATFORM_CODE_TYPES


def call_out_refusals(root):
    """Calls through handed code not made through QvexCallOut: a variable, member or
    parameter of a callback type called by name, or a cast pointer called at once."""
    types = handed_code_types(root)
    type_pattern = "|".join(sorted(types))
    refusals = []
    for path in platform_sources(root) + ["platform/eng_host_internal.h"]:
        full = os.path.join(root, path)
        if not os.path.exists(full):
            continue
        code = code_of(open(full, encoding="utf-8").read())
        names = set(re.findall(rf"\b(?:{type_pattern})\s+(\w+)\s*[;=,)]", code))
        names.update(re.findall(rf"\bauto\s+(\w+)\s*=\s*reinterpret_cast<(?:{type_pattern})>", code))
        names.update(m for m in re.findall(r"\b(lpfn\w+|pfn\w+)\b", code))
        for match in re.finditer(r"(?:->|\.)?\b(\w+)\s*\(", code):
            if match.group(1) not in names:
                continue
            before = code[:match.start()].rstrip()
            if before.endswith("QvexCallOut("):
                continue
            line = code.count("\n", 0, match.start()) + 1
            refusals.append(f"{path}:{line}: {match.group(1)} is called outside QvexCallOut")
        for match in re.finditer(rf"reinterpret_cast<(?:{type_pattern}|QvexHookAs<\w+>)>\([^()]*(?:\([^()]*\))?[^()]*\)\s*\(",
                                 code):
            line = code.count("\n", 0, match.start()) + 1
            refusals.append(f"{path}:{line}: a cast pointer is called outside QvexCallOut")
        for match in re.finditer(r"QvexHookAs<\w+>\(\w+\)\s*\(", code):
            before = code[:match.start()].rstrip()
            if "decltype(" in before[-40:]:
                continue
            line = code.count("\n", 0, match.start()) + 1
            refusals.append(f"{path}:{line}: a hook is called outside QvexCallOut")
    return refusals


def listed_exports(map_text):
    text = re.sub(r"/\*.*?\*/", "", map_text, flags=re.S)
    global_at, local_at = text.find("global:"), text.find("local:")
    if global_at < 0 or local_at < global_at:
        return []
    return [name.strip() for name in text[global_at + 7:local_at].split(";") if name.strip()]


def library_sources(root, library):
    for folder, _, names in os.walk(os.path.join(root, library)):
        for name in sorted(names):
            if name.endswith(".cpp"):
                yield os.path.relpath(os.path.join(folder, name), root)


def unguarded_calls(body):
    """The functions and scope types `body` calls or constructs outside the
    AnswerOutOfMemory calls it makes."""
    outside = []
    at = 0
    for match in re.finditer(r"\bAnswerOutOfMemory\b(?:<[^<>()]*>)?\s*\(", body):
        if match.start() < at:
            continue
        outside.append(body[at:match.start()])
        depth, i = 1, match.end()
        while i < len(body) and depth:
            depth += {"(": 1, ")": -1}.get(body[i], 0)
            i += 1
        at = i
    outside.append(body[at:])
    text = " ".join(outside)
    calls = set(re.findall(r"\b([A-Za-z_]\w*)\s*(?:<[^<>();]*>)?\s*\(", text))
    declared = re.findall(r"\b(?:const\s+)?([A-Z]\w*)\s+(\w+)\s*[;({]", text)
    calls.update(kind for kind, _ in declared)
    return calls - {variable for _, variable in declared} - NOT_CALLS


def export_refusals(root):
    refusals = []
    for library in ("gr64", "ui64", "exclude"):
        map_path = os.path.join(root, library, "exports.map")
        if not os.path.exists(map_path):
            continue
        wanted = set(listed_exports(open(map_path, encoding="utf-8").read()))
        bodies = {}
        for path in library_sources(root, library):
            code = code_of(open(os.path.join(root, path), encoding="utf-8").read())
            for name, line, body, end, _ in definitions(code):
                if name in wanted and end is not None:
                    bodies.setdefault(name, (path, line, code[body:end]))
        for name in sorted(wanted):
            if name not in bodies:
                refusals.append(f"{library}/exports.map: {name} has no definition in {library}/")
                continue
            path, line, body = bodies[name]
            for called in sorted(unguarded_calls(body) - CALLS_WITHOUT_ALLOCATION):
                refusals.append(f"{path}:{line}: export {name} calls {called} outside AnswerOutOfMemory")
        table = os.path.join(root, library, "entry", "driver_entry.cpp")
        if library == "gr64" and os.path.exists(table):
            code = code_of(open(table, encoding="utf-8").read())
            rows = re.search(r"kHookTable\[\w*\]\s*=\s*\{(.*?)\};", code, re.S)
            for row in re.findall(r"\{\s*(INDEX_\w+)\s*,([^}]*)\}", rows.group(1) if rows else ""):
                if "GuardedHook<" not in row[1]:
                    refusals.append(f"{library}/entry/driver_entry.cpp: hook {row[0]} is not called through GuardedHook")
    return refusals


def check(root):
    return scope_refusals(root) + call_out_refusals(root) + export_refusals(root)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    refusals = check(root)
    for refusal in refusals:
        print(refusal)
    if refusals:
        return 1
    print("allocation check: every platform entry opens its scope, every call out and every export is guarded")
    return 0


if __name__ == "__main__":
    sys.exit(main())
