// Advanced-page module (row 9 of the feature-module table) and the small rows beside
// it: the stamp module's command (row 1) and the font-substitution module's event
// (row 6). Row 9 clamps the adjustment settings, copies the copies into the
// separation cycle, answers the device-configuration, resolution-list, paper and
// dialog questions of the core and the dialog engine, and computes the feature
// modules' condition items for the rule engine.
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
