// Presets by slot on the dialog side: a preset is applied with its name and comment and
// the stamp it names, stored with them, given a file of its own in the preset folder,
// protected by its "Readonly" mark, overlaid by its locked companion, and rewritten in
// the current format. The list entries and the cache are the core's.

#include "ui64/features/preset_slots.h"

#include <algorithm>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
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
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "ui64/base/interface_paths.h"
#include "ui64/features/list_save_targets.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/messages/message_boxes.h"

namespace qvexui {

namespace {

constexpr WORD kMessagePresetReplaced = 10023;
constexpr WORD kMessageCannotWrite = 10024;
// A preset is read as a whole load that is not the plain one, so that a file that does
// not fit is told by the fallback's message and not by the reader's.
constexpr DWORD kPresetImportFlags = kQstNotPlain | kQstPresets;
constexpr DWORD kPresetExportFlags = kQstPresets;
// The first preset, standing in for a file that does not fit, is read as a plain load.
constexpr DWORD kFallbackImportFlags = kQstPresets;
// The ANSI settings of a preset's name and comment, terminator included.
constexpr int kPresetNameBytes = 37;
constexpr int kPresetCommentBytes = 513;
// The "Readonly" text of a preset file is kept with this limit.
constexpr int kReadonlyLength = 16;

bool HasSettings(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->settings != nullptr;
}

bool IsSlot(int index) { return index >= 0 && index < kPresetCacheSlots; }

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// Stores `text` as ANSI into the 8-bit text setting `id` of `bytes` bytes, cut at a
// character boundary so that the terminator stays inside the field: a longer name from
// the INI must not run into the setting behind it.
void StoreAnsiSetting(SettingsContext* ctx, WORD id, const WCHAR* text, int bytes) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return;
    char ansi[kPresetCommentBytes] = {};
    // Every character takes at least one byte: no more than bytes - 1 can fit.
    int count = std::min(wtext::Length(text), bytes - 1);
    while (count > 0) {
        const int needed = WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
        if (needed > 0 && needed <= bytes - 1) break;
        --count;
        if (count > 0 && IsHighSurrogate(text[count - 1])) --count;
    }
    if (count > 0) WideCharToMultiByte(CP_ACP, 0, text, count, ansi, bytes - 1, nullptr, nullptr);
    WriteFieldText(ctx, field, ansi);
}

// The list entry's name and comment into wdmPresetName and wdmPresetComment.
void TakeNameAndComment(SettingsContext* ctx, const WCHAR* key) {
    WCHAR text[kPresetTextLength];
    ReadListEntry(ctx, key, kNameSuffix, text, kPresetTextLength);
    StoreAnsiSetting(ctx, kId_wdmPresetName, text, kPresetNameBytes);
    ReadListEntry(ctx, key, kCommentSuffix, text, kPresetTextLength);
    StoreAnsiSetting(ctx, kId_wdmPresetComment, text, kPresetCommentBytes);
}

// A preset names its stamp by number: it must be one the printer still has, and the
// stamp's own values come with it.
void CheckPresetStamp(SettingsContext* ctx) {
    const DWORD stamp = GetFieldOptionValueById(ctx, kId_qdmWmID);
    const int count = GetStampCount(ctx);
    if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && stamp < static_cast<DWORD>(count)) {
        const DWORD kind = GetFieldOptionValueById(ctx, kId_qdmWmKind);
        if (kind >= 1 && kind <= 3) {
            LoadStamp(ctx, static_cast<int>(stamp));
            SetFieldOptionValueById(ctx, kId_qdmWmID, stamp);
        }
        return;
    }
    SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
    SetFieldOptionValueById(ctx, kId_qdmWmID, 0);
}

// The wide text of setting `id`, as a list entry's name or comment holds it.
void WideFromSetting(SettingsContext* ctx, WORD id, WCHAR* text) {
    text[0] = 0;
    GetFieldText(ctx, FindFieldDescriptor(ctx, id), text);
}

// 1 when a preset save may write `path`: a file the lists may write, and not a
// shipped list file ("qsr"), which a preset never overwrites.
int IsPresetSaveTarget(SettingsContext* ctx, const WCHAR* path) {
    const int length = wtext::Length(path);
    if (length >= 3 && (path[length - 1] == u'r' || path[length - 1] == u'R')) return 0;
    return IsListSaveTargetAllowed(ctx, path);
}

// Reads the path of `key`; 0 for an empty entry, -1 (the user told) for a path the
// preset may not write, 1 when it may be written.
int ReadSavePath(SettingsContext* ctx, const WCHAR* key, WCHAR* path) {
    ReadListEntry(ctx, key, nullptr, path, kPresetPathLength);
    if (path[0] == 0) return 0;
    if (IsPresetSaveTarget(ctx, path)) return 1;
    ShowWarningBox(ctx, nullptr, kMessageCannotWrite);
    return -1;
}

// Exports the settings into the file of `key` when the preset may write it; false
// (nothing written) for an empty entry or a refused path. *written: the export's result.
bool ExportPresetFile(SettingsContext* ctx, const WCHAR* key, int* written) {
    if (!HasSettings(ctx) || key == nullptr) return false;
    WCHAR path[kPresetPathLength];
    if (ReadSavePath(ctx, key, path) <= 0) return false;
    *written = ExportSettingsFile(ctx->printer, path, kPresetExportFlags, ctx);
    return true;
}

}  // namespace

void StorePresetNameAndComment(SettingsContext* ctx, const WCHAR* name, const WCHAR* comment) {
    StoreAnsiSetting(ctx, kId_wdmPresetName, name, kPresetNameBytes);
    StoreAnsiSetting(ctx, kId_wdmPresetComment, comment, kPresetCommentBytes);
}

BYTE* GetPresetNameBuffer(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return nullptr;
    return GetFieldAddress(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName));
}

BYTE* GetPresetCommentBuffer(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return nullptr;
    return GetFieldAddress(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment));
}

void ApplyPresetByKey(SettingsContext* ctx, const WCHAR* key) {
    if (!HasSettings(ctx) || key == nullptr) return;
    if (UpdatePresetCache(ctx, key, kPresetCacheRestore) != 0) return;
    WCHAR first[kUserListKeyLength];
    FormatPresetKey(first, 0, kPresetKeyPath);
    WCHAR path[kPresetPathLength];
    ReadListEntry(ctx, key, nullptr, path, kPresetPathLength);
    SetLastFileStatus(ctx, 0);
    if (path[0] == 0) ReadListEntry(ctx, first, nullptr, path, kPresetPathLength);
    ImportSettingsFile(ctx->printer, path, kPresetImportFlags, ctx);
    bool replaced = false;
    if (GetLastFileStatus(ctx) != 0) {
        // A file of another driver version, machine or language leaves its slot; the
        // first preset stands in for it. A damaged file keeps its slot, so that the
        // entry still names it once the file is mended.
        replaced = true;
        if (GetLastFileStatus(ctx) != kFileStatusDamaged) WriteListEntry(ctx, key, nullptr, u"");
        SetLastFileStatus(ctx, 0);
        ReadListEntry(ctx, first, nullptr, path, kPresetPathLength);
        ImportSettingsFile(ctx->printer, path, kFallbackImportFlags, ctx);
    }
    TakeNameAndComment(ctx, key);
    CheckPresetStamp(ctx);
    UpdatePresetCache(ctx, key, kPresetCacheStore);
    if (replaced) ShowWarningBox(ctx, nullptr, kMessagePresetReplaced);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
}

void ApplyPresetByIndex(SettingsContext* ctx, int index) {
    if (!HasSettings(ctx)) return;
    if (IsSlot(index)) {
        WCHAR key[kUserListKeyLength];
        ApplyPresetByKey(ctx, FormatPresetKey(key, index, kPresetKeyPath));
        return;
    }
    StoreAnsiSetting(ctx, kId_wdmPresetName, u"", kPresetNameBytes);
    StoreAnsiSetting(ctx, kId_wdmPresetComment, u"", kPresetCommentBytes);
}

int SavePresetByKey(SettingsContext* ctx, const WCHAR* key) {
    int written = 0;
    if (!ExportPresetFile(ctx, key, &written)) return 0;
    WCHAR text[kPresetTextLength];
    WideFromSetting(ctx, kId_wdmPresetName, text);
    WriteListEntry(ctx, key, kNameSuffix, text);
    WideFromSetting(ctx, kId_wdmPresetComment, text);
    WriteListEntry(ctx, key, kCommentSuffix, text);
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    return written;
}

int SavePresetByIndex(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    return SavePresetByKey(ctx, FormatPresetKey(key, index, kPresetKeyPath));
}

int SavePresetFileByKey(SettingsContext* ctx, const WCHAR* key) {
    int written = 0;
    if (!ExportPresetFile(ctx, key, &written)) return 0;
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    return written;
}

int SavePresetFileByIndex(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    return SavePresetFileByKey(ctx, FormatPresetKey(key, index, kPresetKeyPath));
}

int IsPresetFileWritable(SettingsContext* ctx, const WCHAR* file) {
    if (ctx == nullptr || ctx->working == nullptr || file == nullptr || file[0] == 0) return 1;
    return ReadIniInt(GetPrinterSectionName(ctx), kReadonlyKey, 0, file) == 1 ? 0 : 1;
}

int IsPresetWritableByIndex(SettingsContext* ctx, int index) {
    if (ctx == nullptr || ctx->working == nullptr || !IsSlot(index)) return 0;
    WCHAR key[kUserListKeyLength];
    WCHAR path[kPresetPathLength];
    ReadListEntry(ctx, FormatPresetKey(key, index, kPresetKeyPath), nullptr, path, kPresetPathLength);
    if (path[0] == 0) return 1;
    // A shipped list file gets a file of its own before it is written.
    const int length = wtext::Length(path);
    const bool shipped = length >= 3 && (path[length - 1] == u'r' || path[length - 1] == u'R');
    if (!shipped && !IsListSaveTargetAllowed(ctx, path)) return 0;
    return IsPresetFileWritable(ctx, path);
}

int MakeNewPresetFileName(SettingsContext* ctx, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WCHAR folder[MAX_PATH];
    if (GetPresetFolder(folder, MAX_PATH, ctx) <= 0) return 0;
    for (int i = 0; i < kPresetFileNumbers; ++i) {
        WCHAR name[16] = u"\\user";
        WCHAR digits[8];
        wtext::FormatDecimal(digits, 8, static_cast<ULONGLONG>(i + 10000));
        wtext::Append(name, 16, digits + 1);  // four digits with their leading zeros
        wtext::Append(name, 16, u".qst");
        if (!wtext::Copy(buffer, kPresetTextLength, folder) || !wtext::Append(buffer, kPresetTextLength, name)) break;
        if (ReadIniInt(GetPrinterSectionName(ctx), kQstMachineKey, 0, buffer) == 0) return 1;
    }
    // Every number is taken: no file of another preset may be overwritten.
    buffer[0] = 0;
    ShowWarningBox(ctx, nullptr, kMessageCannotWrite);
    return 0;
}

int AssignPresetFileName(SettingsContext* ctx, int index) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WCHAR key[kUserListKeyLength];
    FormatPresetKey(key, index, kPresetKeyPath);
    WCHAR path[kPresetTextLength];
    ReadListEntry(ctx, key, nullptr, path, kPresetTextLength);
    if (path[0] == 0 && MakeNewPresetFileName(ctx, path)) WriteListEntry(ctx, key, nullptr, path);
    const int length = wtext::Length(path);
    if (length >= 3 && (path[length - 1] == u'r' || path[length - 1] == u'R')) {
        if (!MakeNewPresetFileName(ctx, path)) return 0;
        WriteListEntry(ctx, key, nullptr, path);
    }
    return path[0] != 0 ? 1 : 0;
}

void ApplyPresetLockCompanion(SettingsContext* ctx, int index) {
    if (!HasSettings(ctx) || !IsSlot(index)) return;
    WCHAR key[kUserListKeyLength];
    FormatPresetKey(key, index, kPresetKeyPath);
    WCHAR path[kPresetPathLength];
    ReadListEntry(ctx, key, nullptr, path, kPresetPathLength);
    SetLastFileStatus(ctx, 0);
    if (path[0] == 0) return;
    WCHAR name[MAX_PATH];
    WCHAR companion[MAX_PATH];
    if (!MakeQsdFileName(name, MAX_PATH, FindFileBaseName(path))) return;
    MakeDataFolderPath(companion, MAX_PATH, name, ctx);
    if (companion[0] == 0 || GetFileAttributesW(companion) == INVALID_FILE_ATTRIBUTES) return;
    if (UpdatePresetCache(ctx, key, kPresetCacheRestore) != 0) return;
    {
        ListSectionSwap section(ctx, GetLanguageSection(ctx));
        ImportSettingsFile(ctx->printer, companion, kPresetImportFlags, ctx);
    }
    TakeNameAndComment(ctx, key);
    CheckPresetStamp(ctx);
    UpdatePresetCache(ctx, key, kPresetCacheStore);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
}

void RewriteAllPresets(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return;
    PushSettingsSnapshot(ctx);
    const int count = GetPresetCount(ctx);
    for (int n = 0; n < count; ++n) {
        WCHAR key[kUserListKeyLength];
        WCHAR path[kPresetPathLength];
        ReadListEntry(ctx, FormatPresetKey(key, n, kPresetKeyPath), nullptr, path, kPresetPathLength);
        WCHAR readonly[kReadonlyLength] = {};
        if (path[0] != 0)
            ReadIniString(GetPrinterSectionName(ctx), kReadonlyKey, u"", readonly, kReadonlyLength, path);
        ApplyPresetLockCompanion(ctx, n);
        qvexui::ApplyPresetByIndex(ctx, n);
        SavePresetByIndex(ctx, n);
        // The export rewrites the section: the protection the file had stays.
        if (readonly[0] != 0 && path[0] != 0 && IsPresetSaveTarget(ctx, path))
            WriteIniString(GetPrinterSectionName(ctx), kReadonlyKey, readonly, path);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

void GetPrinterNameForSection(HANDLE printer, WCHAR* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = 0;
    GetPrinterNameByHandle(printer, buffer, size);
}

}  // namespace qvexui
