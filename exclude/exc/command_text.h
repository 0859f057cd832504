// The command base as text: the handle's items written back as command lines, the
// forced-feed line that follows the finishing edge, the change list (the lines whose
// value is not what the caller said) and the merge of the effective values into the
// caller's base.
#pragma once

#include "core/model/node_queries.h"
#include "exclude/exc/exc_frame.h"
#include "platform/wintypes.h"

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
