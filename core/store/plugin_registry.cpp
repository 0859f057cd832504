// The plug-in list: ids announced per kind under the machine's registry key and in
// "QVEXPLUG.ini" (an id the registry has is not taken again from the file), their
// records read into blocks of the global heap, and the SigilUI and UI-control
// questions built on the list. Every list lives for one call only.

#include "core/store/plugin_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/key_name_numbers.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace {

// Bytes a registry string must stay below; characters an INI read may deliver.
constexpr DWORD kRegistryStringLimit = 252;
constexpr DWORD kIniBufferChars = 252;
// Enumeration buffer: 250 characters and the terminator.
constexpr DWORD kEnumBufferChars = kPluginTextMax + 1;
// Characters of a per-printer id value, without its terminator.
constexpr DWORD kPrinterIdChars = 260;
// Room for a key path or INI path built from a directory or kind and an id.
constexpr size_t kPathChars = 2 * MAX_PATH + 64;

char* DuplicateText(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(GlobalAlloc(GPTR, n + 1));
    if (copy != nullptr) std::memcpy(copy, text, n + 1);
    return copy;
}

// 1 when both ANSI texts are equal without regard to case.
bool EqualTextNoCase(const char* a, const char* b) {
    WCHAR wa[kPathChars], wb[kPathChars];
    AnsiToWide(wa, a, static_cast<int>(std::size(wa)));
    AnsiToWide(wb, b, static_cast<int>(std::size(wb)));
    return wtext::EqualNoCase(wa, wb) != 0;
}

// Appends `item` to the array of `count` entries, doubling its block when full;
// false when memory runs out.
template <typename T>
bool AppendToArray(T*** items, DWORD* count, DWORD* capacity, T* item) {
    if (*count == *capacity) {
        const DWORD grown = *capacity == 0 ? 8 : *capacity * 2;
        auto** block = static_cast<T**>(GlobalAlloc(GPTR, sizeof(T*) * grown));
        if (block == nullptr) return false;
        if (*items != nullptr) std::memcpy(block, *items, sizeof(T*) * *count);
        SafeGlobalFree(*items);
        *items = block;
        *capacity = grown;
    }
    (*items)[(*count)++] = item;
    return true;
}

// Appends a copy of `id` to `list`; false when memory runs out.
bool AppendId(PluginIdList* list, DWORD* capacity, const char* id) {
    char* copy = DuplicateText(id);
    if (copy == nullptr) return false;
    if (AppendToArray(&list->ids, &list->count, capacity, copy)) return true;
    GlobalFree(copy);
    return false;
}

bool AppendRecord(PluginList* list, DWORD* capacity, PluginRecord* record) {
    return AppendToArray(&list->records, &list->count, capacity, record);
}

void FreeRecord(PluginRecord* record) {
    if (record == nullptr) return;
    SafeGlobalFree(record->id);
    SafeGlobalFree(record->name);
    SafeGlobalFree(record->installPath);
    GlobalFree(record);
}

// The subkey names of the kind's key that fit in 250 characters. The key is
// opened with full access; where that is refused the registry announces nothing.
// False only when memory runs out.
bool EnumRegistryPluginIds(HKEY root, const char* kind, PluginIdList* ids) {
    char path[kPathChars];
    std::snprintf(path, sizeof path, kPluginRegistryKeyFormat, kind);
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return true;
    DWORD subKeys = 0;
    bool ok = true;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
        DWORD capacity = 0;
        for (DWORD i = 0; i < subKeys && ok; ++i) {
            char name[kEnumBufferChars];
            DWORD size = kEnumBufferChars;
            const LONG status = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status == ERROR_SUCCESS && size <= kPluginTextMax) ok = AppendId(ids, &capacity, name);
        }
    }
    RegCloseKey(key);
    return ok;
}

bool IsListedNoCase(const PluginIdList* ids, const char* id) {
    for (DWORD i = 0; i < ids->count; ++i)
        if (EqualTextNoCase(ids->ids[i], id)) return true;
    return false;
}

// The numbers below `count` that the kind's section's keys end in, ascending: the
// only i for which "PluginID<i>" can name a key. A count the file claims may run to
// billions, and asking for each i in turn would not end in any useful time.
std::vector<INT> KeyNumbersBelow(const char* file, const char* kind, INT count) {
    std::vector<char> names(4096);
    for (;;) {
        const DWORD got = GetPrivateProfileStringA(kind, nullptr, "", names.data(), static_cast<DWORD>(names.size()), file);
        if (got + 2 < names.size() || names.size() >= (size_t{1} << 26)) break;
        names.assign(names.size() * 2, 0);
    }
    // The list ends in two NULs even where the last call was cut short.
    names.push_back(0);
    names.push_back(0);
    std::vector<INT> numbers;
    for (long long n : KeyNameNumbers(names.data(), 0, static_cast<long long>(count) - 1))
        numbers.push_back(static_cast<INT>(n));
    return numbers;
}

// The ids "PluginID0" .. of the kind's section that have 1-250 characters and are
// not registry ids. False only when memory runs out.
bool ReadIniPluginIds(const char* file, const char* kind, const PluginIdList* registryIds, PluginIdList* ids) {
    // A negative count announces nothing, like an absent one.
    const INT count = static_cast<INT>(GetPrivateProfileIntA(kind, "Count", 0, file));
    if (count <= 0) return true;
    DWORD capacity = 0;
    for (INT i : KeyNumbersBelow(file, kind, count)) {
        char key[32], value[kIniBufferChars];
        std::snprintf(key, sizeof key, "PluginID%d", i);
        const DWORD length = GetPrivateProfileStringA(kind, key, "", value, kIniBufferChars, file);
        if (length == 0 || length > kPluginTextMax || IsListedNoCase(registryIds, value)) continue;
        if (!AppendId(ids, &capacity, value)) return false;
    }
    return true;
}

// A string value of the registry key, or null when absent or 252 bytes or more.
char* ReadRegistryString(HKEY key, const char* name) {
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size >= kRegistryStringLimit)
        return nullptr;
    char value[kRegistryStringLimit + 1] = {};
    size = kRegistryStringLimit;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return nullptr;
    value[kRegistryStringLimit] = 0;
    return DuplicateText(value);
}

DWORD ReadRegistryNumber(HKEY key, const char* name) {
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return 0;
    return value;
}

// A record for each registry id whose key opens with full access. False only when
// memory runs out.
bool ReadRegistryPlugins(const char* kind, const PluginIdList* ids, PluginList* list, DWORD* capacity) {
    for (DWORD i = 0; i < ids->count; ++i) {
        char path[kPathChars];
        std::snprintf(path, sizeof path, kPluginRecordKeyFormat, kind, ids->ids[i]);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
        auto* record = static_cast<PluginRecord*>(GlobalAlloc(GPTR, sizeof(PluginRecord)));
        bool ok = record != nullptr && (record->id = DuplicateText(ids->ids[i])) != nullptr;
        if (ok) {
            record->name = ReadRegistryString(key, "Name");
            record->installPath = ReadRegistryString(key, "InstallPath");
            record->forceRaw = ReadRegistryNumber(key, "ForceRAW");
            record->perPrinter = ReadRegistryNumber(key, "PerPrinter");
            ok = AppendRecord(list, capacity, record);
        }
        RegCloseKey(key);
        if (!ok) {
            FreeRecord(record);
            return false;
        }
    }
    return true;
}

// Key `key` of section `section`, or null when longer than 250 characters; an
// absent key gives an empty text. *failed is set when memory runs out.
char* ReadPluginIniString(const char* file, const char* section, const char* key, bool* failed) {
    char value[kIniBufferChars];
    const DWORD length = GetPrivateProfileStringA(section, key, "", value, kIniBufferChars, file);
    if (length > kPluginTextMax) return nullptr;
    char* copy = DuplicateText(value);
    if (copy == nullptr) *failed = true;
    return copy;
}

// The directory, a backslash and the "InstallPath" of the section; null when the
// key is absent, empty or longer than 250 characters: the directory alone names no
// library.
char* ReadIniInstallPath(const char* file, const char* directory, const char* section, bool* failed) {
    char value[kIniBufferChars];
    const DWORD length = GetPrivateProfileStringA(section, "InstallPath", "", value, kIniBufferChars, file);
    if (length == 0 || length > kPluginTextMax) return nullptr;
    char path[kPathChars];
    std::snprintf(path, sizeof path, "%s\\%s", directory, value);
    char* copy = DuplicateText(path);
    if (copy == nullptr) *failed = true;
    return copy;
}

bool ReadIniPlugins(const char* file, const char* directory, const PluginIdList* ids, PluginList* list,
                    DWORD* capacity) {
    for (DWORD i = 0; i < ids->count; ++i) {
        const char* id = ids->ids[i];
        auto* record = static_cast<PluginRecord*>(GlobalAlloc(GPTR, sizeof(PluginRecord)));
        if (record == nullptr) return false;
        bool failed = (record->id = DuplicateText(id)) == nullptr;
        if (!failed) record->name = ReadPluginIniString(file, id, "Name", &failed);
        if (!failed) record->installPath = ReadIniInstallPath(file, directory, id, &failed);
        record->forceRaw = GetPrivateProfileIntA(id, "ForceRAW", 0, file);
        record->perPrinter = GetPrivateProfileIntA(id, "PerPrinter", 0, file);
        if (failed || !AppendRecord(list, capacity, record)) {
            FreeRecord(record);
            return false;
        }
    }
    return true;
}

// The driver directory as ANSI text without its final backslash; false when it
// cannot be had.
bool DriverDirectoryAnsi(SettingsContext* ctx, char* out, int capacity) {
    const WCHAR* directory = GetDriverDirectory(ctx);
    if (directory == nullptr || directory[0] == 0) return false;
    WCHAR trimmed[MAX_PATH + 1] = {};
    int n = 0;
    while (directory[n] != 0 && n < MAX_PATH) {
        trimmed[n] = directory[n];
        ++n;
    }
    if (n > 0 && trimmed[n - 1] == u'\\') trimmed[n - 1] = 0;
    WideToAnsi(out, trimmed, capacity);
    out[capacity - 1] = 0;
    return out[0] != 0;
}

}  // namespace

void SafeGlobalFree(void* block) {
    if (block != nullptr) GlobalFree(block);
}

void FreeStringList(PluginIdList* list) {
    if (list == nullptr) return;
    for (DWORD i = 0; list->ids != nullptr && i < list->count; ++i) SafeGlobalFree(list->ids[i]);
    SafeGlobalFree(list->ids);
    GlobalFree(list);
}

void FreePluginList(PluginList* list) {
    if (list == nullptr) return;
    for (DWORD i = 0; list->records != nullptr && i < list->count; ++i) FreeRecord(list->records[i]);
    SafeGlobalFree(list->records);
    GlobalFree(list);
}

PluginList* LoadPluginList(const char* kind, const char* directory) {
    if (kind == nullptr || directory == nullptr) return nullptr;
    auto* registryIds = static_cast<PluginIdList*>(GlobalAlloc(GPTR, sizeof(PluginIdList)));
    auto* iniIds = static_cast<PluginIdList*>(GlobalAlloc(GPTR, sizeof(PluginIdList)));
    char file[kPathChars];
    std::snprintf(file, sizeof file, kPluginIniFormat, directory);
    bool ok = registryIds != nullptr && iniIds != nullptr && EnumRegistryPluginIds(HKEY_LOCAL_MACHINE, kind, registryIds) &&
              ReadIniPluginIds(file, kind, registryIds, iniIds);

    PluginList* list = nullptr;
    DWORD capacity = 0;
    if (ok && registryIds->count + iniIds->count != 0) {
        list = static_cast<PluginList*>(GlobalAlloc(GPTR, sizeof(PluginList)));
        ok = list != nullptr && ReadRegistryPlugins(kind, registryIds, list, &capacity) &&
             ReadIniPlugins(file, directory, iniIds, list, &capacity);
    }
    FreeStringList(registryIds);
    FreeStringList(iniIds);
    if (!ok) {
        FreePluginList(list);
        return nullptr;
    }
    return list;
}

int IsSigilUiPluginListed(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    DWORD count = 0;
    if (!ReadPrinterDataValue(ctx->printer, &count, sizeof count, kPluginIdCountValue)) return 0;
    for (DWORD i = 0; i < count; ++i) {
        WCHAR name[32], id[kPrinterIdChars + 2] = {};
        char ansiName[32];
        std::snprintf(ansiName, sizeof ansiName, "PluginID%u", static_cast<unsigned>(i));
        AnsiToWide(name, ansiName, static_cast<int>(std::size(name)));
        if (!ReadPrinterDataValue(ctx->printer, id, (kPrinterIdChars + 1) * sizeof(WCHAR), name)) break;
        id[kPrinterIdChars + 1] = 0;
        if (std::u16string_view(id) == kSigilUiPluginIdWide) return 1;
    }
    return 0;
}

bool FindSigilUiPluginPath(SettingsContext* ctx, char* path, DWORD capacity) {
    char directory[MAX_PATH + 1];
    if (ctx == nullptr || !DriverDirectoryAnsi(ctx, directory, static_cast<int>(sizeof directory))) return false;
    PluginList* list = LoadPluginList(kPluginKindSigilUi, directory);
    if (list == nullptr) return false;
    bool found = false;
    for (DWORD i = 0; i < list->count; ++i) {
        const PluginRecord* record = list->records[i];
        if (record == nullptr || !EqualTextNoCase(record->id, kSigilUiPluginId)) continue;
        if (record->installPath != nullptr) {
            const size_t n = std::strlen(record->installPath);
            if (path == nullptr) {
                found = true;
            } else if (n < capacity) {
                std::memcpy(path, record->installPath, n + 1);
                found = true;
            }
        }
        break;
    }
    FreePluginList(list);
    return found;
}

namespace {

// Asks one UI-control plug-in; each flag already 1 is not asked again.
void AskUiControlPlugin(SettingsContext* ctx, const char* installPath, DWORD* copyGuard, DWORD* watermark) {
    WCHAR widePath[kPathChars];
    AnsiToWide(widePath, installPath, static_cast<int>(std::size(widePath)));
    HMODULE library = LoadLibraryW(widePath);
    if (library == nullptr) return;
    auto getInterface =
        reinterpret_cast<UiControlGetInterfaceFn>(GetProcAddress(library, kUiControlGetInterfaceExport));
    auto dispose =
        reinterpret_cast<UiControlDisposeInterfaceFn>(GetProcAddress(library, kUiControlDisposeInterfaceExport));
    UiControlInterface* table = nullptr;
    if (getInterface != nullptr && dispose != nullptr && getInterface(kUiControlInterfaceVersion, &table) &&
        table != nullptr) {
        HANDLE connection = nullptr;
        if (table->open != nullptr && table->open(ctx->printer, &connection)) {
            if (connection != nullptr && table->query != nullptr) {
                DWORD answer = 0;
                if (*copyGuard != 1 && table->query(connection, kUiControlCopyGuard, &answer) && answer != 0)
                    *copyGuard = 1;
                answer = 0;
                if (*watermark != 1 && table->query(connection, kUiControlWatermark, &answer) && answer != 0)
                    *watermark = 1;
            }
            if (table->close != nullptr) table->close(connection);
        }
        dispose(table);
    }
    FreeLibrary(library);
}

}  // namespace

void QueryUiControlPlugins(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    DWORD copyGuard = 0, watermark = 0;
    char directory[MAX_PATH + 1];
    if (DriverDirectoryAnsi(ctx, directory, static_cast<int>(sizeof directory))) {
        if (PluginList* list = LoadPluginList(kPluginKindUiControl, directory)) {
            for (DWORD i = 0; i < list->count; ++i) {
                const PluginRecord* record = list->records[i];
                if (record != nullptr && record->installPath != nullptr)
                    AskUiControlPlugin(ctx, record->installPath, &copyGuard, &watermark);
            }
            FreePluginList(list);
        }
    }
    SetFieldValue(ctx, kId_qdmFunc2SelectUICtrlCopyGuard, copyGuard);
    if (copyGuard == 1) SetFieldValue(ctx, kId_qdmFuncSelectCopyProtect, 0);
    SetFieldValue(ctx, kId_qdmFunc2SelectUICtrlWaterMark, watermark);
    if (watermark == 1) SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
}
