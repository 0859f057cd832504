// Presets and quality lists: the numbered keys of the user INI that index them, the
// application of a preset or quality list to a context, and the preset value cache.
// A cache slot carries its own member list, because a stamp transfer can make more
// fields stamp members while the context lives: a slot taken before must neither be
// overrun when it is stored into again nor read past its end when it is restored.

#include "core/store/preset_lists.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/settings/context_events.h"
#include "core/settings/core_variants.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_types.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/debug.h"
#include "platform/heap.h"

namespace {

// Bit 0 of the core's constant switch word would bar non-administrators on a
// terminal server from changing the lists; it is off in this driver.
constexpr DWORD kCoreSwitchWord = 0;

// Load flags of a preset file and of a quality list and its companion.
constexpr DWORD kPresetLoadFlags = kQstNotPlain | kQstPresets;
constexpr DWORD kCompanionLoadFlags = kQstLanguageSection | kQstQualityList;

constexpr DWORD kPresetMemberBits = 0x3u << 2;
constexpr DWORD kStampMemberBits = 0x3u << 6;

bool ListWriteBarred(const SettingsContext* ctx) {
    return (kCoreSwitchWord & 1) != 0 && GetFieldValue(ctx, kId_qdmTSE) != 0 && GetFieldValue(ctx, kId_qdmAdmin) == 0;
}

// Appends the decimal text of a non-negative `value` to `buffer`.
void AppendNumber(WCHAR* buffer, int capacity, int value) {
    WCHAR text[12];
    wtext::FormatDecimal(text, 12, static_cast<DWORD>(value < 0 ? 0 : value));
    wtext::Append(buffer, capacity, text);
}

WCHAR* FormatNumberedKey(WCHAR* buffer, const WCHAR* base, int index, const WCHAR* suffix) {
    if (buffer == nullptr) return buffer;
    wtext::Copy(buffer, kUserListKeyLength, base);
    AppendNumber(buffer, kUserListKeyLength, index);
    if (suffix != nullptr) wtext::Append(buffer, kUserListKeyLength, suffix);
    return buffer;
}

bool IsCachedField(const SettingsContext* ctx, const FieldDescriptor* field) {
    return (field->flags & (kPresetMemberBits | kStampMemberBits)) != 0 && GetFieldAddress(ctx, field) != nullptr;
}

// A cache slot: a header with the member count, one entry per member, then the
// members' values back to back in catalogue order.
struct CacheEntry {
    WORD id;
    WORD size;
};
struct CacheHeader {
    DWORD count;
    DWORD valueBytes;
};

CacheEntry* SlotEntries(void* slot) { return reinterpret_cast<CacheEntry*>(static_cast<BYTE*>(slot) + sizeof(CacheHeader)); }
BYTE* SlotValues(void* slot) {
    return reinterpret_cast<BYTE*>(SlotEntries(slot) + static_cast<CacheHeader*>(slot)->count);
}

// Counts the cached fields of the context and the bytes of their values.
void MeasureCachedFields(const SettingsContext* ctx, DWORD* count, DWORD* bytes) {
    *count = 0;
    *bytes = 0;
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        const FieldDescriptor* field = &ctx->catalogue->rows[row];
        if (!IsCachedField(ctx, field)) continue;
        ++*count;
        *bytes += GetPackedSize(field->packed);
    }
}

// Whether `slot` was taken with the member set the context has now.
bool SlotMatchesMembers(const SettingsContext* ctx, void* slot, DWORD count, DWORD bytes) {
    const auto* header = static_cast<const CacheHeader*>(slot);
    if (header->count != count || header->valueBytes != bytes) return false;
    const CacheEntry* entry = SlotEntries(slot);
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        const FieldDescriptor* field = &ctx->catalogue->rows[row];
        if (!IsCachedField(ctx, field)) continue;
        if (entry->id != static_cast<WORD>(field->id) || entry->size != GetPackedSize(field->packed)) return false;
        ++entry;
    }
    return true;
}

// The slot of key `key` ("PresetList0" - "PresetList15"), or -1.
int FindCacheSlot(LPCWSTR key) {
    if (key == nullptr) return -1;
    WCHAR candidate[kUserListKeyLength];
    for (int n = 0; n < kPresetCacheSlots; ++n)
        if (wtext::EqualNoCase(FormatPresetKey(candidate, n, kPresetKeyPath), key) &&
            wtext::Length(candidate) == wtext::Length(key))
            return n;
    return -1;
}

void StoreCacheSlot(SettingsContext* ctx, void** slot) {
    DWORD count = 0, bytes = 0;
    MeasureCachedFields(ctx, &count, &bytes);
    if (*slot != nullptr && !SlotMatchesMembers(ctx, *slot, count, bytes)) {
        GlobalFree(*slot);
        *slot = nullptr;
    }
    if (*slot == nullptr) {
        *slot = AllocZeroedBuffer(sizeof(CacheHeader) + count * sizeof(CacheEntry) + bytes);
        if (*slot == nullptr) return;
        auto* header = static_cast<CacheHeader*>(*slot);
        header->count = count;
        header->valueBytes = bytes;
        CacheEntry* entry = SlotEntries(*slot);
        for (int row = 0; row < ctx->catalogue->count; ++row) {
            const FieldDescriptor* field = &ctx->catalogue->rows[row];
            if (!IsCachedField(ctx, field)) continue;
            *entry++ = {static_cast<WORD>(field->id), static_cast<WORD>(GetPackedSize(field->packed))};
        }
    }
    BYTE* value = SlotValues(*slot);
    const CacheEntry* entry = SlotEntries(*slot);
    for (DWORD i = 0; i < count; ++i, ++entry) {
        const FieldDescriptor* field = FindFieldDescriptor(ctx, entry->id);
        std::memcpy(value, GetFieldAddress(ctx, field), entry->size);
        value += entry->size;
    }
}

// Puts the values of `slot` back. A bit member changes only its own bit of the word
// it shares with others; an entry whose field is gone or has another size is left.
void RestoreCacheSlot(SettingsContext* ctx, void* slot) {
    const auto* header = static_cast<const CacheHeader*>(slot);
    const BYTE* value = SlotValues(slot);
    const CacheEntry* entry = SlotEntries(slot);
    for (DWORD i = 0; i < header->count; ++i, value += entry->size, ++entry) {
        const FieldDescriptor* field = FindFieldDescriptor(ctx, entry->id);
        BYTE* address = GetFieldAddress(ctx, field);
        if (address == nullptr || GetPackedSize(field->packed) != entry->size) continue;
        const UINT type = GetPackedType(field->packed);
        if (type >= kTypeBit0 && type <= kTypeBit31) {
            const ValueTypeRow* row = GetValueTypeRow(type);
            if (row->width >= entry->size) continue;
            WriteTypedValue(address, type, entry->size, ReadTypedValue(value, type));
        } else {
            std::memcpy(address, value, entry->size);
        }
    }
}

// ---- the check of a list's count and entries ----------------------------------

// A key's default that no stored path can equal: it tells a missing key from an
// empty one (an entry whose file was refused keeps an empty path).
constexpr WCHAR kMissingKeyMark[] = u"<|>";

WCHAR* PresetPathKey(WCHAR* buffer, int index) {
    return FormatPresetKey(buffer, index, kPresetKeyPath);
}
struct ListKeys {
    const WCHAR* countKey;
    WCHAR* (*entryKey)(WCHAR* buffer, int index);
};
constexpr ListKeys kListKeys[] = {
    {kPresetCountKey, &PresetPathKey},      // kPresetListKind
    {kQualityCountKey, &MakeQualityListKey},  // kQualityListKind
};
static_assert(std::size(kListKeys) == 2);

// A stored count text as a number: 0 for an empty text or a negative number, at
// most kUserListMostEntries; -1 for a text that is no decimal number.
int ParseStoredCount(const WCHAR* text) {
    int at = text[0] == u'-' ? 1 : 0;
    if (text[at] == 0) return at == 0 ? 0 : -1;
    long long value = 0;
    for (; text[at] != 0; ++at) {
        if (text[at] < u'0' || text[at] > u'9') return -1;
        if (value <= kUserListMostEntries) value = value * 10 + (text[at] - u'0');
    }
    if (text[0] == u'-') return 0;
    return value > kUserListMostEntries ? kUserListMostEntries : static_cast<int>(value);
}

int RefuseList(LPCWSTR ini, const ListKeys& keys, const char* why) {
    OutputDebugStringA("qvex: a user list is refused: ");
    OutputDebugStringA(why);
    OutputDebugStringA(": \"");
    OutputDebugStringW(keys.countKey);
    OutputDebugStringA("\" of ");
    OutputDebugStringW(ini);
    OutputDebugStringA("\n");
    return -1;
}

}  // namespace

int ReadCheckedListCount(LPCWSTR ini, LPCWSTR section, int kind) {
    if (ini == nullptr || ini[0] == 0 || section == nullptr || kind < 0 || kind >= static_cast<int>(std::size(kListKeys)))
        return 0;
    const ListKeys& keys = kListKeys[kind];
    if (IsDamagedSettingsFile(ini)) return RefuseList(ini, keys, "the file holding it is damaged");
    WCHAR text[kUserListTextLength + 1];
    ReadIniString(section, keys.countKey, u"", text, kUserListTextLength + 1, ini);
    const int count = ParseStoredCount(text);
    if (count < 0) return RefuseList(ini, keys, "its count is no number");
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        const DWORD length =
            ReadIniString(section, keys.entryKey(key, i), kMissingKeyMark, text, kUserListTextLength + 1, ini);
        if (wtext::Equal(text, kMissingKeyMark)) return RefuseList(ini, keys, "its count is larger than the list");
        if (length >= kUserListTextLength) return RefuseList(ini, keys, "an entry's path is longer than any path");
    }
    return count;
}

bool IsUserListDamaged(SettingsContext* ctx, int kind) {
    if (ctx == nullptr || ctx->working == nullptr) return false;
    return ReadCheckedListCount(GetUserIniPath(ctx), GetPrinterListSection(ctx), kind) < 0;
}

LPCWSTR GetPrinterListSection(SettingsContext* ctx) {
    return GetPrinterSectionName(ctx);
}

WCHAR* FormatPresetKey(WCHAR* buffer, int index, int kind) {
    return FormatNumberedKey(buffer, kPresetKeyBase, index,
                             kind == kPresetKeyName ? kNameSuffix : kind == kPresetKeyComment ? kCommentSuffix : nullptr);
}

WCHAR* MakeQualityListKey(WCHAR* buffer, int index) {
    return FormatNumberedKey(buffer, kQualityKeyBase, index, nullptr);
}

int GetPresetCount(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // A damaged list holds no entry to walk.
    return std::max(0, ReadCheckedListCount(GetUserIniPath(ctx), GetPrinterListSection(ctx), kPresetListKind));
}

int GetQualityListCount(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    return std::max(0, ReadCheckedListCount(GetUserIniPath(ctx), GetPrinterListSection(ctx), kQualityListKind));
}

DWORD ReadUserListText(SettingsContext* ctx, LPCWSTR key, WCHAR* destination) {
    if (destination == nullptr) return 0;
    destination[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return 0;
    return ReadIniString(GetPrinterListSection(ctx), key, u"", destination, kUserListTextLength, GetUserIniPath(ctx));
}

DWORD ReadUserListPath(SettingsContext* ctx, LPCWSTR key, WCHAR* destination) {
    if (destination == nullptr) return 0;
    destination[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return 0;
    WCHAR path[kUserListTextLength + 1];
    const DWORD length =
        ReadIniString(GetPrinterListSection(ctx), key, u"", path, kUserListTextLength + 1, GetUserIniPath(ctx));
    if (length >= kUserListTextLength) {
        OutputDebugStringA("qvex: a user list entry is refused: its path is longer than any path: ");
        OutputDebugStringW(key);
        OutputDebugStringA("\n");
        return 0;
    }
    wtext::Copy(destination, kUserListTextLength, path);
    return length;
}

int AppendPresetListEntry(SettingsContext* ctx, LPCWSTR file, LPCWSTR name, LPCWSTR comment) {
    if (ctx == nullptr || ctx->working == nullptr || ListWriteBarred(ctx)) return 0;
    LPCWSTR section = GetPrinterListSection(ctx);
    LPCWSTR ini = GetUserIniPath(ctx);
    // Written at a damaged count, the entry would take the place of one the list
    // still holds.
    const int n = ReadCheckedListCount(ini, section, kPresetListKind);
    if (n < 0) {
        SetLastFileStatus(ctx, kFileStatusDamaged);
        return 0;
    }
    WCHAR key[kUserListKeyLength];
    WriteIniString(section, FormatPresetKey(key, n, kPresetKeyPath), file != nullptr ? file : u"", ini);
    WriteIniString(section, FormatPresetKey(key, n, kPresetKeyName), name != nullptr ? name : u"", ini);
    WriteIniString(section, FormatPresetKey(key, n, kPresetKeyComment), comment != nullptr ? comment : u"", ini);
    WriteIniInt(ini, section, n + 1, kPresetCountKey);
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    return 1;
}

int ClearPresetList(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    if (IsUserListDamaged(ctx, kPresetListKind)) {
        SetLastFileStatus(ctx, kFileStatusDamaged);
        return 0;
    }
    WriteIniString(GetPrinterListSection(ctx), kPresetCountKey, u"0", GetUserIniPath(ctx));
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    return 1;
}

void ApplyPreset(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->settings == nullptr) return;
    WCHAR path[kUserListTextLength];
    ReadUserListPath(ctx, key, path);
    SetLastFileStatus(ctx, 0);
    if (path[0] == 0) {
        WCHAR first[kUserListKeyLength];
        ReadUserListPath(ctx, FormatPresetKey(first, 0, kPresetKeyPath), path);
    }
    LoadSettingsFile(ctx->printer, path, kPresetLoadFlags, ctx);

    // The preset names a stamp by number: it must be one the printer still has.
    const DWORD stamp = GetFieldOptionValueById(ctx, kId_qdmWmID);
    const int count = GetStampCount(ctx);
    if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && count > 0 && stamp < static_cast<DWORD>(count)) {
        const DWORD kind = GetFieldOptionValueById(ctx, kId_qdmWmKind);
        if (kind >= 1 && kind <= 3) {
            LoadStamp(ctx, static_cast<int>(stamp));
            SetFieldOptionValueById(ctx, kId_qdmWmID, stamp);
        }
    } else {
        SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
        SetFieldOptionValueById(ctx, kId_qdmWmID, 0);
    }
    UpdatePresetCache(ctx, key, kPresetCacheStore);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
}

void ApplyPresetByIndex(SettingsContext* ctx, int index) {
    if (index < 0 || index >= kPresetCacheSlots) return;
    WCHAR key[kUserListKeyLength];
    ApplyPreset(ctx, FormatPresetKey(key, index, kPresetKeyPath));
}

int UpdatePresetCache(SettingsContext* ctx, LPCWSTR key, int operation) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    void** slots = ctx->working->presetCache;
    if (operation == kPresetCacheForget) {
        for (int n = 0; n < kPresetCacheSlots; ++n) slots[n] = nullptr;
        return 0;
    }
    if (operation == kPresetCacheFree) {
        for (int n = 0; n < kPresetCacheSlots; ++n) {
            if (slots[n] != nullptr) GlobalFree(slots[n]);
            slots[n] = nullptr;
        }
        return 0;
    }
    if (operation != kPresetCacheStore && operation != kPresetCacheRestore) return 0;
    const int n = FindCacheSlot(key);
    if (n < 0 || ctx->catalogue == nullptr || ctx->catalogue->rows == nullptr || ctx->settings == nullptr) return 0;
    if (operation == kPresetCacheStore) {
        StoreCacheSlot(ctx, &slots[n]);
        return 0;
    }
    if (slots[n] == nullptr) return 0;
    RestoreCacheSlot(ctx, slots[n]);
    return 1;
}

void LoadQualityList(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    LoadQualityListByKey(ctx, MakeQualityListKey(key, index));
}

void LoadQualityListByKey(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WCHAR path[kUserListTextLength];
    ReadUserListPath(ctx, key, path);
    LoadSettingsFile(ctx->printer, path, kQstQualityList, ctx);
    ReadQualityListName(ctx, key);
}

void ReadQualityListName(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return;
    WCHAR nameKey[kUserListKeyLength + 8];
    if (!wtext::Copy(nameKey, static_cast<int>(std::size(nameKey)), key) ||
        !wtext::Append(nameKey, static_cast<int>(std::size(nameKey)), kNameSuffix))
        return;
    WCHAR name[kUserListTextLength];
    ReadUserListText(ctx, nameKey, name);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmUserSetName), name);
}

void SaveQualityList(SettingsContext* ctx, int index) {
    if (ctx == nullptr || ctx->working == nullptr || ListWriteBarred(ctx)) return;
    WCHAR key[kUserListKeyLength];
    // The library in force decides what an entry's store writes besides the file.
    CoreVariantsInUse().saveQualityListEntry(ctx, MakeQualityListKey(key, index));
}

void SaveQualityListByKey(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WCHAR path[kUserListTextLength];
    ReadUserListPath(ctx, key, path);
    ExportSettingsFile(ctx->printer, path, kQstQualityList, ctx);
}

void LoadQualityCompanion(SettingsContext* ctx, int index) {
    WCHAR key[kUserListKeyLength];
    LoadQualityCompanionByKey(ctx, MakeQualityListKey(key, index));
}

void LoadQualityCompanionByKey(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WCHAR path[kUserListTextLength];
    ReadUserListPath(ctx, key, path);
    // The companion is the list file's base name in the settings data folder (the
    // per-user one on a terminal server), with the extension "qsq".
    WCHAR folder[MAX_PATH];
    WCHAR joined[MAX_PATH];
    WCHAR companion[MAX_PATH];
    const int length = GetPresetFolder(folder, MAX_PATH, ctx);
    if (length <= 0 || path[0] == 0 || !wtext::Copy(joined, MAX_PATH, folder) || !wtext::Append(joined, MAX_PATH, u"\\") ||
        !wtext::Append(joined, MAX_PATH, FindFileBaseName(path)) ||
        !ReplaceFileExtension(companion, MAX_PATH, joined, u"qsq"))
        companion[0] = 0;
    if (companion[0] != 0) LoadSettingsFile(ctx->printer, companion, kCompanionLoadFlags, ctx);
    ReadQualityListName(ctx, key);
}
