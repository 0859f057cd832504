// The four list builders of the capability answers: the values a setting's status
// takes (with the output-tray rule), their names matched through the model's codes, the
// enabled values, and their names through the setting's value map.
#pragma once

#include <climits>

#include "core/options/capability_getters.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The values a program may set for `setting` through its status, as 32-bit entries
// (may be null): the command base's values and the model's own values the
// vocabulary has no word for, each that the status takes on this printer with its
// installed units; for the output tray a leading 0, and only that 0 when fewer than
// two trays remain. The count, 0 for none, -1 on failure.
int ListOptionCapsValues(SettingsContext* ctx, DWORD id, DWORD* values, WORD setting);
// Whether the status of `setting` takes `value` on this printer with its installed
// units and its settings as they are (a switched function tried switched on), the
// test each value of ListOptionCapsValues passes.
bool IsCapsValueTaken(SettingsContext* ctx, WORD setting, DWORD value);
// The names of the same values, ANSI entries of `width` bytes: each value's name is
// the one the name getter gives at the position where the code getter gives the
// value; a value the model does not name gets message 204. The count, or -1.
int ListOptionCapsNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, CodeListGetter codes,
                        NameListGetter texts);
// The setting's enabled values (ListEnabledFieldValues).
int ListEnabledCapsValues(SettingsContext* ctx, DWORD id, DWORD* values, WORD setting);
// The names of the setting's enabled values through its value map: mode 1 the text
// of the value's option message, mode 0 the text the option key table gives it. The
// count, or -1. Only the first `named` entries are written: a name can cost a load of
// what it names, and a caller that keeps only the leading entries need not pay for
// the others.
int ListValueMapNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, int mode,
                      int named = INT_MAX);

// 1 for every id: every capability and status call opens the printer.
int IsPrinterNeededForId(DWORD id);

// One row of the option key table: an option key and the message that names it.
struct OptionKeyText {
    WORD key;
    WORD messageId;
};
static_assert(sizeof(OptionKeyText) == 4);
constexpr int kOptionKeyTextCount = 57;  // rows before the ending key 0
extern const OptionKeyText kOptionKeyTextTable[kOptionKeyTextCount + 1];
