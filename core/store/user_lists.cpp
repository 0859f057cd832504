// User lists: presets, quality lists, stamps and user paper sizes. Until the lists
// are built, only the stamp count is read; every load and store leaves the settings
// and the user INI as they are.

#include "core/store/user_lists.h"

#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"

namespace {
inline constexpr WCHAR kStampCountKey[] = u"StampCount";
}  // namespace

int GetStampCount(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    return ReadIniInt(CacheSettingsLanguageCode(ctx), kStampCountKey, 0, GetUserIniPath(ctx));
}

void LoadStamp(SettingsContext* /*ctx*/, int /*index*/) {}
void SaveStamp(SettingsContext* /*ctx*/, int /*index*/) {}
void ReloadCurrentStamp(SettingsContext* /*ctx*/) {}
void LoadFreeSize(SettingsContext* /*ctx*/, int /*index*/) {}
void SaveFreeSize(SettingsContext* /*ctx*/, int /*index*/) {}
void LoadSourceFreeSize(SettingsContext* /*ctx*/, int /*index*/) {}
void StoreFreeSizeFieldsInPaperRow(SettingsContext* /*ctx*/, int /*row*/) {}
void StoreSourceSizeFieldsInPaperRow(SettingsContext* /*ctx*/, int /*row*/) {}
void CopyPaperRowToFreeSizeFields(SettingsContext* /*ctx*/, int /*row*/) {}
