// The display text of a setting value, as the settings summary and the tooltips
// show it: a choice's string, on/off, a number or length in the user's unit with
// the item's unit text, or the setting's own text.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

struct ValueTextRow {
    WORD value;
    WORD stringId;
};

constexpr int kValueTextRowCount = 5;

// The value-to-text rows, ended by a zero row.
const ValueTextRow* GetValueTextTable();
// The string id a choice value shows: the value mapped through the table.
DWORD MapValueToStringId(DWORD value);
// The text of the setting bound to symbol key `key` into `buffer` (`length`
// characters, always terminated); answers the buffer.
WCHAR* FormatSettingValueText(SettingsContext* ctx, WORD key, WCHAR* buffer, int length);
// 1 when the setting of symbol key `key` has a value text a user reads: the printer's
// description has an item for it, or it is a text or one of the stamp's names. A
// setting the description lacks is one the printer does not have; its stored value
// would only show as a bare number.
BOOL HasSettingValueText(SettingsContext* ctx, WORD key);
// The overall colour adjustment whose value per-object setting `id` holds for one kind
// of object (qdmBrightness for wdmBrightnessText), or 0 for any other setting.
WORD GetOverallColourSetting(WORD id);
// 1 when `id` is an overall colour adjustment that is also kept per object.
BOOL IsOverallColourSetting(WORD id);
