// The resource strings of the printer-interface library: the language-independent
// common resource library beside the model's resource library, the completion of
// loaded strings with the current settings, and the three text rows handed to the
// graphics library by driver escape at the start of a document.
#pragma once

#include "core/settings/escape_text_rows.h"
#include "platform/winuser.h"

struct SettingsContext;

// The escape that carries the text rows to the graphics library.
inline constexpr INT kSetOptionTextsEscape = 122;
// Rows of the escape text table before its zero row.
inline constexpr int kEscapeTextRowCount = 3;

// The common resource library of the driver, loaded on first use and kept in the
// context; null when it cannot be loaded (the next call tries again).
HMODULE GetCommonResourceModule(SettingsContext* ctx);

// Completes or replaces the text in `text` (`capacity` characters) by the
// completion rule of string `id`: the step LoadMessageText runs when asked to
// complete. A string without a rule keeps its text.
void AppendStringSuffix(SettingsContext* ctx, UINT id, WCHAR* text, int capacity);

// The escape text table's constant rows: three option codes with their string ids,
// then the zero row.
const EscapeTextRow* GetUiStringEscapeTable();

// Sends the three escape text rows, their texts loaded from the library named after
// the printer's help file, to device context `dc` by driver escape; the escape goes
// even when the library is missing (the texts are then empty).
void SendEscapeTextRows(HANDLE printer, HDC dc);
// Loads string `id` of the library named after the printer's help file into
// `destination` (`capacity` characters, emptied first), loading the library into
// *module when it is null. The characters loaded; 0 when the library is missing.
int LoadEscapeRowText(HANDLE printer, HMODULE* module, UINT id, WCHAR* destination, int capacity);
// Loads the library named after the printer's help file into *module when it is
// null: the driver folder's library with the value's file name and the extension
// "dll". Answers *module; null when it cannot be loaded.
HMODULE LoadHelpNamedResourceLibrary(HANDLE printer, HMODULE* module);
// The last path component of printer-data value `value` (after the last backslash or
// slash), or null when it could lead out of the driver folder or names no file:
// empty, "." or "..", or holding a drive colon.
const WCHAR* SafeHelpFileName(const WCHAR* value);
