// The capability and status dispatch of the driver interface. Rows are reached only
// through FindCapsRow and FindStatusRow, and their handlers through the handler
// table; every handler runs with a default last
// error that is put back when it succeeds, and a failed status set restores the
// settings record, the work area and the chapter array from copies taken before it.

#include "exclude/drv/dispatch/dispatch.h"

#include <cstring>

#include "core/model/model_image.h"
#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/field_persistence.h"
#include "core/store/paths.h"
#include "exclude/drv/dispatch/handler_table.h"
#include "exclude/drv/dispatch/judge_snapshot.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/heap.h"

namespace {

constexpr DWORD kNoPresetSelected = 255;
constexpr ACCESS_MASK kPrinterFullAccess = 0xF000C;

bool InList(DWORD id, const DWORD* ids, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}
template <size_t N>
bool InList(DWORD id, const DWORD (&ids)[N]) {
    return InList(id, ids, N);
}
bool InRange(DWORD id, DWORD first, DWORD last) { return id >= first && id <= last; }

// The handle's stored last error, to be put back after a handler that succeeds.
int ReadApiLastError(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->interfaceState == nullptr) return 0;
    return ctx->working->interfaceState->lastError;
}

// Bit 0 of the system flags word turns on the terminal-services refusals that this
// product leaves out; the word is fixed when the driver is built.
bool ExtraTerminalServicesRefusals() { return (GetSystemFlagsWord() & 1) != 0; }

// True when the print-quality macros are offered: their capability answers a value.
bool QualityMacrosOffered(SettingsContext* ctx) {
    int answer = AskCapability(ctx, kCapsUseUserMacro);
    return answer != -1 && answer != 0;
}

// Capability ids that answer 0 unless their setting is judged available.
bool CapsNeedsAvailability(DWORD id) {
    static constexpr DWORD kIds[] = {kCapsCmykPlanes,    kCapsColorModeList, kCapsSaturation,   kCapsColorBalance,
                                     kCapsColorRevision, kCapsEmfSpool,      kCapsFoldTypeList, kCapsFolding,
                                     kCapsPerfectBind,   kCapsPrinterStamp,  kCapsCutForeEdge,  kCapsFoldEx};
    if (InList(id, kIds) || InRange(id, kCapsSaturationMax, kCapsBalanceMacroNames)) return true;
    return id == kCapsColor && !IsBuildSwitchOn(kSwitchColorIsQdmColor);
}

// True when a terminal-services rule refuses capability `id`.
bool CapsRefusedOnTerminalServices(SettingsContext* ctx, DWORD id) {
    if ((InRange(id, kCapsActionMerge, kCapsActionOverlay) || InRange(id, kCapsActionPause, kCapsActionPrintAndSave)) &&
        IsTerminalServicesContext(ctx))
        return true;
    if (!ExtraTerminalServicesRefusals()) return false;
    if ((id == kCapsSettingsFile || id == kCapsPrintMethodList) && IsTerminalServicesContext(ctx)) return true;
    static constexpr DWORD kNonAdminIds[] = {kCapsWatermarkKindList, kCapsColorRevision, kCapsImagePrint,
                                             kCapsAdjustObject};
    if ((InList(id, kNonAdminIds) || InRange(id, kCapsAdjustMode, kCapsColorBalance) ||
         InRange(id, kCapsColorMatching, kCapsColorMatchingModeNames)) &&
        IsTerminalServicesNonAdmin(ctx))
        return true;
    return (id == kCapsResolutionList || id == kCapsCmykPlanes) && QualityMacrosOffered(ctx) &&
           IsTerminalServicesNonAdmin(ctx);
}

// Statuses whose quality settings the print-quality macros govern.
bool IsMacroGovernedStatus(DWORD id) {
    static constexpr DWORD kIds[] = {kStatusResolution, kStatusCmykPlanes, kStatusColorRevision, kStatusImagePrint,
                                     kStatusAdjustObject};
    return InList(id, kIds) || InRange(id, kStatusAdjustMode, kStatusColorBalance) ||
           InRange(id, kStatusColorMatching, kStatusColorMatchingMode);
}

// The first failing check before a status set (its last-error code), or 0.
int CheckStatusSet(SettingsContext* ctx, DWORD id, const StatusRow* row, const void* record) {
    static constexpr DWORD kAvailabilityIds[] = {kStatusCmykPlanes,   kStatusColorMode,     kStatusSaturation,
                                                 kStatusColorBalance, kStatusColorRevision, kStatusEmfSpool,
                                                 kStatusFold};
    if (InList(id, kAvailabilityIds) || InRange(id, kStatusFolding, kStatusFoldEx) ||
        (id == kStatusColor && !IsBuildSwitchOn(kSwitchColorIsQdmColor))) {
        if (!IsSettingJudgedAvailable(ctx, row->primarySetting)) return kApiErrorNotEnabled;
    }
    if (ExtraTerminalServicesRefusals()) {
        if (id == kStatusSettingsFile && IsTerminalServicesContext(ctx)) return kApiErrorTerminalServices;
        if ((id == kStatusResolution || id == kStatusCmykPlanes) && QualityMacrosOffered(ctx) &&
            IsTerminalServicesNonAdmin(ctx))
            return kApiErrorTerminalServices;
        static constexpr DWORD kNonAdminIds[] = {kStatusColorRevision, kStatusImagePrint, kStatusAdjustObject};
        if ((InList(id, kNonAdminIds) || InRange(id, kStatusAdjustMode, kStatusColorBalance) ||
             InRange(id, kStatusColorMatching, kStatusColorMatchingMode)) &&
            IsTerminalServicesNonAdmin(ctx))
            return kApiErrorTerminalServices;
    }
    if ((InRange(id, kStatusActionMerge, kStatusActionOverlay) ||
         InRange(id, kStatusActionPause, kStatusActionPrintAndSave)) &&
        IsTerminalServicesContext(ctx))
        return kApiErrorTerminalServices;
    if (IsMacroGovernedStatus(id) && QualityMacrosOffered(ctx) && !IsUserMacro160(ctx)) return kApiErrorQualityMacros;
    if ((id == kStatusCropMarks || id == kStatusCreepMargin) && GetCurrentApiVersion() < 15) return kApiErrorNotEnabled;

    // The rule check on the status's own setting.
    if (row->primarySetting == 0) return 0;
    ModelOffset node = GetEffectiveItemNode(row->primarySetting, ctx);
    if (node == 0) return 0;
    bool disabled = IsOptionDisabled(node, 0, ctx) == 1;
    bool restricted = IsOptionRestricted(node, 0, ctx) == 1;
    if (!disabled && !restricted) return 0;
    switch (id) {
        case kStatusSort: {
            // A sort that also turns the function on goes on when the sort type itself
            // is free to change.
            if (!restricted || ReadLe32(record, offsetof(StatusSwitchRecord, functionSwitch)) == 0)
                return kApiErrorRuleRefused;
            ModelOffset sortNode = GetEffectiveItemNode(kId_qdmSortType, ctx);
            if (sortNode != 0 && (IsOptionDisabled(sortNode, 0, ctx) == 1 || IsOptionRestricted(sortNode, 0, ctx) == 1))
                return kApiErrorRuleRefused;
            return 0;
        }
        case kStatusPaperRotation:
            return restricted ? 0 : kApiErrorRuleRefused;
        case kStatusDuplex:
            return IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsDuplexLocked(ctx) ? 0 : kApiErrorRuleRefused;
        case kStatusNup:
            return IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsNupKindLocked(ctx) ? 0 : kApiErrorRuleRefused;
        case kStatusColor:
            return IsBuildSwitchOn(kSwitchColorIsQdmColor) ? 0 : kApiErrorRuleRefused;
        default:
            return InRange(id, kStatusColorMatching, kStatusColorMatchingMode) ? 0 : kApiErrorRuleRefused;
    }
}

// The chapter array's rows that a rollback copy covers: wdmChapterMax + 1, never
// more than the array holds.
size_t ChapterRowsToCopy(const SettingsContext* ctx) {
    void* rows = ctx->working != nullptr ? ctx->working->chapters.rows : nullptr;
    if (rows == nullptr) return 0;
    size_t wanted = static_cast<size_t>(static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterMax))) + 1;
    size_t held = GlobalSize(rows) / sizeof(ChapterRow);
    return wanted < held ? wanted : held;
}

// The copies a status set takes before it changes anything.
struct RollbackCopies {
    BYTE* record = nullptr;
    BYTE* workArea = nullptr;
    BYTE* chapters = nullptr;
    size_t chapterRows = 0;
    bool hadChapterArray = false;
};

// Takes the three copies; false when one cannot be allocated (those taken stay for
// the clean-up to free).
bool TakeRollbackCopies(SettingsContext* ctx, RollbackCopies* copies) {
    copies->record = CopySettingsRecord(ctx);
    if (copies->record == nullptr) return false;
    copies->workArea = CopyWorkArea(ctx);
    if (copies->workArea == nullptr) return false;
    copies->hadChapterArray = ctx->working != nullptr && ctx->working->chapters.rows != nullptr;
    copies->chapterRows = ChapterRowsToCopy(ctx);
    size_t bytes = (copies->chapterRows > 0 ? copies->chapterRows : 1) * sizeof(ChapterRow);
    copies->chapters = static_cast<BYTE*>(AllocZeroedBuffer(bytes));
    if (copies->chapters == nullptr) return false;
    if (copies->chapterRows > 0) std::memcpy(copies->chapters, ctx->working->chapters.rows, copies->chapterRows * sizeof(ChapterRow));
    return true;
}

// Puts the settings record, the work area and the chapter array back as the copies
// hold them and stores the chapter work fields from the restored values.
void RestoreFromCopies(SettingsContext* ctx, const RollbackCopies& copies) {
    BYTE* buffer = GetSettingsBuffer(ctx);
    if (buffer != nullptr) std::memcpy(buffer, copies.record, GetDevmodeTotalSize());
    BYTE* workArea = GetWorkArea(ctx);
    if (workArea != nullptr) std::memcpy(workArea, copies.workArea, GetWorkAreaSize());
    SaveChapterSettings(ctx);
    void* rows = ctx->working != nullptr ? ctx->working->chapters.rows : nullptr;
    if (rows != nullptr) {
        // The set may have moved the array into a larger block; the restored
        // wdmChapterMax never names more rows than it holds.
        size_t held = GlobalSize(rows) / sizeof(ChapterRow);
        if (copies.hadChapterArray) {
            size_t n = copies.chapterRows < held ? copies.chapterRows : held;
            std::memcpy(rows, copies.chapters, n * sizeof(ChapterRow));
        } else {
            // No array before the set: every row was empty.
            size_t n = ChapterRowsToCopy(ctx);
            std::memset(rows, 0, (n < held ? n : held) * sizeof(ChapterRow));
        }
    }
    SaveChapterSettings(ctx);
}

void FreeRollbackCopies(RollbackCopies* copies) {
    if (copies->record != nullptr) GlobalFree(copies->record);
    if (copies->workArea != nullptr) GlobalFree(copies->workArea);
    if (copies->chapters != nullptr) GlobalFree(copies->chapters);
    *copies = RollbackCopies{};
}

void ClearChangedBitmap(BYTE* changed) {
    if (changed != nullptr) std::memset(changed, 0, GetApiBitmapSize());
}

// The status's row when it exists and is enabled; else null with last error 100 (no
// row) or 2 (disabled).
const StatusRow* FindEnabledStatusRow(SettingsContext* ctx, DWORD id) {
    const StatusRow* row = FindStatusRow(id);
    if (row == nullptr) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return nullptr;
    }
    if (row->enabled == 0) {
        SetApiLastError(ctx, kApiErrorNotEnabled);
        return nullptr;
    }
    return row;
}

void ClearIdBit(BYTE* bitmap, DWORD id) { bitmap[(id - 1) / 8] &= static_cast<BYTE>(~(0x80u >> ((id - 1) % 8))); }

}  // namespace

// Size of the status support bitmap; with `data`, its bits.
int WriteStatusSupportBitmap(void* data) {
    DWORD size = GetApiBitmapSize();
    if (data == nullptr) return static_cast<int>(size);
    auto* bits = static_cast<BYTE*>(data);
    std::memset(bits, 0, size);
    int lowLimit = GetStatusIdLimit(0);
    int highLimit = GetStatusIdLimit(1);
    for (int id = 1; id <= highLimit; ++id) {
        if (id > lowLimit && id < 257) {
            id = 256;  // the high range continues at 257
            continue;
        }
        // An id beyond the caller's bitmap cannot be reported.
        if (static_cast<DWORD>(id - 1) / 8 >= size) break;
        if (IsApiIdEnabled(1, static_cast<DWORD>(id))) bits[(id - 1) / 8] |= static_cast<BYTE>(0x80u >> ((id - 1) % 8));
    }
    return static_cast<int>(size);
}

// The capability dispatch.
int DispatchCapsQuery(SettingsContext* ctx, DWORD id, void* data) {
    const CapsRow* row = FindCapsRow(id);
    const CapsHandler handler = CapsRowHandler(row);
    if (row == nullptr || row->supported == 0 || handler == nullptr) return 0;
    HANDLE printer = nullptr;
    if (!OpenApiPrinter(ctx, &printer, nullptr)) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }
    int answer = 0;
    if (CapsNeedsAvailability(id) && !IsSettingJudgedAvailable(ctx, row->setting)) {
        answer = 0;
    } else if (CapsRefusedOnTerminalServices(ctx, id)) {
        answer = 0;
    } else {
        int remembered = ReadApiLastError(ctx);
        SetApiLastError(ctx, kApiErrorGeneral);
        answer = handler(ctx, id, data);
        if (answer != -1) SetApiLastError(ctx, remembered);
    }
    CloseApiPrinter(printer);
    return answer;
}

// The status read dispatch.
int DispatchStatusGet(SettingsContext* ctx, DWORD id, void* record, DWORD recordVersion) {
    const StatusRow* row = FindEnabledStatusRow(ctx, id);
    const StatusHandlers* handlers = StatusRowHandlers(row);
    if (handlers == nullptr || handlers->get == nullptr) return -1;
    HANDLE printer = nullptr;
    if (!OpenApiPrinter(ctx, &printer, nullptr)) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }
    int remembered = ReadApiLastError(ctx);
    SetApiLastError(ctx, kApiErrorGeneral);
    int compared = CompareGetRecordVersion(recordVersion, row->version);
    if (compared == 2) {
        SetApiLastError(ctx, kApiErrorRecordVersion);
        CloseApiPrinter(printer);
        return -1;
    }
    int answer = handlers->get(ctx, id, record, recordVersion);
    // The caller learns which layout was filled, whatever the handler answered.
    if (record != nullptr)
        WriteLe32(record, offsetof(StatusValueRecord, version), compared == 1 ? recordVersion : row->version);
    if (answer != -1) SetApiLastError(ctx, remembered);
    CloseApiPrinter(printer);
    return answer;
}

// The status set dispatch.
int DispatchStatusSet(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode) {
    const StatusRow* row = FindEnabledStatusRow(ctx, id);
    if (row == nullptr) return -1;
    if (record == nullptr) {
        SetApiLastError(ctx, kApiErrorRecordMissing);
        return -1;
    }
    const StatusHandlers* handlers = StatusRowHandlers(row);
    if (handlers == nullptr || handlers->set == nullptr) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }

    // Full access where the caller has it (the set may write printer data); a caller
    // without it still sets what the context holds.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW fullAccess{nullptr, nullptr, kPrinterFullAccess};
    if (!OpenApiPrinter(ctx, &printer, &fullAccess) && !OpenApiPrinter(ctx, &printer, nullptr)) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }

    int compared = CompareSetRecordVersion(ReadLe32(record, offsetof(StatusValueRecord, version)), row->version, mode);
    if (compared == 2) {
        CloseApiPrinter(printer);
        return static_cast<int>(row->version);
    }

    // The set loads, saves and may roll back the stored settings, and each of these
    // walks looks up the data folder and the driver folder; neither changes over one
    // set.
    const SettingsDataFolderScope dataFolder(ctx);
    const DriverFolderScope driverFolder(ctx->printer);
    RollbackCopies copies;
    int answer = -1;
    if (!TakeRollbackCopies(ctx, &copies)) {
        // Nothing has changed yet: only the copies taken are freed.
        SetApiLastError(ctx, kApiErrorGeneral);
        FreeRollbackCopies(&copies);
        ClearChangedBitmap(changed);
        CloseApiPrinter(printer);
        return -1;
    }

    bool recheckMargins = NeedsMarginRecheck(ctx, id);
    LoadStoredSettings(ctx->printer, 1, ctx);
    PrepareStatusSnapshot(ctx);

    int refusal = CheckStatusSet(ctx, id, row, record);
    if (refusal != 0) {
        SetApiLastError(ctx, refusal);
    } else {
        int remembered = ReadApiLastError(ctx);
        SetApiLastError(ctx, kApiErrorRuleRefused);
        if (handlers->set(ctx, id, record, changed, mode) == 1) {
            SetApiLastError(ctx, remembered);
            PropagateStatusChange(ctx, row, record, changed);
            if (changed != nullptr && AskCapability(ctx, kCapsShiftMargin) == 0)
                ClearIdBit(changed, kStatusShiftMargin);
            if (handlers->verify != nullptr && handlers->verify(ctx, id, record, changed, mode) != 1) {
                SetApiLastError(ctx, kApiErrorRuleRefused);
            } else {
                if (recheckMargins) ClearMarginsIfSwitchedOff(ctx);
                answer = compared == 1 ? static_cast<int>(row->version) : 0;
                // A changed status leaves no stored preset selected.
                if (id != kStatusDriverInfo && id != kStatusPreset)
                    SetFieldOptionValueById(ctx, kId_qdmPresetNo, kNoPresetSelected);
            }
        }
    }

    if (answer == -1) {
        RestoreFromCopies(ctx, copies);
        ClearChangedBitmap(changed);
    }
    FreeRollbackCopies(&copies);
    CloseApiPrinter(printer);
    return answer;
}
