// Row 5 of the interface library's module table: the installed-options dialog, whose
// check list of optional units follows the rule table and whose tray list edits each
// installed tray's paper, media, orientation and lock.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct OptionListRule;

// Bits of ApplyRequiredOptions' answer.
enum : int {
    kOptionTraysChanged = 1,   // a unit with the trays flag was turned on
    kOptionRepaintNeeded = 2,  // a unit with the repaint flag was turned on
};

// The dialog hook of the row: dialog 1011's messages, else 0.
int OptionListDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                         LONG_PTR lParam, void* privateData);
// Handles one message of dialog 1011; 1 when it handled it.
int HandleOptionDialogMessage(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                              LONG_PTR lParam);
// Turns on, for every installed unit that needs one of a list of units and has none,
// the first of that list (the second when the first is `toggled`); answers the
// kOption* bits of the units turned on.
int ApplyRequiredOptions(SettingsContext* ctx, const OptionListRule* toggled);
// Toggles the unit of option id `key` with its effects and requirements, as a click
// in the check list does: the kOption* bits of what must be redrawn (the row's own
// flags with those of ApplyRequiredOptions), or -1 when the unit has no rule or its
// lock holds.
int ToggleOptionUnit(SettingsContext* ctx, WORD key);
