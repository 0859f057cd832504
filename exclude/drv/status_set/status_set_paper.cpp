// Set handlers of the paper and resolution statuses: the document paper with its
// custom size (written back ordered into the caller's record and into the public
// record in tenths of a millimetre), the output paper, the resolution in whichever
// form the model offers it, and the paper rotation by record version.

#include "exclude/drv/status_set/status_set_paper.h"


#include "core/options/resolution_listing.h"
#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/devmode.h"

namespace {

// True when `value` is one of the resolution codes the printer lists. Several codes
// share a resolution, and a program reads back and is offered only one of them, so a
// code outside the list is refused rather than taken as a resolution it never reads.
bool IsListedResolutionCode(SettingsContext* ctx, DWORD value) {
    WORD codes[kMaxOfferedResolutions] = {};
    const int count = ListResolutionCodes(ctx, codes);
    for (int i = 0; i < count && i < kMaxOfferedResolutions; ++i)
        if (codes[i] == value) return true;
    return false;
}

constexpr DWORD kAlertPaperSize = 10205;
// The public paper fields are 16-bit: a custom size above this cannot be carried there.
constexpr DWORD kPublicPaperLimit = 32760;

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }

void ChangeFields(SettingsContext* ctx, DWORD set, DWORD clear) {
    const auto fields = static_cast<DWORD>(GetFieldValue(ctx, kId_dmFields));
    SetFieldValue(ctx, kId_dmFields, (fields | set) & ~clear);
}

// A custom size too large for the public fields: the mark set, the public record
// naming the paper by its code only.
void MarkOversize(SettingsContext* ctx) {
    SetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver, 1);
    SetFieldValue(ctx, kId_dmPaperWidth, 0);
    SetFieldValue(ctx, kId_dmPaperLength, 0);
    ChangeFields(ctx, DM_PAPERSIZE, DM_PAPERLENGTH | DM_PAPERWIDTH);
}

// Checks and writes `setting` with the record's value at `offset`.
bool CheckAndWrite(SettingsContext* ctx, WORD setting, const void* record, size_t offset) {
    if (!ValuePasses(ctx, setting, At(record, offset))) return false;
    SetFieldValue(ctx, setting, At(record, offset));
    return true;
}

}  // namespace

int SetPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusPaperSizeRecord;
    constexpr size_t kWidth = offsetof(Record, customWidth);
    constexpr size_t kLength = offsetof(Record, customLength);
    constexpr size_t kOrient = offsetof(Record, freeSizeOrient);
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD code = At(record, offsetof(Record, paperSize));
    const bool v2 = RecordVersion(record) >= 2;
    bool oversize = false;
    if (!ValuePasses(ctx, kId_dmPaperSize, code)) return -1;
    // Under an administrator's lock a paper the model would warn about is refused.
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsAnyLockSet(ctx) &&
        SelectsAlertMessage(ctx, kId_dmPaperSize, kAlertPaperSize, code, 1) == 1)
        return -1;
    if (code == kVal_PAPER256) {
        if (!FitsCustomSizeLimits(ctx, At(record, kWidth), At(record, kLength))) return -1;
        if (v2 && !ValuePasses(ctx, kId_qdmPaperFreeSizeOrient, At(record, kOrient))) return -1;
    }
    SetFieldValue(ctx, kId_dmPaperSize, code);
    if (code != kVal_PAPER256) {
        ChangeFields(ctx, DM_PAPERSIZE, DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else {
        // The smaller side is the width, in the caller's record too.
        if (At(record, kLength) < At(record, kWidth)) {
            const DWORD width = At(record, kWidth);
            WriteLe32(record, kWidth, At(record, kLength));
            WriteLe32(record, kLength, width);
        }
        const DWORD width = At(record, kWidth);
        const DWORD length = At(record, kLength);
        const LONG widthDots = SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(width));
        const LONG lengthDots = SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(length));
        oversize = width > kPublicPaperLimit || length > kPublicPaperLimit;
        if (oversize) {
            MarkOversize(ctx);
        } else {
            // The public fields hold tenths of a millimetre whatever the display unit.
            SetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver, 0);
            SetFieldValue(ctx, kId_dmPaperWidth,
                          static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, static_cast<LONG>(width & 0xFFFF))));
            SetFieldValue(ctx, kId_dmPaperLength,
                          static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, static_cast<LONG>(length & 0xFFFF))));
            ChangeFields(ctx, DM_PAPERLENGTH | DM_PAPERWIDTH, DM_PAPERSIZE);
        }
        SetFieldValue(ctx, kId_qdmPaperFreeSizeWidth, static_cast<DWORD>(widthDots));
        SetFieldValue(ctx, kId_qdmPaperFreeSizeLength, static_cast<DWORD>(lengthDots));
        ReapplyPaperLayout(ctx);
        if (v2) SetFieldValue(ctx, kId_qdmPaperFreeSizeOrient, At(record, kOrient));
    }
    RecomputePaperLayout(ctx, 1);
    // The paper re-derivation knows the custom code, not that its size is beyond the
    // public fields: it would clear the mark and publish a size of its own.
    if (oversize) MarkOversize(ctx);
    return 1;
}

int SetOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusOutputPaperSizeRecord;
    constexpr size_t kWidth = offsetof(Record, customWidth);
    constexpr size_t kLength = offsetof(Record, customLength);
    constexpr size_t kOrient = offsetof(Record, freeSizeOrient);
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD code = At(record, offsetof(Record, outPaperSize));
    const DWORD version = RecordVersion(record);
    if (!ValuePasses(ctx, kId_qdmOutPaperSize, code)) return -1;
    LONG width = 0;
    LONG length = 0;
    if (code != kVal_SAME) {
        if (ValueState(ctx, kId_qdmOutPaperSize, code) != 1) return -1;
        if (code == kVal_CUSTOM) {
            // A version-1 record carries no size for the custom output paper.
            if (version < 2) return -1;
            width = SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(At(record, kWidth)));
            length = SetFieldFromDisplayUnits(ctx, 0, static_cast<LONG>(At(record, kLength)));
            if (ValueState(ctx, kId_qdmPrintFreeSizeWidth, static_cast<DWORD>(width)) != 1 ||
                ValueState(ctx, kId_qdmPrintFreeSizeLength, static_cast<DWORD>(length)) != 1)
                return -1;
            if (version >= 3 && !ValuePasses(ctx, kId_qdmPrintFreeSizeOrient, At(record, kOrient))) return -1;
        }
    }
    SetFieldValue(ctx, kId_qdmOutPaperSize, code);
    if (code == kVal_CUSTOM && version >= 2) {
        SetFieldValue(ctx, kId_qdmPrintFreeSizeWidth, static_cast<DWORD>(width));
        SetFieldValue(ctx, kId_qdmPrintFreeSizeLength, static_cast<DWORD>(length));
        ReapplyPaperLayout(ctx);
        if (version >= 3) SetFieldValue(ctx, kId_qdmPrintFreeSizeOrient, At(record, kOrient));
    }
    RecomputePaperLayout(ctx, 1);
    return 1;
}

int SetResolution(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    using Record = StatusValueRecord;
    const DWORD value = At(record, offsetof(Record, value));
    switch (GetResolutionMode(ctx)) {
        case 1:
            // The model offers one combined setting, of which the code is a value.
            if (!ValuePasses(ctx, kId_qdmDstResolutionBoth, value)) return -1;
            SetFieldValue(ctx, kId_qdmDstResolutionBoth, value);
            RunResolutionTransact(ctx);
            SyncResolutionFromDestination(ctx);
            return 1;
        case 0: {
            const ResolutionRow* row = FindResolutionByCode(static_cast<WORD>(value & 0xFFFF));
            if (row == nullptr) {
                SetApiLastError(ctx, kSetErrorGeneral);
                return -1;
            }
            if (!IsListedResolutionCode(ctx, value) || !ValuePasses(ctx, kId_qdmDstResolutionW, row->xDpi)) return -1;
            SetFieldValue(ctx, kId_qdmDstResolutionW, row->xDpi);
            SyncResolutionFromDestination(ctx);
            return 1;
        }
        default:
            SetApiLastError(ctx, kSetErrorGeneral);
            return -1;
    }
}

int SetPaperRotation(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    using Record = StatusPaperRotationRecord;
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD version = RecordVersion(record);
    constexpr size_t kRotation = offsetof(Record, rotation);
    if (version < 2) return CheckAndWrite(ctx, kId_qdmExtOutputPaperRotation, record, kRotation) ? 1 : -1;
    const DWORD mode = At(record, offsetof(Record, rotationMode));
    if (!ValuePasses(ctx, kId_qdmRotationMode, mode)) return -1;
    if (version == 2) {
        if (mode == kVal_RotationMode_ByTheDriver && !CheckAndWrite(ctx, kId_qdmExtOutputPaperRotation, record, kRotation)) return -1;
        SetFieldValue(ctx, kId_qdmRotationMode, mode);
        return 1;
    }
    if (mode == kVal_RotationMode_ByTheDriver) {
        if (!CheckAndWrite(ctx, kId_qdmExtOutputPaperRotation, record, kRotation)) return -1;
        SetFieldValue(ctx, kId_qdmRotationMode, mode);
    } else if (mode == kVal_RotationMode_ByThePrinter) {
        SetFieldValue(ctx, kId_qdmRotationMode, mode);
        // The layouts are taken only where the model shows them.
        static constexpr struct { WORD setting; size_t offset; } kLayouts[] = {
            {kId_qdmNupLayout, offsetof(Record, nupLayout)}, {kId_qdmBookLayout, offsetof(Record, bookLayout)}};
        for (const auto& layout : kLayouts) {
            if (IsSettingSelectable(ctx, layout.setting, 0, kOfferNotDisabled | kOfferNotRestricted) == 0) continue;
            if (!CheckAndWrite(ctx, layout.setting, record, layout.offset)) return -1;
        }
    }
    return 1;
}
