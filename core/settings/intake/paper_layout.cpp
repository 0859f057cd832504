// Paper layout helpers: the region's standard output paper, whether a document of its
// own size is fitted onto it, and the recomputation of the source and output paper
// settings with the fit-to-paper scale after a paper or scale change.

#include "core/settings/intake/paper_layout.h"

#include <algorithm>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/user_lists.h"
#include "platform/devmode.h"

namespace {

constexpr ULONGLONG kFrontFuncFitToStandard = 0x8;

// The range starts after 1024, the code for the document's own paper, so callers test kVal_SAME
// separately.
bool IsStandardOutputCode(DWORD code) { return code >= kVal_PAPER1025 && code <= kVal_PAPER1028; }

// Scaling chosen by the user with a type other than fit-to-paper: the user's own
// scale stands and nothing is fitted.
bool IsUserScaleSet(const SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_qdmFuncSelectScale) != 0 && GetFieldValue(ctx, kId_qdmScaleType) != kVal_PAPERDEFSCALE;
}

LONG OptionValue(const SettingsContext* ctx, WORD id) { return static_cast<LONG>(GetFieldOptionValueById(ctx, id)); }

// The distance from kVal_USERSIZE1 is the slot number: code 384 loads slot 0 and code 386 loads
// slot 2. A setting that names a paper outside the ten user sizes loads nothing.
void LoadUserPaperOf(SettingsContext* ctx, WORD id) {
    const auto code = static_cast<DWORD>(GetFieldValue(ctx, id));
    if (code >= kVal_USERSIZE1 && code <= kVal_USERSIZE10) LoadFreeSize(ctx, static_cast<int>(code - kVal_USERSIZE1));
}

}  // namespace

WORD GetStandardOutputPaperSize(SettingsContext* ctx) {
    // The answer starts at 0 and just an exact 1 picks the smaller size, so the larger one results
    // when no module answers.
    AnswerEvent query{0};
    DispatchContextEvent(ctx, kEventStandardOutputPaperQuery, &query);
    const bool smaller = query.answer == 1;
    if (IsInchRegion(ctx)) return smaller ? kVal_LETTER : kVal_LEDGER;
    return smaller ? kVal_A4 : kVal_A3;
}

int NeedsFitToStandardPaper(SettingsContext* ctx) {
    // The tests up to the last return can only rule the fit out; membership of the document's
    // paper in the standard list then decides it.
    if ((GetFieldValue(ctx, kId_qdmFrontFunc) & kFrontFuncFitToStandard) == 0) return 0;
    if (GetFieldValue(ctx, kId_qdmExtOutput2A4Fit) == 0) return 0;
    const auto out = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    if (out != kVal_SAME && !IsStandardOutputCode(out)) return 0;
    const auto method = GetFieldValue(ctx, kId_qdmPrnMethod);
    if (method == 5 || method == 7 || IsUserScaleSet(ctx)) return 0;
    const auto paper = static_cast<LONG>(GetFieldValue(ctx, kId_dmPaperSize));
    // A document already on the target paper has nothing to be fitted to.
    if (paper == GetStandardOutputPaperSize(ctx)) return 0;
    return IsKeyInStandardPaperList(ctx, paper) ? 1 : 0;
}

WORD GetEffectiveOutputPaperSize(SettingsContext* ctx) {
    const auto out = static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    if (out == kVal_SAME) {
        // With 1024 the answer depends on the fit: a fitted document reports the standard paper,
        // any other its own dmPaperSize.
        if (NeedsFitToStandardPaper(ctx)) return GetStandardOutputPaperSize(ctx);
        return static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize));
    }
    if (IsStandardOutputCode(out)) return GetStandardOutputPaperSize(ctx);
    return out;
}

void RecomputePaperLayout(SettingsContext* ctx, int kind) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    if (kind == 3) return LoadUserPaperOf(ctx, kId_dmPaperSize);
    if (kind == 4) return LoadUserPaperOf(ctx, kId_qdmOutPaperSize);
    if (kind != 1) return;

    auto* record = reinterpret_cast<DEVMODEW*>(ctx->settings);
    // The source goes first: when the output follows a document on a registered custom size,
    // ApplyOutputPaper copies the source dot settings, and the ratio below reads both sets.
    ApplySourcePaper(static_cast<DWORD>(GetFieldValue(ctx, kId_dmPaperSize)), kId_dmPaperSize, ctx, record);
    const auto out = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    const bool standard = IsStandardOutputCode(out);
    // Codes 1025-1028 are replaced by the real paper here; 1024 is passed on as it is, because
    // ApplyOutputPaper has its own branch for an output that follows the document.
    ApplyOutputPaper(standard ? GetStandardOutputPaperSize(ctx) : out, kId_qdmOutPaperSize, ctx, record);

    const bool fitToPaper =
        GetFieldValue(ctx, kId_qdmFuncSelectScale) == 1 && GetFieldValue(ctx, kId_qdmScaleType) == kVal_PAPERDEFSCALE;
    if (standard || fitToPaper) {
        // A source paper without a length or width gives no ratio: the scales keep
        // their values instead of taking the division's -1.
        const LONG srcWidth = OptionValue(ctx, kId_qdmSrcPaperWidthDot);
        const LONG srcLength = OptionValue(ctx, kId_qdmSrcPaperLengthDot);
        if (srcWidth == 0 || srcLength == 0) return;
        // The smaller ratio wins so that the page fits in both directions. A source of 5000 by
        // 7000 dots on an output of 4000 by 4200 gives 80 and 60 percent, and both scales become
        // 60.
        const LONG scale = std::min(MulDivOrMinusOne(OptionValue(ctx, kId_qdmDstPaperWidthDot), 100, srcWidth),
                                    MulDivOrMinusOne(OptionValue(ctx, kId_qdmDstPaperLengthDot), 100, srcLength));
        SetFieldValue(ctx, kId_qdmScaleH, static_cast<DWORD>(scale));
        SetFieldValue(ctx, kId_qdmScaleV, static_cast<DWORD>(scale));
    } else if (out == kVal_SAME && !IsUserScaleSet(ctx)) {
        // An output that follows the document prints at full size, which also clears a scale left
        // by an earlier fit. Any other output code without fit-to-paper leaves both scales alone.
        SetFieldValue(ctx, kId_qdmScaleH, 100);
        SetFieldValue(ctx, kId_qdmScaleV, 100);
    }
}
