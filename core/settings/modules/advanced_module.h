// Advanced-page module (row 9 of the feature-module table): it clamps the adjustment
// settings, copies the copies into the separation cycle, answers the device-
// configuration, resolution-list, paper and dialog questions of the core and the
// dialog engine, and computes the feature modules' condition items for the rule engine.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Brings setting `id`'s signed 16-bit value into its AdjustRangeTable range for the
// display unit; a setting without a row is left alone.
void ClampAdjustItem(SettingsContext* ctx, WORD id);
// qdmSeparationSheetCycle = dmCopies when dmCopies is above 0.
void CopyCopiesToSeparationCycle(SettingsContext* ctx);
// True for the text settings whose INI key is told apart from an empty text when
// missing (qdmCopyProtectChar, wdmAuthenticationUserName).
bool IsPresenceCheckedTextItem(WORD id);

// The value of a feature module's condition item (ids 1347-1506), which the rule
// engine's condition evaluator asks for.
DWORD EvalModuleConditionItem(SettingsContext* ctx, WORD id);
// Test hook: module condition items answer through `answer` from now on; null
// restores the modules' own answers.
void QvexUseModuleConditionItems(DWORD (*answer)(SettingsContext* ctx, WORD id));
