// The font lists of the settings record as the interface library's dialogs see
// them: device fonts and option fonts as one list, and the font-substitution table
// that the substitution dialog replaces and searches.
#pragma once

#include "core/store/font_lists.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Device-font count plus option-font count.
int GetDeviceFontCount(const SettingsContext* ctx);
// The index-th name, device fonts first, then option fonts; "" past the end.
const WCHAR* GetDeviceFontName(const SettingsContext* ctx, int index);
// Replaces the substitution table by a copy of `count` rows, freeing the one the
// record held; rows null loads the stored table again. 1, or 0 when the copy
// cannot be made.
int SetFontSubstitutionTable(SettingsContext* ctx, int count, const FontSubstitutionRow* rows);
// The device font of the first row whose face equals `face` exactly; the first
// device font when none does.
const WCHAR* FindFontSubstitute(const SettingsContext* ctx, const WCHAR* face);
