// The escape text rows the interface library hands to the graphics library when a
// document starts: three rows whose texts come from the library named after the
// printer's help file, sent to the job's device context by driver escape.
#pragma once

#include "core/settings/escape_text_rows.h"
#include "platform/winuser.h"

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
