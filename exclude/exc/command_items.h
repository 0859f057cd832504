// The items of a command-base handle and how one command line writes them. Items up
// to 745 mirror settings of the handle's context; the punch-hole and booklet kinds
// live only in the handle and combine with the punch and binding values, which carry
// the kind and the position in one number.
#pragma once

#include "core/settings/option_keywords.h"
#include "exclude/exc/exc_frame.h"
#include "platform/wintypes.h"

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
