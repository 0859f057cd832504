#!/usr/bin/env python3
# Layer check: reads the #include lines of the driver's sources and refuses a file
# that includes a higher layer. CI runs it before the tests; `check_layers.py ROOT`
# checks another tree (the check's own test uses that).
#
# Layers, from the bottom: platform; core/settings (the base); core/model and
# core/store; core/settings/intake, core/settings/modules and core/options; then the
# three deliverables (gr64, ui64, exclude). The rules:
#   - platform/ includes nothing of the driver;
#   - the settings base includes no higher layer, except the files listed below;
#   - core/model and core/store include neither the intake, the feature modules nor
#     the option engine, except the files listed below;
#   - no deliverable includes another;
#   - nothing under core/ includes a deliverable, a tool or a test;
#   - inside gr64/, ui64/ and exclude/ the folders are floors (LIBRARY_FLOORS below):
#     a file includes its own folder and the folders on lower floors only, so no two
#     folders of a library include each other (exclude/drv's floors are its folders).
# Beside the includes it keeps each number to its one name: a build switch or an
# optional feature is passed to IsBuildSwitchOn / IsFeatureCompiledIn by its name
# (core/settings/build_switch_names.tsv), never as a bare number, and no file
# defines a constexpr setting id of its own beside the generated kId_ names
# (core/settings/setting_id_names.inc): neither a kId... constant nor a constant
# whose comment is a catalogue setting's name, as a constexpr or an enum member; no
# file of exclude/ names a status or capability id beside the generated names
# (exclude/drv/frame/api_ids.h); and no file names a dialog or control id beside the
# generated kIdd_ and kIdc_ names (core/settings/dialog_id_names.h), nor, in the dialog
# code, names one of their unshared values whatever the name or spells such ids as
# numbers in a list (see DIALOG_CODE).
#
# And each function is declared beside its definition: a header declares only
# functions its own .cpp defines (or defines inline itself), never one that another
# file of its library defines, except the family headers listed below.
#
# Base files that may include a higher layer, and why. Parts call each other in
# cycles; each of these calls upward through a function declared beside its
# definition, and a new entry here needs a reason as good as these.
BASE_FILES_CALLING_UP = {
    # Typed access answers computed condition items from the rule engine and
    # reports a refused value with the store's message texts.
    "core/settings/field_access.cpp",
    # Building a context reads the model image and its conditions, the store's
    # printer sections, font lists, message texts and bidirectional switches, and
    # starts the settings from the intake's default settings. It stays in the base
    # although it is the largest caller up: the context is the base's own record,
    # and every layer above takes and releases contexts through this file, so a
    # builder on a higher floor would turn each of those calls (the cache, the
    # locks, the model, the store, the intake) into a call up instead of this one.
    "core/settings/settings_context.cpp",
    # The module walk copies the feature modules' ten rows into each context.
    "core/settings/feature_modules.cpp",
    # Process detach frees the process's model image list.
    "core/settings/core_locks.cpp",
    # The terminal-services test loads a library from the printer's driver folder,
    # which the store's paths answer.
    "core/settings/platform_checks.cpp",
    # The standard paper list is searched by the region's standard output paper,
    # which the intake's paper layout answers.
    "core/settings/model_tables.cpp",
    # The core's own row of replaceable operations names the intake's, the store's
    # and the modules' builds of them; the base reads the row in force.
    "core/settings/core_variants.cpp",
}

# Model and store files that include the layer above them (the intake, the feature
# modules, the option engine), and why. The same rule as for the base: each calls up
# through a function declared beside its definition.
MIDDLE_FILES_CALLING_UP = {
    # Computed condition items and the finisher rules read the paper layout; the
    # tray and paper rules read the paper and resolution fields.
    "core/model/computed_items.cpp",
    "core/model/finisher_rules.cpp",
    "core/model/tray_paper_rules.cpp",
    # The value check resets a refused value to the field's default.
    "core/model/value_check.cpp",
    # Condition items of the advanced module are answered by that module.
    "core/model/condition_evaluator.cpp",
    # The stored-settings walk sends the advanced module its capture commands.
    "core/store/field_persistence.cpp",
    # The locale probes ask the option listing whether sorting is available.
    "core/store/locale_probes.cpp",
    # Message texts complete a custom size's name through its module.
    "core/store/message_texts.cpp",
    # A stored default record's version is judged by the intake's public fields.
    "core/store/registry_data.cpp",
    # Reading a settings file builds defaults, merges the record and takes its
    # public fields as the intake does.
    "core/store/settings_files.cpp",
}
MIDDLE_LAYER = ("core/model/", "core/store/")
UPPER_CORE = ("core/settings/intake/", "core/settings/modules/", "core/options/")

# The floors of the two libraries, from the bottom. Folders on one floor include
# neither each other nor anything above.
LIBRARY_FLOORS = {
    "gr64": (
        ("pdev",),      # the device record and what it holds, its pool and settings, shared helpers
        ("stream",),    # stream blocks, records, the output channel, templates, document flow, escapes
        ("render",),    # surfaces, banding, the drawing hooks and their records
        ("text",),      # glyphs, device fonts and text output
        ("entry",),     # the library's entry, the hook table and the device context's life
    ),
    "ui64": (
        ("base",),      # the per-context record and what the whole library shares:
                        # switches, printer checks, accessors, lock data, paths, driver values
        ("messages",),  # message boxes, resource strings, languages
        ("intake",),    # settings records in and out, and their other roads: the
                        # job-control library, user codes, device queries, settings files
        ("features",),  # the user lists on the dialog side: presets, qualities, stamps,
                        # custom sizes, help topics
        ("dialog",),    # the dialog engine: launcher, procedures, binding, the change
                        # path, the file dialogs
        ("preview",),   # the pictures: preview bitmaps, layers, overlays, value pictures
        ("controls",),  # the control kinds, their windows and painting
        ("modules",),   # the library's ten feature-module rows and their dialogs
        ("sync",),      # the print server's configuration and lists
        ("install",),   # setup, first use, batch install, per-user data
        ("entry",),     # the exported entry points: the library's door
    ),
    # The interface library: the versioned driver interface (drv) in five floors, and
    # the command-base interface (exc) above it. A floor of drv is a folder of drv.
    "exclude": (
        ("drv/frame",),     # the interface frame and handles, the capability and status
                            # tables and the status records
        ("drv/support",),   # what the handlers share: availability, capability asks, record
                            # copies, version comparisons, offer tests, switches, files, fonts
        ("drv/caps", "drv/status_get", "drv/status_set", "drv/status_verify"),
                            # the handler families
        ("drv/dispatch",),  # the dispatch, the rows' handler table, the propagation after a status
                        # set and its snapshots
        ("drv/exports",),   # the exported functions: enable, dispatch, settings records
        ("exc",),           # the command-base interface, over drv
    ),
}

# Library files that include a higher floor, and why: a lower floor that must call
# back up, through a function declared beside its definition.
LIBRARY_FILES_CALLING_UP = {
    # The interface library's row of the core's replaceable operations names its own
    # builds of them: the module table, the colour-profile selection and file check,
    # the quality list's saving and the batch install's values.
    "ui64/intake/interface_variants.cpp",
    # Applying the device sheets refreshes the default presets, which may first ask
    # for the installed options through their dialog; a settings record handed back
    # to the caller is copied out as the entry's record conversion copies it.
    "ui64/intake/write_back.cpp",
    # The engine dispatches a control's messages to its kind's handlers and
    # subclasses info marks with their window procedure: the controls' table and
    # procedures are what the engine calls back.
    "ui64/dialog/control_dispatch.cpp",
    "ui64/dialog/control_refresh.cpp",
    # The colour-profile file kind's hook procedure and header check are the
    # colour-profile module's; the file dialogs call them back for that kind.
    "ui64/dialog/file_dialogs.cpp",
    "ui64/dialog/file_dialog_checks.cpp",
    # Saving and deleting a settings file in its dialog keeps the setup scenario
    # beside the file.
    "ui64/dialog/dialog_launcher.cpp",
    # Importing the server's lists runs the first-use check of the printer they
    # refresh, and the server's data folder is created as setup creates it.
    "ui64/sync/server_lists.cpp",
    "ui64/sync/server_sync.cpp",
    # Closing every handle at process detach undoes each as disabling it does.
    "exclude/drv/frame/api_handles.cpp",
    # The function switches are read from the driver INI the enable step finds.
    "exclude/drv/support/api_switches.cpp",
    # A changed setting whose shift margin can no longer be set asks the layout
    # handlers' shift margin capability.
    "exclude/drv/support/settings_fixups.cpp",
    # Asking another capability, as a program asks it, goes through the capability
    # dispatch and its checks, and a handler asking another one calls it from the
    # dispatch's handler table; the authentication set reads the status it replaces
    # through the status dispatch.
    "exclude/drv/support/caps_support.cpp",
    "exclude/drv/support/handler_support.cpp",
    "exclude/drv/status_verify/status_verify_support.h",
    "exclude/drv/status_set/status_set_auth.cpp",
    # A set that changes a switch runs that setting's transacts as the propagation does;
    # a switched setting's capability list tries each value as its status set does.
    "exclude/drv/status_set/status_set_support.cpp",
    "exclude/drv/caps/caps_builders.cpp",
    "exclude/drv/status_set/status_set_finishing.cpp",
}

# Headers that declare functions other files define, and why: each is the one
# interface of a family of files that a table names.
FAMILY_HEADERS = {
    # The control kinds' handlers: the kind table (control_types.inc, generated from
    # control_types.tsv) names every handler, all of one form, and the dialog engine
    # calls them only through that table; each kind's file defines its section.
    "ui64/controls/control_kinds.h",
}

import os
import re
import sys

SOURCE_ENDINGS = (".h", ".cpp", ".inc", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
DRIVER_TOPS = ("core/", "gr64/", "ui64/", "exclude/", "tools/", "tests/", "bench/", "fuzz/")
DELIVERABLES = ("gr64/", "ui64/", "exclude/")


def base_of(path):
    """True for a file of the settings base: core/settings itself, not a subfolder."""
    return path.startswith("core/settings/") and "/" not in path[len("core/settings/"):]


def refusal(path, included):
    """Why `path` may not include `included`, or None when it may."""
    if path.startswith("platform/"):
        if included.startswith(DRIVER_TOPS):
            return "platform/ includes nothing of the driver"
        return None
    if path.startswith("core/"):
        if included.startswith(DELIVERABLES + ("tools/", "tests/")):
            return "nothing under core/ includes a deliverable, a tool or a test"
        if base_of(path) and included.startswith("core/") and not base_of(included):
            if path not in BASE_FILES_CALLING_UP:
                return "the settings base includes no higher layer (see the list at the top of this script)"
        if path.startswith(MIDDLE_LAYER) and included.startswith(UPPER_CORE):
            if path not in MIDDLE_FILES_CALLING_UP:
                return "core/model and core/store include no higher layer (see MIDDLE_FILES_CALLING_UP)"
        return None
    for deliverable in DELIVERABLES:
        if path.startswith(deliverable):
            others = tuple(d for d in DELIVERABLES if d != deliverable)
            if included.startswith(others):
                return "no deliverable includes another"
            if included.startswith(deliverable):
                return floor_refusal(path, included)
    return None


def floor_of(path):
    """(library, floor number, folder) of a library file, or None outside the floors.
    A floor's folder may be nested (exclude's drv/frame): the longest that holds the
    file names it."""
    parts = path.split("/")
    floors = LIBRARY_FLOORS.get(parts[0])
    if floors is None or len(parts) < 3:
        return None
    inside = "/".join(parts[1:])
    found = None
    for number, folders in enumerate(floors):
        for folder in folders:
            if inside.startswith(folder + "/") and (found is None or len(folder) > len(found[2])):
                found = (parts[0], number, folder)
    if found is not None:
        return found
    nested = [f for folders in floors for f in folders if "/" in f and f.split("/")[0] == parts[1]]
    return parts[0], None, "/".join(parts[1:3]) if nested and len(parts) > 3 else parts[1]


def floor_refusal(path, included):
    """Why a library file may not include another file of its library, or None."""
    source, target = floor_of(path), floor_of(included)
    if source is None or target is None:
        return None
    library = source[0]
    for where in (source, target):
        if where[1] is None:
            return f"{library}/{where[2]}/ is on no floor of {library} (see LIBRARY_FLOORS)"
    if source[2] == target[2] or target[1] < source[1]:
        return None
    if path in LIBRARY_FILES_CALLING_UP:
        return None
    if target[1] == source[1]:
        return f"{library}/{source[2]}/ and {library}/{target[2]}/ share a floor and include neither"
    return f"{library}/{source[2]}/ includes no higher floor ({library}/{target[2]}/; see LIBRARY_FLOORS)"


BARE_SWITCH = re.compile(r'\b(IsBuildSwitchOn\(\s*-?\d|IsFeatureCompiledIn\([^,()]*,\s*-?\d)')
# A named number: a constexpr constant, or an enum member alone on its line.
LOCAL_ID = re.compile(r'(?:\bconstexpr\b[^=;(]*\b|^\s*)(k[A-Za-z0-9_]+)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)\s*[;,]\s*'
                      r'(//\s*`?([A-Za-z0-9_]+)`?\s*$)?')
GENERATED_NAMES = "core/settings/setting_id_names.inc"
# The status and capability ids of the driver interface have their one name in the
# file drv_tables.py generates from the two row lists; inside exclude/ a constant so
# named (kStatus..., kCaps... or ...Caps) is refused anywhere else. Counts of rows
# and the records' size are not ids.
GENERATED_API_IDS = "exclude/drv/frame/api_ids.h"
API_ID_NAME = re.compile(r"k(Status|Caps)[A-Z0-9]\w*|k\w+Caps")
NOT_API_ID = re.compile(r"(Count|RecordSize)$")
# Dialog and control ids have their one name in the header dialog_controls.py
# generates from the dialog tables. Elsewhere a kIdd_/kIdc_ constant is refused, and
# so is a constant (constexpr or enum member, each of a line's several) whose name
# speaks of a dialog or a control and whose value is one of their ids; every such id
# is 1000 or more. Buffer lengths and the job-control library's request codes that
# happen to equal one are not ids, and the platform's own dialogs keep their own ids.
GENERATED_DIALOG_IDS = "core/settings/dialog_id_names.h"
DIALOG_ID_NAME = re.compile(r"k\w*(Dialog|Dlg|Page|Control|Button|Box|Edit|List|Choice|Combo|View|Check|Spin|Icons?|"
                            r"Radio|Label|Caption|Title|Static|Group|Tab|Slider|Preview|Field)\w*|kId[cd]_\w+")
NOT_DIALOG_ID = re.compile(r"(Chars|Length|Count|Bytes|BufferSize)$|^kJobControl")
NAMED_NUMBERS = re.compile(r"\b(k[A-Za-z0-9_]+)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)\s*[;,}]")
# Whatever its name, in the dialog code (DIALOG_CODE) a constant or enum member whose
# value is a control id of 2000 or more or a dialog id of 4000 or more is refused
# (counts and lengths aside), and so is an array initializer or a range-for list that
# spells two or more such ids as numbers. What this cannot catch: a dialog id below
# 4000 or a control id below 2000 under a name that says neither (those values are
# also setting ids, buffer lengths such as 1024 and 1025, and string ids), a single
# such id spelled in a table row or passed bare to a call, and anything outside the
# dialog code, where values prove nothing (the graphics library's tables, the
# interface's status and capability ids, which are small numbers every count shares:
# there only the kStatus/kCaps name rule holds). A generated table (its first line
# says a script made it) is data.
DIALOG_CODE = ("ui64/", "core/settings/modules/")
FIRST_UNSHARED_CONTROL, FIRST_UNSHARED_DIALOG = 2000, 4000
# An array's initializer (its element type may be an unnamed struct), or the list a
# range-for walks.
ARRAY_DECLARATION = re.compile(r"(?m)^[ \t]*(?:static\s+)?(?:constexpr|const)\b(?:[^=;(){}]|\{[^{}]*\})*?\b(\w+)\s*"
                               r"(?:\[[^\]]*\])+\s*=\s*\{|\bfor\s*\([^;:()]*:\s*\{")
GENERATED_HEAD = re.compile(r"//\s*(Made|Generated) by \S+\.py\b")
# Setting values and job-control items have their one name in the files
# value_names.py and job_control_item_names.py generate from the value symbol rows and
# the item table (kVal_SAME, kJobItem_AuthenticationUserName, kJobMask_BillingCode).
# Elsewhere a kVal_, kJobItem_ or kJobMask_ constant is refused, and so is a constant
# (constexpr or enum member) whose value is a job-control item code or mask bit and
# whose name speaks of a job-control item (a kind, an item, a value or the job
# control, and what the item carries). A constant whose value a value symbol row gives
# is refused too when its name says which value it is (the value names are those of
# the rows, value_symbols_record.inc and value_symbols_extended.inc):
# - a name of words (SAME, CUSTOM, LETTER, PAPERDEFSCALE): the constant's name shares
#   one of its words (kSameAsDocument = 1024, kCustomOutputPaper = 448); the words
#   that every kind of number shares (NONE, OFF, ON, ALL, AUTO) prove nothing;
# - a class and a number (PAPER256, TRAY2, SOURCE286): the constant's name holds the
#   class, and either the class with the number (kSourceTray2 = 3) or the value is
#   100 or more (kPaperUser = 256): small numbers of a class (PRESET7, MEDIA3) are
#   also counts, slots and indexes that speak of the class;
# - a setting's name and a number (PrnMethod_7, WmKind_3, NUPPOSTKind_9): the
#   constant's name holds the setting's name, print spelled Prn and watermark Wm
#   (kPrintMethodSecure = 7, kWmKindOverlay = 3).
# Counts, lengths, sizes in bytes, slots, versions, bits and masks are not values
# (nor is a number written in hexadecimal, the form of bits and codes), and neither
# are the ids of other kinds (commands, events, messages, statuses, capabilities,
# errors). What this cannot catch: a setting value under a name that says nothing of
# the value's name (kOverlay = 3 for the watermark kind WmKind_3, kBypass = 4 for the
# paper source SOURCE4: values are small numbers every count shares), a small number
# of a class under a name without its number (kSourceBypass = 4), a value compared
# with a setting other than the one its name speaks of, a job-control item under a
# name that says neither, and a value or mask bit passed bare to a call.
# Where the vocabulary gives a value a word, its generated name carries it in place of
# the number (kVal_PrnMethod_ProofPrint for the row name PrnMethod_1, which the
# generated line names in its comment). For such a value the numbered spelling is
# refused (kVal_PrnMethod_1), a constant named after its word (kProofJob = 1), and its
# number spelled bare where its setting is read, written or paired with it: compared
# with a read of the setting (GetFieldValue(ctx, kId_qdmPrnMethod) == 1), passed with
# it to a Set or Write call (SetFieldValue(ctx, kId_qdmPrnMethod, 1)) or following it
# in a list that begins with a setting id ({kId_qdmPrnMethod, 1, 0, 0}). The shared
# words (None, Off, ...) prove nothing here either. What this cannot catch: the number
# compared with a variable that holds the setting's value, or in a case label.
GENERATED_VALUES = "core/settings/value_names.inc"
GENERATED_VALUE = re.compile(r"VALUE_NAME\(kVal_(\w+), (?:0[xX][0-9A-Fa-f]+|\d+)\)(?:  // (\w+))?")
FIELD_VALUE_ROW = re.compile(r'VALUE_SYMBOL_ROW\((\d+),\s*\d+,\s*\d+,\s*\d+,\s*"(\w+)",\s*(0[xX][0-9A-Fa-f]+|-?\d+)\)')
BARE_VALUE = r"(\d+)[uUlL]*(?![\w.])"
VALUE_READ_COMPARED = re.compile(r"\bkId_(\w+)\s*\)\s*[!=]=\s*" + BARE_VALUE)
VALUE_WRITTEN = re.compile(r"\b(?:Set|Write)\w*\([^;]*?\bkId_(\w+)\s*,\s*" + BARE_VALUE + r"\s*\)")
VALUE_PAIRED = re.compile(r"\{\s*kId_(\w+)\s*,\s*" + BARE_VALUE + r"\s*(?:,\s*kId_(\w+)\s*,\s*" + BARE_VALUE + r"\s*)?[,}]")
VALUE_SYMBOLS = ("core/settings/value_symbols_record.inc", "core/settings/value_symbols_extended.inc")
VALUE_SYMBOL_ROW = re.compile(r'VALUE_SYMBOL_ROW\(\d+,\s*\d+,\s*\d+,\s*\d+,\s*"(\w+)",\s*(0[xX][0-9A-Fa-f]+|-?\d+)\)')
NOT_A_VALUE = re.compile(r"(Count|Chars|Length|Bytes|Slots|Version|Bits?|Mask|Flags?|Separator)$|"
                         r"^k(Command|Event|Message|Status|Caps|ApiError|Error)")
SHARED_VALUE_WORDS = {"none", "off", "on", "all", "auto"}
CLASS_AND_NUMBER = re.compile(r"([A-Z]+)(\d+)(?:_L)?")
SETTING_AND_NUMBER = re.compile(r"(?:qdm|wdm)?(\w+?)_\d+")
GENERATED_JOB_ITEMS = "core/store/job_control_item_names.inc"
VALUE_NAME_PREFIX = re.compile(r"k(Val|JobItem|JobMask)_\w+")
JOB_ITEM_WORD = re.compile(r"JobItem|JobValue|JobControl|Kind|Item")
JOB_ITEM_CARRIED = re.compile(r"Auth|Password|NetworkKey|User|Owner|Document|Tel|Product|DriverVersion|Language|Billing")


def catalogue_names(root):
    """The catalogue's setting names (kId_ taken off) from the generated names, each
    with its id (None where the names give none)."""
    names = {}
    path = os.path.join(root, GENERATED_NAMES)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as source:
            for match in re.finditer(r"SETTING_ID\(kId_([A-Za-z0-9_]+),\s*(\d+)?", source.read()):
                names[match.group(1)] = int(match.group(2)) if match.group(2) else None
    return names


def dialog_ids(root):
    """The values of the generated dialog and control names."""
    return set().union(*dialog_and_control_ids(root))


def dialog_and_control_ids(root):
    """(dialog ids, control ids): the values of the generated kIdd_ and kIdc_ names."""
    path = os.path.join(root, GENERATED_DIALOG_IDS)
    if not os.path.exists(path):
        return set(), set()
    with open(path, encoding="utf-8") as source:
        found = re.findall(r"constexpr WORD kId([cd])_\w+ = (\d+);", source.read())
    return {int(v) for k, v in found if k == "d"}, {int(v) for k, v in found if k == "c"}


def unshared_ids(root):
    """The dialog and control ids no other kind of number shares (see DIALOG_CODE)."""
    dialogs, controls = dialog_and_control_ids(root)
    return ({v for v in dialogs if v >= FIRST_UNSHARED_DIALOG} |
            {v for v in controls if v >= FIRST_UNSHARED_CONTROL})


def dialog_array_refusals(text, unshared):
    """(line, why) for each array of `text` whose initializer spells two or more
    dialog or control ids as numbers."""
    code = LITERALS.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    refused = []
    for match in ARRAY_DECLARATION.finditer(code):
        depth, end = 0, len(code)
        for end in range(match.end() - 1, len(code)):
            depth += {"{": 1, "}": -1}.get(code[end], 0)
            if depth == 0:
                break
        numbers = {int(n) for n in re.findall(r"(?<![\w.])(\d+)(?![\w.])", code[match.end():end])}
        ids = sorted(numbers & unshared)
        if len(ids) >= 2:
            refused.append((code.count("\n", 0, match.start()) + 1,
                            f"{match.group(1) or 'a range-for list'} spells dialog or control ids ({', '.join(map(str, ids[:4]))}"
                            f"{', ...' if len(ids) > 4 else ''}) as numbers: use their generated names "
                            f"({GENERATED_DIALOG_IDS})"))
    return refused


def dialog_id_refusal(line, dialogs, unshared=frozenset()):
    """Why `line` names a dialog or control id of its own, or None. `unshared` holds
    the ids refused by value alone, whatever the constant's name."""
    if not (re.search(r"\b(constexpr|enum)\b", line) or re.match(r"\s*k\w+\s*=", line)):
        return None
    for match in NAMED_NUMBERS.finditer(line):
        name, value = match.group(1), int(match.group(2), 0)
        if NOT_DIALOG_ID.search(name) and not name.startswith(("kIdd_", "kIdc_")):
            continue
        if name.startswith(("kIdd_", "kIdc_")) or value in unshared or (
                value >= 1000 and value in dialogs and DIALOG_ID_NAME.fullmatch(name)):
            return f"{name}: a dialog or control id has one name, the generated one ({GENERATED_DIALOG_IDS})"
    return None


def job_control_values(root):
    """The job-control item codes and mask bits of the generated names."""
    values = set()
    path = os.path.join(root, GENERATED_JOB_ITEMS)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as source:
            for item, mask in re.findall(r"JOB_CONTROL_ITEM_NAME\(\w+, (\d+), (0x[0-9A-Fa-f]+)\)", source.read()):
                values |= {int(item), int(mask, 16)}
    return values


def setting_values(root):
    """The value names of the value symbol rows, by value."""
    names = {}
    for symbols in VALUE_SYMBOLS:
        path = os.path.join(root, symbols)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                for name, value in VALUE_SYMBOL_ROW.findall(source.read()):
                    names.setdefault(int(value, 0) & 0xFFFFFFFF, set()).add(name)
    return names


def name_words(name):
    """The lower-case words of an identifier of two letters or more (kSameAsDocument:
    same, as, document; PAPERDEFSCALE: paperdefscale)."""
    return {w.lower() for w in re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+", name) if len(w) >= 2}


def spelled_as_rows(name):
    """`name` in lower case without underscores, print spelled prn and watermark wm."""
    return name.lower().replace("_", "").replace("print", "prn").replace("watermark", "wm")


def generated_value_names(root):
    """{row name: generated name without kVal_}: the name each value symbol row's value
    has in the generated file (the row's own name where it carries no word)."""
    names = {}
    path = os.path.join(root, GENERATED_VALUES)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as source:
            for name, row in GENERATED_VALUE.findall(source.read()):
                names[row or name] = name
    return names


def carries_word(generated):
    """Whether a generated value name says a word of its value, not only a number or a
    word every kind of number shares."""
    if SETTING_AND_NUMBER.fullmatch(generated) or CLASS_AND_NUMBER.fullmatch(generated):
        return False
    word = generated.rsplit("_", 1)[-1] if "_" in generated else generated
    return re.search(r"[A-Za-z]", word) is not None and word.lower() not in SHARED_VALUE_WORDS


def worded_setting_values(root, settings, generated):
    """{setting name (kId_ taken off): {value: generated name}} of the values whose
    generated name carries a word."""
    by_id = {}
    for symbols in VALUE_SYMBOLS:
        path = os.path.join(root, symbols)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                for setting, name, value in FIELD_VALUE_ROW.findall(source.read()):
                    new = generated.get(name, name)
                    if carries_word(new):
                        by_id.setdefault(int(setting), {}).setdefault(int(value, 0) & 0xFFFFFFFF, new)
    return {name: by_id[number] for name, number in settings.items() if number in by_id}


def value_spelling_refusal(line, renamed, worded):
    """Why `line` spells a value whose generated name carries a word by its numbered
    name or by its number where its setting is read, written or paired with it, or
    None. `renamed` maps numbered row names to their generated names, `worded` is
    worded_setting_values()."""
    code = LITERALS.sub(lambda m: " " if m.group(0).startswith("/") else '""', line)
    for match in re.finditer(r"\bkVal_(\w+)", code):
        if match.group(1) in renamed:
            return (f"kVal_{match.group(1)}: the value's generated name carries its word, "
                    f"kVal_{renamed[match.group(1)]} ({GENERATED_VALUES})")
    pairs = [m.groups() for m in VALUE_READ_COMPARED.finditer(code)]
    pairs += [m.groups() for m in VALUE_WRITTEN.finditer(code)]
    for m in VALUE_PAIRED.finditer(code):
        pairs += [m.group(1, 2)] + ([m.group(3, 4)] if m.group(3) else [])
    for setting, number in pairs:
        name = worded.get(setting, {}).get(int(number))
        if name is not None:
            return (f"{number} spelled as a number for kId_{setting}: a setting value has one name, "
                    f"the generated one (kVal_{name}, {GENERATED_VALUES})")
    return None


def names_value(name, value, symbol, generated=None):
    """Whether constant `name` of `value` says it is the value named `symbol` (whose
    generated name, when it carries the value's word, is `generated`)."""
    own = name_words(name[1:])
    if generated is not None and generated != symbol and carries_word(generated):
        # A word of two or more words (ProofPrint), whole: one common word (Store, Top)
        # proves nothing without the setting's name, which the rule below asks for.
        word = generated.rsplit("_", 1)[-1]
        if len(re.findall(r"[A-Z][a-z]*|\d+", word)) >= 2 and spelled_as_rows(word) in spelled_as_rows(name):
            return True
    if (match := CLASS_AND_NUMBER.fullmatch(symbol)) is not None:
        kind = match.group(1).lower()
        return kind in own and (value >= 100 or kind + match.group(2) in spelled_as_rows(name))
    if (match := SETTING_AND_NUMBER.fullmatch(symbol)) is not None:
        setting = spelled_as_rows(match.group(1))
        return len(setting) >= 4 and setting in spelled_as_rows(name)
    return bool((own & name_words(symbol)) - SHARED_VALUE_WORDS)


def value_name_refusal(line, job_values, values=None, generated=None):
    """Why `line` names a setting value or a job-control item of its own, or None.
    `values` holds the rows' value names by value, `generated` their generated names."""
    generated = generated or {}
    if not (re.search(r"\b(constexpr|enum)\b", line) or re.match(r"\s*k\w+\s*=", line)):
        return None
    for match in NAMED_NUMBERS.finditer(line):
        name, value = match.group(1), int(match.group(2), 0)
        if VALUE_NAME_PREFIX.fullmatch(name):
            return f"{name}: a setting value, a job-control item and its mask bit each have one name, the generated one"
        if value in job_values and JOB_ITEM_WORD.search(name) and JOB_ITEM_CARRIED.search(name):
            return f"{name}: a job-control item and its mask bit have one name each, the generated one ({GENERATED_JOB_ITEMS})"
        if values and not NOT_A_VALUE.search(name) and not match.group(2).lower().startswith("0x"):
            named = [f"kVal_{generated.get(symbol, symbol)}" for symbol in sorted(values.get(value, ()))
                     if names_value(name, value, symbol, generated.get(symbol))]
            if named:
                return (f"{name}: a setting value has one name, the generated one ({' or '.join(named[:3])}"
                        f"{' or ...' if len(named) > 3 else ''}, {GENERATED_VALUES})")
    return None


def number_refusal(line, settings, path="", dialogs=frozenset(), unshared=frozenset(), job_values=frozenset(),
                   values=None, generated=None):
    """Why `line` of `path` gives a number a second name, or None."""
    if not path.startswith("platform/") and (
            why := value_name_refusal(line, job_values, values, generated)) is not None:
        return why
    by_value = unshared if path.startswith(DIALOG_CODE) else frozenset()
    if dialogs and not path.startswith("platform/") and (
            why := dialog_id_refusal(line, dialogs, by_value)) is not None:
        return why
    if BARE_SWITCH.search(line):
        return "a build switch or optional feature is passed by its name (core/settings/build_switch_names.tsv)"
    match = LOCAL_ID.search(line)
    if match is not None:
        name, comment = match.group(1), match.group(4)
        # A comment naming a setting marks its id, not a selector that names a setting.
        value = int(match.group(2), 0)
        named = comment is not None and comment in settings and settings[comment] in (None, value)
        if re.match(r"kId[_A-Z]", name) or named:
            return f"{name}: a setting id has one name, the generated one ({GENERATED_NAMES})"
        if path.startswith("exclude/") and API_ID_NAME.fullmatch(name) and not NOT_API_ID.search(name):
            return f"{name}: a status or capability id has one name, the generated one ({GENERATED_API_IDS})"
    return None


# ---- Names of the shared bit words ----
# The refresh classes, a setting's marks, the pending-update word and a control's flag
# word have one list (core/settings/bit_word_names.tsv), from which bit_word_names.py
# generates one name per bit. Elsewhere a constant (constexpr or enum member) named
# kUpdate..., kRefresh...List or ...Mask, kControlFlag... or kSetting...Mark is refused,
# and so is, in a file that reads or writes one of the words, a constant whose value is
# one of their bits and a hexadecimal number that spells such a bit where the word is
# read or written. What this cannot catch: a bit spelled in decimal, or passed through
# a variable of another file.
GENERATED_BIT_WORDS = "core/settings/bit_word_names.h"
BIT_WORD_NAME = re.compile(r"k(Update|ControlFlag)[A-Z0-9]\w*|kRefresh\w*(List|Mask)|kSetting\w*Mark")
# A threshold or a count that happens to equal a bit is no name of it.
NOT_A_BIT = re.compile(r"(Bits|Count|Limit|Chars|Bytes)$")
BIT_WORD_USE = re.compile(r"\b(GetUpdateFlags|AddUpdateFlags|ClearUpdateFlags|GetControlFlags|SetControlFlags)\b|"
                          r"->changeClass\b")
BIT_WORD_LINE = re.compile(r"UpdateFlags|ControlFlags|changeClass|\bflags\s*\|?=")
HEX_NUMBER = re.compile(r"\b0[xX]([0-9A-Fa-f]+)[uUlL]*\b")
NAMED_BITS = re.compile(r"\b(k[A-Za-z0-9_]+)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*\s*[;,}]")


# Control kinds have one name each in ui64/base/control_kind_names.h, generated by
# ui64/controls/control_types.py from the kind table; a kKind constant whose value is a
# kind is refused anywhere else in the interface library.
GENERATED_KIND_NAMES = "ui64/base/control_kind_names.h"
KIND_NAME = re.compile(r"kKind[A-Z]\w*")


def kind_values(root):
    """The control kinds the generated kind names give."""
    path = os.path.join(root, GENERATED_KIND_NAMES)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as source:
        return {int(v) for v in re.findall(r"constexpr WORD kKind\w+ = (\d+);", source.read())}


def kind_name_refusal(line, path, kinds):
    """Why `line` of `path` names a control kind beside the generated names, or None."""
    if not path.startswith("ui64/") or path == GENERATED_KIND_NAMES:
        return None
    if re.search(r"\b(constexpr|enum)\b", line) or re.match(r"\s*k\w+\s*=", line):
        for match in NAMED_BITS.finditer(line):
            if KIND_NAME.fullmatch(match.group(1)) and int(match.group(2), 0) in kinds:
                return f"{match.group(1)}: a control kind has one name, the generated one ({GENERATED_KIND_NAMES})"
    return None


def bit_word_values(root):
    """The values the generated names give the shared words' bits and masks."""
    path = os.path.join(root, GENERATED_BIT_WORDS)
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as source:
        return {int(v, 16) for v in re.findall(r"constexpr DWORD k\w+ = 0x([0-9A-F]+)u;", source.read())}


def bit_word_refusal(line, values, reads_words):
    """Why `line` gives a bit of a shared word a second name or spells it as a number,
    or None. `reads_words` says whether the line's file reads or writes the words."""
    why = f"a bit of a shared word has one name, the generated one ({GENERATED_BIT_WORDS})"
    if re.search(r"\b(constexpr|enum)\b", line) or re.match(r"\s*k\w+\s*=", line):
        for match in NAMED_BITS.finditer(line):
            name, value = match.group(1), int(match.group(2), 0)
            if BIT_WORD_NAME.fullmatch(name) or (reads_words and value in values and not NOT_A_BIT.search(name)):
                return f"{name}: {why}"
    if reads_words and BIT_WORD_LINE.search(line):
        code = LITERALS.sub(" ", line)
        for match in HEX_NUMBER.finditer(code):
            if int(match.group(1), 16) in values:
                return f"0x{match.group(1)} spelled as a number: {why}"
    return None


DECLARING_TOPS = ("core", "gr64", "ui64", "exclude")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
LITERALS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)


def code_of(text):
    """The text without comments, literals and preprocessor lines."""
    text = LITERALS.sub(lambda m: " " if m.group(0).startswith("/") else '""', text)
    return PREPROCESSOR.sub("", text)


def function_name(statement):
    """The unqualified name a namespace-scope statement declares as a function, or None."""
    if "(" not in statement:
        return None
    head = statement.split("(", 1)[0]
    if "=" in head or "::" in head or "operator" in head:
        return None
    words = IDENTIFIER.findall(head)
    if len(words) < 2 or words[0] in ("typedef", "using", "static_assert", "struct", "class", "enum", "union",
                                      "namespace", "friend", "template"):
        return None
    return words[-1]


def namespace_functions(text, declaring_macros=()):
    """(declared, defined, local): the functions a source text declares and defines at
    namespace scope, and those of its definitions that are static, inline or in an
    unnamed namespace. A statement NAME(x); declares x when NAME is one of
    `declaring_macros`."""
    declared, defined, local = set(), set(), set()
    scopes = []  # per open brace: "named", "unnamed" or "body"
    statement = ""
    for ch in code_of(text):
        outside = "body" not in scopes
        if ch == "{":
            head = statement.strip()
            if re.fullmatch(r"(inline\s+)?namespace", head):
                scopes.append("unnamed")
            elif re.match(r"(inline\s+)?namespace\b", head) or re.fullmatch(r'extern\s*""', head):
                scopes.append("named")
            else:
                name = function_name(head) if outside else None
                if name is not None and re.search(r"\)\s*(noexcept|->[^{]*)?\s*$", head):
                    defined.add(name)
                    if re.match(r"(static|inline|constexpr)\b", head) or "unnamed" in scopes:
                        local.add(name)
                scopes.append("body")
            if scopes[-1] != "body":
                statement = ""
        elif ch == "}":
            if scopes:
                kind = scopes.pop()
                if kind != "body" or ("body" not in scopes and not re.search(r"\b(struct|class|enum|union)\b|=\s*$", statement)):
                    statement = ""
        elif ch == ";":
            if outside:
                head = statement.strip()
                macro = re.fullmatch(r"(\w+)\s*\(\s*(\w+)\s*\)", head)
                if macro is not None and macro.group(1) in declaring_macros:
                    declared.add(macro.group(2))
                elif function_name(head) is not None:
                    declared.add(function_name(head))
                statement = ""
        elif outside:
            statement += ch
    return declared, defined, local


def source_files(root, tops, endings=SOURCE_ENDINGS):
    """(path below the root with forward slashes, full path) of each source file in the
    given top folders, in a steady order."""
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(endings):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def declaration_refusals(root):
    """Headers that declare a function another file of their library defines."""
    headers, definers = {}, {}
    for path, full in source_files(root, DECLARING_TOPS, (".h", ".cpp")):
        with open(full, encoding="utf-8", errors="replace") as source:
            text = source.read()
        # A macro whose body declares its argument as a function: NAME(x) ... x(
        macros = {m.group(1) for m in re.finditer(r"^#define\s+(\w+)\((\w+)\)(?:[^\n]*\\\n)*[^\n]*", text, re.M)
                  if re.search(r"\b" + m.group(2) + r"\s*\(", m.group(0).split(")", 1)[1])}
        declared, defined, local = namespace_functions(text, macros)
        if path.endswith(".h"):
            headers[path] = declared - defined
        else:
            for function in defined - local:
                definers.setdefault((path.split("/")[0], function), set()).add(path)
    refused = []
    for header, declared in sorted(headers.items()):
        if header in FAMILY_HEADERS:
            continue
        own = header[:-2] + ".cpp"
        for function in sorted(declared):
            where = definers.get((header.split("/")[0], function), set())
            if where and own not in where:
                other = sorted(where)[0]
                refused.append(f"{header}: declares {function}, which {other} defines: a header declares only "
                               f"its own file's functions (declare it in {other[:-4]}.h)")
    return refused


# ---- the one opener --------------------------------------------------------------
# No file below the machine root is opened, made, read, copied, linked or renamed
# around the one opener (QvexOpenHostFile in platform/host_files.cpp, and the calls
# built on it there: QvexReadHostFile, QvexReplaceHostFile, QvexRenameHostFile,
# QvexLinkHostFile, the lock files), which reaches such a file through no link. In
# platform/ and tools/ a call that opens or names a file by its path any other way
# is refused; a call relative to a folder the opener opened (openat, linkat,
# renameat from its descriptor) is its own road. The exceptions, each on a path
# outside the root or made before there is one, and why:
OPENER_FOLDERS = ("platform/", "tools/")
OPENER_FILE = "platform/host_files.cpp"
PATH_OPENS = re.compile(
    r"(?<![\w.>:])(?:std::)?[io]?fstream\b|(?<![\w.>])(?:std::|::)?f?open\s*\(|(?<![\w.>])creat\s*\("
    r"|\bopenat2?\s*\(\s*AT_FDCWD|(?<![\w.>])(?:std::|::)?rename\s*\(|\bcopy_file\s*\("
    r"|\bcreate_(?:hard|symlink)_link\s*\(|(?<![\w.>])(?:::)?link\s*\(|\bmkstemp\s*\(")
OPENER_EXCEPTIONS = {
    # The install reads the build's own source, resource, bitmap and package folders,
    # never the root, through its one reader of them.
    ("tools/printer_install.cpp", "std::ifstream in(path, std::ios::binary)"): "reads the source and build folders",
    # The marker is made in the root's own folder before it is the machine root,
    # with O_EXCL and O_NOFOLLOW, so no link there is followed.
    ("tools/machine_root.cpp", "open((folder / kMachineRootMarker)"): "makes the root's marker before the root is set",
    # The host program's own stream reader opens the job stream file the user named.
    ("tools/qvexhost.cpp", 'std::fopen(path.c_str(), "rb")'): "reads a job stream the user named",
    # The opener's plain open of a path outside the root is the opener itself.
    ("platform/host_files.cpp", "return open(path.c_str(), flags | O_CLOEXEC, mode)"): "the opener's host path",
    # The lookup base: the machine root's own folder, opened as the host names it.
    ("platform/host_files.cpp", "return open(root.c_str(), O_PATH"): "the root's own folder",
    ("platform/host_files.cpp", 'return open("/", O_PATH'): "the host's top folder",
    ("platform/host_files.cpp", 'return open("/", O_RDONLY'): "the host's top folder",
    ("platform/host_files.cpp", "return open(path.substr(0, slash).c_str()"): "the root's own folder",
    ("platform/profile.cpp", "held->root = open(root.c_str(), O_PATH"): "the root's own folder",
    # The system's process table, outside any root.
    ("platform/host_files.cpp", "const int fd = open(path, O_RDONLY | O_CLOEXEC);"): "reads /proc",
}


def opener_refusals(root):
    """Lines of platform/ and tools/ that open a file by its path around the one opener."""
    refused, used = [], set()
    for path, full in source_files(root, OPENER_FOLDERS):
        with open(full, encoding="utf-8", errors="replace") as source:
            lines = source.read().splitlines()
        for number, line in enumerate(lines, 1):
            code = line.split("//", 1)[0]
            if code.lstrip().startswith("#") or PATH_OPENS.search(LITERALS.sub('""', code)) is None:
                continue
            listed = [key for key in OPENER_EXCEPTIONS if key[0] == path and key[1] in line]
            if listed:
                used.update(listed)
                continue
            refused.append(f"{path}:{number}: opens a file by its path around the one opener "
                           f"(QvexOpenHostFile, platform/host_files.h), which follows no link below the "
                           f"machine root; list it in OPENER_EXCEPTIONS with its reason only for a path "
                           f"outside the root")
    if os.path.isfile(os.path.join(root, OPENER_FILE)):
        for path, text in sorted(set(OPENER_EXCEPTIONS) - used):
            refused.append(f"{path}: OPENER_EXCEPTIONS lists {text!r}, which no line holds now: drop it")
    return refused


def check(root):
    refused = declaration_refusals(root) + opener_refusals(root)
    settings = catalogue_names(root)
    dialogs = dialog_ids(root)
    unshared = unshared_ids(root)
    job_values = job_control_values(root)
    values = setting_values(root)
    value_names = generated_value_names(root)
    renamed = {row: name for row, name in value_names.items() if row != name}
    worded = worded_setting_values(root, settings, value_names)
    bit_values = bit_word_values(root)
    kinds = kind_values(root)
    for path, full in source_files(root, ("platform", "core", "gr64", "ui64", "exclude")):
        generated = path in (GENERATED_NAMES, GENERATED_API_IDS, GENERATED_DIALOG_IDS, GENERATED_VALUES,
                             GENERATED_JOB_ITEMS)
        with open(full, encoding="utf-8", errors="replace") as source:
            text = source.read()
        table = generated or GENERATED_HEAD.match(text) is not None
        reads_words = BIT_WORD_USE.search(text) is not None
        by_value = frozenset() if table else unshared
        if not table and path.startswith(DIALOG_CODE):
            refused += [f"{path}:{number}: {why}" for number, why in dialog_array_refusals(text, unshared)]
        for number, line in enumerate(text.splitlines(keepends=True), 1):
            why = None if generated else number_refusal(line, settings, path, dialogs, by_value, job_values,
                                                          frozenset() if table else values, value_names)
            if why is None and not generated and not path.startswith("platform/"):
                why = value_spelling_refusal(line, renamed, worded)
            if why is None and path != GENERATED_BIT_WORDS and not path.startswith("platform/"):
                why = bit_word_refusal(line, bit_values, reads_words)
            if why is None:
                why = kind_name_refusal(line, path, kinds)
            if why is not None:
                refused.append(f"{path}:{number}: {why}")
            match = INCLUDE.match(line)
            if match is None:
                continue
            why = refusal(path, match.group(1))
            if why is not None:
                refused.append(f'{path}:{number}: includes "{match.group(1)}": {why}')
    return refused


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    refused = check(root)
    for line in refused:
        print(line, file=sys.stderr)
    if refused:
        print(f"layer check: {len(refused)} line(s) break the layers, name a number twice or declare "
              "another file's function", file=sys.stderr)
        return 1
    print("layer check: every include keeps the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
