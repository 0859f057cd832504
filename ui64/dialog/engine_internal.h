// Helpers shared by the files of the dialog engine and by nothing else.
#pragma once

#include "core/settings/control_fields.h"
#include "platform/winuser.h"
#include "ui64/features/preset_slots.h"

struct SettingsContext;
struct DialogPage;

struct DialogControlRow;

// A control hidden by its item's disable rule (state bits 0-1 equal to 1).
inline bool IsControlHidden(const DialogControlRow* control) {
    return (GetControlState(control) & kControlUsabilityMask) == 1;
}
