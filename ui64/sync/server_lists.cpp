// The server's user lists at a user's first opening of the printer after a
// synchronisation: the custom sizes, stamps, presets and quality lists of the
// fetched user INI taken into this user's INI and list files, and the fetched
// device-configuration file taken into the local one.

#include "ui64/sync/server_lists.h"

#include <cstring>

#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "ui64/features/preset_slots.h"
#include "ui64/features/quality_lists.h"
#include "ui64/install/first_use.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/sync/server_sync.h"

namespace {

// The settings of one custom-size entry and of one stamp entry, copied by name.
constexpr WORD kFreeSizeEntryIds[] = {938, 939, 940, 941, 942};
constexpr WORD kStampEntryIds[] = {117, 958, 959, 960, 961, 962, 963, 964, 965, 966, 967, 118, 968, 969,
                                   970, 971, 972, 973, 974, 975, 952, 953, 954, 955, 956, 1113, 1130};
static_assert(std::size(kFreeSizeEntryIds) == 5 && std::size(kStampEntryIds) == 27);

// The most entries a list of the driver holds: the user sizes' slots, the stamp
// list's limit, and far fewer presets and quality lists than this. A larger count in
// the server's file is taken as the limit, so that a peer's number cannot keep the
// walk going.
constexpr int kFreeSizeLimit = kFreeSizeSlotCount;
constexpr int kStampLimit = kMaxStampCount;
constexpr int kServerListLimit = 256;
// A count is read through this many characters.
constexpr DWORD kCountTextLength = 16;
// Entry values (stamp texts) are read through this many characters.
constexpr int kEntryValueLength = 1024;
// Import flags of a preset file and of a quality-list file.
constexpr DWORD kPresetImportFlags = kQstNotPlain | kQstPresets;
constexpr DWORD kQualityImportFlags = kQstQualityList;

int ClampCount(int count, int limit = kServerListLimit) { return count < 0 ? 0 : count > limit ? limit : count; }

// The count `key` of `section` of `file` when it is written there as a decimal
// number (clamped to 0-limit); -1 when the key is missing or holds anything else.
// A copy that is empty, garbage or in a form the profile functions cannot read holds
// no such count, and the user's list it would have replaced stays as it is.
int ReadListCount(const WCHAR* file, const WCHAR* section, const WCHAR* key, int limit) {
    WCHAR text[kCountTextLength] = {};
    ReadIniString(section, key, u"", text, kCountTextLength, file);
    const WCHAR* c = text;
    const bool negative = *c == u'-';
    if (*c == u'-' || *c == u'+') ++c;
    if (*c == 0) return -1;
    long long value = 0;
    for (; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9') return -1;
        if (value <= limit) value = value * 10 + (*c - u'0');
    }
    return negative ? 0 : static_cast<int>(value > limit ? limit : value);
}

// The names of the import: the fetched copy S, this user's INI T, the language
// section L, the server printer N, this printer's section P, the folders.
struct ImportNames {
    WCHAR fetched[MAX_PATH];
    WCHAR userIni[MAX_PATH];
    WCHAR language[kEntrySectionLength];
    WCHAR server[MAX_PATH];
    WCHAR section[MAX_PATH];
    WCHAR shared[MAX_PATH];
    WCHAR copyFolder[MAX_PATH];
};

void CopyKey(const ImportNames& n, const WCHAR* fromSection, const WCHAR* toSection, const WCHAR* key,
             bool evenEmpty) {
    WCHAR value[kEntryValueLength] = {};
    ReadIniString(fromSection, key, u"", value, kEntryValueLength, n.fetched);
    if (value[0] != 0 || evenEmpty) WriteIniString(toSection, key, value, n.userIni);
}

// Copies "FreeSizeCount" or "StampCount" of L and each entry's section the copy
// holds; a copy without the count leaves the user's list as it is.
void CopyEntries(SettingsContext* ctx, const ImportNames& n, const WCHAR* countKey, int limit,
                 WCHAR* (*formatSection)(WCHAR*, int, SettingsContext*), const WORD* ids, size_t idCount) {
    const int count = ReadListCount(n.fetched, n.language, countKey, limit);
    if (count < 0) return;
    WriteIniInt(n.userIni, n.language, count, countKey);
    for (int i = 0; i < count; ++i) {
        WCHAR section[kEntrySectionLength];
        formatSection(section, i, ctx);
        if (IsIniSectionWithoutEntries(section, n.fetched)) continue;
        CopyKey(n, section, section, kQstVersionKey, false);
        for (size_t k = 0; k < idCount; ++k)
            if (LPCWSTR name = GetFieldName(ctx, ids[k]); name != nullptr && name[0] != 0)
                CopyKey(n, section, section, name, true);
    }
}

WCHAR* ListKey(WCHAR* buffer, int index, bool quality, const WCHAR* suffix) {
    if (quality) MakeQualityListKey(buffer, index);
    else FormatPresetKey(buffer, index, kPresetKeyPath);
    if (suffix != nullptr) wtext::Append(buffer, kUserListKeyLength, suffix);
    return buffer;
}

// Copies a list of S[N] into T[P] with each path rebased to the shared data folder.
// An entry whose file name is not plain is skipped and marked in `skipped`. False,
// with the user's list as it was, when the copy holds no count for the list.
bool CopyList(const ImportNames& n, const WCHAR* countKey, bool quality, bool* skipped) {
    const int count = ReadListCount(n.fetched, n.server, countKey, kServerListLimit);
    if (count < 0) return false;
    WriteIniInt(n.userIni, n.section, count, countKey);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        WCHAR path[MAX_PATH] = {};
        ReadIniString(n.server, ListKey(key, i, quality, nullptr), u"", path, MAX_PATH, n.fetched);
        WCHAR name[MAX_PATH];
        WCHAR rebased[MAX_PATH];
        skipped[i] = !TakePlainFileName(path, name) || !wtext::Copy(rebased, MAX_PATH, n.shared) ||
                     !wtext::Append(rebased, MAX_PATH, u"\\") || !wtext::Append(rebased, MAX_PATH, name);
        if (skipped[i]) continue;
        WriteIniString(n.section, key, rebased, n.userIni);
        CopyKey(n, n.server, n.section, ListKey(key, i, quality, kNameSuffix), true);
        if (!quality) CopyKey(n, n.server, n.section, ListKey(key, i, quality, kCommentSuffix), true);
    }
    return true;
}

// Loads each listed file from the copy folder under the server's section and saves
// it as the entry's own file. Only a file that was read is saved: otherwise the
// settings left by the entry before would be written under this entry's name.
void SaveListFiles(SettingsContext* ctx, const ImportNames& n, bool quality, const bool* skipped) {
    const int count = ClampCount(quality ? GetQualityListCount(ctx) : GetPresetCount(ctx));
    for (int i = 0; i < count; ++i) {
        if (skipped[i]) continue;
        WCHAR key[kUserListKeyLength];
        WCHAR path[kUserListTextLength] = {};
        ReadUserListText(ctx, ListKey(key, i, quality, nullptr), path);
        const WCHAR* name = FindFileBaseName(path);
        WCHAR local[MAX_PATH];
        if (!IsPlainFileName(name) || !wtext::Copy(local, MAX_PATH, n.copyFolder) ||
            !wtext::Append(local, MAX_PATH, u"\\") || !wtext::Append(local, MAX_PATH, name) || !FileExists(local))
            continue;
        LONG status = kFileStatusUnreadable;
        {
            ListSectionSwap swap(ctx, n.server);
            SetLastFileStatus(ctx, kFileStatusUnreadable);
            ImportSettingsFile(ctx->printer, local, quality ? kQualityImportFlags : kPresetImportFlags, ctx);
            status = GetLastFileStatus(ctx);
        }
        if (status != 0) continue;
        if (quality) qvexui::SaveQualityFileByIndex(ctx, i);
        else qvexui::SavePresetFileByIndex(ctx, i);
    }
}

}  // namespace

int SyncServerPresetFiles(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    int kind = 0;
    if (!GetFirstUseKind(ctx->printer, &kind)) return 0;
    // Kind 5 is accepted as the first-use check's callers accept it.
    if (kind == 1 || kind == 5) {
        if (RunFirstUseCheck(ctx->printer, 0, nullptr) != 1) return 0;
    } else if (kind != 0) {
        return 0;
    }
    DWORD waiting = 0;
    if (GetServerServiceConnectionState(ctx) != 1 || !ReadTrelcomIni(ctx->printer, &waiting) || waiting != 1) return 0;

    ServerConfigLink* link = AllocServerLink();
    if (link == nullptr) return 0;
    int result = 0;
    WCHAR section[MAX_PATH];
    BYTE type = 0;
    // Only the server printer's name counts here, not its type.
    if (OpenServerLinkForPrinter(link, ctx, section, &type)) {
        TakeAnsiServerName(link);
        WCHAR copy[MAX_PATH];
        if (GetServerUserIniCopyPath(ctx, copy) && ReadIniInt(kTrelcomSection, kTrelcomFlagKey, 0, copy) == 1 &&
            ImportServerLists(link, ctx)) {
            ApplyServerFiles(link, ctx);
            WriteTrelcomIni(ctx->printer, 2);
            WriteIniString(kTrelcomSection, kTrelcomFlagKey, u"2", copy);
            result = 1;
        }
    }
    FreeServerLink(link);
    return result;
}

int ImportServerLists(ServerConfigLink* link, SettingsContext* ctx) {
    if (link == nullptr || ctx == nullptr || ctx->working == nullptr) return 0;
    auto* n = static_cast<ImportNames*>(AllocZeroedBuffer(sizeof(ImportNames)));
    if (n == nullptr) return 0;
    int result = 0;
    const WCHAR* userIni = GetUserIniPath(ctx);
    WCHAR sharedIni[MAX_PATH];
    if (userIni != nullptr && wtext::Copy(n->userIni, MAX_PATH, userIni) &&
        GetSharedDataFolder(n->shared, MAX_PATH, ctx) > 0 && wtext::Copy(sharedIni, MAX_PATH, n->shared) &&
        wtext::Append(sharedIni, MAX_PATH, u"\\") && wtext::Append(sharedIni, MAX_PATH, FindFileBaseName(n->userIni)) &&
        !wtext::EqualNoCase(n->userIni, sharedIni) && GetServerUserIniCopyPath(ctx, n->fetched) &&
        GetServerCopyFolder(ctx, n->copyFolder)) {
        wtext::CopyCut(n->language, kEntrySectionLength, GetLanguageSection(ctx));
        wtext::CopyCut(n->server, MAX_PATH, link->serverPrinterName);
        wtext::CopyCut(n->section, MAX_PATH, GetPrinterSectionName(ctx));

        CopyEntries(ctx, *n, kFreeSizeCountKey, kFreeSizeLimit, FormatFreeSizeSection, kFreeSizeEntryIds, std::size(kFreeSizeEntryIds));
        CopyEntries(ctx, *n, kStampCountKey, kStampLimit, FormatStampSection, kStampEntryIds, std::size(kStampEntryIds));
        static_assert(sizeof(bool) == 1);
        bool skippedPresets[kServerListLimit] = {};
        bool skippedQuality[kServerListLimit] = {};
        const bool presets = CopyList(*n, kPresetCountKey, false, skippedPresets);
        const bool qualities = CopyList(*n, kQualityCountKey, true, skippedQuality);

        // A list the copy did not hold keeps its files as well.
        PushSettingsSnapshot(ctx);
        if (presets) SaveListFiles(ctx, *n, false, skippedPresets);
        if (qualities) SaveListFiles(ctx, *n, true, skippedQuality);
        PopSettingsSnapshot(ctx, TRUE);
        result = 1;
    }
    GlobalFree(n);
    return result;
}

int ApplyServerFiles(ServerConfigLink* link, SettingsContext* ctx) {
    WCHAR windows[MAX_PATH] = {};
    WCHAR name[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length < 2 || length >= MAX_PATH || !GetServerCopyFolderName(ctx, name)) return 0;
    WCHAR path[MAX_PATH];
    if (!wtext::CopyN(path, MAX_PATH, windows, 2) || !wtext::Append(path, MAX_PATH, u"\\_qvex\\") ||
        !wtext::Append(path, MAX_PATH, name) || !wtext::Append(path, MAX_PATH, u"\\") ||
        !wtext::Append(path, MAX_PATH, kServerSyncRow.fileName))
        return 0;
    return kServerSyncRow.afterCopy(path, link, ctx);
}
