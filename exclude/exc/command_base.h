// The command base of a handle: its items and how a command line writes them, the
// values that combine with others (punch with punch hole, binding with booklet,
// forced feed), the handle written back as text, and the change list.
#pragma once

#include "core/model/node_queries.h"
#include "core/settings/option_keywords.h"
#include "exclude/exc/exc_frame.h"

// The forced feed values: for edge kinds 1 (short edge first) and 2 (long edge
// first), else the one for any edge.
inline constexpr const char* kForceFeedTexts[3] = {"SEF", "LEF", "ALL"};

// What ApplyCommandValue answers after the line it applied.
enum : int { kLinePlain = 0, kLinePunchHole = 2, kLinePunch = 3 };

// -1 for an item outside 1-747; else sets the item in the handle, 0.
int SetHandleItem(ExcHandle* handle, DWORD item, DWORD value);
// 1 when the item lies in 1-747 and is not held or holds another value.
int IsHandleItemChanged(const ExcHandle* handle, DWORD item, DWORD value);
// 1 when the handle holds the item.
int IsHandleItemHeld(const ExcHandle* handle, DWORD item);
// Sets the item and its setting; with `propagate`, only when it changes, and then
// runs the item's transact and reads the held settings back.
void ApplyHandleItem(ExcHandle* handle, DWORD item, DWORD value, int propagate);
// Reads every held setting back, derives the booklet kind and, when asked, the
// punch-hole kind.
void RefreshHandleItems(ExcHandle* handle, int deriveHoleKind);

// The punch value of position `v` for the handle's punch-hole kind.
DWORD CombinePunchValue(const ExcHandle* handle, DWORD v);
// The punch-hole kind a punch value stands for.
DWORD HoleKindOfPunch(const ExcHandle* handle, DWORD v);
// The binding value of position `v` for the handle's booklet kind.
DWORD CombineBindingValue(const ExcHandle* handle, DWORD v);

// Applies one command line's keyword row and value text; kLinePunch after a punch
// value, kLinePunchHole after a punch-hole value, else kLinePlain.
int ApplyCommandValue(ExcHandle* handle, const OptionKeyword* row, const char* keyword, const char* value,
                      int propagate);
// The settings that follow from the others: print-quality cap, resolution, source and
// output paper, every setting's conditional assignments.
void RecomputeDerivedSettings(SettingsContext* ctx);

// Appends "@PJL SET keyword = value \r\n"; -1 when memory runs out.
int AppendCommandLine(TextBuffer* buffer, const char* keyword, const char* value);
// The command texts around an item node's value (either may be null); false when the
// node cannot be read.
bool ReadItemCommandTexts(const SettingsContext* ctx, ModelOffset node, const char** prefix, const char** suffix);
// The index in kForceFeedTexts of the forced feed the handle's finishing edge gives.
int ForceFeedIndex(const ExcHandle* handle);
// The handle's items as command lines into `buffer` (items in order, each keyword
// row once); -1 when memory runs out.
int FormatHandleItems(TextBuffer* buffer, ExcHandle* handle);
// The forced-feed line: 0 when `updateLine` is a forced-feed line (its value cannot
// change; the base's value is reported), 1 otherwise; with `append` the line with the
// value the finishing edge gives is appended.
int ApplyForceFeedLine(TextBuffer* buffer, ExcHandle* handle, const char* updateLine, int append);
// The lines of `newText` whose value is not what `base` (and the update line) said.
int DiffCommandText(TextBuffer* buffer, const char* base, const char* newText, const char* updateLine);
// The base's lines with their values from `newText` (or the update line, or their own).
int MergeCommandText(TextBuffer* buffer, ExcHandle* handle, const char* base, const char* newText,
                     const char* updateLine);
// Derives, writes the handle as text, and replaces the change list and the base; 1
// when a change list waits, 0 when none, -1 on failure.
int BuildChangeList(ExcHandle* handle, const char* updateLine, int lineKind);

QVEX_EXPORT int ExcSetCommandBase(ExcHandleValue handle, const char* text, int* size);
QVEX_EXPORT int ExcGetCommandBase(ExcHandleValue handle, int capacity, char* buffer, int* needed);
QVEX_EXPORT int ExcUpdateCommand(ExcHandleValue handle, const char* line, int* size);
QVEX_EXPORT int ExcGetCommandChange(ExcHandleValue handle, int capacity, char* buffer, int* needed);
