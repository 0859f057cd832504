// The round trip of a handle's settings record through the core's merge, the paper
// re-derivation the export and the paper statuses share, and how the model offers
// the resolution. The merge may reset what the interface must keep (a restricted
// finishing kind, a user paper size), so those are saved around it.

#include "exclude/drv/support/devmode_merge_api.h"

#include <cstring>
#include <iterator>

#include "core/model/computed_items.h"
#include "core/model/model_image.h"
#include "core/model/node_queries.h"
#include "core/model/tray_paper_rules.h"
#include "core/options/capability_getters.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/merge_flags.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

// Two groups of passes work in place on the context's settings. ReconcileDevmodeRoundTrip wraps
// MergeSettingsRecord: it notes the restricted finishing kinds, lifts per-object adjustment,
// merges, then puts both back. The paper queries share RederivePaper, which applies resolution,
// source paper and output paper in that order before the limit or the hook is read, so merely
// asking them can change settings. GetResolutionMode, by contrast, only reads the model and the
// current value.
constexpr DWORD kMergeCallerRecord =
    kMergeUnusedBit29 | kMergeRun | kMergeKeepHeaderFooter | kMergeRunLegacy | kMergeUnusedBit1;
// The context's own record differs from a caller's by this one bit: 0x2260000A against 0x2220000A.
constexpr DWORD kMergeOwnRecord = kMergeCallerRecord | kMergeKeepJobBits;
// Both bits must be set together for a user size; a record that flags only its width or only its
// length is treated as having none.
constexpr DWORD kUserSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
// A caller's record must reach past dmPaperWidth for its user size to be read.
constexpr size_t kUserSizeEnd = offsetof(DEVMODEW, dmPaperWidth) + sizeof(SHORT);
constexpr WORD kJudgeHookPaperFits = 886;
constexpr int kPrintQualityWithoutLimit = 600;
constexpr DWORD kMachineWithFallback = 130;

// A finishing function and the kind it keeps while its item is restricted.
struct KeptKind {
    WORD function;
    WORD kind;
};
// The reconcile pass indexes its saved values by the position in this table and sizes them from
// it, so a new row needs no other change there.
constexpr KeptKind kKeptKinds[] = {
    {kId_qdmFuncSelectDuplex, kId_qdmDuplexType},
    {kId_qdmFuncSelectStaple, kId_qdmStapleType},
    {kId_qdmFuncSelectPunch, kId_qdmPunchType},
    {kId_qdmFuncSelectFold, kId_qdmFoldType},
};

DEVMODEW* PublicRecord(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(GetSettingsBuffer(ctx)); }

// A setting without an item counts as unrestricted, so its kind is not kept over the merge.
bool IsRestricted(SettingsContext* ctx, WORD setting) {
    const ModelOffset node = GetEffectiveItemNode(setting, ctx);
    return node != 0 && IsOptionRestricted(node, 0, ctx) == 1;
}

// The paper re-derivation both answers share.
void RederivePaper(SettingsContext* ctx) {
    DEVMODEW* record = PublicRecord(ctx);
    if (record == nullptr) return;
    SyncResolutionFromDestination(ctx);
    if ((record->dmFields & kUserSizeBits) == kUserSizeBits) {
        ApplyDevmodePaperDimensions(ctx);
    } else {
        // dmPaperSize is signed; the cast through WORD keeps a code such as 0xFFFF from being
        // sign-extended to 0xFFFFFFFF.
        ApplySourcePaper(static_cast<DWORD>(static_cast<WORD>(record->dmPaperSize)), kId_dmPaperSize, ctx, record);
    }
    // The output paper is read only now, so a change the source paper step makes to it is taken
    // up.
    ApplyOutputPaper(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)), kId_qdmOutPaperSize, ctx, record);
}

}  // namespace

void ReconcileDevmodeRoundTrip(SettingsContext* ctx, const DEVMODEW* callerRecord) {
    if (ctx == nullptr || GetSettingsBuffer(ctx) == nullptr) return;
    bool kept[std::size(kKeptKinds)] = {};
    // The flag is separate from the value, so a kind whose value is 0 is put back like any other.
    ULONGLONG keptValue[std::size(kKeptKinds)] = {};
    for (size_t i = 0; i < std::size(kKeptKinds); ++i) {
        if (!IsRestricted(ctx, kKeptKinds[i].function)) continue;
        kept[i] = true;
        keptValue[i] = GetFieldValue(ctx, kKeptKinds[i].kind);
    }
    const bool adjustOn = GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject;
    if (adjustOn) SetFieldValue(ctx, kId_qdmAdjustMode, kVal_AdjustMode_Overall);
    MergeSettingsRecord(ctx, callerRecord);
    // A mode that was per-object before returns whatever the record asked for; otherwise the mode
    // the merge left stands.
    if (adjustOn) SetFieldValue(ctx, kId_qdmAdjustMode, kVal_AdjustMode_PerObject);
    for (size_t i = 0; i < std::size(kKeptKinds); ++i) {
        // The restriction is tested again because the merge can change the settings it depends on.
        // A function no longer restricted takes the merged kind.
        if (kept[i] && IsRestricted(ctx, kKeptKinds[i].function)) SetFieldValue(ctx, kKeptKinds[i].kind, keptValue[i]);
    }
    // Runs last, so the merged sort function decides and not the record's own dmCollate; every
    // nonzero sort value becomes 1.
    SetFieldValue(ctx, kId_dmCollate, GetFieldValue(ctx, kId_qdmFuncSelectSort) != 0 ? 1 : 0);
}

void MergeSettingsRecord(SettingsContext* ctx, const DEVMODEW* callerRecord) {
    BYTE* buffer = GetSettingsBuffer(ctx);
    if (ctx == nullptr || buffer == nullptr) return;
    const DEVMODEW* record = callerRecord;
    BYTE* copy = nullptr;
    DWORD modeWord = kMergeCallerRecord;
    if (record == nullptr) {
        // The merge must not read from the buffer it is updating, so the context's own record goes
        // in as a separate copy. When the allocation fails, nothing is merged.
        copy = static_cast<BYTE*>(GlobalAlloc(GPTR, GetDevmodeTotalSize()));
        if (copy == nullptr) return;
        std::memcpy(copy, buffer, GetDevmodeTotalSize());
        record = reinterpret_cast<const DEVMODEW*>(copy);
        modeWord = kMergeOwnRecord;
    }
    // A short record's bytes past its dmSize belong to its private part, not to the
    // public fields, so the user size is read only when dmSize covers it.
    bool userSize = false;
    SHORT width = 0;
    SHORT length = 0;
    // Both dimensions must also be nonzero: a record with both bits set, width 2100 and length 0
    // has no user size to keep.
    if (record->dmSize >= kUserSizeEnd && (record->dmFields & kUserSizeBits) == kUserSizeBits &&
        record->dmPaperWidth != 0 && record->dmPaperLength != 0) {
        userSize = true;
        width = record->dmPaperWidth;
        length = record->dmPaperLength;
    }
    ApplyCallerDevmode(ctx, record, modeWord);
    if (userSize) {
        DEVMODEW* current = PublicRecord(ctx);
        // With both size bits set, RederivePaper later takes the dimensions and ignores
        // dmPaperSize, so the paper size bit is cleared to match.
        current->dmFields = (current->dmFields | kUserSizeBits) & ~static_cast<DWORD>(DM_PAPERSIZE);
        current->dmPaperWidth = width;
        current->dmPaperLength = length;
    }
    const FieldItemLink* links = GetFieldItemLinkTable();
    const int linkCount = GetFieldItemLinkCount();
    for (int i = 0; i < linkCount; ++i) {
        // The transacts run once for each link that names the media type, with the item looked up
        // anew each time.
        if (links[i].settingId != kId_qdmMediaType) continue;
        const ModelOffset node = GetEffectiveItemNode(kId_qdmMediaType, ctx);
        if (node != 0) RunItemTransact(node, ctx);
    }
    // Only the copy made here is freed; a caller's record stays the caller's.
    if (copy != nullptr) GlobalFree(copy);
}

void RunResolutionTransact(SettingsContext* ctx) {
    const ULONGLONG prompt = GetFieldValue(ctx, kId_wdmCtrlWorkPrompt);
    SetFieldValue(ctx, kId_wdmCtrlWorkPrompt, 1);
    const ModelOffset node = GetEffectiveItemNode(kId_qdmDstResolutionBoth, ctx);
    if (node != 0) RunItemTransact(node, ctx);
    // The earlier value is written back rather than 0, also when the model has no such item, so a
    // prompt that was already set stays set.
    SetFieldValue(ctx, kId_wdmCtrlWorkPrompt, prompt);
}

bool NeedsResolutionFallback(SettingsContext* ctx) {
    // Other machines leave before the paper is re-derived, so for them this question changes no
    // setting.
    if (GetFieldValue(ctx, kId_qdmMachineID) != kMachineWithFallback) return false;
    // The memory is compared for equality, not as an upper bound: without the CF unit 32 counts as
    // small, but 16 and 64 do not.
    const ULONGLONG smallMemory =
        GetFieldValue(ctx, kId_qdmOutOptionSupportCFUnit) != 0 && GetFieldValue(ctx, kId_qdmOutputOptionTypeCFUnit) != 0
            ? 160
            : 32;
    // This call comes before the duplex test because it re-derives the settings that test reads.
    if (!RederivePaperAndCheckDotLimit(ctx)) return true;
    return IsDuplexUnitInstalled(ctx) != 0 && GetFieldValue(ctx, kId_qdmFuncSelectDuplex) != 0 &&
           GetFieldValue(ctx, kId_qdmPrinterMemory) == smallMemory && GetFieldValue(ctx, kId_qdmDstResolutionBoth) == 4;
}

bool RederivePaperAndCheckDotLimit(SettingsContext* ctx) {
    if (ctx == nullptr || PublicRecord(ctx) == nullptr) return false;
    RederivePaper(ctx);
    // Read after the re-derivation, which may have changed the quality. At 600 neither dot limit
    // is tested.
    if (PublicRecord(ctx)->dmPrintQuality == kPrintQualityWithoutLimit) return true;
    return IsDestinationPaperWithinDotLimit(ctx) != 0 && IsScaledPaperWithinDotLimit(ctx) != 0;
}

int ReapplyPaperLayout(SettingsContext* ctx) {
    if (ctx == nullptr || PublicRecord(ctx) == nullptr) return 0;
    RederivePaper(ctx);
    // The hook is asked after the re-derivation so that it judges the paper now in force.
    return GetJudgeHookValue(ctx, kJudgeHookPaperFits) != 0 ? 1 : 0;
}

int GetResolutionMode(SettingsContext* ctx) {
    if (ctx == nullptr || GetEffectiveItemNode(kId_qdmDstResolutionW, ctx) == 0) return -1;
    const WORD type = GetItemType(kId_qdmDstResolutionW, ctx);
    const int options = GetItemOptionCount(kId_qdmDstResolutionW, ctx);
    if (type == kUiPickOne) {
        if (options <= 0 || GetItemData(kId_qdmDstResolutionW, ctx) == 0) return -1;
        return 0;
    }
    if (type != kUiNumeric) return -1;
    // Only the low 16 bits count, so 0x10000 is taken as 0 and answers -1.
    if ((GetFieldValue(ctx, kId_qdmDstResolutionW) & 0xFFFF) == 0) return -1;
    // A numeric item at 600 answers 1 without options, but 0 when it has three.
    return options <= 0 ? 1 : 0;
}
