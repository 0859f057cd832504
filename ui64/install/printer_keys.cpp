// Per-printer keys, printer information and list repair. The driver INI is the
// package's; its language section (the settings language's code) holds the defaults
// every printer's user settings INI receives.

#include "ui64/install/printer_keys.h"

#include <algorithm>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/files.h"
#include "ui64/base/interface_paths.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/features/stamp_lists.h"
#include "ui64/install/install_files.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/modules/default_packages.h"

// Fills each printer's settings INI from the package's driver INI and mends stored lists.
// WritePrinterPathKeys walks the key table and copies, sets or deletes rows by kind.
// CopyPrinterInformation picks a target INI, brings over the lists or just the version, then lays
// the default settings file's custom sizes on top. RepairUserLists checks custom sizes and stamps
// in the user INI and rebuilds incomplete ones through the settings context. The language section
// keeps counts and versions, while custom sizes and stamps have a section per entry.
const DriverIniCopyKey kDriverIniCopyKeyTable[kDriverIniCopyKeyCount + 1] = {
#include "ui64/install/printer_key_rows.inc"
    {nullptr, 0},
};

// The kind has to stay first: IsStampComplete walks this list in order and needs the kind before
// it reaches the text and image fields, which it excuses according to that kind.
const WORD kStampKeyIds[kStampKeyCount] = {
    kId_qdmWmKind,       kId_wdmWmOpaque,     kId_wdmWmUnit,      kId_wdmWmDensity,   kId_wdmWmEffect,
    kId_wdmWmPosi,       kId_wdmWmPosiTile,   kId_wdmWmPage,      kId_wdmWmStartPage, kId_wdmWmEndPage,
    kId_wdmWmAngle,      kId_qdmWmID,         kId_wdmWmFontName,  kId_wdmWmFontPoint, kId_wdmWmColor,
    kId_wdmWmColorR,     kId_wdmWmColorG,     kId_wdmWmColorB,    kId_wdmWmFontStyle, kId_wdmWmFontScale,
    kId_wdmWmChar,       kId_wdmWmImage,      kId_wdmWmCharName,  kId_wdmWmImageName, kId_wdmWmFont,
    kId_wdmWMPrinterStamp2PlanePrint, kId_wdmWMFuncSelectOrder,
};

namespace {

// The model record's settings version (334), compared by hundreds.
constexpr int kSettingsVersionSlot = 58;
// Read from and written to the language section under the same name, missing ones as empty text.
// The version among them is what IsIniQstVersionStale later finds in the target.
constexpr const WCHAR* kModelKeys[] = {kQstVersionKey, u"bIsBIDISupportForQVEXModel", u"bIsBIDISupportForQVEXFont",
                                       u"bIsBIDISupportForQVEX"};
// The custom-size settings: name, width, length, tray and orientation.
constexpr WORD kFreeSizeKeyIds[] = {kId_wdmFreeSizeName, kId_wdmFreeSizeWidth, kId_wdmFreeSizeLength,
                                    kId_wdmFreeSizeTray, kId_wdmFreeSizeOrient};
// The keys whose driver-INI name carries the system's suffix.
constexpr const WCHAR* kSystemSuffixedKeys[] = {u"DrvDefJobMergePath", u"DrvDefPreviewPath"};
// A copied value holds at most this many characters.
constexpr DWORD kValueLength = 1025;
// Stamp kinds whose text or image fields must be filled.
constexpr int kTextStamp = 1;
constexpr int kImageStamp = 2;

bool FileExists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
bool HasText(const WCHAR* text) { return text != nullptr && text[0] != 0; }

// Copies one key of `section` from `source` to `target`; with `onlyWhenSet` an empty
// value is left out.
void CopyKey(const WCHAR* source, const WCHAR* target, const WCHAR* section, const WCHAR* key, bool onlyWhenSet) {
    // Without `onlyWhenSet`, a key missing from the source reads as empty and is still written, so
    // it replaces whatever the target held under that name.
    WCHAR value[kValueLength] = {};
    ReadIniString(section, key, u"", value, kValueLength, source);
    if (onlyWhenSet && value[0] == 0) return;
    WriteIniString(section, key, value, target);
}

// Whether `section` of `file` holds `key`, even with an empty value.
bool HasKey(const WCHAR* file, const WCHAR* section, const WCHAR* key) {
    // The default is a character no ordinary value consists of. Getting exactly that back means
    // the key is missing, while an empty result means it is there without a value. Four characters
    // are enough, as only the first two are looked at.
    WCHAR value[4] = {};
    ReadIniString(section, key, u"\x01", value, 4, file);
    return !(value[0] == 1 && value[1] == 0);
}

// The driver-INI name of a kind-0 key: the two folder keys carry "2k" (or "nt").
void DriverIniKeyName(const WCHAR* key, WCHAR* name, int capacity) {
    wtext::Copy(name, capacity, key);
    // The suffix belongs to the driver INI alone. DrvDefJobMergePath, for instance, is looked up
    // as DrvDefJobMergePath2k on Windows 2000 and later, but WritePrinterPathKeys stores the
    // result under the plain row key.
    for (const WCHAR* suffixed : kSystemSuffixedKeys)
        if (wtext::EqualNoCase(key, suffixed)) wtext::Append(name, capacity, IsNt5OrLater() ? u"2k" : u"nt");
}

// Writes `text` (null deletes) under every row of `kind`.
void WriteRowsOfKind(const WCHAR* userIni, const WCHAR* section, DWORD kind, const WCHAR* text) {
    // The walk stops at the null key, so the closing row must stay last in the table.
    for (const DriverIniCopyKey* row = kDriverIniCopyKeyTable; row->key != nullptr; ++row)
        if (row->kind == kind) WriteIniString(section, row->key, text, userIni);
}

// Whether a stamp section of the user INI holds every field its kind needs.
bool IsStampComplete(const WCHAR* userIni, const WCHAR* section, SettingsContext* ctx) {
    // Stays 0 until the first pass reads the stored kind. An empty kind field fails the stamp at
    // once, being neither a text nor an image field.
    int kind = 0;
    for (WORD id : kStampKeyIds) {
        WCHAR value[kValueLength] = {};
        ReadIniString(section, GetFieldName(ctx, id), u"", value, kValueLength, userIni);
        if (id == kId_qdmWmKind) kind = static_cast<int>(ReadIniInt(section, GetFieldName(ctx, id), 0, userIni));
        if (value[0] != 0) continue;
        const bool textField = id == kId_wdmWmChar || id == kId_wdmWmCharName;
        const bool imageField = id == kId_wdmWmImage || id == kId_wdmWmImageName;
        // An empty text field matters just for a text stamp and an empty image field just for an
        // image stamp. With kind 1, an empty kId_wdmWmImage is passed over, but an empty
        // kId_wdmWmChar makes the stamp incomplete.
        if (textField && kind != kTextStamp) continue;
        if (imageField && kind != kImageStamp) continue;
        return false;
    }
    return true;
}

void RepairCustomSizes(const WCHAR* userIni, SettingsContext* ctx) {
    // One empty field in one slot is enough: both loops stop there, and the whole list is then
    // rebuilt from the package, including slots that were intact.
    bool broken = false;
    for (int slot = 0; slot < GetFreeSizeSlotCount() && !broken; ++slot) {
        WCHAR section[kEntrySectionLength];
        FormatFreeSizeSection(section, slot, ctx);
        // The name may be empty; the size, tray and orientation may not.
        for (size_t k = 1; k < std::size(kFreeSizeKeyIds) && !broken; ++k) {
            WCHAR value[kValueLength] = {};
            ReadIniString(section, GetFieldName(ctx, kFreeSizeKeyIds[k]), u"", value, kValueLength, userIni);
            broken = value[0] == 0;
        }
    }
    if (!broken) return;
    const int count = qvexui::ReadPackageFreeSizeCount(ctx);
    // The rebuild loads each size into the context and saves it from there, so the context's
    // settings are pushed first and popped once the last size is stored. A return between the two
    // would leave the snapshot on the stack.
    PushSettingsSnapshot(ctx);
    qvexui::WriteFreeSizeCount(ctx, count);
    for (int index = 0; index < count; ++index) {
        qvexui::LoadPackageCustomSize(ctx, index);
        SaveFreeSize(ctx, index);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

void RepairStamps(const WCHAR* userIni, SettingsContext* ctx) {
    int count = GetStampCount(ctx);
    // A count below one is treated as broken even though there is no section to check, so an empty
    // list is filled from the package.
    bool broken = count < 1;
    for (int index = 0; index < count && !broken; ++index) {
        WCHAR section[kEntrySectionLength];
        broken = !IsStampComplete(userIni, FormatStampSection(section, index, ctx), ctx);
    }
    if (!broken) return;
    PushSettingsSnapshot(ctx);
    const int packageCount = qvexui::ReadPackageStampCount(ctx);
    // The count is raised but not lowered. With 2 stored stamps and 5 in the package, 5 are
    // written; with 7 stored and 5 in the package, all 7 are kept and gone through.
    if (count < packageCount) {
        SetStampCount(ctx, packageCount);
        count = packageCount;
    }
    // Each stamp starts from the package's values; what the user's own section still
    // holds is loaded over them.
    for (int index = 0; index < count; ++index) {
        // Stamps beyond the package's list start from its first one: with 5 package stamps,
        // indexes 5 and 6 take the values of index 0. The order of the three calls matters, since
        // loading the package after LoadStamp would overwrite the user's values before they are
        // saved.
        qvexui::LoadPackageStamp(ctx, index < packageCount ? index : 0);
        LoadStamp(ctx, index);
        SaveStamp(ctx, index);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

}  // namespace

int WritePrinterPathKeys(SettingsContext* ctx, int mode, const WCHAR* text) {
    if (ctx == nullptr) return 0;
    const WCHAR* userIni = GetUserIniPath(ctx);
    const WCHAR* driverIni = GetDriverIniPath(ctx);
    const WCHAR* section = GetSectionNameForPrinter(ctx);
    const WCHAR* language = GetLanguageSection(ctx);
    // All four names are needed before anything is written, so a missing one leaves the user INI
    // untouched and gives 0.
    if (!HasText(userIni) || !HasText(driverIni) || !HasText(section) || !HasText(language)) return 0;
    switch (mode) {
    case 0:
    case 2:
        for (const DriverIniCopyKey* row = kDriverIniCopyKeyTable; row->key != nullptr; ++row) {
            if (row->kind != kCopyKeyFromDriverIni) continue;
            WCHAR name[64];
            DriverIniKeyName(row->key, name, 64);
            WCHAR value[kValueLength] = {};
            ReadIniString(language, name, u"", value, kValueLength, driverIni);
            // Mode 2 keeps what the user has wherever the package gives a value.
            if (mode == 2 && value[0] != 0) continue;
            WriteIniString(section, row->key, value, userIni);
        }
        if (mode == 0) {
            DWORD refresh = 0;
            // A value that cannot be read counts as off, the same as a stored zero.
            const bool on = ReadPrinterDataValue(ctx->printer, &refresh, sizeof refresh, kPresetRefreshValue) &&
                            refresh != 0;
            WriteIniString(section, kPresetRefreshKey, on ? u"1" : u"0", userIni);
        } else {
            // Mode 2 turns the refresh on without asking the printer data.
            WriteIniString(section, kPresetRefreshKey, u"1", userIni);
        }
        SaveUserIniFields(ctx->printer, ctx);
        break;
    case 1:
    case 3:
    case 4:
        // These mode numbers equal the row kinds they write, so the mode is passed on as the kind.
        // Renumbering either side would send `text` to the wrong keys.
        WriteRowsOfKind(userIni, section, static_cast<DWORD>(mode), text);
        break;
    default:
        break;
    }
    return 1;
}

int WriteUserDefaultFolders(HANDLE printer) {
    WCHAR userIni[MAX_PATH] = {};
    WCHAR name[MAX_PATH] = {};
    WCHAR folder[MAX_PATH] = {};
    if (!GetIniFileNameForPrinter(userIni, nullptr, 1, printer)) return 0;
    GetPrinterNameByHandle(printer, name, MAX_PATH);
    if (name[0] == 0 || GetUserDataFolder(folder, MAX_PATH, printer) == 0) return 0;
    WCHAR path[MAX_PATH];
    wtext::Copy(path, MAX_PATH, folder);
    // Failing here leaves both keys unwritten. A failure at the second folder also returns 0, but
    // by then the first key is already stored.
    if (!wtext::Append(path, MAX_PATH, u"\\QMP")) return 0;
    WriteIniString(name, u"DrvDefJobMergePath", path, userIni);
    wtext::Copy(path, MAX_PATH, folder);
    if (!wtext::Append(path, MAX_PATH, u"\\PREVIEW")) return 0;
    WriteIniString(name, u"DrvDefPreviewPath", path, userIni);
    return 1;
}

int WritePrinterInformation(HANDLE printer, int flag, int onlyVersion, SettingsContext* ctx) {
    return WritePrinterInformationTo(printer, flag, onlyVersion, ctx, 0);
}

int WritePrinterInformationTo(HANDLE printer, int flag, int onlyVersion, SettingsContext* ctx, int target) {
    SettingsContext* own = nullptr;
    if (ctx == nullptr) {
        if (onlyVersion == 1) {
            WCHAR driverIni[MAX_PATH] = {};
            WCHAR done[MAX_PATH] = {};
            GetDriverIniPath(printer, driverIni, MAX_PATH);
            // The marker is the one CopyPackageFreeSizes leaves in the driver INI. Finding it
            // spares a version-only call the cost of creating a context. Callers that bring their
            // own context, or ask for the lists, do not take this shortcut.
            if (ReadIniString(kBatchInstallDoneKey, kBatchInstallDoneKey, u"", done, MAX_PATH, driverIni) > 0)
                return 1;
        }
        own = CreateSettingsContext(printer, printer, nullptr, static_cast<DWORD>(flag));
        if (own == nullptr) return 0;
        ctx = own;
    }
    const bool copied = CopyPrinterInformation(printer, onlyVersion, ctx, target);
    // Just the context created here is released; one handed in stays with the caller.
    if (own != nullptr) ReleaseSettingsContext(own);
    return copied ? 1 : 0;
}

bool CopyPrinterInformation(HANDLE printer, int onlyVersion, SettingsContext* ctx, int target) {
    WCHAR targetIni[MAX_PATH] = {};
    GetIniFileNameForPrinter(targetIni, nullptr, target == 1 ? 1 : 0, printer);
    WCHAR driverIni[MAX_PATH] = {};
    wtext::Copy(driverIni, MAX_PATH, GetDriverIniPath(ctx));
    if (onlyVersion) CopyQstVersion(targetIni, driverIni, ctx);
    else CopyUserListsToIni(targetIni, driverIni, ctx);
    // The colour-matching entries are copied only by builds with the colour-matching
    // list switch, which this product leaves off.
    CopyPrinterInformationKey(driverIni, targetIni);
    // Has to follow the list copy: the package's non-empty sizes are meant to replace those just
    // taken from the driver INI, and the other order would let the driver INI win.
    CopyPackageFreeSizes(targetIni, driverIni, ctx);
    return true;
}

bool IsIniQstVersionStale(const WCHAR* target, const WCHAR*, int* hasVersion, SettingsContext* ctx) {
    WCHAR value[32] = {};
    ReadIniString(GetLanguageSection(ctx), kQstVersionKey, u"", value, 32, target);
    if (hasVersion != nullptr) *hasVersion = value[0] != 0 ? 1 : 0;
    // A missing version counts as stale whatever the driver's version is. *hasVersion is set
    // before this return, so a caller can tell a missing version from an outdated one.
    if (value[0] == 0) return true;
    const int version = ReadIniInt(GetLanguageSection(ctx), kQstVersionKey, 0, target);
    const auto driverVersion = static_cast<int>(ctx->modelRecord->slots[kSettingsVersionSlot].number);
    // Integer division drops the last two digits: 301 and 334 both give 3 and count as current,
    // while 299 gives 2 and is stale against 334.
    return version / 100 != driverVersion / 100;
}

void CopyUserListsToIni(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx) {
    int hasVersion = 0;
    const bool copy = !FileExists(target) || IsIniQstVersionStale(target, driverIni, &hasVersion, ctx);
    // The third field is 0 when the lists are copied and 1 when the target is current. The event
    // goes out in both cases, so its handlers must look at that field.
    IniCopyEvent event{driverIni, target, copy ? 0u : 1u};
    if (!copy) {
        DispatchContextEvent(ctx, kEventIniValuesCopied, &event);
        return;
    }
    const WCHAR* language = GetLanguageSection(ctx);
    CopyKey(driverIni, target, language, kFreeSizeCountKey, false);
    const int sizes = ReadStoredEntryCount(driverIni, language, kFreeSizeCountKey, kFreeSizeSlotCount);
    for (int index = 0; index < sizes; ++index) {
        WCHAR section[kEntrySectionLength];
        FormatFreeSizeSection(section, index, ctx);
        CopyKey(driverIni, target, section, kQstVersionKey, true);
        for (WORD id : kFreeSizeKeyIds) CopyKey(driverIni, target, section, GetFieldName(ctx, id), false);
    }
    // The user's own stamps stay: in the sections the target's count holds, the
    // package only fills the keys they lack, and the count is only ever raised.
    const int stamps = ReadStoredEntryCount(driverIni, language, kStampCountKey, kMaxStampCount);
    const int ownStamps = ReadStoredEntryCount(target, language, kStampCountKey, kMaxStampCount);
    // With 5 package stamps and 3 of the user's, the count becomes 5, sections 0 to 2 get just the
    // keys they lack, and sections 3 and 4 are copied whole. With 7 of the user's, the count stays
    // 7 and sections 5 and 6 are not touched.
    if (ownStamps < stamps) CopyKey(driverIni, target, language, kStampCountKey, false);
    for (int index = 0; index < stamps; ++index) {
        WCHAR section[kEntrySectionLength];
        FormatStampSection(section, index, ctx);
        const bool own = index < ownStamps;
        if (!own || !HasKey(target, section, kQstVersionKey)) CopyKey(driverIni, target, section, kQstVersionKey, true);
        for (WORD id : kStampKeyIds) {
            const WCHAR* key = GetFieldName(ctx, id);
            // A key the user's section holds with an empty value counts as present and is not
            // filled.
            if (!own || !HasKey(target, section, key)) CopyKey(driverIni, target, section, key, false);
        }
    }
    DispatchContextEvent(ctx, kEventIniValuesCopied, &event);
    // Written last because these keys include the language section's version. If the copy stops
    // earlier, the target still has its old version or none, so the next call finds it stale and
    // copies again.
    for (const WCHAR* key : kModelKeys) CopyKey(driverIni, target, language, key, false);
}

void CopyQstVersion(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx) {
    CopyKey(driverIni, target, GetLanguageSection(ctx), kQstVersionKey, false);
}

void CopyPackageFreeSizes(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx) {
    WCHAR package[MAX_PATH] = {};
    // Without a default settings file the marker below is not written either, so a later
    // version-only call does the work again.
    if (!ReadPackageDefaultQst(package, ctx)) return;
    ResolveDriverRelativePath(package, MAX_PATH, ctx);
    // The number of sections comes from the driver INI, but the values are read from the default
    // settings file. A size that file lacks leaves the target's key as it was.
    const int sizes = ReadStoredEntryCount(driverIni, GetLanguageSection(ctx), kFreeSizeCountKey, kFreeSizeSlotCount);
    for (int index = 0; index < sizes; ++index) {
        WCHAR section[kEntrySectionLength];
        FormatFreeSizeSection(section, index, ctx);
        for (WORD id : kFreeSizeKeyIds) {
            WCHAR value[kValueLength] = {};
            ReadIniString(section, GetFieldName(ctx, id), u"", value, kValueLength, package);
            if (value[0] != 0) WriteIniString(section, GetFieldName(ctx, id), value, target);
        }
    }
    WriteIniKeepFileTime(kBatchInstallDoneKey, kBatchInstallDoneKey, u"1", driverIni);
}

bool RepairUserLists(SettingsContext* ctx) {
    if (ctx == nullptr) return false;
    WCHAR userIni[MAX_PATH] = {};
    wtext::Copy(userIni, MAX_PATH, GetUserIniPath(ctx));
    if (!HasText(GetDriverIniPath(ctx)) || !HasText(userIni) || !HasText(GetSectionNameForPrinter(ctx)) ||
        !HasText(GetLanguageSection(ctx)))
        return false;
    // Each repair returns without writing when its list is complete, so calling this on intact
    // settings changes nothing.
    RepairCustomSizes(userIni, ctx);
    RepairStamps(userIni, ctx);
    return true;
}
