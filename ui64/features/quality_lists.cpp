// The quality list on the dialog side. The list keys and the loads are the core's;
// this library adds the entries' display names: the list's own "Name" key, written
// whenever an entry is stored, and the "qualityname" of the entry's companion.

#include "ui64/features/quality_lists.h"

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "ui64/features/list_save_targets.h"
#include "ui64/features/preset_slots.h"

namespace qvexui {

namespace {

constexpr DWORD kQualityExportFlags = kQstQualityList;
constexpr int kQualityPathLength = 260;
constexpr int kQualityNameLength = 1025;
// The slots the print-quality page and the save dialog offer.
constexpr int kUserSlots = 8;

bool HasContext(const SettingsContext* ctx) { return ctx != nullptr && ctx->working != nullptr; }

// Reads the entry's path; 1 when it names a file the list may write.
int ReadWritablePath(SettingsContext* ctx, const WCHAR* key, WCHAR* path) {
    ReadListEntry(ctx, key, nullptr, path, kQualityPathLength);
    return path[0] != 0 && IsListSaveTargetAllowed(ctx, path) ? 1 : 0;
}

// The entry number a "QualityList%d" key ends in; -1 when it ends in no number.
int EntryNumberOfKey(const WCHAR* key) {
    const int length = wtext::Length(key);
    int start = length;
    while (start > 0 && key[start - 1] >= u'0' && key[start - 1] <= u'9') --start;
    if (start == length || length - start > 4) return -1;
    int number = 0;
    for (int i = start; i < length; ++i) number = number * 10 + (key[i] - u'0');
    return number;
}

// A user slot stored into for the first time has no file yet: it gets a new file of
// its own in the settings folder, and the list grows to take the slot in. Entries
// past the user slots (the current settings' entry) keep the file they are given.
void AssignQualityFile(SettingsContext* ctx, const WCHAR* key) {
    WCHAR path[kQualityPathLength];
    ReadListEntry(ctx, key, nullptr, path, kQualityPathLength);
    if (path[0] != 0) return;
    const int number = EntryNumberOfKey(key);
    // A damaged list is left as it is to be mended: its count reads as 0.
    if (number < 0 || number >= kUserSlots || IsUserListDamaged(ctx, kQualityListKind) ||
        !MakeNewPresetFileName(ctx, path))
        return;
    WriteListEntry(ctx, key, nullptr, path);
    if (GetQualityListCount(ctx) <= number)
        WriteIniInt(GetUserIniPath(ctx), GetPrinterListSection(ctx), number + 1, kQualityCountKey);
}

}  // namespace

WCHAR* FormatQualityListKey(WCHAR* buffer, int index, bool withName) {
    if (buffer == nullptr) return buffer;
    MakeQualityListKey(buffer, index);
    if (withName) wtext::Append(buffer, kUserListKeyLength, kNameSuffix);
    return buffer;
}

void AppendQualityEntry(SettingsContext* ctx, const WCHAR* file, const WCHAR* name) {
    if (!HasContext(ctx)) return;
    if (IsUserListDamaged(ctx, kQualityListKind)) {
        SetLastFileStatus(ctx, kFileStatusDamaged);
        return;
    }
    const int n = GetQualityListCount(ctx);
    WCHAR key[kUserListKeyLength];
    FormatQualityListKey(key, n, false);
    WriteListEntry(ctx, key, nullptr, file);
    WriteListEntry(ctx, key, kNameSuffix, name);
    WriteIniInt(GetUserIniPath(ctx), GetPrinterListSection(ctx), n + 1, kQualityCountKey);
}

void AddNamedQualityEntry(SettingsContext* ctx, const WCHAR* file, const WCHAR* name) {
    AppendQualityEntry(ctx, file, name != nullptr && name[0] != 0 ? name : kNoName);
}

DWORD ReadQualityFileName(const WCHAR* file, const WCHAR* section, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    if (file == nullptr || section == nullptr) return 0;
    return ReadIniString(section, kQualityNameKey, u"", buffer, kQualityPathLength, file);
}

int AcceptAnyDefaultFile(const WCHAR*) { return 1; }

void ResetQualityCount(SettingsContext* ctx) {
    if (!HasContext(ctx)) return;
    if (IsUserListDamaged(ctx, kQualityListKind)) {
        SetLastFileStatus(ctx, kFileStatusDamaged);
        return;
    }
    WriteIniString(GetPrinterListSection(ctx), kQualityCountKey, u"0", GetUserIniPath(ctx));
}

void SaveQualityListEntry(SettingsContext* ctx, const WCHAR* key) {
    if (!HasContext(ctx) || key == nullptr) return;
    AssignQualityFile(ctx, key);
    WCHAR path[kQualityPathLength];
    if (!ReadWritablePath(ctx, key, path)) return;
    ExportSettingsFile(ctx->printer, path, kQualityExportFlags, ctx);
    WCHAR name[kQualityNameLength] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmUserSetName), name);
    WriteListEntry(ctx, key, kNameSuffix, name);
}

int SaveQualityFileByKey(SettingsContext* ctx, const WCHAR* key) {
    if (!HasContext(ctx) || key == nullptr) return 0;
    WCHAR path[kQualityPathLength];
    if (!ReadWritablePath(ctx, key, path)) return 0;
    return ExportSettingsFile(ctx->printer, path, kQualityExportFlags, ctx);
}

int SaveQualityFileByIndex(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    return SaveQualityFileByKey(ctx, FormatQualityListKey(key, index, false));
}

void LoadQualityNameByKey(SettingsContext* ctx, const WCHAR* key) {
    if (!HasContext(ctx) || ctx->settings == nullptr || key == nullptr) return;
    WCHAR path[kQualityPathLength];
    ReadListEntry(ctx, key, nullptr, path, kQualityPathLength);
    WCHAR listFile[MAX_PATH] = {};
    WCHAR companion[MAX_PATH] = {};
    WCHAR name[kQualityPathLength] = {};
    if (path[0] != 0 && MakeQsrFilePath(listFile, path, MAX_PATH, ctx) &&
        MakeQsqFileName(companion, MAX_PATH, listFile))
        ReadQualityFileName(companion, GetLanguageSection(ctx), name);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmUserSetName), name);
}

void LoadQualityNameByIndex(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    LoadQualityNameByKey(ctx, FormatQualityListKey(key, index, false));
}

void RewriteAllQualityLists(SettingsContext* ctx) {
    if (!HasContext(ctx) || ctx->settings == nullptr) return;
    PushSettingsSnapshot(ctx);
    const int count = GetQualityListCount(ctx);
    for (int n = 0; n < count; ++n) {
        LoadQualityCompanion(ctx, n);
        LoadQualityList(ctx, n);
        SaveQualityList(ctx, n);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

}  // namespace qvexui
