// Setup scenarios and the list refresh after an install: the time-stamped package
// folder a stored settings file leaves in the shared data folder, its removal with
// the settings file, and the pass that rewrites every stored list in the current
// format. A scenario is written step by step; a step runs only when the one before
// succeeded, and the dialog removes the whole folder when any step failed.

#include "ui64/install/setup_scenarios.h"

#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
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
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "ui64/base/printer_checks.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/features/preset_slots.h"
#include "ui64/features/quality_lists.h"
#include "ui64/features/stamp_lists.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/install_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/write_back.h"
#include "ui64/modules/default_packages.h"

namespace {

inline constexpr WCHAR kScenarioFolder[] = u"qvex";
inline constexpr WCHAR kDriverTypeKey[] = u"DriverType";
inline constexpr WCHAR kDriverTypeValue[] = u"QVEX";
inline constexpr WCHAR kOsVersionKey[] = u"QstFileOSVersion";
inline constexpr WCHAR kDriverVersionKey[] = u"DriverVersion";
inline constexpr WCHAR kDriverNameKey[] = u"DrvInst";
inline constexpr WCHAR kListMarkKey[] = u"VORNAQVEXDriverFileList";
inline constexpr WCHAR kOtherFilesKey[] = u"OtherFiles";
inline constexpr WCHAR kInformationKey[] = u"VORNAINFO";
inline constexpr const WCHAR* kPresetRuleSections[] = {kConditionSection, kDisableSection};

// A path of the scenario folder: 34 characters besides the shared folder and the
// name ("\qvex\", the time stamp, "\R", the code, the digit, ".qsb", terminator).
constexpr int kScenarioPathReserve = 34;
constexpr int kFreeSizeSlots = 10;
constexpr int kListTextLength = 1025;
// A copy's index is one base-36 digit.
constexpr int kMostScenarioCopies = 36;

bool HasContext(const SettingsContext* ctx) { return ctx != nullptr && ctx->working != nullptr; }

// `base` followed by the decimal `n` into `key` (32 characters).
WCHAR* NumberedKey(WCHAR* key, const WCHAR* base, int n) {
    wtext::Copy(key, 32, base);
    const int length = wtext::Length(key);
    wtext::FormatDecimal(key + length, 32 - length, static_cast<ULONGLONG>(n));
    return key;
}

// Writes `value` under `key`; true when written.
bool WriteText(const WCHAR* file, const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    return WriteIniString(section, key, value, file) != FALSE;
}
bool WriteNumber(const WCHAR* file, const WCHAR* section, const WCHAR* key, int value) {
    return WriteIniInt(file, section, value, key) != FALSE;
}

// The scenario header into `file`.
bool WriteScenarioHeader(const WCHAR* file, SettingsContext* ctx) {
    const WCHAR* version = ctx->modelRecord != nullptr ? ctx->modelRecord->slots[kSlotModelFileVersion].text : nullptr;
    const WCHAR* driver = GetDriverSectionName(ctx);
    return WriteText(file, kScenarioSection, kDriverTypeKey, kDriverTypeValue) &&
           WriteText(file, kScenarioSection, kOsVersionKey, u"1") &&
           WriteText(file, kScenarioSection, kDriverVersionKey, version != nullptr ? version : u"") &&
           WriteText(file, kScenarioSection, kDriverNameKey, driver != nullptr ? driver : u"");
}

// The name of a package folder file: the position of the index digit (before the
// extension's dot) and of the code before it; false when the name is too short for
// "R{code}{digit}.ext".
bool FindCopyDigit(WCHAR* path, WCHAR** digit) {
    WCHAR* base = const_cast<WCHAR*>(FindFileBaseName(path));
    int extensionLength = 0;
    const WCHAR* extension = FindFileExtension(base, &extensionLength);
    if (extensionLength != 3) return false;
    WCHAR* dot = base + (extension - base) - 1;
    if (dot - base < kScenarioCodeLength + 1) return false;
    *digit = dot - 1;
    return true;
}

// Makes the package folder file `path` the copy of index `index` with `extension`.
bool SetCopyName(WCHAR* path, int index, const WCHAR* extension) {
    WCHAR* digit = nullptr;
    if (index < 0 || index >= kMostScenarioCopies || !FindCopyDigit(path, &digit)) return false;
    *digit = Base36Digit(index);
    for (int i = 0; i < 3; ++i) digit[2 + i] = extension[i];
    return true;
}

// Steps the code of a package folder file name up or down.
void StepCopyCode(WCHAR* path, bool up) {
    WCHAR* digit = nullptr;
    if (!FindCopyDigit(path, &digit)) return;
    WCHAR* code = digit - kScenarioCodeLength;
    if (up) IncrementBase36Counter(code);
    else DecrementBase36Counter(code);
}

// The list of copies in the package: `countKey` and one `entryKey`n per copy, each
// "%sysdir%" and the copy's file name.
bool WriteCopyList(const WCHAR* package, const WCHAR* section, const WCHAR* countKey, const WCHAR* entryKey,
                   int count, WCHAR* listName, const WCHAR* extension) {
    if (!WriteNumber(package, section, countKey, count)) return false;
    WCHAR key[32];
    for (int n = 1; n <= count; ++n)
        if (!SetCopyName(listName, n - 1, extension) || !WriteText(package, section, NumberedKey(key, entryKey, n), listName))
            return false;
    return true;
}

// Step 3: the lists of copies, the device items, the custom sizes and stamps of the
// user INI, and last the header with the user's file.
bool WritePackageSections(const WCHAR* userFile, const WCHAR* package, const WCHAR* language, int presets,
                          int qualities, SettingsContext* ctx) {
    WCHAR listName[MAX_PATH];
    if (!wtext::Copy(listName, MAX_PATH, kSystemFolderToken) ||
        !wtext::Append(listName, MAX_PATH, FindFileBaseName(package)))
        return false;
    if (!WriteCopyList(package, language, kPackagePresetCountKey, kPackagePresetEntryKey, presets, listName, u"qsd")) return false;
    StepCopyCode(listName, true);
    if (!WriteCopyList(package, language, kPackageQualityCountKey, kPackageQualityEntryKey, qualities, listName, u"qsq"))
        return false;

    WriteSettingsFileHeader(package, nullptr, ctx, language, nullptr, FALSE);
    TransferItemRange(package, kQstWrite | kQstDeviceVariant, ctx, language, kIds_High.first, kIds_High.last);
    TransferItemRange(package, kQstWrite | kQstDeviceVariant, ctx, language, kIds_ExtensionLow.first, kIds_ExtensionLow.last);

    const WCHAR* userIni = GetUserIniPath(ctx);
    WCHAR section[kEntrySectionLength];
    if (!WriteNumber(package, language, kFreeSizeCountKey, kFreeSizeSlots)) return false;
    for (int slot = 0; slot < kFreeSizeSlots; ++slot) {
        FormatFreeSizeSection(section, slot, ctx);
        if (!CopyIniSection(userIni, section, package, section, 0)) return false;
    }
    const int stamps = GetStampCount(ctx);
    if (!WriteNumber(package, language, kStampCountKey, stamps)) return false;
    for (int stamp = 0; stamp < stamps; ++stamp) {
        FormatStampSection(section, stamp, ctx);
        if (!CopyIniSection(userIni, section, package, section, 0)) return false;
    }
    return WriteScenarioHeader(package, ctx) && WriteText(package, kScenarioSection, kDefaultPackageNameKey, userFile);
}

// The text of the user INI list key `key` followed by `suffix`.
void ReadListText(SettingsContext* ctx, const WCHAR* key, const WCHAR* suffix, WCHAR* text) {
    WCHAR full[kUserListKeyLength + 8];
    wtext::Copy(full, static_cast<int>(std::size(full)), key);
    wtext::Append(full, static_cast<int>(std::size(full)), suffix);
    ReadIniString(GetPrinterListSection(ctx), full, u"", text, kListTextLength, GetUserIniPath(ctx));
}

// Step 4: one copy per stored preset with its settings, name, comment and rules.
bool WritePresetCopies(WCHAR* copy, const WCHAR* language, const WCHAR* printerSection, int presets,
                       SettingsContext* ctx, WCHAR* text) {
    for (int i = 0; i < presets; ++i) {
        if (!SetCopyName(copy, i, u"qsd")) return false;
        WCHAR key[kUserListKeyLength];
        WCHAR file[kListTextLength];
        FormatPresetKey(key, i, kPresetKeyPath);
        ReadListText(ctx, key, u"", file);
        if (!CopyIniSection(file, printerSection, copy, language, 0)) return false;
        ReadListText(ctx, key, kNameSuffix, text);
        if (!WriteText(copy, language, kSetNameKey, text)) return false;
        ReadListText(ctx, key, kCommentSuffix, text);
        if (!WriteText(copy, language, kSetCommentKey, text)) return false;
        for (const WCHAR* rules : kPresetRuleSections)
            if (!IsIniSectionWithoutEntries(rules, file) && !CopyIniSection(file, rules, copy, rules, 0)) return false;
        if (!WriteScenarioHeader(copy, ctx)) return false;
    }
    return true;
}

// Step 6: one copy per quality entry with its settings and name; the copies carry
// the code after the package's.
bool WriteQualityCopies(WCHAR* copy, const WCHAR* language, const WCHAR* printerSection, int qualities,
                        SettingsContext* ctx, WCHAR* text) {
    StepCopyCode(copy, true);
    bool written = true;
    for (int i = 0; written && i < qualities; ++i) {
        WCHAR key[kUserListKeyLength];
        WCHAR file[kListTextLength];
        MakeQualityListKey(key, i);
        ReadListText(ctx, key, u"", file);
        ReadListText(ctx, key, kNameSuffix, text);
        written = SetCopyName(copy, i, u"qsq") && CopyIniSection(file, printerSection, copy, language, 0) &&
                  WriteText(copy, language, kQualityNameKey, text) && WriteScenarioHeader(copy, ctx);
    }
    StepCopyCode(copy, false);
    return written;
}

// Steps 5 and 7: the locked-settings module takes the lock marks out of the copies.
void StripLockMarks(SettingsContext* ctx, DWORD event, WCHAR* copy) {
    if (!IsFeatureCompiledIn(ctx, kFeatureAdminLocks) || !IsAnyLockSet(ctx)) return;
    ScenarioTextEvent record{copy};
    DispatchContextEvent(ctx, event, &record);
}

// Step 8: the list file beside the user's file.
bool WriteListFile(const WCHAR* userFile, const WCHAR* package, const WCHAR* firstCopy, int presets, int qualities,
                   SettingsContext* ctx) {
    WCHAR list[MAX_PATH];
    WCHAR copy[MAX_PATH];
    if (!MakeScenarioListPath(userFile, list) || !wtext::Copy(copy, MAX_PATH, firstCopy)) return false;
    if (!WriteText(list, kScenarioSection, kListMarkKey, u"1") || !WriteText(list, kScenarioSection, kDefaultPackageKey, package))
        return false;
    WCHAR key[32];
    for (int k = 1; k <= presets; ++k)
        if (!SetCopyName(copy, k - 1, u"qsd") ||
            !WriteText(list, kScenarioSection, NumberedKey(key, kOtherFilesKey, k), copy))
            return false;
    StepCopyCode(copy, true);
    for (int k = presets + 1; k <= presets + qualities; ++k)
        if (!SetCopyName(copy, k - presets - 1, u"qsq") ||
            !WriteText(list, kScenarioSection, NumberedKey(key, kOtherFilesKey, k), copy))
            return false;
    return WriteScenarioHeader(list, ctx);
}

// The scenario folder `folder` of a list file's package is one the export made:
// directly inside the shared data folder's "qvex" folder, with neither a link.
bool IsScenarioFolder(const WCHAR* folder, int folderLength) {
    WCHAR root[MAX_PATH];
    const int shared = GetSharedDataFolderOfPrinter(root, MAX_PATH, nullptr);
    if (shared <= 0 || !wtext::Append(root, MAX_PATH, u"\\") || !wtext::Append(root, MAX_PATH, kScenarioFolder))
        return false;
    const int rootLength = wtext::Length(root);
    if (folderLength <= rootLength + 1 || folder[rootLength] != u'\\') return false;
    WCHAR prefix[MAX_PATH];
    if (!wtext::CopyN(prefix, MAX_PATH, folder, rootLength) || !wtext::EqualNoCase(prefix, root)) return false;
    const WCHAR* name = folder + rootLength + 1;
    const int nameLength = folderLength - rootLength - 1;
    for (int i = 0; i < nameLength; ++i)
        if (name[i] == u'\\' || name[i] == u'/' || name[i] == u':') return false;
    if ((nameLength == 1 && name[0] == u'.') || (nameLength == 2 && name[0] == u'.' && name[1] == u'.')) return false;
    WCHAR own[MAX_PATH];
    if (!wtext::CopyN(own, MAX_PATH, folder, folderLength)) return false;
    const DWORD rootAttributes = GetFileAttributesW(root);
    const DWORD ownAttributes = GetFileAttributesW(own);
    return rootAttributes != INVALID_FILE_ATTRIBUTES && (rootAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           ownAttributes != INVALID_FILE_ATTRIBUTES && (ownAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

int MakeScenarioListPath(const WCHAR* userFile, WCHAR* list) {
    if (list == nullptr) return 0;
    list[0] = 0;
    if (userFile == nullptr || userFile[0] == 0 || !wtext::Copy(list, MAX_PATH, userFile)) return 0;
    const WCHAR* base = FindFileBaseName(list);
    int dot = -1;
    for (int i = 0; base[i] != 0; ++i)
        if (base[i] == u'.') dot = i;
    if (dot < 0) {
        if (wtext::Append(list, MAX_PATH, u".lst")) return 1;
        list[0] = 0;
        return 0;
    }
    WCHAR* extension = list + (base - list) + dot + 1;
    const int length = wtext::Length(extension);
    // Characters past the third stay, as the rule replaces three; a shorter
    // extension becomes "lst" whole.
    if (length < 3) {
        extension[0] = 0;
        if (!wtext::Append(list, MAX_PATH, u"lst")) {
            list[0] = 0;
            return 0;
        }
        return 1;
    }
    extension[0] = u'l';
    extension[1] = u's';
    extension[2] = u't';
    return 1;
}

int MakeScenarioBackupPath(const WCHAR* chosenFile, WCHAR* outPath, SettingsContext* ctx) {
    if (outPath == nullptr) return 0;
    for (int i = 0; i < MAX_PATH; ++i) outPath[i] = 0;
    if (!HasContext(ctx) || chosenFile == nullptr) return 0;
    // The name: the file's name after its last separator, without its extension.
    const WCHAR* base = chosenFile;
    for (const WCHAR* c = chosenFile; *c != 0; ++c)
        if (*c == u'\\' || *c == u'/') base = c + 1;
    int nameLength = wtext::Length(base);
    for (int i = nameLength - 1; i >= 0; --i)
        if (base[i] == u'.') {
            nameLength = i;
            break;
        }

    WCHAR folder[MAX_PATH];
    const int sharedLength = GetSharedDataFolder(folder, MAX_PATH, ctx);
    if (sharedLength <= 0) return 0;
    const int room = MAX_PATH - kScenarioPathReserve - sharedLength;
    // A shared folder this long leaves no room for a scenario at all.
    if (room <= 0) return 0;
    if (nameLength > room) nameLength = room;

    int made = CreateSharedDataFolderOfContext(ctx);
    if (!wtext::Append(folder, MAX_PATH, u"\\") || !wtext::Append(folder, MAX_PATH, kScenarioFolder)) return 0;
    if (made) made = CreateFolder(folder) ? 1 : 0;

    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR stamp[kTimeStampLength + 1];
    FormatTimeStamp(&now, stamp);
    WCHAR code[kScenarioCodeLength + 1];
    FormatBase36Code(TimeToScenarioCode(&now), code);

    WCHAR name[MAX_PATH];
    if (!wtext::CopyN(name, MAX_PATH, base, nameLength) || !wtext::Append(folder, MAX_PATH, u"\\") ||
        !wtext::Append(folder, MAX_PATH, stamp) || !wtext::Append(folder, MAX_PATH, name))
        return 0;
    if (made) made = CreateFolder(folder) ? 1 : 0;
    if (!wtext::Copy(outPath, MAX_PATH, folder) || !wtext::Append(outPath, MAX_PATH, u"\\R") ||
        !wtext::Append(outPath, MAX_PATH, code) || !wtext::Append(outPath, MAX_PATH, u"1.qsb")) {
        outPath[0] = 0;
        return 0;
    }
    return made;
}

int ExportSetupScenario(const WCHAR* chosenFile, const WCHAR* backupPath, SettingsContext* ctx) {
    if (!HasContext(ctx) || chosenFile == nullptr || backupPath == nullptr) return 0;
    WCHAR copy[MAX_PATH];
    WCHAR* digit = nullptr;
    if (!wtext::Copy(copy, MAX_PATH, backupPath) || !FindCopyDigit(copy, &digit)) return 0;
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(kListTextLength * sizeof(WCHAR)));
    if (text == nullptr) return 0;
    WCHAR language[8] = {};
    WCHAR printerSection[MAX_PATH] = {};
    wtext::CopyCut(language, static_cast<int>(std::size(language)), GetLanguageSection(ctx));
    wtext::CopyCut(printerSection, MAX_PATH, GetPrinterSectionName(ctx));
    const int presets = GetPresetCount(ctx);
    const int qualities = GetQualityListCount(ctx);

    // More entries than one digit can number would give copies the same name.
    bool done = presets >= 0 && presets <= kMostScenarioCopies && qualities >= 0 && qualities <= kMostScenarioCopies;
    done = done && WriteScenarioHeader(chosenFile, ctx);
    done = done && WritePackageSections(chosenFile, backupPath, language, presets, qualities, ctx);
    done = done && WritePresetCopies(copy, language, printerSection, presets, ctx, text);
    if (done) StripLockMarks(ctx, kEventScenarioExport63, copy);
    done = done && WriteQualityCopies(copy, language, printerSection, qualities, ctx, text);
    if (done) StripLockMarks(ctx, kEventScenarioExport64, copy);
    // The list file is written from a copy of the name: the caller's path keeps
    // naming the package, so a failure removes the scenario folder and never the
    // folder of the user's file.
    done = done && WriteListFile(chosenFile, backupPath, copy, presets, qualities, ctx);
    GlobalFree(text);
    return done ? 1 : 0;
}

int RemoveFolderOfFile(const WCHAR* path) {
    const WCHAR* base = FindFileBaseName(path);
    if (path == nullptr || base == path) return 0;
    WCHAR folder[MAX_PATH];
    if (!wtext::CopyN(folder, MAX_PATH, path, static_cast<int>(base - path) - 1)) return 0;
    const DWORD attributes = GetFileAttributesW(folder);
    // A folder that is a link is never walked: its files are someone else's.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return 0;
    WCHAR entry[MAX_PATH];
    if (!wtext::Copy(entry, MAX_PATH, folder) || !wtext::Append(entry, MAX_PATH, u"\\*.*")) return 0;
    WIN32_FIND_DATAW find;
    HANDLE search = FindFirstFileW(entry, &find);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        const WCHAR* name = find.cFileName;
        if (wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) continue;
        if (!wtext::Copy(entry, MAX_PATH, folder) || !wtext::Append(entry, MAX_PATH, u"\\") ||
            !wtext::Append(entry, MAX_PATH, name))
            continue;
        const DWORD kind = find.dwFileAttributes;
        if (kind & FILE_ATTRIBUTE_REPARSE_POINT) {
            // The link goes; what it leads to keeps its attributes and stays.
            if (kind & FILE_ATTRIBUTE_DIRECTORY) deleted += RemoveDirectoryW(entry) ? 1 : 0;
            else deleted += DeleteFileW(entry) ? 1 : 0;
        } else if ((kind & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            SetFileAttributesW(entry, FILE_ATTRIBUTE_NORMAL);
            deleted += DeleteFileW(entry) ? 1 : 0;
        }
    } while (FindNextFileW(search, &find));
    FindClose(search);
    return deleted > 0 && RemoveDirectoryW(folder) ? 1 : 0;
}

int RemoveScenarioBackup(const WCHAR* deletedFile) {
    auto* list = static_cast<WCHAR*>(AllocZeroedBuffer(2 * MAX_PATH * sizeof(WCHAR)));
    if (list == nullptr) return 0;
    WCHAR* package = list + MAX_PATH;
    if (MakeScenarioListPath(deletedFile, list) && GetFileAttributesW(list) != INVALID_FILE_ATTRIBUTES) {
        ReadIniString(kScenarioSection, kDefaultPackageKey, u"", package, MAX_PATH, list);
        // The list file lies wherever the user put the settings file, so what it
        // names is removed only when it is a scenario folder of the driver's own.
        const WCHAR* base = FindFileBaseName(package);
        if (base != package && IsScenarioFolder(package, static_cast<int>(base - package) - 1))
            RemoveFolderOfFile(package);
        DeleteFileW(list);
    }
    GlobalFree(list);
    return 1;
}

int CopyPrinterInformationKey(const WCHAR* fromFile, const WCHAR* toFile) {
    WCHAR value[MAX_PATH];
    ReadIniString(kPrinterInformationSection, kInformationKey, u"\x01", value, MAX_PATH, fromFile);
    if (!(value[0] == 1 && value[1] == 0)) WriteIniString(kPrinterInformationSection, kInformationKey, value, toFile);
    return 1;
}

int RefreshListsAfterInstall(HANDLE printer, SettingsContext* ctx) {
    if (!HasContext(ctx)) return 1;
    if (IsLocalPrinter(printer)) SaveDeviceSettingsAndFonts(printer, ctx);
    WritePrinterPathKeys(ctx, 2, nullptr);
    qvexui::RewriteAllPresets(ctx);
    qvexui::RewriteAllQualityLists(ctx);
    qvexui::RewriteAllStamps(ctx);
    qvexui::RewriteAllCustomSizes(ctx);
    return 1;
}
