// Settings snapshots: operations that try settings out and go back (reading a quality
// list's companion values, loading user paper slots through the work fields, applying
// a change to look at its consequences) push the whole settings buffer on a stack of
// three levels in the working record and pop it again, restoring or keeping the
// change. Also the copy of the descriptor flags that a load changes, and three small
// per-context queries.
#pragma once

#include "core/settings/field_catalogue.h"
#include "platform/wintypes.h"

struct SettingsContext;

constexpr int kSnapshotLevels = 3;

// Slot 2 = slot 1, slot 1 = slot 0, slot 0 = the current settings and PendingUpdateWord
// (a fourth level drops the oldest); then event 26. Nothing without settings.
void PushSettingsSnapshot(SettingsContext* ctx);
// With restore: the settings and PendingUpdateWord go back to slot 0, the settings-
// changed flag and every descriptor's write state are cleared, and event 27 is raised.
// Without: the settings stay as they are. Either way a tracked font-table block that
// is no longer wanted is freed (never one the settings or a pushed level still name),
// and the levels move up one. A pop with nothing pushed does nothing.
void PopSettingsSnapshot(SettingsContext* ctx, BOOL restore);

// The context's descriptor table header and a separate copy of its rows.
struct FieldTableState {
    FieldCatalogue header;
    FieldDescriptor* rows;  // null when the copy could not be allocated
};
// A copy of the context's descriptor rows; null when even the header cannot be had,
// a state without rows when only the row copy failed. Freed by RestoreFieldTableState.
FieldTableState* SaveFieldTableState(const SettingsContext* ctx);
// Writes the copied rows back (nothing for a state without rows) and frees the state.
void RestoreFieldTableState(SettingsContext* ctx, FieldTableState* state);

// Whether any bit of `mask` is set in the context's model-variant word.
BOOL TestModelVariantFlag(const SettingsContext* ctx, DWORD mask);
// Whether printer-information function n (0-31) is supported: the bit setting
// wdmPrnInfoFuncSupport<n>. FALSE for any other n.
BOOL IsPrnInfoFuncSupported(const SettingsContext* ctx, int n);
// The default font face into `buffer` (`capacity` characters, terminated, cut to fit):
// the Japanese Gothic face when the resource library's file name has "JP" (either
// case) just before its extension, else "Arial". Answers `buffer`.
WCHAR* GetDefaultFontFace(const SettingsContext* ctx, WCHAR* buffer, int capacity);
