// Wide formatting of the stand-in's user library: wsprintfW with the conversions
// the driver passes, bounded as Windows bounds it.
#pragma once

#include "platform/wintypes.h"

// wsprintfW: formats into `buffer` and answers the number of characters written,
// terminator not counted. Conversions: "%ws" and "%s" (wide texts, null written
// as "(null)"), "%d"/"%i", "%u", "%x"/"%X" and "%%", each with an optional '-' or
// '0' flag and a width; "%ld"-style size letters are accepted. Never writes more
// than 1,024 characters with the terminator, as Windows.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
