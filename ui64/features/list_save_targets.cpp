// Where the user lists may write, and the reads and writes of list entries in the
// printer's section of the user INI that the preset and quality-list services share.

#include "ui64/features/list_save_targets.h"

#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/files.h"

namespace qvexui {

namespace {

// A list key with its suffix: "PresetList15" + "Comment" and the like.
constexpr int kKeyWithSuffixLength = kUserListKeyLength + 16;

// 1 when the folder part of `path` (before its last backslash) is `folder`, compared
// without regard to case, and the name after it is a plain file name.
int IsFileDirectlyIn(const WCHAR* path, const WCHAR* folder, int folderLength) {
    if (folderLength <= 0) return 0;
    const WCHAR* name = FindFileBaseName(path);
    const int length = static_cast<int>(name - path) - 1;
    if (length != folderLength || path[length] != u'\\') return 0;
    for (int i = 0; i < length; ++i)
        if (wtext::Fold(path[i]) != wtext::Fold(folder[i])) return 0;
    // The platform takes '/' as a separator too: a name holding one is not plain.
    for (const WCHAR* c = name; *c != 0; ++c)
        if (*c == u'/') return 0;
    return name[0] != 0 && !wtext::EqualNoCase(name, u".") && !wtext::EqualNoCase(name, u"..");
}

}  // namespace

int IsListSaveTargetAllowed(SettingsContext* ctx, const WCHAR* path) {
    if (ctx == nullptr || ctx->working == nullptr || path == nullptr || !IsDrivePath(path)) return 0;
    WCHAR folder[MAX_PATH];
    if (IsFileDirectlyIn(path, folder, GetPresetFolder(folder, MAX_PATH, ctx))) return 1;
    if (IsFileDirectlyIn(path, folder, GetSettingsDataFolder(folder, MAX_PATH, ctx))) return 1;
    if (IsFileDirectlyIn(path, folder, GetContextUserDataFolder(folder, MAX_PATH, ctx))) return 1;
    // A settings file taken in from elsewhere: one this driver wrote carries the key.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    return ReadIniInt(GetPrinterSectionName(ctx), kQstMachineKey, 0, path) != 0 ? 1 : 0;
}

DWORD ReadListEntry(SettingsContext* ctx, const WCHAR* key, const WCHAR* suffix, WCHAR* buffer, DWORD capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    buffer[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return 0;
    WCHAR full[kKeyWithSuffixLength];
    if (!wtext::Copy(full, kKeyWithSuffixLength, key) ||
        (suffix != nullptr && !wtext::Append(full, kKeyWithSuffixLength, suffix)))
        return 0;
    if (suffix != nullptr) return ReadIniString(GetPrinterListSection(ctx), full, u"", buffer, capacity, GetUserIniPath(ctx));
    // An entry's path longer than any path (a text cut or run together) names no file
    // the list stored: it reads as missing.
    WCHAR path[kUserListTextLength];
    const DWORD length = ReadUserListPath(ctx, full, path);
    if (length >= capacity) return 0;
    wtext::Copy(buffer, static_cast<int>(capacity), path);
    return length;
}

void WriteListEntry(SettingsContext* ctx, const WCHAR* key, const WCHAR* suffix, const WCHAR* value) {
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return;
    WCHAR full[kKeyWithSuffixLength];
    if (!wtext::Copy(full, kKeyWithSuffixLength, key) ||
        (suffix != nullptr && !wtext::Append(full, kKeyWithSuffixLength, suffix)))
        return;
    WriteIniString(GetPrinterListSection(ctx), full, value != nullptr ? value : u"", GetUserIniPath(ctx));
}

}  // namespace qvexui
