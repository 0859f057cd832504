// The painting of the user quality list on the print-quality page: each entry is a
// slot's picture and the name stored in the slot's settings file, or a text that
// says the slot is not registered yet.
#pragma once

#include "platform/wingdi.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

namespace qvexui {

// The label of user setting slot `slot` (0-7): the name stored with it, or, for a
// slot that holds none, the text that says it is not registered yet.
void GetQualitySlotLabel(SettingsContext* ctx, int slot, WCHAR* label, int capacity);

// Paints entry `item` of the owner-drawn user quality list; entries without data
// are left empty.
void DrawQualitySlotItem(SettingsContext* ctx, DialogPage* page, DialogControlRow* control,
                         const DRAWITEMSTRUCT* item);

}  // namespace qvexui
