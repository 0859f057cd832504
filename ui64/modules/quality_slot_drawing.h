// The painting of the user quality list on the print-quality page: each entry is a
// slot's picture and the name stored in the slot's settings file.
#pragma once

#include "platform/wingdi.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

namespace qvexui {

// Paints entry `item` of the owner-drawn user quality list; entries without data
// are left empty.
void DrawQualitySlotItem(SettingsContext* ctx, DialogPage* page, DialogControlRow* control,
                         const DRAWITEMSTRUCT* item);

}  // namespace qvexui
