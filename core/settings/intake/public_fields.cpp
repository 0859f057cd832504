// Public settings fields of the settings record: copying a caller's record of any
// size into the driver's record, and writing the public fields back from the
// private settings.

#include "core/settings/intake/public_fields.h"

#include <algorithm>
#include <cstring>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/byte_order.h"
#include "core/settings/settings_record.h"
#include "core/store/locale_probes.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/devmode.h"
#include "platform/spooler.h"

namespace {

constexpr WORD kSpecVersionLegacy = 0x320;
constexpr int kSlotMediaType = 27;  // the ModelRecord's default of dmMediaType
constexpr int kDuplexClassShortEdge = 0;  // fixed list {1, 17, 20}

DWORD Get(const SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldValue(ctx, id)); }

// Step 3 of the copy: the public bytes both records hold, under the target's own
// size and version words. Answers the bytes copied.
int CopyPublicPart(const DEVMODEW* source, DEVMODEW* target) {
    const WORD driverVersion = target->dmDriverVersion;
    const WORD size = target->dmSize;
    const WORD extra = target->dmDriverExtra;
    const WORD count = std::min(source->dmSize, target->dmSize);
    std::memmove(target, source, count);
    target->dmDriverVersion = driverVersion;
    target->dmSize = size;
    target->dmDriverExtra = extra;
    target->dmSpecVersion = GetDevmodeSpecVersion(target);
    return count;
}

// Steps 5 and 6: as many private bytes as both records hold, from where each
// record's public part ends; a whole private part gets the driver's area words.
int CopyPrivatePart(const DEVMODEW* source, DEVMODEW* target) {
    const WORD count = std::min(source->dmDriverExtra, target->dmDriverExtra);
    const auto* from = reinterpret_cast<const BYTE*>(source) + source->dmSize;
    auto* to = reinterpret_cast<BYTE*>(target) + target->dmSize;
    std::memmove(to, from, count);
    // The area words belong to the private part: a target of another public size
    // (the older 188-byte layout) has them that much earlier, and its bytes at the
    // driver's own offsets are settings that must not be overwritten.
    if (count != GetDevmodePrivateSize()) return count;
    if (target->dmSize == GetDevmodePublicSize()) {
        WriteAreaOffsets(reinterpret_cast<BYTE*>(target));
    } else {
        const UINT at = kOffsetArea1Start - kCurrentRecordLayout.publicSize;
        WriteLe16(to, at, 0);
        WriteLe16(to, at + 2, static_cast<WORD>(GetDevmodeTotalSize()));
        WriteLe16(to, at + 4, static_cast<WORD>(GetDevmodeTotalSize() + GetExtensionAreaSize()));
    }
    return count;
}

}  // namespace

void RefreshPrinterEnvironmentBytes(SettingsContext* ctx) {
    SetPresentUIMode(ctx, Get(ctx, kId_qdmUIModeChange) != 0 ? 1 : 0);
    SetBidiSupport(ctx, TestPrinterAttributes(PRINTER_ATTRIBUTE_ENABLE_BIDI, ctx) != 0 ? 1 : 0);
    SetServerClientMode(ctx, IsRemotePrinter(ctx) ? 1 : 0);
}

WORD GetDevmodeSpecVersion(const DEVMODEW* devmode) {
    if (devmode == nullptr) return 0;
    switch (devmode->dmSize) {
        case 188: return 0x320;
        case 212: return 0x400;
        case 220: return 0x401;
        default: return devmode->dmSpecVersion;
    }
}

int CopyDevmodeInto(const DEVMODEW* source, DEVMODEW* target) {
    if (source == nullptr || target == nullptr) return -1;
    if (GetDevmodeSpecVersion(source) == kSpecVersionLegacy) return CopyDevmodeLegacy(source, target);
    const int publicBytes = CopyPublicPart(source, target);
    if (source->dmDriverExtra != GetDevmodePrivateSize() || source->dmDriverVersion != target->dmDriverVersion)
        return -1;
    return publicBytes + CopyPrivatePart(source, target);
}

int CopyDevmodeLegacy(const DEVMODEW* source, DEVMODEW* target) {
    if (source == nullptr || target == nullptr) return -1;
    const WORD sourceVersion = GetDevmodeSpecVersion(source);
    if (sourceVersion == 0 || GetDevmodeSpecVersion(target) == 0) return -1;
    if (source->dmSize != 220 && sourceVersion != kSpecVersionLegacy) return -1;
    const int publicBytes = CopyPublicPart(source, target);
    return publicBytes + CopyPrivatePart(source, target);
}

void WriteDevmodeDuplex(DEVMODEW* record, SettingsContext* ctx) {
    if (record == nullptr || ctx == nullptr) return;
    if (Get(ctx, kId_qdmFuncSelectDuplex) == 0) {
        record->dmDuplex = 1;
        return;
    }
    // A custom function may run duplex without a public duplex value: leave it so.
    if (Get(ctx, kId_wdmCustomFunc0) != 0 && record->dmDuplex != 2 && record->dmDuplex != 3) return;
    const auto type = static_cast<LONG>(Get(ctx, kId_qdmDuplexType));
    const bool landscape = record->dmOrientation == 2;
    if (type == 0) record->dmDuplex = 1;
    else if (IsValueInFixedList(kDuplexClassShortEdge, type)) record->dmDuplex = landscape ? 2 : 3;
    else record->dmDuplex = landscape ? 3 : 2;
}

// A model without media types leaves qdmMediaType 0, which is no media type of the
// public record (they start at 1): the public field then takes the driver's
// default, as a merge would make of it, so that a record written here reads back
// the same through the merge and the field checks.
void WriteDevmodeMediaType(DEVMODEW* record, SettingsContext* ctx) {
    if (record == nullptr || ctx == nullptr) return;
    const DWORD media = Get(ctx, kId_qdmMediaType);
    if (IsValidMediaType(static_cast<LONG>(media), ctx) || ctx->modelRecord == nullptr)
        record->dmMediaType = media;
    else
        record->dmMediaType = static_cast<DWORD>(ctx->modelRecord->slots[kSlotMediaType].number);
}

void RefreshDerivedSettings(void* record, SettingsContext* ctx, int type) {
    if (record == nullptr || ctx == nullptr || ctx->settings == nullptr) return;
    auto* r = static_cast<DEVMODEW*>(record);
    SyncResolutionFromDestination(ctx);
    ApplySourcePaper(ctx, static_cast<WORD>(r->dmPaperSize));
    ApplyOutputPaper(ctx, static_cast<WORD>(Get(ctx, kId_qdmOutPaperSize)));
    RefreshPrinterEnvironmentBytes(ctx);
    if (type == 1 || type == 3 || type == 4) StoreModelCodeText(ctx);
    SetFieldValue(ctx, kId_wdmPosCutForeEdgeMM, static_cast<DWORD>(GetLengthFieldTenthMm(ctx, kId_qdmPosCutForeEdge)));
    SetFieldValue(ctx, kId_wdmUIStart, 0);
    DispatchContextEvent(ctx, kEventPaperRederived, nullptr);
    SetFieldValue(ctx, kId_qdmExtOutputEMFSpool, 1);
}

void SyncDevmodeFromSettings(DEVMODEW* record, SettingsContext* ctx, int type) {
    RefreshDerivedSettings(record, ctx, type);
    WriteDevmodeDuplex(record, ctx);
    WriteDevmodeMediaType(record, ctx);
}

int IsCollateAvailable(SettingsContext* ctx) { return IsSortAvailable(ctx); }

int RunFieldTransact(SettingsContext* ctx, WORD id) {
    if (FindFieldDescriptor(ctx, id) == nullptr) return 0;
    const ModelOffset item = GetItemNode(id, ctx);
    return item != 0 ? RunItemTransact(item, ctx) : 0;
}

// Only the user macros 32-39 have quality lists of their own. The list's quality and
// work-area settings come back; its name only when the merge asks for it.
void ReloadUserMacroQualityList(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || Get(ctx, kId_qdmUseUserMacro) != 1) return;
    const DWORD macro = Get(ctx, kId_qdmUserPrintMacro);
    if (macro < 32 || macro > 39) return;
    WCHAR key[kUserListKeyLength];
    MakeQualityListKey(key, static_cast<int>(macro - 32));
    WCHAR path[kUserListTextLength] = {};
    ReadUserListPath(ctx, key, path);
    LoadSettingsFile(ctx->printer, path, kQstQualityList | kQstWorkArea, ctx);
    if (ctx->working->mergeFlags & kMergeKeepDisabled) ReadQualityListName(ctx, key);
}

void NotifySettingsReloaded(SettingsContext* ctx) { DispatchContextEvent(ctx, kEventSettingsApplied, nullptr); }
