// Paths and names of the interface library. Every builder honours the size its
// caller passes: a result that does not fit leaves an empty text or the path as it
// was, never a cut path that names another file.

#include "ui64/base/interface_paths.h"

#include <string_view>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/language_table.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "ui64/base/accessors.h"
#include "ui64/base/ui_state.h"

namespace {

// What an INI flag reads when it is missing.
constexpr int kIniFlagMissing = 32767;
// The resource library's name: a stem of at least four characters and a
// three-letter extension, so the positions counted from the end stay in the stem.
constexpr int kMinimumResourceStem = 4;
constexpr int kResourceExtension = 3;

// Copies `text` into `buffer` when it fits `size` characters with its terminator.
bool CopyIfFits(WCHAR* buffer, int size, const WCHAR* text) {
    const int length = wtext::Length(text);
    if (buffer == nullptr || length + 1 > size) return false;
    for (int i = 0; i <= length; ++i) buffer[i] = text[i];
    return true;
}

// `folder` (with or without its closing backslash) + `name` into `buffer`; false
// (buffer emptied) when it does not fit.
bool JoinIfFits(WCHAR* buffer, int size, const WCHAR* folder, const WCHAR* name) {
    const int folderLength = wtext::Length(folder);
    const int separator = folderLength != 0 && folder[folderLength - 1] != u'\\' ? 1 : 0;
    const int nameLength = wtext::Length(name);
    if (buffer == nullptr) return false;
    if (folderLength + separator + nameLength + 1 > size) {
        if (size > 0) buffer[0] = 0;
        return false;
    }
    for (int i = 0; i < folderLength; ++i) buffer[i] = folder[i];
    if (separator != 0) buffer[folderLength] = u'\\';
    for (int i = 0; i <= nameLength; ++i) buffer[folderLength + separator + i] = name[i];
    return true;
}

// The printer's level-2 information, or null; freed with GlobalFree.
PRINTER_INFO_2W* PrinterInfo(HANDLE printer) { return static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2)); }

// Writes "USED" of section "QVEX" of every file the list keys name.
template <typename MakeKey>
void MarkListedFiles(SettingsContext* ctx, int count, MakeKey makeKey, const WCHAR* used) {
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength] = {};
        WCHAR file[kUserListTextLength] = {};
        makeKey(key, i);
        if (ReadUserListText(ctx, key, file) == 0) continue;
        WriteIniString(u"QVEX", u"USED", used, file);
    }
}

}  // namespace

LPCWSTR GetSectionNameForPrinter(SettingsContext* ctx) { return GetPrinterSectionName(ctx); }

LPCWSTR GetBatchInstallDoneKey() { return kBatchInstallDoneKey; }

int ReadWindowsDirectory(WCHAR* buffer, UINT size) {
    GetSystemWindowsDirectoryW(buffer, size);
    return 1;
}

LPCWSTR GetUiLanguageCode(const SettingsContext* ctx) {
    return GetLanguageCodeById(static_cast<WORD>(GetFieldValue(ctx, kId_qdmLanguageID)));
}

WCHAR* BuildUserDataFilePath(WCHAR* buffer, int size, const WCHAR* fileName, HANDLE printer) {
    if (buffer == nullptr || size <= 0) return buffer;
    buffer[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    if (!GetUserDataFolder(folder, MAX_PATH, printer) || folder[0] == 0) return buffer;
    // folder + "\" + name + terminator must fit.
    const int folderLength = wtext::Length(folder);
    const int nameLength = wtext::Length(fileName);
    if (folderLength + 1 + nameLength + 1 > size) return buffer;
    for (int i = 0; i < folderLength; ++i) buffer[i] = folder[i];
    buffer[folderLength] = u'\\';
    for (int i = 0; i < nameLength; ++i) buffer[folderLength + 1 + i] = fileName[i];
    buffer[folderLength + 1 + nameLength] = 0;
    return buffer;
}

int IsIniFlagSet(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key) {
    const int value = ReadIniInt(section, key, kIniFlagMissing, iniPath);
    return value != kIniFlagMissing && value != 0 ? 1 : 0;
}

void ResolveDriverRelativePath(WCHAR* path, int size, SettingsContext* ctx) {
    if (path == nullptr || size <= 0 || path[0] == 0 || path[1] == u':') return;
    std::vector<WCHAR> joined(static_cast<size_t>(size) + MAX_PATH, 0);
    MakeDriverFolderPath(joined.data(), static_cast<int>(joined.size()), path, ctx);
    if (joined[0] == 0) return;
    CopyIfFits(path, size, joined.data());
}

int ExpandInstallPath(WCHAR* path, int size, SettingsContext* ctx) {
    // The install INI's paths name the driver's own files: the configured-path rules
    // of mode 1 (driver directory and settings data folder).
    return ExpandConfiguredPath(path, size, 1, ctx);
}

void GetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, int size) {
    PRINTER_INFO_2W* info = PrinterInfo(printer);
    CopyPrinterNameFromInfo(buffer, size, info);
    if (info != nullptr) GlobalFree(info);
}

void CopyPrinterNameFromInfo(WCHAR* buffer, int size, const PRINTER_INFO_2W* info) {
    if (info == nullptr || info->pPrinterName == nullptr) return;
    CopyIfFits(buffer, size, info->pPrinterName);
}

void GetDriverNameOrDefault(HANDLE printer, WCHAR* buffer, int size) {
    PRINTER_INFO_2W* info = PrinterInfo(printer);
    const bool named = info != nullptr && info->pDriverName != nullptr && info->pDriverName[0] != 0;
    if (named) CopyIfFits(buffer, size, info->pDriverName);
    else CopyIfFits(buffer, size, GetModelRoot()->modelRecord->slots[kSlotDefaultDriverSection].text);
    if (info != nullptr) GlobalFree(info);
}

void GetDriverIniPath(HANDLE printer, WCHAR* buffer, int size) {
    const WCHAR* name = GetModelRoot()->modelRecord->slots[kSlotDriverIniName].text;
    if (IsDrivePath(name)) {
        if (!CopyIfFits(buffer, size, name) && buffer != nullptr && size > 0) buffer[0] = 0;
        return;
    }
    BuildDriverFolderPath(printer, buffer, size, name);
}

int BuildUserSettingsIniPath(WCHAR* buffer, int size, int mode, HANDLE printer, const PRINTER_INFO_2W* /*info*/) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    const int found = mode == 1 ? GetUserDataFolder(folder, MAX_PATH, printer)
                                : GetSharedDataFolderOfPrinter(folder, MAX_PATH, printer);
    if (!found || folder[0] == 0) return 0;
    return JoinIfFits(buffer, size, folder, GetModelRoot()->modelRecord->slots[kSlotUserIniName].text) ? 1 : 0;
}

LPCWSTR GetModelDbPath(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    if (state == nullptr || ctx->modelRecord == nullptr) return u"";
    MakeDriverFolderPath(state->modelDbPath, MAX_PATH, ctx->modelRecord->slots[kSlotInstallIniName].text, ctx);
    return state->modelDbPath;
}

void BuildDriverFolderPath(HANDLE printer, WCHAR* buffer, int size, const WCHAR* fileName) {
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    GetDriverDirectoryOfPrinter(folder, MAX_PATH, printer);
    if (folder[0] == 0) return;
    JoinIfFits(buffer, size, folder, fileName != nullptr ? fileName : u"");
}

int BuildCommonResourcePath(SettingsContext* ctx, WCHAR* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = 0;
    const WCHAR* library = GetUiResourceDllName(ctx);
    const WCHAR* base = FindFileBaseName(library);
    if (base == nullptr) return 0;
    WCHAR name[MAX_PATH];
    if (!CopyIfFits(name, MAX_PATH, base)) return 0;
    const std::u16string_view text(name);
    const size_t dot = text.rfind(u'.');
    // Counting from the end is only sound for a name of the form SSSS...S.EXT:
    // otherwise the eighth-last character lies in a folder or the extension.
    if (dot == std::u16string_view::npos || dot < kMinimumResourceStem || text.size() - dot - 1 != kResourceExtension)
        return 0;
    const size_t n = text.size();
    name[n - 8] = u'C';
    name[n - 6] = u'X';
    name[n - 5] = u'X';
    WCHAR* path = MakeDriverFolderPath(buffer, size, name, ctx);
    return path != nullptr && buffer[0] != 0 ? 1 : 0;
}

int IsFileReadable(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}

int IsListedSettingsFile(SettingsContext* ctx, const WCHAR* file) {
    if (ctx == nullptr || file == nullptr) return 0;
    const int presets = GetPresetCount(ctx);
    const int qualities = GetQualityListCount(ctx);
    auto presetKey = [](WCHAR* key, int i) { FormatPresetKey(key, i, kPresetKeyPath); };
    auto qualityKey = [](WCHAR* key, int i) { MakeQualityListKey(key, i); };
    MarkListedFiles(ctx, presets, presetKey, u"1");
    MarkListedFiles(ctx, qualities, qualityKey, u"1");
    const int listed = ReadIniInt(u"QVEX", u"USED", 0, file) == 1 ? 1 : 0;
    MarkListedFiles(ctx, presets, presetKey, u"0");
    MarkListedFiles(ctx, qualities, qualityKey, u"0");
    return listed;
}

int IsExplorerProcess() {
    WCHAR program[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, program, MAX_PATH) == 0) return 0;
    WCHAR windows[MAX_PATH] = {};
    if (GetWindowsDirectoryW(windows, MAX_PATH) == 0) return 0;
    WCHAR explorer[MAX_PATH];
    if (!JoinIfFits(explorer, MAX_PATH, windows, u"explorer.exe")) return 0;
    return wtext::EqualNoCase(program, explorer);
}
