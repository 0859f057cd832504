// Stamps on the dialog side: deleting one, rewriting all in the current format, and
// the default stamps a driver package or another settings file brings.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// Deletes stamp `index`: every later stamp moves one place down and "StampCount"
// falls by one; the settings stay as they were. Nothing for an index the printer does
// not have.
void DeleteStamp(SettingsContext* ctx, int index);
// Loads and stores every stamp again; the settings stay as they were.
void RewriteAllStamps(SettingsContext* ctx);
// "StampCount" of the driver INI's language section; 0 when missing.
int ReadPackageStampCount(SettingsContext* ctx);
// Default stamp `index` of the driver INI into the stamp settings; the stamp selection
// is not changed.
void LoadPackageStamp(SettingsContext* ctx, int index);
// A display language whose stamp list was never set up (the user's language changed
// after the printer was set up in another) takes the driver's default stamps of that
// language, as setup gives them; a list that holds stamps is left alone. The number
// of stamps taken.
int TakePackageStampsIntoEmptyList(SettingsContext* ctx);
// "StampCount" of `section` of `file`; 0 when missing.
int ReadStampCountFromFile(const WCHAR* file, const WCHAR* section);
// Imports the stamp members of `section` of `file` into the settings; the import's
// result.
int ImportSectionFromFile(const WCHAR* file, const WCHAR* section, SettingsContext* ctx);
// Stamp `index` ("Stamp" n + language code) of `file` into the stamp settings.
void LoadStampFromFile(const WCHAR* file, int index, SettingsContext* ctx);

}  // namespace qvexui
