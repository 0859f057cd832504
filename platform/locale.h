// Locale functions of the stand-in: the user's default locale and the one piece of
// locale information the driver asks for, its country code. Tests choose the
// user's locale.
#pragma once

#include <string>

#include "platform/wintypes.h"

using LCTYPE = DWORD;

enum : LCID {
    LOCALE_USER_DEFAULT = 0x0400,
};
enum : LCTYPE {
    LOCALE_ICOUNTRY = 0x00000005,
};

// GetUserDefaultLCID: the user's locale (0x0409 unless a test set another).
LCID GetUserDefaultLCID();
// GetLocaleInfoW: LOCALE_ICOUNTRY of the user's locale (its LCID or
// LOCALE_USER_DEFAULT) into `data`; answers the characters written with the
// terminator, or with `size` 0 the size needed. 0 with ERROR_INSUFFICIENT_BUFFER
// when it does not fit, ERROR_INVALID_FLAGS for another type and
// ERROR_INVALID_PARAMETER for another locale or a missing buffer.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

// Sets the user's locale and its country code text (e.g. 0x0407 and "49").
void QvexSetUserLocale(LCID locale, const std::u16string& countryCode);
// Back to English (United States): 0x0409, country "1".
void QvexResetLocale();
