// Calls of the rule engine into other parts of the core: the feature modules'
// condition items, the N-up kinds of the default table, the user paper rows and the
// model defaults. Each is defined by the part that owns it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The value of a feature module's condition item (ids 1347-1506; advanced_module.cpp).
DWORD EvalModuleConditionItem(SettingsContext* ctx, WORD id);
// The N-up kind (qdmNUPPOSTKind value) of an N-up type, through the test hook when one
// is set.
DWORD GetNupKindForNupType(DWORD nupType);

// User paper rows (defined in core/store/user_paper_rows.cpp). The number of rows, 12.
int GetPaperSlotCount(SettingsContext* ctx);
// The paper code of row `slot`; 0 for a row outside the 12.
DWORD GetPaperCodeOfSlot(SettingsContext* ctx, int slot);
// The row that holds paper code `code`; 0 also when no row holds it.
int GetSlotOfPaperCode(SettingsContext* ctx, DWORD code);
// Fills row 10 (custom paper size) or 11 (custom print size) from the settings.
void FillCustomSizePaperRow(SettingsContext* ctx, int slot);
// Width and length of row `slot` in 1/1200 inch; 0 when the row is not there.
int GetPaperRowSize(SettingsContext* ctx, int slot, DWORD* width, DWORD* length);
// Loads the stored user size of row `slot` into the size work fields (LoadFreeSize).
void LoadUserSizeOfSlot(SettingsContext* ctx, int slot);
// Writes the field's model default into it.
void ResetFieldToModelDefault(SettingsContext* ctx, WORD id);

// Test hooks: module condition items and N-up kinds answer through `answer` from now
// on; null restores the modules' and the default table's own answers.
void QvexUseModuleConditionItems(DWORD (*answer)(SettingsContext* ctx, WORD id));
void QvexUseNupKinds(DWORD (*answer)(DWORD nupType));
