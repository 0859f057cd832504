// Where the user lists may write. A list entry is a path kept in a user settings INI
// that other users may change, and a save runs with the rights of whoever saves, so a
// save writes only into a file of the preset folder or into a settings file this
// driver wrote before; any other path is refused.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// 1 when a list save may write `path`: a file directly in the preset folder, the
// shared settings data folder or the per-user data folder, or an existing file whose
// printer section carries "QstMachine". 0 for anything else, an empty path included.
int IsListSaveTargetAllowed(SettingsContext* ctx, const WCHAR* path);
// Reads key `key` (with `suffix` appended when given) of the printer's list section of
// the user INI into `buffer` (`capacity` characters); the characters read.
DWORD ReadListEntry(SettingsContext* ctx, const WCHAR* key, const WCHAR* suffix, WCHAR* buffer, DWORD capacity);
// Writes key `key` (with `suffix` appended when given) of the printer's list section.
void WriteListEntry(SettingsContext* ctx, const WCHAR* key, const WCHAR* suffix, const WCHAR* value);

}  // namespace qvexui
