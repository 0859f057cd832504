#!/usr/bin/env bash
# The layer check refuses a file that includes upward: a base file including the
# model, an unlisted model file including the intake, a platform file including the
# core, a deliverable including another, a core file including a deliverable, and a
# library file including a higher floor of its library (the graphics library's device
# context including text output, the interface library's base including the dialog
# engine, the driver interface's support including its dispatch, drv including exc)
# or a folder on no floor; the same small tree without them passes, as do
# listed base and model files that call up and library files including their own
# folder or a lower floor. It also refuses a bare number passed as a build switch or
# optional feature, a file's own setting id (constant or enum member) beside the
# generated names, a status or capability id of the interface library beside its
# generated names, a dialog or control id beside the generated dialog and control
# names (by its name, or in the dialog code by a value no other kind of number
# shares, as a constant or spelled in an array), a setting value or a job-control
# item or mask bit beside the generated names (by the generated prefix, or an item's
# value under a name that speaks of the item), a setting value under a name that says
# which value of the value symbol rows it is (a word of the value's name, its class
# with its number or a value of 100 or more, its setting's name, or the whole word its
# generated name carries), a value whose generated name carries its word by its numbered
# name or by its number where its setting is read, written or paired with it, a bit of a shared
# bit word beside its generated name (by its name, or in a file that reads the words by
# its value, as a constant or a number where the word is read), a control kind named
# beside the generated kind names, and a header that
# declares a function another file defines (the
# family header on the check's list may, through its declaring macro), and a file of
# platform/ or tools/ opened, copied, linked or renamed by its path around the one
# opener.
set -euo pipefail
check="$1"
# The check runs some sixty times: name the interpreter itself once, so that a
# launcher in front of python3 (a version manager's shim) is not paid on each run.
python=$(python3 -c 'import sys; print(sys.executable)')
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/core/settings/intake" "$tree/core/model" "$tree/gr64/pdev" "$tree/gr64/text" \
  "$tree/ui64/base" "$tree/ui64/dialog" "$tree/ui64/entry" "$tree/ui64/controls" "$tree/core/settings/modules" \
  "$tree/exclude/drv/frame" "$tree/exclude/drv/support" "$tree/exclude/drv/dispatch" "$tree/exclude/exc"
printf '#include "platform/wintypes.h"\n' >"$tree/platform/files.cpp"
printf '#include "core/settings/field_row.h"\n#include "platform/files.h"\n' >"$tree/core/settings/units.cpp"
printf '#include "core/settings/units.h"\n' >"$tree/core/model/node_queries.cpp"
printf '#include "core/model/node_queries.h"\n' >"$tree/core/settings/intake/paper_fields.cpp"
printf '#include "core/settings/units.h"\n' >"$tree/gr64/gr_entry.cpp"
# A library file may include its own folder and a lower floor of its library.
printf '#include "gr64/pdev/pdev.h"\n' >"$tree/gr64/pdev/pdev_settings.cpp"
printf '#include "gr64/pdev/pdev.h"\n' >"$tree/gr64/text/text_output.cpp"
printf '#include "ui64/base/ui_state.h"\n' >"$tree/ui64/dialog/dialog_engine.cpp"
printf '#include "ui64/dialog/dialog_engine.h"\n#include "ui64/entry/entry_bodies.h"\n' >"$tree/ui64/entry/exports.cpp"
printf '#include "platform/wintypes.h"\n' >"$tree/ui64/base/ui_state.cpp"
printf '#include "exclude/drv/frame/api_frame.h"\n' >"$tree/exclude/drv/support/offer_tests.cpp"
printf '#include "exclude/drv/support/offer_tests.h"\n' >"$tree/exclude/drv/dispatch/dispatch.cpp"
printf '#include "exclude/drv/dispatch/dispatch.h"\n' >"$tree/exclude/exc/exc_frame.cpp"
printf 'SETTING_ID(kId_qdmPresetNo, 37)\n' >"$tree/core/settings/setting_id_names.inc"
# Numbers by their one name pass, and so does a constant that names no setting.
printf 'int a = IsBuildSwitchOn(kSwitchLongPasswords) + IsFeatureCompiledIn(ctx, kFeatureAdminLocks);\n' \
  >"$tree/core/model/switches.cpp"
printf 'constexpr WORD kPresetCount = 37;  // presets a list holds\n' >>"$tree/core/model/switches.cpp"
printf 'enum : int {\n    kPresetSlot = 0,  // qdmPresetNo\n};\n' >>"$tree/core/model/switches.cpp"
printf 'constexpr int kStatusLowRowCount = 83;\nconstexpr DWORD kStatusRecordSize = 32;\n' \
  >>"$tree/exclude/drv/support/offer_tests.cpp"
printf 'constexpr DWORD kCapsColor = 8;\n' >"$tree/exclude/drv/frame/api_ids.h"
printf 'constexpr WORD kIdd_BASIC = 1002;\nconstexpr WORD kIdd_DLG_STATUS = 4006;\n' \
  >"$tree/core/settings/dialog_id_names.h"
printf 'constexpr WORD kIdc_BASIC_CHOICE_SOURCE = 2007;\nconstexpr WORD kIdc_EDIT_CHOICE_STAMP = 2088;\n' \
  >>"$tree/core/settings/dialog_id_names.h"
printf '#include "core/settings/dialog_id_names.h"\n' >"$tree/core/settings/modules/custom_sizes.cpp"
# A buffer length or a request code equal to a dialog or control id is no id, and
# the platform's own dialogs keep their own control ids.
printf 'constexpr int kTextChars = 1002;\nconstexpr DWORD kJobControlClear = 2007;\n' >>"$tree/ui64/base/ui_state.cpp"
printf 'inline constexpr INT kOfnFileList = 2007;\n' >>"$tree/platform/files.cpp"
# Values alone prove nothing in a count, a generated table or outside the dialog code.
printf 'constexpr int kLayerCount = 2088;\n' >>"$tree/ui64/dialog/dialog_engine.cpp"
printf '// Made by summary_lists.py from summary_lists.tsv: do not edit.\nconstexpr WORD kList[] = {2007, 2088};\n' \
  >"$tree/ui64/dialog/summary_lists.inc"
printf 'constexpr SHORT kTangent[] = {2007, 2088, 4006};\n' >>"$tree/gr64/pdev/pdev_settings.cpp"
# Job-control items by their generated names pass, and so does a constant of the
# same value that speaks of no item.
mkdir -p "$tree/core/store"
printf 'JOB_CONTROL_ITEM_NAME(AuthenticationUserName, 9, 0x800)\n' >"$tree/core/store/job_control_item_names.inc"
printf 'constexpr DWORD kAuthMask = kJobMask_AuthenticationUserName;\nconstexpr int kKindLct2 = 9;\n' \
  >>"$tree/ui64/base/ui_state.cpp"
# Setting values by their generated names pass, and so do counts, slots, bits and the
# small numbers of a class under names that say nothing of the value.
printf 'VALUE_SYMBOL_ROW(8, 2008, 13379, 1, "PAPER256", 256)\nVALUE_SYMBOL_ROW(13, 2013, 3, 1, "TRAY2", 3)\n' \
  >"$tree/core/settings/value_symbols_record.inc"
printf 'VALUE_SYMBOL_ROW(37, 2037, 126, 1, "PRESET7", 7)\nVALUE_SYMBOL_ROW(117, 2117, 3, 1, "WmKind_3", 3)\n' \
  >>"$tree/core/settings/value_symbols_record.inc"
printf 'VALUE_SYMBOL_ROW(209, 2209, 20617, 1, "PrnMethod_7", 7)\nVALUE_SYMBOL_ROW(10, 2010, 20001, 1, "SAME", 1024)\n' \
  >>"$tree/core/settings/value_symbols_record.inc"
printf 'VALUE_SYMBOL_ROW(87, 2087, 20244, 1, "NONE", 0)\n' >>"$tree/core/settings/value_symbols_record.inc"
printf 'constexpr int kPresetLockGroupCount = 7;\nconstexpr int kPresetCacheStore = 7;\nconstexpr DWORD kTraySlot = 3;\n' \
  >>"$tree/gr64/pdev/pdev_settings.cpp"
printf 'constexpr DWORD kPrintMethodOwnerName = 0x7;\nconstexpr DWORD kSheetNone = 0;\n' \
  >>"$tree/core/settings/units.cpp"
printf 'constexpr DWORD kCustom = kVal_PAPER256;\n' >>"$tree/core/settings/units.cpp"
# A value whose generated name carries its word is spelled by that name; a value
# without a word keeps its number, and a setting without worded values its numbers.
printf 'VALUE_SYMBOL_ROW(209, 2209, 20611, 1, "PrnMethod_1", 1)\n' >>"$tree/core/settings/value_symbols_record.inc"
printf 'SETTING_ID(kId_qdmPrnMethod, 209)\n' >>"$tree/core/settings/setting_id_names.inc"
printf 'VALUE_NAME(kVal_PrnMethod_ProofPrint, 1)  // PrnMethod_1\nVALUE_NAME(kVal_PrnMethod_7, 7)\n' \
  >"$tree/core/settings/value_names.inc"
printf 'bool Proof(Ctx* ctx) { return GetFieldValue(ctx, kId_qdmPrnMethod) == kVal_PrnMethod_ProofPrint; }\n' \
  >>"$tree/core/settings/units.cpp"
printf 'void Secure(Ctx* ctx) { SetFieldValue(ctx, kId_qdmPrnMethod, 7); SetFieldValue(ctx, kId_qdmPresetNo, 1); }\n' \
  >>"$tree/core/settings/units.cpp"
# A base file on the check's list may call up, and so may a listed model file.
printf '#include "core/settings/intake/paper_fields.h"\n' >"$tree/core/model/value_check.cpp"
printf '#include "core/model/node_queries.h"\n' >"$tree/core/settings/settings_context.cpp"
# Each function declared beside its definition, and a family header of the list.
printf 'int OpenDialog(int id);\n' >"$tree/ui64/dialog/dialog_engine.h"
printf 'int OpenDialog(int id) { return id; }\n' >>"$tree/ui64/dialog/dialog_engine.cpp"
printf 'int RefillPage(int id) {\n    return id;\n}\n' >"$tree/ui64/dialog/page_refills.cpp"
printf '#define QVEX_KIND_HANDLER(name) \\\n    long name(int message)\nQVEX_KIND_HANDLER(KindEdit);\n' \
  >"$tree/ui64/controls/control_kinds.h"
printf 'long KindEdit(int message) { return message; }\n' >"$tree/ui64/controls/text_edits.cpp"
# The shared bit words' generated names, and a file that reads a word by them.
printf 'constexpr DWORD kUpdateNewStamp = 0x20000000u;  // a request\nconstexpr DWORD kControlFlagHiddenFunction = 0x20000000u;  // a flag\n' \
  >"$tree/core/settings/bit_word_names.h"
mkdir -p "$tree/ui64/base"
printf 'constexpr WORD kKindSlider = 84;  // slider\n' >"$tree/ui64/base/control_kind_names.h"
printf 'bool Hidden(Row* r) { return (GetControlFlags(r) & kControlFlagHiddenFunction) != 0; }\nconstexpr DWORD kLongest = 0x10000;\n' \
  >"$tree/ui64/controls/control_procs.cpp"
"$python" "$check" "$tree" >/dev/null || { echo "a tree that keeps the layers was refused"; exit 1; }

refuses() {  # refuses FILE LINE: the check fails on FILE holding LINE, and names FILE
  local file="$tree/$1" saved
  saved=$(cat "$file")
  printf '%s\n' "$2" >>"$file"
  if out=$("$python" "$check" "$tree" 2>&1); then
    echo "not refused: $1 with $2"; exit 1
  fi
  grep -q "^$1:" <<<"$out" || { echo "refusal does not name $1: $out"; exit 1; }
  printf '%s\n' "$saved" >"$file"
}
refuses core/settings/units.cpp '#include "core/model/node_queries.h"'
refuses core/settings/units.cpp '#include "core/settings/intake/paper_fields.h"'
refuses core/model/node_queries.cpp '#include "core/settings/intake/paper_fields.h"'
refuses platform/files.cpp '#include "core/settings/units.h"'
refuses gr64/gr_entry.cpp '#include "ui64/ui_entry.h"'
refuses core/model/node_queries.cpp '#include "exclude/exc_entry.h"'
refuses gr64/pdev/pdev_settings.cpp '#include "gr64/text/text_output.h"'
refuses ui64/base/ui_state.cpp '#include "ui64/dialog/dialog_engine.h"'
refuses ui64/dialog/dialog_engine.cpp '#include "ui64/entry/exports.h"'
refuses ui64/dialog/dialog_engine.cpp '#include "ui64/unlisted/helper.h"'
refuses exclude/drv/support/offer_tests.cpp '#include "exclude/drv/dispatch/dispatch.h"'
refuses exclude/drv/dispatch/dispatch.cpp '#include "exclude/exc/exc_frame.h"'
refuses exclude/drv/dispatch/dispatch.cpp '#include "exclude/drv/unlisted.h"'
refuses core/model/switches.cpp 'int b = IsBuildSwitchOn(14);'
refuses core/model/switches.cpp 'int c = IsFeatureCompiledIn(nullptr, 2);'
refuses gr64/pdev/pdev_settings.cpp 'constexpr WORD kIdPresetNo = 37;'
refuses ui64/base/ui_state.cpp 'constexpr WORD kPreset = 37;  // qdmPresetNo'
refuses ui64/base/ui_state.cpp '    kPreset = 37,  // qdmPresetNo'
refuses exclude/drv/support/offer_tests.cpp 'constexpr DWORD kColorCaps = 8;'
refuses exclude/drv/support/offer_tests.cpp '    kStatusStaple = 20,'
refuses ui64/dialog/dialog_engine.cpp 'constexpr WORD kBasicPage = 1002;'
refuses ui64/dialog/dialog_engine.cpp '    kSourceList = 2007,'
refuses exclude/drv/support/offer_tests.cpp 'constexpr WORD kFirst = 1, kTrayChoice = 2007;'
refuses core/model/switches.cpp 'constexpr WORD kIdc_OWN_BUTTON = 5;'
refuses ui64/base/ui_state.cpp '    kStamp = 2088,'
refuses ui64/base/ui_state.cpp 'constexpr WORD kProgress = 4006;'
refuses ui64/base/ui_state.cpp 'constexpr WORD kSaveFrom[] = {2007, 2088};'
refuses core/settings/modules/custom_sizes.cpp 'constexpr struct {
    WORD dialog, control;
} kRows[] = {
    {4006, 2007},
};'
refuses ui64/base/ui_state.cpp 'void Clear() { for (WORD id : {2007, 2088}) Clear(id); }'
refuses core/model/switches.cpp 'enum : WORD { kFirst = 1, kBasicDialog = 1002 };'
refuses gr64/pdev/pdev_settings.cpp 'enum : DWORD { kKindJobPassword = 3, kKindAuthUser = 9 };'
refuses ui64/base/ui_state.cpp 'constexpr DWORD kJobItemsNetworkKey = 0x800;'
refuses ui64/base/ui_state.cpp 'constexpr DWORD kVal_SAME = 1024;'
refuses exclude/drv/support/offer_tests.cpp '    kJobMask_UserCode = 1,'
refuses core/settings/units.cpp 'constexpr DWORD kSameAsDocument = 1024;'
refuses exclude/drv/support/offer_tests.cpp 'constexpr SHORT kPaperUser = 256;'
refuses core/model/node_queries.cpp '    kSourceTray2 = 3,'
refuses gr64/pdev/pdev_settings.cpp 'constexpr DWORD kPrintMethodSecure = 7;'
refuses ui64/base/ui_state.cpp 'enum : DWORD { kText = 1, kWmKindOverlay = 3 };'
refuses core/settings/units.cpp 'DWORD Proof() { return kVal_PrnMethod_1; }'
refuses gr64/pdev/pdev_settings.cpp 'constexpr DWORD kProofPrintJob = 1;'
refuses exclude/drv/support/offer_tests.cpp '    if (GetFieldValue(ctx, kId_qdmPrnMethod) != 1) return;'
refuses ui64/base/ui_state.cpp '    SetFieldValue(ctx, kId_qdmPrnMethod, 1u);'
refuses ui64/base/ui_state.cpp '    {1387, {kId_qdmPresetNo, 0, kId_qdmPrnMethod, 1}},'
refuses ui64/dialog/dialog_engine.h 'int RefillPage(int id);'
refuses ui64/dialog/dialog_engine.h 'long KindEdit(int message);'
refuses ui64/dialog/dialog_engine.h '#define KIND(name) long name(int message)
KIND(KindEdit);'
refuses ui64/base/ui_state.cpp 'constexpr DWORD kUpdateMayAdd = 0x80000000u;'
refuses ui64/controls/control_procs.cpp 'constexpr DWORD kFlagNoContextHelp = 0x20000000;'
refuses ui64/controls/control_procs.cpp '    if ((GetUpdateFlags(ctx) & 0x20000000) != 0) return;'
refuses ui64/controls/control_procs.cpp '        flags |= 0x20000000u;'
refuses ui64/dialog/dialog_engine.cpp 'constexpr WORD kKindNoLeftClick = 84;'
# A file of platform/ or tools/ opened by its path around the one opener; a call
# from a folder the opener opened, and the opener's own calls, pass.
mkdir -p "$tree/tools"
printf 'int a = QvexOpenHostFile(path, O_RDONLY);\nint b = openat(folder, name, O_RDONLY);\nfile.open();\n' \
  >"$tree/tools/output.cpp"
"$python" "$check" "$tree" >/dev/null || { echo "the opener's own calls were refused"; exit 1; }
refuses platform/files.cpp 'std::ofstream out(path, std::ios::binary);'
refuses tools/output.cpp 'std::ifstream in(path);'
refuses tools/output.cpp 'FILE* file = std::fopen(path.c_str(), "wb");'
refuses platform/files.cpp 'int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);'
refuses platform/files.cpp 'int fd = openat(AT_FDCWD, path.c_str(), O_RDONLY);'
refuses platform/files.cpp 'return std::rename(from.c_str(), to.c_str()) == 0;'
refuses tools/output.cpp 'std::filesystem::copy_file(from, to);'
refuses platform/files.cpp 'if (link(from.c_str(), to.c_str()) != 0) return false;'
echo "layer check refuses every upward include, second name, misplaced declaration and open around the opener it was shown"
