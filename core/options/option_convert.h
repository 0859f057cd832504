// Value conversions of the option keywords: a setting value to its keyword text and
// back, either through the keyword's own value rows or through the model
// description's item of the setting (option names, on/off texts, numeric factors,
// quoted strings).
#pragma once

#include "core/settings/option_keywords.h"
#include "platform/wintypes.h"

struct SettingsContext;

// What a command-base handle holds of its items (index = item id, below 747): whether
// each is set and its value. Callers without a handle pass null, and then no row is
// refused for a conflicting item.
struct OptionHandleItems {
    const BYTE* isSet;
    const DWORD* values;
};
constexpr int kOptionHandleItemCount = 747;

// Every formatter answers the bytes its text takes with the NUL, copying only when
// `capacity` is at least that; 0 means no text.

// Text to value through the item node of setting `item` (variant `variant`) for value
// kind `kind` (list, on/off, number); 0 when there is no node or no match. A number
// is scaled by the item's factor; a result of 0 from a non-zero text becomes 1, and a
// factor or resolution of 0 gives 0.
DWORD ParseNodeValue(SettingsContext* ctx, ULONGLONG item, ULONGLONG variant, ULONGLONG kind, LPCSTR text);
// Value to text through the item node: a list option's name, the on or off text, the
// scaled number ("0" without a numeric record, no text when a factor or the
// resolution is 0), or the setting's own text in double quotes (no text when empty).
DWORD FormatNodeValue(SettingsContext* ctx, ULONGLONG item, ULONGLONG variant, ULONGLONG kind, ULONGLONG value,
                      DWORD capacity, char* destination);
// The same with the item's node (FindKeywordItemNode's answer, a model offset) found
// already, for a caller that formats one item many times; no text for node 0.
DWORD FormatItemNodeValue(SettingsContext* ctx, DWORD node, ULONGLONG item, ULONGLONG kind, ULONGLONG value,
                          DWORD capacity, char* destination);

// Text to value through the row's value rows (list, on/off) or its numeric range.
LONG ParseTableValue(const OptionKeyword* row, LPCSTR text);
// Value to text through the row's value rows (FormatTableListValue) or its numeric
// range; with a handle, a keyword dependency that conflicts with it gives no text.
DWORD FormatTableValue(const OptionHandleItems* handle, const OptionKeyword* row, ULONGLONG value, DWORD capacity,
                       char* destination, int wantKeyword);
// The text of the first value row that has the value or is the "function off" row,
// skipping rows whose assignments conflict with the handle; with `wantKeyword` the
// row's keyword name instead.
DWORD FormatTableListValue(const OptionHandleItems* handle, const OptionKeyword* row, ULONGLONG value,
                           DWORD capacity, char* destination, int wantKeyword);
