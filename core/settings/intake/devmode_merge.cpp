// Merging a caller's settings record: the private part is taken, converted or
// replaced, the values that describe this machine and user rather than the document
// are carried over from the context, the administrator's locks and the stored
// settings win over the caller's, and the public fields are merged and checked.

#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_merge.h"

#include <cstring>

#include "core/model/bypass_tray_values.h"
#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/admin_locks.h"
#include "core/store/field_persistence.h"
#include "core/store/registry_data.h"
#include "core/store/user_code.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

// Values of the context's record that no caller may change: where and by whom the
// driver runs (the rights among them), and under conditions the print method, the
// header and footer and the job notification bits.
struct CarriedValues {
    DWORD callSrc, osKind, batchInst, printLog, biDirect, noPermission;
    DWORD serverClientMode, propertyType, tse, admin, bidiFunc, frontFunc;
    DWORD lockPrnMethod, supportFunc2Select;
    DWORD hfSelect, hfDatePosi, hfDateForm, hfPageForm, hfStrPosi, hfStrForm;
    char hfString[kHFStringSize];
};

constexpr MergeVariant kCoreMerge = {FALSE, FALSE, FALSE, nullptr, nullptr, nullptr};

// Where the private part of a record-sized block starts: at its dmSize (or at the
// driver's public size for a variant that fixes it there), unless that would put the
// private part past the block.
UINT PrivateOffset(const BYTE* record, const MergeVariant& variant) {
    if (variant.privateAtFixedOffset) return GetDevmodePublicSize();
    const UINT at = ReadLe16(record, 68);
    return at + GetDevmodePrivateSize() <= GetDevmodeTotalSize() ? at : GetDevmodePublicSize();
}

void ReadCarriedValues(const BYTE* r, CarriedValues* v) {
    const DWORD n = GetDevmodeTotalSize();
    v->callSrc = GetDmCallSrc(r, n);
    v->osKind = GetDmOSKind(r, n);
    v->batchInst = GetDmBatchInst(r, n);
    v->printLog = GetDmPrintLog(r, n);
    v->biDirect = GetDmBiDirect(r, n);
    v->noPermission = GetDmNoPermission(r, n);
    v->serverClientMode = GetDmServerClientMode(r, n);
    v->propertyType = GetDmPropertyType(r, n);
    v->tse = GetDmTSEFlag(r, n);
    v->admin = GetDmAdminFlag(r, n);
    v->bidiFunc = GetDmBidiFunc(r, n);
    v->frontFunc = GetDmFrontFunc(r, n);
    v->lockPrnMethod = GetDmLockPrnMethod(r, n);
    v->supportFunc2Select = GetDmSupportFunc2Select(r, n);
    v->hfSelect = GetDmHFFuncSelect(r, n);
    v->hfDatePosi = GetDmHFDatePosi(r, n);
    v->hfDateForm = GetDmHFDateForm(r, n);
    v->hfPageForm = GetDmHFPageForm(r, n);
    v->hfStrPosi = GetDmHFStrPosi(r, n);
    v->hfStrForm = GetDmHFStrForm(r, n);
    GetDmHFString(r, n, v->hfString);
}

void WriteCarriedValues(SettingsContext* ctx, const CarriedValues& v, DWORD flags) {
    BYTE* r = ctx->settings;
    const DWORD n = GetDevmodeTotalSize();
    SetDmCallSrc(r, n, v.callSrc);
    SetDmOSKind(r, n, v.osKind);
    SetDmBatchInst(r, n, v.batchInst);
    SetDmPrintLog(r, n, v.printLog);
    SetDmBiDirect(r, n, v.biDirect);
    SetDmNoPermission(r, n, v.noPermission);
    SetDmServerClientMode(r, n, v.serverClientMode);
    SetDmPropertyType(r, n, v.propertyType);
    SetDmTSEFlag(r, n, v.tse);
    SetDmAdminFlag(r, n, v.admin);
    SetDmBidiFunc(r, n, v.bidiFunc);
    SetDmFrontFunc(r, n, v.frontFunc);
    if (IsPrintTypeLocked(ctx) && GetFieldValue(ctx, kId_qdmFunc2SelectPreviewFlag) == 0 &&
        !(flags & kMergeKeepLockPrnMethod))
        SetDmLockPrnMethod(r, n, v.lockPrnMethod);
    if ((flags & kMergeKeepHeaderFooter) && IsHeaderFooterLocked(ctx)) {
        SetDmHFFuncSelect(r, n, v.hfSelect);
        SetDmHFDatePosi(r, n, v.hfDatePosi);
        SetDmHFDateForm(r, n, v.hfDateForm);
        SetDmHFPageForm(r, n, v.hfPageForm);
        SetDmHFStrPosi(r, n, v.hfStrPosi);
        SetDmHFStrForm(r, n, v.hfStrForm);
        SetDmHFString(r, n, v.hfString);
    }
    if (flags & kMergeKeepJobBits) {
        SetDmJobCompleteBit(r, n, v.supportFunc2Select);
        SetDmJobErrBit(r, n, v.supportFunc2Select);
    }
}

// The context's own private part, where the variant reads it.
BYTE* CurrentPrivatePart(SettingsContext* ctx, const MergeVariant& variant) {
    return variant.privateAtFixedOffset ? ctx->settings + GetDevmodePublicSize() : GetPrivatePart(ctx);
}

// Step 4: the caller's record into the working copy, whose private part is then
// accepted, converted to the current version or replaced by the context's own.
// False when memory for the conversion ran out.
bool TakeCallerRecord(SettingsContext* ctx, const DEVMODEW* record, BYTE* copy, const MergeVariant& variant) {
    const UINT total = GetDevmodeTotalSize();
    CopyDevmodeInto(record, reinterpret_cast<DEVMODEW*>(copy));
    switch (ClassifyPrivatePart(copy)) {
        case kPrivatePartConvert: {
            auto* saved = static_cast<BYTE*>(AllocZeroedBuffer(total));
            if (saved == nullptr) return false;
            std::memcpy(saved, ctx->settings, total);
            std::memcpy(ctx->settings, copy, total);
            WriteAreaOffsets(ctx->settings);
            UpgradeOldDevmode(copy, ctx);
            std::memcpy(copy, ctx->settings, total);
            std::memcpy(ctx->settings, saved, total);
            WriteAreaOffsets(ctx->settings);
            GlobalFree(saved);
            break;
        }
        case kPrivatePartReplace:
            std::memcpy(copy + PrivateOffset(copy, variant), CurrentPrivatePart(ctx, variant), GetDevmodePrivateSize());
            break;
        default: break;
    }
    return true;
}

}  // namespace

int ApplyFieldActionsForAll(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return 0;
    const int count = ctx->catalogue->count;
    for (int row = 0; row < count; ++row) {
        if (ctx->catalogue->rows[row].id == 0) continue;
        const ModelOffset item = GetItemNodeOfFieldIndex(ctx, row);
        if (item != 0) RunItemTransact(item, ctx);
    }
    return count;
}

int ApplyCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags) {
    return ApplyCallerDevmodeVariant(ctx, record, mergeFlags, kCoreMerge);
}

int ApplyCallerDevmodeVariant(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags,
                              const MergeVariant& variant) {
    if (!(mergeFlags & (kMergeRunLegacy | kMergeRun))) return 1;
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working ||
        ctx->settings == nullptr || ctx->settings == GetSettingsContextTemplate().settings)
        return 1;
    // A record too short to hold its own sizes and field bits cannot be read at all.
    if (record != nullptr && record->dmSize < kDevmodeHeaderSize) record = nullptr;

    ctx->working->mergeFlags = mergeFlags;
    if (!(mergeFlags & kMergeNoReload)) SetFieldValue(ctx, kId_wdmCtrlWorkPrompt, (mergeFlags & kMergeWorkPrompt) ? 1 : 0);

    const UINT total = GetDevmodeTotalSize();
    auto* copy = static_cast<BYTE*>(AllocZeroedBuffer(total));
    if (copy == nullptr) return 0;
    std::memcpy(copy, ctx->settings, total);
    if (record != nullptr && !TakeCallerRecord(ctx, record, copy, variant)) {
        GlobalFree(copy);
        return 0;
    }
    if (variant.takenRecord != nullptr) {
        // A failed step leaves the copy as it was and the merge goes on with it; the
        // step may ask for the public part to be rebuilt from the settings.
        variant.takenRecord(ctx, copy);
        mergeFlags |= ctx->working->mergeFlags & kMergeRepair;
    }

    CarriedValues carried{};
    ReadCarriedValues(ctx->settings, &carried);
    std::memcpy(CurrentPrivatePart(ctx, variant), copy + PrivateOffset(copy, variant), GetDevmodePrivateSize());
    // The caller's area words came with its private part; the core addresses the
    // buffer through the driver's own.
    WriteAreaOffsets(ctx->settings);
    WriteCarriedValues(ctx, carried, mergeFlags);

    SetFieldValue(ctx, kId_qdmQualityFuncTextBitmapSupport, GetItemDefault(kId_qdmQualityFuncTextBitmapSupport, ctx) != 0);
    if (GetItemDefault(kId_wdmCustomFunc1, ctx) != 0) SetFieldValue(ctx, kId_qdmHidden2Func7, 1);
    if ((mergeFlags & kMergeImageFormReset) && GetFieldValue(ctx, kId_wdmImageFormJob) != 0) {
        SetFieldValue(ctx, kId_qdmFuncSelectScale, 0);
        SetFieldValue(ctx, kId_qdmOutPaperSize, static_cast<WORD>(kVal_SAME));
        SetFieldValue(ctx, kId_qdmExtOutput2A4Fit, 0);
    }

    if ((mergeFlags & kMergeLockGroup) && (variant.locksOnEveryPlatform || !IsWin9xPlatform()) &&
        IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) {
        ApplyLockedValues(ctx->printer, ctx);
        if (IsRemotePrinter(ctx)) {
            DispatchContextEvent(ctx, kEventResolutionLockToQualityLists, nullptr);
            DispatchContextEvent(ctx, kEventLocksToPresets, nullptr);
        }
    }

    auto* current = reinterpret_cast<DEVMODEW*>(ctx->settings);
    MergePublicDevmode(current, record, ctx);
    if (!variant.keepCompanionFlags) {
        SetPWInstalled(ctx, IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) ? 1 : 0);
        SetPLInstalled(ctx, IsCompanionProgramInstalled(kCompanionPreview, ctx) ? 1 : 0);
    }
    if (variant.afterPublicMerge != nullptr) variant.afterPublicMerge(ctx, mergeFlags);
    if (!(mergeFlags & kMergeNoReload) && (mergeFlags & kMergeLockGroup)) LoadStoredFields(ctx->printer, ctx, 1, 0);
    if (variant.userCodeStep != nullptr) variant.userCodeStep(ctx);
    else ApplyUserCodeDefaultsIfEnabled(ctx);
    // Trays kept in the record or the store before the bypass tray had a source value
    // of its own name it as the third tray.
    ReadStoredPaperSources(ctx);
    DerivePrivateFromPublic(current, record, ctx);

    RecordMergedEvent merged{mergeFlags};
    DispatchContextEvent(ctx, kEventRecordMerged, &merged);
    SetFieldValue(ctx, kId_qdmExtOutputEMFSpool, 1);
    SetFieldValue(ctx, kId_wdmUIStart, 0);
    if (mergeFlags & kMergeActionGroup) ApplyFieldActionsForAll(ctx);

    // A module may have changed the stored flags during the merge.
    if (ctx->working->mergeFlags & (kMergeRepair | kMergeWorkPrompt)) {
        SyncDevmodeFromSettings(current, ctx, 2);
    } else {
        const auto paper = static_cast<DWORD>(static_cast<WORD>(current->dmPaperSize));
        if (IsRegisteredCustomPaperCode(paper, ctx)) {
            LoadAllFreeSizes(ctx);
            const int slot = GetSlotOfPaperCode(ctx, paper);
            FillCustomSizePaperRow(ctx, slot);
            CopyPaperRowToSourceSizeFields(ctx, slot);
        }
        ApplyOutputPaper(ctx, static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)));
    }
    GlobalFree(copy);
    return 1;
}
