// Stamps on the dialog side. The stamp sections of the user INI are the core's; a
// deletion moves the later stamps down through them, and the default stamps of the
// driver INI or of a settings package are read from their own sections through the
// section swap every transfer of another section uses.

#include "ui64/features/stamp_lists.h"

#include <algorithm>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "ui64/intake/settings_file_import.h"

namespace qvexui {

namespace {

bool HasSettings(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->settings != nullptr;
}

}  // namespace

void DeleteStamp(SettingsContext* ctx, int index) {
    if (!HasSettings(ctx)) return;
    const int count = GetStampCount(ctx);
    if (index < 0 || index >= count) return;
    PushSettingsSnapshot(ctx);
    SetStampCount(ctx, 0);
    for (int k = index + 1; k < count; ++k) {
        LoadStamp(ctx, k);
        SaveStamp(ctx, k - 1);
    }
    PopSettingsSnapshot(ctx, TRUE);
    SetStampCount(ctx, count - 1);
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
}

void RewriteAllStamps(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return;
    PushSettingsSnapshot(ctx);
    const int count = GetStampCount(ctx);
    for (int n = 0; n < count; ++n) {
        LoadStamp(ctx, n);
        SaveStamp(ctx, n);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

int ReadPackageStampCount(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    return ReadStoredEntryCount(GetDriverIniPath(ctx), GetLanguageSection(ctx), kStampCountKey, kMaxStampCount);
}

void LoadPackageStamp(SettingsContext* ctx, int index) {
    if (!HasSettings(ctx)) return;
    WCHAR section[kEntrySectionLength];
    FormatStampSection(section, index, ctx);
    // The path lives in the context's buffer, which the import may use again.
    WCHAR ini[MAX_PATH];
    wtext::CopyCut(ini, MAX_PATH, GetDriverIniPath(ctx));
    ImportSectionFromFile(ini, section, ctx);
}

int TakePackageStampsIntoEmptyList(SettingsContext* ctx) {
    if (!HasSettings(ctx) || GetStampCount(ctx) > 0) return 0;
    const int count = ReadPackageStampCount(ctx);
    if (count <= 0) return 0;
    PushSettingsSnapshot(ctx);
    for (int index = 0; index < count; ++index) {
        LoadPackageStamp(ctx, index);
        SaveStamp(ctx, index);
    }
    PopSettingsSnapshot(ctx, TRUE);
    SetStampCount(ctx, count);
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    return count;
}

int ReadStampCountFromFile(const WCHAR* file, const WCHAR* section) {
    if (file == nullptr || section == nullptr) return 0;
    return ReadStoredEntryCount(file, section, kStampCountKey, kMaxStampCount);
}

int ImportSectionFromFile(const WCHAR* file, const WCHAR* section, SettingsContext* ctx) {
    if (!HasSettings(ctx) || file == nullptr || section == nullptr) return 0;
    ListSectionSwap swap(ctx, section);
    return ImportSettingsFile(ctx->printer, file, kQstStamp, ctx);
}

void LoadStampFromFile(const WCHAR* file, int index, SettingsContext* ctx) {
    if (!HasSettings(ctx)) return;
    WCHAR section[kEntrySectionLength];
    ImportSectionFromFile(file, FormatStampSection(section, index, ctx), ctx);
}

}  // namespace qvexui
