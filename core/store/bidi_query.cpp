// One device-configuration query: the library is bound by file name, the printer's
// model is checked against the driver INI's list, and the reply items become
// settings of the extension area. Every reply size comes from outside and is checked
// against what was really delivered before a byte of it is read.

#include "core/store/bidi_query.h"

#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/modules.h"

namespace {

constexpr DWORD kTrayPriorityList[kTrayPriorityCount] = {3,  4,  5,  6,  7,  8,   9,  11, 2,   1,   10,  12,
                                                         51, 52, 53, 54, 60, 61, 101, 13, 70, 102, 103, 102};

// The tray code a role falls back to when no tray has it.
constexpr DWORD kDefaultRoleTray = 3;

// Model names the library and the driver INI exchange: 33 characters.
constexpr DWORD kModelNameLength = 33;

// One reply item as delivered: `size` bytes that were really written, at most the
// buffer the core allocated; `entries` of the library's count that lie inside them.
struct ReplyItem {
    BYTE* data = nullptr;
    DWORD size = 0;
    DWORD entries = 0;
    LONG answer = 0;  // the data call's answer; -1: no data

    ReplyItem() = default;
    ReplyItem(const ReplyItem&) = delete;
    ReplyItem& operator=(const ReplyItem&) = delete;
    ~ReplyItem() {
        if (data != nullptr) GlobalFree(data);
    }
    // Entry i of a 32-bit array; entries past the end count as 0.
    DWORD At(DWORD i) const { return i < entries ? ReadLe32(data, i * 4) : 0; }
};

// Reads item `item` into `out`: size first, then the data into a zeroed buffer of at
// least `minimum` bytes. False only when memory runs out; a missing, empty or refused
// item is an empty reply.
bool ReadReplyItem(const BidiLibraryInterface* table, HANDLE request, DWORD item, DWORD minimum, ReplyItem* out) {
    if (table->getItem == nullptr) return true;
    DWORD size = 0;
    table->getItem(request, item, nullptr, 0, &size);
    if (size == 0 || size > kBidiMaxReplyBytes) return true;
    const DWORD allocated = size < minimum ? minimum : size;
    out->data = static_cast<BYTE*>(AllocZeroedBuffer(allocated));
    if (out->data == nullptr) return false;
    DWORD delivered = 0;
    out->answer = table->getItem(request, item, out->data, size, &delivered);
    if (out->answer < 0) return true;
    // The library may claim more than it was given room for: only what lies inside
    // the buffer is read.
    out->size = delivered < size ? delivered : size;
    const DWORD fit = out->size / 4;
    out->entries = static_cast<DWORD>(out->answer) < fit ? static_cast<DWORD>(out->answer) : fit;
    return true;
}

// Copies `source` (at least the field's size) into a text or raw setting.
void StoreFieldBytes(SettingsContext* ctx, WORD id, const BYTE* source) {
    SetFieldValue(ctx, id, reinterpret_cast<ULONGLONG>(source));
}

DWORD FieldSize(SettingsContext* ctx, WORD id) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    return field != nullptr ? GetPackedSize(field->packed) : 0;
}

// The system version (item 8) into qdmSystemVersion. False only without memory.
bool ApplySystemVersion(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request) {
    const DWORD fieldSize = FieldSize(ctx, kId_qdmSystemVersion);
    ReplyItem item;
    if (!ReadReplyItem(table, request, kBidiItemSystemVersion, fieldSize, &item)) return false;
    if (item.size > 0 && item.answer >= 0) StoreFieldBytes(ctx, kId_qdmSystemVersion, item.data);
    return true;
}

// The memory size (item 11, bytes to kilobytes), when the item holds a 32-bit value.
bool ApplyMemory(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request) {
    ReplyItem item;
    if (!ReadReplyItem(table, request, kBidiItemMemory, 4, &item)) return false;
    if (item.answer != -1 && item.size >= 4) SetFieldValue(ctx, kId_qdmPrinterMemory, ReadLe32(item.data, 0) / 1024u);
    return true;
}

// The installed options (item 2) through the model's option code table, with the
// one-step and punch fix-ups.
bool ApplyOptions(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request) {
    ReplyItem item;
    if (!ReadReplyItem(table, request, kBidiItemOptions, 4, &item)) return false;
    const DWORD machineId =
        ctx->modelRecord != nullptr ? static_cast<DWORD>(ctx->modelRecord->slots[kSlotMachineId].number) : 0;
    const DeviceCodeRow* options = GetOptionCodeItemTable(machineId);
    DWORD state = 0;
    LONG punch = 0;
    for (DWORD i = 0; i < item.entries; ++i) {
        const DWORD code = item.At(i);
        const auto setting = static_cast<WORD>(LookupDeviceCode(options, nullptr, code));
        if (setting != 0) SetFieldValue(ctx, setting, 1);
        if (IsListedDeviceOptionCode(static_cast<LONG>(code))) punch = static_cast<LONG>(code);
        ApplyOneStepOptionCode(setting, code, &state, ctx);
    }
    ApplyFinisherPunchOption(punch, ctx);
    return true;
}

// The roles a tray can play, each with its candidates in the device's order.
struct RoleCandidates {
    DWORD codes[32] = {};
    int count = 0;
    void Add(DWORD code) {
        if (count < 32) codes[count++] = code;
    }
    // The candidate listed first in the priority list (the earlier tray on a tie);
    // tray code 3 when no candidate is listed.
    DWORD Choose() const {
        int best = -1;
        DWORD chosen = kDefaultRoleTray;
        for (int i = 0; i < count; ++i) {
            const int place = FindTrayPriority(codes[i]);
            if (place >= 0 && (best < 0 || place < best)) {
                best = place;
                chosen = codes[i];
            }
        }
        return chosen;
    }
};

// Paper of a tray from the device's paper code: the value and whether it came from
// the rotated map (also when neither map knows the code).
DWORD MapTrayPaper(DWORD paperCode, WORD paperSetting, bool* rotated) {
    DWORD value = LookupDeviceCode(GetDevicePaperCodeMap(), nullptr, paperCode);
    *rotated = false;
    if (value == 0) {
        value = LookupDeviceCode(GetDevicePaperCodeMapRotated(), nullptr, paperCode);
        *rotated = true;
    }
    if (value == kDeviceCodeNone || value == kDeviceCodeNoneAlt) value = 0;
    if (value != 0 && !IsValueInFieldDomain(paperSetting, static_cast<LONG>(value))) value = 0;
    return value;
}

DWORD MapTrayMedia(DWORD mediaCode) {
    DWORD value = LookupDeviceCode(GetDeviceMediaCodeMap(), nullptr, mediaCode);
    if (value == kDeviceCodeNone) value = 0;
    if (value != 0 && !IsValueInFieldDomain(kId_qdmMediaType, static_cast<LONG>(value))) value = 0;
    if (value == 0 && !IsBuildSwitchOn(kSwitchKeepZeroQueriedValue)) value = 1;
    return value;
}

// Trays (items 1, 20, 21, 23). False only without memory.
bool ApplyTrays(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request) {
    AnswerEvent details{};
    DispatchContextEvent(ctx, kEventTrayDetailsQuery, &details);
    const bool batch = HasBatchInstallSettingsFile(ctx) != 0;
    ReplyItem trays;
    if (!ReadReplyItem(table, request, kBidiItemTrays, 4, &trays)) return false;
    const DeviceCodeRow* fieldMap = GetTrayFieldCodeMap();
    const DeviceCodeRow* fieldFallback = GetTrayFieldFallbackMap();
    if (details.answer == 0) {
        for (DWORD i = 0; i < trays.entries; ++i) {
            const auto setting = static_cast<WORD>(LookupDeviceCode(fieldMap, fieldFallback, trays.At(i)));
            if (setting != 0) SetFieldValue(ctx, setting, 1);
        }
        return true;
    }
    ReplyItem papers, media, attributes;
    if (!ReadReplyItem(table, request, kBidiItemTrayPaper, 4, &papers) ||
        !ReadReplyItem(table, request, kBidiItemTrayMedia, 4, &media) ||
        !ReadReplyItem(table, request, kBidiItemTrayAttributes, 4, &attributes))
        return false;
    if (papers.entries == 0 || media.entries == 0 || attributes.entries == 0) return true;
    if (!batch) DispatchContextEvent(ctx, kEventResetDefaultTrays, nullptr);

    BYTE flags = 0;
    DWORD masks[3] = {};
    RoleCandidates cover, insertion, reverseCover;
    // Items 20, 21 and 23 shorter than item 1 give 0 for the trays they leave out.
    for (DWORD i = 0; i < trays.entries; ++i) {
        const DWORD code = trays.At(i);
        const DWORD attribute = attributes.At(i);
        const auto present = static_cast<WORD>(LookupDeviceCode(fieldMap, fieldFallback, code));
        if (present != 0) SetFieldValue(ctx, present, 1);
        const auto paperSetting =
            static_cast<WORD>(LookupDeviceCode(GetTrayPaperCodeMap(), GetTrayPaperFallbackMap(), code));
        bool rotated = false;
        const DWORD paper = MapTrayPaper(papers.At(i), paperSetting, &rotated);
        if (paperSetting != 0) SetFieldValue(ctx, paperSetting, paper);
        const auto orientSetting =
            static_cast<WORD>(LookupDeviceCode(GetTrayOrientCodeMap(), GetTrayOrientFallbackMap(), code));
        if (orientSetting != 0) SetFieldValue(ctx, orientSetting, rotated ? 1 : 0);
        const auto mediaSetting =
            static_cast<WORD>(LookupDeviceCode(GetTrayMediaCodeMap(), GetTrayMediaFallbackMap(), code));
        if (mediaSetting != 0) SetFieldValue(ctx, mediaSetting, MapTrayMedia(media.At(i)));
        const auto lockSetting =
            static_cast<WORD>(LookupDeviceCode(GetTrayLockCodeMap(), GetTrayLockFallbackMap(), code));
        if (lockSetting != 0) SetFieldValue(ctx, lockSetting, attribute & 1u);
        if (batch) continue;

        for (DWORD kind = 1; kind <= 3; ++kind) {
            TrayAttributeQueryEvent query{attribute, kind, 0};
            DispatchContextEvent(ctx, kEventTrayAttributeQuery, &query);
            if (query.answer != 0 && lockSetting >= kId_qdmTrayLock0 && lockSetting <= kId_qdmTrayLock31)
                masks[kind - 1] |= 1u << (lockSetting - kId_qdmTrayLock0);
        }
        if (attribute & (1u << 2)) cover.Add(code);
        if (attribute & (1u << 3)) insertion.Add(code);
        if (attribute & (1u << 9)) reverseCover.Add(code);
        TrayAttributeQueryEvent chapter{attribute, 0, 0};
        DispatchContextEvent(ctx, kEventTrayAttributeQuery, &chapter);
        if (chapter.answer != 0) {
            const DWORD bin = LookupDeviceCode(GetTrayBinCodeMap(), GetTrayBinFallbackMap(), code);
            DefaultChapterTrayEvent found{attribute, bin, &flags};
            DispatchContextEvent(ctx, kEventDefaultChapterTray, &found);
        }
    }
    if (!batch) {
        const struct {
            const RoleCandidates* candidates;
            WORD setting;
            BYTE flag;
        } roles[] = {{&cover, kId_qdmCoverDefTray, kBidiFuncCover},
                     {&insertion, kId_qdmMPDefTray, kBidiFuncInsertion},
                     {&reverseCover, kId_qdmReverseCoverDefTray, kBidiFuncReverseCover}};
        for (const auto& role : roles) {
            const DWORD code = role.candidates->Choose();
            SetFieldValue(ctx, role.setting, LookupDeviceCode(GetTrayBinCodeMap(), GetTrayBinFallbackMap(), code));
            if (role.candidates->count > 0) flags |= role.flag;
        }
        const BYTE maskFlags[3] = {kBidiFuncChapter1, kBidiFuncChapter2, kBidiFuncChapter3};
        for (int k = 0; k < 3; ++k) {
            SetFieldValue(ctx, static_cast<WORD>(kId_qdmTrayChapterSep1 + k), masks[k]);
            if (masks[k] != 0) flags |= maskFlags[k];
        }
    }
    SetBidiFunc(ctx, flags);
    return true;
}

// The two-colour item 90, asked only with build switch 19.
bool ApplyTwoColour(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request) {
    ReplyItem item;
    if (!ReadReplyItem(table, request, kBidiItemTwoColour, 4, &item)) return false;
    if (item.size >= 4) {
        const DWORD value = ReadLe32(item.data, 0) != 0 ? 1 : 0;
        SetFieldValue(ctx, kId_qdmBidiFuncDataTwoColorPrint, value);
        StoreBidiFuncData(ctx, kId_qdmBidiFuncDataTwoColorPrint, value);
    }
    return true;
}

// One group-15 key into a zeroed buffer of at least `minimum` bytes; the bytes
// delivered in *size. False when the key cannot be read.
bool ReadGroupKey(const BidiLibraryInterface* table, HANDLE request, DWORD key, DWORD minimum, BYTE** data,
                  DWORD* size) {
    *data = nullptr;
    *size = 0;
    if (table->getGroupItem == nullptr) return false;
    DWORD needed = 0;
    if (table->getGroupItem(request, kBidiGroup, key, nullptr, 0, &needed) == 0 && GetLastError() != kBidiErrorSizeOnly)
        return false;
    *size = needed;
    if (needed == 0) return true;
    if (needed > kBidiMaxReplyBytes) return false;
    const DWORD allocated = needed < minimum ? minimum : needed;
    auto* buffer = static_cast<BYTE*>(AllocZeroedBuffer(allocated));
    if (buffer == nullptr) return false;
    DWORD delivered = 0;
    if (table->getGroupItem(request, kBidiGroup, key, buffer, needed, &delivered) == 0) {
        GlobalFree(buffer);
        return false;
    }
    *data = buffer;
    *size = delivered < needed ? delivered : needed;
    return true;
}

// A text key into its setting at the setting's byte size.
void ApplyGroupText(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE request, DWORD key, WORD id) {
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!ReadGroupKey(table, request, key, FieldSize(ctx, id), &data, &size)) return;
    if (data != nullptr) {
        StoreFieldBytes(ctx, id, data);
        GlobalFree(data);
    }
}

// The group keys 258 (memory type), 2 and 259 (version texts).
void ApplyGroupKeys(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE connection) {
    HANDLE request = nullptr;
    if (table->requestGroup == nullptr) return;
    if (table->requestGroup(connection, &request, kBidiGroup, 1) == 0 && GetLastError() != kBidiErrorNone) {
        RecordBidiError(ctx);
        return;
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    if (ReadGroupKey(table, request, kBidiKeyMemoryType, 4, &data, &size)) {
        const DWORD said = data != nullptr ? ReadLe32(data, 0) : 0;
        if (data != nullptr) GlobalFree(data);
        SetFieldValue(ctx, kId_qdmMemoryType, size != 0 && said == 2 ? 0 : 1);
        // A size of 0 ends the group step.
        if (size == 0) return;
    }
    ApplyGroupText(ctx, table, request, kBidiKeyEmulationVersion, kId_qdmEmulationVersion);
    ApplyGroupText(ctx, table, request, kBidiKeyOther, kId_qdmOther);
}

// "Models%d" for `n` into `key` (at least 17 characters).
void FormatModelsKey(WCHAR* key, DWORD n) {
    int k = 0;
    for (; kKeyModels[k] != 0; ++k) key[k] = kKeyModels[k];
    wtext::FormatDecimal(key + k, 12, n);
}

// Step 5 of the query: the printer's model must be one the driver INI lists, or the
// one its "Models" value names.
bool CheckBidiModel(SettingsContext* ctx, LPCWSTR modelsValue, const WCHAR* printerModel) {
    const bool check = IsBidiModelCheckEnabled(ctx) != 0;
    // With the check off the list does not matter.
    if (!check) return true;
    LPCWSTR ini = GetDriverIniPath(ctx);
    LPCWSTR section = GetDriverSectionName(ctx);
    bool listed = false;
    for (DWORD n = 1;; ++n) {
        WCHAR key[24];
        WCHAR entry[kModelNameLength] = {};
        FormatModelsKey(key, n);
        ReadIniString(section, key, u"", entry, kModelNameLength, ini);
        if (entry[0] == 0) break;
        listed = true;
        if (wtext::Equal(entry, printerModel)) return true;
    }
    // A list that does not name the printer's model refuses it; without a list the
    // "Models" value decides.
    return !listed && wtext::Equal(printerModel, modelsValue);
}

}  // namespace

const DWORD* GetTrayPriorityList() { return kTrayPriorityList; }

int FindTrayPriority(DWORD code) {
    for (int i = 0; i < kTrayPriorityCount; ++i)
        if (kTrayPriorityList[i] == code) return i;
    return -1;
}

LONG MapBidiErrorCode(DWORD error) {
    switch (error) {
        case 102: return 0;
        case 14:
        case 56: return 201;
        case 10: return 202;
        default: return 200;
    }
}

void RecordBidiError(SettingsContext* ctx) {
    const DWORD error = GetLastError();
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->interfaceState == nullptr) return;
    ctx->working->interfaceState->lastError = MapBidiErrorCode(error);
}

HMODULE BindBidiLibrary(SettingsContext* ctx, DWORD /*flags*/, BidiLibraryInterface* table) {
    if (ctx == nullptr || table == nullptr) return nullptr;
    // The Windows 9x platform's 32-bit library is not served by this build: every
    // platform loads the library from the driver directory.
    WCHAR path[MAX_PATH] = {};
    MakeDriverFolderPath(path, MAX_PATH, kBidiLibraryName, ctx);
    if (path[0] == 0) return nullptr;
    HMODULE library = LoadLibraryW(path);
    if (library == nullptr) return nullptr;
    auto initialize = reinterpret_cast<BidiInitializeFn>(GetProcAddress(library, kBidiInitializeExport));
    *table = BidiLibraryInterface{};
    if (initialize == nullptr || !initialize(table)) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
}

int ApplyDeviceReplies(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE connection,
                       HANDLE request) {
    if (ctx == nullptr || table == nullptr) return 0;
    BYTE* area = GetExtensionArea(ctx);
    const UINT areaSize = GetExtensionAreaSize();
    if (area == nullptr) return 0;
    auto* kept = static_cast<BYTE*>(AllocZeroedBuffer(areaSize));
    if (kept == nullptr) return 0;
    std::memcpy(kept, area, areaSize);

    // The option, output and tray bits the report sets are cleared first: an option
    // taken out of the printer must not stay installed.
    for (int index = 6; index <= 8; ++index) {
        const ItemValueList* list = GetFixedValueList(index);
        for (DWORD i = 0; list != nullptr && i < list->count; ++i)
            SetFieldValue(ctx, static_cast<WORD>(list->values[i]), 0);
    }
    bool applied = ApplyTrays(ctx, table, request) && ApplyOptions(ctx, table, request) &&
                   ApplyMemory(ctx, table, request) && ApplySystemVersion(ctx, table, request);
    if (applied && IsBuildSwitchOn(kSwitchColorIsQdmColor)) applied = ApplyTwoColour(ctx, table, request);
    if (applied) {
        DispatchContextEvent(ctx, kEventDeviceConfigAccepted, nullptr);
        ApplyGroupKeys(ctx, table, connection);
        SaveStoredFields(ctx->printer, ctx, 2, kSaveStorableExtended);
    } else {
        std::memcpy(area, kept, areaSize);
    }
    GlobalFree(kept);
    return applied ? 1 : 0;
}

int RunBidiQuery(SettingsContext* ctx, DWORD flags) {
    if (ctx == nullptr) return 0;
    LPCWSTR modelsValue = ReadModelDatabaseName(ctx);
    if (modelsValue == nullptr) return 0;
    BidiLibraryInterface table{};
    HMODULE library = BindBidiLibrary(ctx, flags, &table);
    if (library == nullptr) return 0;
    auto* printerModel = static_cast<WCHAR*>(AllocZeroedBuffer((kModelNameLength + 1) * sizeof(WCHAR)));
    int result = 0;
    HANDLE connection = nullptr;
    bool opened = false;
    do {
        if (printerModel == nullptr || table.openPrinter == nullptr) break;
        DWORD status = 0;
        if (table.openPrinter(GetPrinterSectionName(ctx), &connection, &status) == 0) {
            RecordBidiError(ctx);
            break;
        }
        opened = true;
        if (status == 0) {
            RecordBidiError(ctx);
            break;
        }
        if (table.modelName == nullptr || table.modelName(connection, 0, printerModel, kModelNameLength) == 0) {
            RecordBidiError(ctx);
            break;
        }
        printerModel[kModelNameLength] = 0;
        if (!CheckBidiModel(ctx, modelsValue, printerModel)) break;
        HANDLE request = nullptr;
        DWORD word = 0;
        const bool versionsOnly = (flags & kBidiVersionsOnly) != 0;
        DWORD requestFlags = versionsOnly ? kBidiRequestVersions : kBidiRequestFull;
        if (IsBuildSwitchOn(kSwitchColorIsQdmColor)) requestFlags |= kBidiRequestTwoColour;
        if (table.requestData == nullptr ||
            (table.requestData(connection, &request, requestFlags, &word) == 0 && GetLastError() != kBidiErrorNone)) {
            RecordBidiError(ctx);
            break;
        }
        if (versionsOnly) {
            result = ApplySystemVersion(ctx, &table, request) ? 1 : 0;
            if (result) {
                HANDLE group = nullptr;
                if (table.requestGroup != nullptr &&
                    (table.requestGroup(connection, &group, kBidiGroup, 1) != 0 || GetLastError() == kBidiErrorNone))
                    ApplyGroupText(ctx, &table, group, kBidiKeyEmulationVersion, kId_qdmEmulationVersion);
            }
        } else {
            result = ApplyDeviceReplies(ctx, &table, connection, request);
        }
    } while (false);
    if (opened && table.close != nullptr) table.close(connection);
    FreeLibrary(library);
    if (printerModel != nullptr) GlobalFree(printerModel);
    return result;
}
