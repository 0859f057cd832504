// Field persistence of settings contexts. The descriptor of each setting says where it
// is kept: area-2 settings of storage kind 1 in the printer's data, settings of
// storage kind 2 as keys of the per-printer user INI file. The load and save walks go
// over the catalogue in row order under the global settings mutex, so that two
// processes storing one printer's settings never interleave their values.

#include "core/store/field_persistence.h"

#include <cstring>
#include <optional>

#include "core/model/bypass_tray_values.h"

#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/core_locks.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/descriptor_override.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/model_tables.h"
#include "core/settings/modules/advanced_module.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_types.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/admin_functions.h"
#include "core/store/admin_locks.h"
#include "core/store/custom_media.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/ini_text.h"
#include "core/store/settings_rows.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/spooler.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVEX_TEXT_FENCES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVEX_TEXT_FENCES 1
#endif
#ifdef QVEX_TEXT_FENCES
#include <sanitizer/asan_interface.h>
#endif

namespace {

// kId_qdmActionSecurity: the carrier of the action word
// kId_wdmSpecial1Func0: wdmSpecial1Func0-wdmSpecial2Func7: build switches 0-15
// kId_wdmPrnInfoFunc0: wdmPrnInfoFunc0-wdmPrnInfoFuncSupport31
// kId_qdmLogging: the one value stored as REG_DWORD

constexpr int kFontListFixedList = 2;
constexpr int kUnstoredExtendedFixedList = 5;

// Modes whose contexts read no INI key.
constexpr DWORD kNoIniReadModes = 0x00010000 | 0x01000000 | 0x02000000;

// An INI integer is read through 16 characters.
constexpr DWORD kIniNumberCapacity = 16;
// Fields that tell a missing key from an empty value pad their default with this
// many '*' beyond their byte size.
constexpr DWORD kMissingKeyPad = 9;
// Characters of an INI text read into a buffer on the stack rather than the heap.
constexpr DWORD kIniTextOnStack = 520;

// Lock bits stored together as one printer-data value each.
struct PackedGroup {
    WORD first;
    WORD last;
    LPCWSTR valueName;
    UINT valueType;
};
constexpr PackedGroup kPackedGroups[] = {
    {10386, 10417, u"qdmLockInfo", kTypeUInt32},
    {10418, 10425, u"qdmLock000InfoBit", kTypeUInt8},
    {10426, 10433, u"qdmLock001InfoBit", kTypeUInt8},
};

bool InRange(WORD id, WORD first, WORD last) { return id >= first && id <= last; }

const PackedGroup* FindPackedGroup(WORD id) {
    for (const PackedGroup& group : kPackedGroups) {
        if (InRange(id, group.first, group.last)) return &group;
    }
    return nullptr;
}

bool IsBitType(UINT type) { return type >= kTypeBit0 && type <= kTypeBit31; }
bool IsIntegerType(UINT type) { return type >= kTypeInt8 && type <= kTypeUInt32; }
bool IsSignedType(UINT type) { return type >= kTypeInt8 && type <= kTypeInt32; }

// Bytes an integer of `type` takes in printer data.
DWORD IntegerWidth(UINT type) {
    switch (type) {
        case kTypeInt8: case kTypeUInt8: return 1;
        case kTypeInt16: case kTypeUInt16: return 2;
        default: return 4;
    }
}

// A context the walks can work on: its own settings, working record and catalogue.
bool IsUsable(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->catalogue != nullptr && ctx->catalogue->rows != nullptr && ctx->working != nullptr &&
           ctx->working != GetSettingsContextTemplate().working && ctx->settings != nullptr &&
           ctx->settings != GetSettingsContextTemplate().settings;
}

// Build level 1 and the printer-interface and graphics modes read no INI key.
bool IsIniReadAllowed(const SettingsContext* ctx) {
    return ctx->working->buildLevel != 1 && (ctx->working->modeWord & kNoIniReadModes) == 0;
}

bool IsCustomMediaSwitchOn(const SettingsContext* ctx) {
    return IsFeatureCompiledIn(ctx, kFeatureCustomMedia) && IsBuildSwitchOn(kSwitchCustomMedia) &&
           TestModelVariantFlag(ctx, 1);
}

// Chapter mode: the field is stored under its own name as an INI key from now on.
void AdoptOwnName(FieldDescriptor* field) {
    field->valueName = field->side != nullptr ? field->side->name : nullptr;
    field->storageKind = 2;
}

// Decimal text of `value` into `buffer` (at least 12 characters).
void FormatDecimal(WCHAR* buffer, DWORD value, bool asSigned) {
    if (asSigned) wtext::FormatSignedDecimal(buffer, 12, static_cast<LONG>(value));
    else wtext::FormatDecimal(buffer, 12, value);
}

bool EqualsSnapshot(const SettingsContext* ctx, const FieldDescriptor* field) {
    if (IsBitType(GetPackedType(field->packed)))
        return ReadFieldValue(ctx, field) == ReadSnapshotFieldValue(ctx, field);
    const BYTE* current = GetFieldAddress(ctx, field);
    const BYTE* saved = GetSnapshotFieldAddress(ctx, field);
    return current != nullptr && saved != nullptr && std::memcmp(current, saved, GetPackedSize(field->packed)) == 0;
}

// Server mode: the server's value, when it has one of exactly `size` bytes, also
// becomes the local printer data; `server` is the synchronisation's service record.
bool ReadServerValue(HANDLE printer, const FieldDescriptor* field, BYTE* buffer, DWORD size, void* server) {
    const DWORD type = field->id == kId_qdmLogging ? REG_DWORD : REG_BINARY;
    DWORD fetchedType = 0, fetchedSize = 0;
    return FetchServerPrinterData(printer, field->valueName, &fetchedType, buffer, size, &fetchedSize, type,
                                  static_cast<ServerConfigLink*>(server)) != 0;
}

// Reads a lock group as one value; when it is missing, from the older value of each
// member, and then stores it in the packed form.
void LoadPackedFieldGroup(HANDLE printer, SettingsContext* ctx, const PackedGroup& group, FieldDescriptor* first) {
    DescriptorOverride packed(first, group.valueName, group.valueType);
    // Also in server mode the groups come from the local printer data.
    if (LoadFieldFromPrinterData(printer, ctx, first, kLoadPlain, nullptr)) return;
    packed.Restore();
    for (WORD id = group.first; id <= group.last; ++id) {
        FieldDescriptor* member = FindFieldDescriptor(ctx, id);
        if (member != nullptr && member->valueName != nullptr)
            LoadFieldFromPrinterData(printer, ctx, member, kLoadPlain, nullptr);
    }
    packed.Apply();
    SaveField(printer, ctx, first, nullptr);
}

int SavePackedFieldGroup(HANDLE printer, SettingsContext* ctx, const PackedGroup& group, FieldDescriptor* first) {
    DescriptorOverride packed(first, group.valueName, group.valueType);
    return SaveField(printer, ctx, first, nullptr);
}

// Reads the action word; when its key is missing, from the older key of each action
// and then stores it under its own key.
void LoadActionWord(HANDLE printer, SettingsContext* ctx, FieldDescriptor* carrier, LPCWSTR iniPath) {
    DescriptorOverride word(carrier, kActionWordKey, kTypeUInt16);
    if (LoadFieldFromIni(ctx, carrier, iniPath, nullptr, nullptr)) return;
    word.Restore();
    for (WORD id = kId_qdmActionSecurity; id <= kId_qdmAction15; ++id)
        LoadFieldFromIni(ctx, FindFieldDescriptor(ctx, id), iniPath, nullptr, nullptr);
    word.Apply();
    SaveField(printer, ctx, carrier, iniPath);
}

// The first failed write of a save walk: its system error code, kept until the walk
// ends and then left as the context's last file status.
struct SaveFailure {
    DWORD code = ERROR_SUCCESS;

    // Notes a store's answer. A store that answers 0 with a system error set could
    // not write; one that answers 0 without one had nothing it could store (a value
    // the field cannot give), as before, and is not a failed save.
    void Note(int written) {
        if (!written && code == ERROR_SUCCESS) code = GetLastError();
    }
    // Notes a rewrite, which failed whatever the error says: the reason it left as
    // the status (`status`), else the error of its failed call (a write cut short
    // leaves no status), else access denied (a file it could not read).
    void NoteRewrite(int written, LONG status) {
        if (written || code != ERROR_SUCCESS) return;
        if (status != 0) code = static_cast<DWORD>(status);
        else if (GetLastError() != ERROR_SUCCESS) code = GetLastError();
        else code = ERROR_ACCESS_DENIED;
    }
};

// A wide buffer of `characters` from the global heap, zeroed; freed with GlobalFree.
WCHAR* AllocText(DWORD characters) {
    return static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(characters) * sizeof(WCHAR)));
}

// A zeroed wide buffer for one INI text: on the stack for the usual sizes, since a
// load reads hundreds of keys, else from the global heap. Under the address
// sanitizer the stack buffer's units past the size asked are fenced off, so a read
// that writes past its buffer is caught as it would be on the heap.
class StackText {
public:
    StackText() = default;
    StackText(const StackText&) = delete;
    StackText& operator=(const StackText&) = delete;
    ~StackText() {
        if (heap_ != nullptr) GlobalFree(heap_);
#ifdef QVEX_TEXT_FENCES
        ASAN_UNPOISON_MEMORY_REGION(local_, sizeof(local_));
#endif
    }
    // `characters` zeroed units, or null when the heap has none.
    WCHAR* Take(DWORD characters) {
        if (characters > kIniTextOnStack) return heap_ = AllocText(characters);
        std::memset(local_, 0, characters * sizeof(WCHAR));
#ifdef QVEX_TEXT_FENCES
        ASAN_POISON_MEMORY_REGION(local_ + characters, (kIniTextOnStack - characters) * sizeof(WCHAR));
#endif
        return local_;
    }

private:
    WCHAR local_[kIniTextOnStack];
    WCHAR* heap_ = nullptr;
};

}  // namespace

// A terminal-services user without administrator rights writes no INI key while
// bit 0 of the system flags word is set.
BOOL IsIniWriteBarred(const SettingsContext* ctx) {
    return (GetSystemFlagsWord() & 1) != 0 && GetFieldValue(ctx, kId_qdmTSE) != 0 && GetFieldValue(ctx, kId_qdmAdmin) == 0;
}

int LoadStoredSettings(HANDLE printer, int group, SettingsContext* ctx) {
    switch (group) {
        case -1:
            LoadStoredFields(printer, ctx, kAllAreas, kLoadPlain);
            break;
        case 1:
            LoadStoredFields(printer, ctx, 3, kLoadPlain);
            LoadStoredFields(printer, ctx, 1, kLoadPlain);
            return 1;
        case 2:
            LoadStoredFields(printer, ctx, 2, kLoadPlain);
            break;
        default:
            return 1;
    }
    if (!IsUsable(ctx)) return 1;
    // The lists are read and seeded value by value; holding the mutex keeps another
    // process's rewrite of a list from mixing with this read.
    AcquireSettingsMutex(ctx);
    LoadFontLists(printer, ctx);
    ReleaseSettingsMutex(ctx);
    return 1;
}

int LoadStoredFields(HANDLE printer, SettingsContext* ctx, int area, DWORD mode) {
    return LoadStoredFieldsEx(printer, ctx, area, mode, nullptr);
}

namespace {

// What one load of the stored fields keeps across its rows.
struct StoredLoad {
    HANDLE printer;
    SettingsContext* ctx;
    DWORD mode;
    void* server;
    LPCWSTR iniPath;
    bool iniReadable;
    bool lockGroups;
    bool customMedia;
    bool userInformationDue;
    FieldDescriptor* actionCarrier;
};

// Loads one stored field of the walk, from where its kind is kept: a build switch,
// a lock group, the printer information or the action word are each taken once for
// their run of rows.
void LoadStoredRow(StoredLoad* load, FieldDescriptor* field, WORD id, UINT fieldArea) {
    SettingsContext* ctx = load->ctx;
    if (InRange(id, kId_wdmSpecial1, kId_wdmSpecial16)) {
        if (fieldArea == 3 && IsBuildSwitchOn(id - kId_wdmSpecial1)) load->userInformationDue = true;
        return;
    }
    if (load->lockGroups && InRange(id, kId_wdmLock000Info, kId_wdmLock015Info)) {
        if (id == kId_wdmLock000Info) DispatchModuleCommand(ctx, kCommandCaptureLockInfo);
        return;
    }
    if (InRange(id, kId_wdmSpecial1Func0, kId_wdmSpecial2Func7)) {
        WriteFieldValue(ctx, field, IsBuildSwitchOn(id - kId_wdmSpecial1Func0));
        return;
    }
    if (InRange(id, kId_wdmPrnInfoFunc0, kId_wdmPrnInfoFuncSupport31)) {
        if (id == kId_wdmPrnInfoFunc0) LoadPrinterInfoFunctions(ctx);
        return;
    }

    if (fieldArea == 1 || fieldArea == 3) {
        // The settings record and the work area are kept in the INI file only.
        if (field->storageKind != 2 || !load->iniReadable) return;
        if (InRange(id, kId_qdmActionSecurity, kId_qdmAction15)) {
            if (id == kId_qdmActionSecurity) load->actionCarrier = field;
            return;
        }
        LoadFieldFromIni(ctx, field, load->iniPath, nullptr, nullptr);
        return;
    }
    if (field->storageKind == 1) {
        const PackedGroup* group = load->lockGroups ? FindPackedGroup(id) : nullptr;
        if (group != nullptr) {
            if (id == group->first) LoadPackedFieldGroup(load->printer, ctx, *group, field);
            return;
        }
        if (load->customMedia && InRange(id, kId_wdmCustomMediaDataNum, kId_wdmMedia16NameCharSet)) {
            if (id == kId_wdmCustomMediaDataNum) LoadCustomMediaData(load->printer, ctx);
            return;
        }
        LoadFieldFromPrinterData(load->printer, ctx, field, load->mode, load->server);
    } else if (field->storageKind == 2 && load->iniReadable) {
        LoadFieldFromIni(ctx, field, load->iniPath, nullptr, nullptr);
    }
}

}  // namespace

int LoadStoredFieldsEx(HANDLE printer, SettingsContext* ctx, int area, DWORD mode, void* server) {
    if (!IsUsable(ctx)) return 1;
    AcquireSettingsMutex(ctx);
    // The printer-information and user-information fields each look up the driver
    // folder, and the INI path the data folder; neither changes over one walk.
    const SettingsDataFolderScope dataFolder(ctx);
    const DriverFolderScope driverFolder(ctx->printer);
    FieldCatalogue* catalogue = ctx->catalogue;
    const int rows = catalogue->count;
    LPCWSTR iniPath = GetUserIniPath(ctx);
    const bool iniReadable = IsIniReadAllowed(ctx);
    const bool lockGroups = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    const bool customMedia = IsCustomMediaSwitchOn(ctx);
    StoredLoad load{printer, ctx, mode, server, iniPath, iniReadable, lockGroups, customMedia, false, nullptr};

    // The public settings are the caller's, never stored; the record's fixed fields
    // are the driver's own.
    CatalogueRowWalk walk = WalkCatalogueRows(kIds_DriverIndexed.first, rows, kIds_RecordFixed);
    // The rows read their INI keys and printer-data values from one look at the file
    // and at the printer's record, as one read of each whole would, instead of
    // looking again for every value; a change another process makes meanwhile is
    // seen by the next load. Nothing in the walk writes either.
    std::optional<QvexProfileReadHold> iniHold;
    if (iniReadable) iniHold.emplace(iniPath);
    std::optional<QvexPrinterDataReadHold> dataHold;
    if ((mode & kLoadFromServer) == 0) dataHold.emplace(printer);
    for (int row; (row = NextCatalogueRow(&walk)) >= 0;) {
        FieldDescriptor* field = &catalogue->rows[row];
        const auto id = static_cast<WORD>(field->id);
        const UINT fieldArea = GetPackedArea(field->packed);
        if (area != kAllAreas && static_cast<UINT>(area) != fieldArea) continue;
        // The modules are asked only about the fields the walk loads: a chapter walk
        // covers one area, and asking about each of the catalogue's rows cost more
        // than the walk's reads.
        if (mode & kLoadChapterMode) {
            StoredFieldEvent event{mode, field, 0};
            DispatchContextEvent(ctx, kEventLoadStoredField, &event);
            if (event.skip == 1) continue;
            AdoptOwnName(field);
        }

        LoadStoredRow(&load, field, id, fieldArea);
    }
    dataHold.reset();
    iniHold.reset();

    if (load.actionCarrier != nullptr) LoadActionWord(printer, ctx, load.actionCarrier, iniPath);
    AreaFieldsEvent loaded{static_cast<ULONGLONG>(static_cast<LONGLONG>(area)), mode};
    DispatchContextEvent(ctx, kEventAreaFieldsLoaded, &loaded);
    if (lockGroups && GetFieldValue(ctx, kId_qdmLock000InfoBitDefault) != 0) LoadLockDefaultData(printer, ctx);
    if (load.userInformationDue) {
        LoadUserInformationFunctions(ctx);
        ApplyUserDriverSettingsSwitch(ctx);
    }
    // What was stored before the bypass tray had a source value of its own reads as
    // the bypass tray, with the paper the user gave it.
    ReadStoredPaperSources(ctx);
    if (area == kAllAreas || area == 2) TakeBypassPaperFromStore(ctx);
    ReleaseSettingsMutex(ctx);
    return 1;
}

int LoadPackedLockGroup(HANDLE printer, SettingsContext* ctx, WORD firstId) {
    const PackedGroup* group = FindPackedGroup(firstId);
    if (ctx == nullptr || group == nullptr || group->first != firstId) return 0;
    FieldDescriptor* first = FindFieldDescriptor(ctx, firstId);
    if (first == nullptr) return 0;
    LoadPackedFieldGroup(printer, ctx, *group, first);
    return 1;
}

namespace {

// What one save of the stored fields keeps across its rows.
struct StoredSave {
    HANDLE printer;
    SettingsContext* ctx;
    UINT area;
    DWORD filter;  // the save's flags without kSaveEvenUnchanged
    LPCWSTR iniPath;
    bool lockGroups;
    bool customMedia;
    bool skipUnchanged;
    FieldDescriptor* actionCarrier;
    SaveFailure failure;
};

// Whether the save's flags leave the row out before the modules are asked about it:
// another area's, and rows outside the custom functions or the storable extended
// settings when the save is of those.
bool IsOutsideSave(const StoredSave* save, const FieldDescriptor* field, WORD id) {
    if ((save->filter & kSaveCustomFunctions) && !InRange(id, kId_wdmCustomFunc0, kId_wdmCustomFunc31)) return true;
    if ((save->filter & kSaveStorableExtended) && !IsStorableExtendedItem(field) &&
        !(save->customMedia && InRange(id, kId_wdmCustomMediaDataNum, kId_wdmMedia16NameCharSet) &&
          field->storageKind == 2))
        return true;
    return GetPackedArea(field->packed) != save->area;
}

// Saves one stored field of the walk where its kind is kept: a lock group once for
// its run of rows, the action word once after the walk; the font lists, a server's
// log code and (for a full context) values as they were at the last save are not
// written.
void SaveStoredRow(StoredSave* save, FieldDescriptor* field, WORD id) {
    SettingsContext* ctx = save->ctx;
    if (IsValueInFixedList(kFontListFixedList, id)) return;
    const PackedGroup* group = save->lockGroups ? FindPackedGroup(id) : nullptr;
    if (group != nullptr) {
        if (id == group->first) {
            SetLastError(ERROR_SUCCESS);
            save->failure.Note(SavePackedFieldGroup(save->printer, ctx, *group, field));
        }
        return;
    }
    if ((id == kId_qdmLogCodeUse || id == kId_qdmLogCode) && IsRemotePrinter(ctx) &&
        GetFieldValue(ctx, kId_qdmServerLogCode) == 0)
        return;
    if (save->skipUnchanged && EqualsSnapshot(ctx, field)) return;
    if (InRange(id, kId_qdmActionSecurity, kId_qdmAction15)) {
        if (id == kId_qdmActionSecurity) save->actionCarrier = field;
        return;
    }
    SetLastError(ERROR_SUCCESS);
    save->failure.Note(SaveField(save->printer, ctx, field, save->iniPath));
}

}  // namespace

int SaveStoredFields(HANDLE printer, SettingsContext* ctx, int area, DWORD flags) {
    if (!IsUsable(ctx)) return 1;
    AcquireSettingsMutex(ctx);
    // Each user INI write and printer-information field looks up the data folder or
    // the driver folder; neither changes over one walk.
    const SettingsDataFolderScope dataFolder(ctx);
    const DriverFolderScope driverFolder(ctx->printer);
    // The INI rewrite leaves its reason as the status; a save that succeeds leaves
    // the status as it found it.
    const LONG priorStatus = GetLastFileStatus(ctx);
    SetLastFileStatus(ctx, 0);
    const DWORD filter = flags & ~kSaveEvenUnchanged;
    FieldCatalogue* catalogue = ctx->catalogue;
    LPCWSTR iniPath = GetUserIniPath(ctx);
    // Every printer-data write is a call into the spooler (and on to a print server),
    // so area-2 values a full context has not changed are not written again.
    const bool skipUnchanged = ctx->working->buildLevel == 0 && area == 2 && ctx->working->snapshot != nullptr &&
                               (flags & kSaveEvenUnchanged) == 0;
    StoredSave save{printer,        ctx,     static_cast<UINT>(area), filter, iniPath,
                    IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0, IsCustomMediaSwitchOn(ctx),
                    skipUnchanged,  nullptr, {}};
    // The bypass tray's paper is stored where it always was.
    if (area == 2) PutBypassPaperIntoStore(ctx);
    // The keys of the user INI are written in one rewrite of the file, not one each.
    IniWriteBatch batch(ctx, iniPath);

    // The rows the load reads: the public settings are the caller's and the record's
    // fixed fields the driver's own, and neither is stored.
    CatalogueRowWalk walk = WalkCatalogueRows(kIds_DriverIndexed.first, catalogue->count, kIds_RecordFixed);
    for (int row; (row = NextCatalogueRow(&walk)) >= 0;) {
        FieldDescriptor* field = &catalogue->rows[row];
        const auto id = static_cast<WORD>(field->id);
        if (IsOutsideSave(&save, field, id)) continue;
        // As in the load walk, the modules are asked only about the area's fields.
        if (filter & kSaveChapterMode) {
            StoredFieldEvent event{filter, field, 0};
            DispatchContextEvent(ctx, kEventStoreStoredField, &event);
            if (event.skip == 1) continue;
            AdoptOwnName(field);
        }
        SaveStoredRow(&save, field, id);
    }

    SaveFailure& failure = save.failure;
    if (save.actionCarrier != nullptr) {
        DescriptorOverride word(save.actionCarrier, kActionWordKey, kTypeUInt16);
        SetLastError(ERROR_SUCCESS);
        failure.Note(SaveField(printer, ctx, save.actionCarrier, iniPath));
    }
    if (save.customMedia && (filter & kSaveStorableExtended)) {
        SetLastError(ERROR_SUCCESS);
        failure.Note(SaveCustomMediaData(printer, ctx));
    }
    // The batch's rewrite is the save of every INI key above: when it cannot be made
    // the file is as it was, and the save has failed.
    SetLastError(ERROR_SUCCESS);
    const int committed = batch.Commit();
    failure.NoteRewrite(committed, GetLastFileStatus(ctx));
    AreaFieldsEvent saved{static_cast<ULONGLONG>(static_cast<LONGLONG>(area)), filter};
    DispatchContextEvent(ctx, kEventAreaFieldsSaved, &saved);
    SetLastFileStatus(ctx, failure.code != ERROR_SUCCESS ? static_cast<LONG>(failure.code) : priorStatus);
    ReleaseSettingsMutex(ctx);
    // The chapter fields are stored under their own names as well.
    int written = failure.code == ERROR_SUCCESS ? 1 : 0;
    if (area == 3 && filter == kSaveAllFields && !SaveStoredFields(printer, ctx, 3, kSaveChapterMode)) written = 0;
    return written;
}

int SaveUserIniFields(HANDLE printer, SettingsContext* ctx) {
    // Both areas are saved even when the first fails; the status keeps a failure's
    // reason, as a save that succeeds leaves the status as it found it.
    const int userArea = SaveStoredFields(printer, ctx, 3, kSaveAllFields);
    const int deviceArea = SaveStoredFields(printer, ctx, 1, kSaveAllFields);
    return userArea && deviceArea ? 1 : 0;
}

int SaveField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath) {
    if (ctx == nullptr || field == nullptr) return 1;
    const UINT area = GetPackedArea(field->packed);
    if ((area == 0 || area == 2) && field->storageKind == 1) return SaveFieldToPrinterData(printer, ctx, field);
    if (field->storageKind != 2 || IsIniWriteBarred(ctx)) return 1;
    return SaveFieldToIni(printer, ctx, field, iniPath != nullptr ? iniPath : GetUserIniPath(ctx), nullptr, nullptr);
}

int SaveFieldToPrinterData(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field) {
    if (ctx == nullptr || field == nullptr) return 0;
    if (field->valueName == nullptr) return 1;
    const UINT type = GetPackedType(field->packed);
    BYTE number[4];
    const BYTE* data = number;
    DWORD size;
    if (IsBitType(type)) {
        WriteLe32(number, 0, ReadFieldValue(ctx, field) != 0 ? 1 : 0);
        size = 4;
    } else if (IsIntegerType(type)) {
        WriteLe32(number, 0, static_cast<DWORD>(ReadFieldValue(ctx, field)));
        size = IntegerWidth(type);
    } else {
        data = GetFieldAddress(ctx, field);
        size = GetPackedSize(field->packed);
        if (data == nullptr) return 0;
    }
    const DWORD regType = field->id == kId_qdmLogging ? REG_DWORD : REG_BINARY;
    const DWORD error = SetPrinterDataW(printer, field->valueName, regType, data, size);
    if (error == ERROR_SUCCESS) return 1;
    // The spooler answers its error; callers that gather failures read it as the last error.
    SetLastError(error);
    return 0;
}

int SaveFieldToIni(HANDLE /*printer*/, SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath,
                   IniTextBuffer* sink, DWORD* sinkLength) {
    if (ctx == nullptr || field == nullptr) return 0;
    if (field->valueName == nullptr || !IsDrivePath(iniPath)) return 1;
    LPCWSTR section = field->iniSection != nullptr ? field->iniSection : GetPrinterSectionName(ctx);
    const UINT type = GetPackedType(field->packed);
    WCHAR number[kIniNumberCapacity];
    WCHAR* text = number;
    WCHAR* allocated = nullptr;
    if (IsBitType(type)) {
        FormatDecimal(number, ReadFieldValue(ctx, field) != 0 ? 1 : 0, true);
    } else if (IsIntegerType(type)) {
        FormatDecimal(number, static_cast<DWORD>(ReadFieldValue(ctx, field)), IsSignedType(type));
    } else {
        // The text reader wants at least the byte size and 6 characters.
        const DWORD size = GetPackedSize(field->packed);
        allocated = AllocText(size + 1 > 6 ? size + 1 : 6);
        if (allocated == nullptr || GetFieldText(ctx, field, allocated) == nullptr) {
            if (allocated != nullptr) GlobalFree(allocated);
            return 0;
        }
        text = allocated;
    }
    int result;
    if (sink != nullptr) result = IniTextPutString(sinkLength, field->valueName, text, sink);
    else result = WriteIniString(section, field->valueName, text, iniPath) ? 1 : 0;
    if (allocated != nullptr) GlobalFree(allocated);
    return result;
}

int LoadFieldFromPrinterData(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, DWORD mode,
                             void* server) {
    if (ctx == nullptr || field == nullptr) return 0;
    if (field->valueName == nullptr) return 1;
    const UINT type = GetPackedType(field->packed);
    const bool bit = IsBitType(type);
    const DWORD fieldSize = GetPackedSize(field->packed);
    if (!bit && fieldSize == 0) return 0;
    // A value larger than the field (4 bytes for a bit) fails the read; a shorter one
    // leaves zeros after it.
    const DWORD size = bit ? 4 : fieldSize;
    BYTE local[kFieldReadBufferSize];
    BYTE* buffer = local;
    if (size > kFieldReadBufferSize) {
        buffer = static_cast<BYTE*>(AllocZeroedBuffer(size));
        if (buffer == nullptr) return 0;
    } else {
        std::memset(local, 0, size);
    }
    bool read = (mode & kLoadFromServer) ? ReadServerValue(printer, field, buffer, size, server)
                                         : ReadPrinterDataValue(printer, buffer, size, field->valueName) != 0;
    if (read) {
        if (bit) {
            WriteFieldValue(ctx, field, ReadLe32(buffer, 0));
        } else {
            BYTE* value = GetFieldAddress(ctx, field);
            // Whoever can write printer data can fill a text to the field's end.
            if (value != nullptr) {
                std::memcpy(value, buffer, fieldSize);
                TerminateFieldText(field, value);
            } else {
                read = false;
            }
        }
    }
    if (buffer != local) GlobalFree(buffer);
    return read ? 1 : 0;
}

int LoadFieldFromIni(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath, const char* source,
                     DWORD* cursor) {
    if (ctx == nullptr || field == nullptr) return 0;
    if (field->valueName == nullptr || !IsDrivePath(iniPath)) return 1;
    LPCWSTR section = field->iniSection != nullptr ? field->iniSection : GetPrinterSectionName(ctx);
    auto read = [&](LPCWSTR defaultValue, WCHAR* destination, DWORD capacity) -> DWORD {
        if (source != nullptr) {
            DWORD start = 0;
            return IniTextGetString(field->valueName, defaultValue, destination, capacity, source,
                                    cursor != nullptr ? cursor : &start);
        }
        return ReadIniString(section, field->valueName, defaultValue, destination, capacity, iniPath);
    };
    const UINT type = GetPackedType(field->packed);
    const DWORD size = GetPackedSize(field->packed);

    if (IsIntegerType(type) || IsBitType(type)) {
        WCHAR number[kIniNumberCapacity] = {};
        if (read(u"", number, kIniNumberCapacity) == 0) return 0;
        DWORD value = wtext::ParseDecimal(number);
        if (IsBitType(type)) {
            // A bit is parsed at the width of its holding word.
            if (size == 1) value &= 0xFF;
            else if (size == 2) value &= 0xFFFF;
        }
        WriteFieldValue(ctx, field, value);
        return 1;
    }

    const auto id = static_cast<WORD>(field->id);
    if (IsPresenceCheckedTextItem(id)) {
        // A default of size + 9 '*' stands for a missing key; an empty value clears.
        const DWORD padded = size + kMissingKeyPad;
        StackText missingBuffer, textBuffer;
        WCHAR* missing = missingBuffer.Take(padded + 1);
        WCHAR* text = textBuffer.Take(padded + 1);
        int taken = 0;
        if (missing != nullptr && text != nullptr) {
            for (DWORD i = 0; i < padded; ++i) missing[i] = u'*';
            const DWORD count = read(missing, text, padded + 1);
            if (count == 0) {
                WriteFieldValue(ctx, field, 0);
                taken = 1;
            } else if (count != padded || std::memcmp(text, missing, padded * sizeof(WCHAR)) != 0) {
                text[count < size ? count : size] = 0;
                SetFieldText(ctx, field, text);
                taken = 1;
            }
        }
        return taken;
    }

    if (size == 0) return 0;
    StackText buffer;
    WCHAR* text = buffer.Take(size + 1);
    if (text == nullptr) return 0;
    const DWORD count = read(u"", text, size);
    if (count != 0) SetFieldText(ctx, field, text);
    return count != 0 ? 1 : 0;
}

BOOL IsStorableExtendedItem(const FieldDescriptor* field) {
    if (field == nullptr || !kIds_High.Holds(static_cast<int>(field->id))) return FALSE;
    return IsValueInFixedList(kUnstoredExtendedFixedList, static_cast<LONG>(field->id)) ? FALSE : TRUE;
}

int ReadHelpFileName(WCHAR* buffer, DWORD size, SettingsContext* ctx) {
    if (buffer == nullptr || size == 0 || ctx == nullptr) return 0;
    std::memset(buffer, 0, size);
    if (size < 2 * sizeof(WCHAR)) return 0;
    // The last character stays zero whatever the value holds.
    const DWORD readable = (size / sizeof(WCHAR) - 1) * sizeof(WCHAR);
    return ReadPrinterDataValue(ctx->printer, buffer, readable, kHelpFileNameValue);
}
