// The job's settings at the start of a document: rebuilt from the printer's stores
// and the job record while the identity texts a program set survive, sorting taken
// from the collate request, and the output paper fitted or substituted to the
// standard paper with the user's own values kept in one of two save slots, so that
// the settings record in the job stream can still carry them.

#include "gr64/pdev/job_settings_rebuild.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/public_merge.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/paths.h"
#include "gr64/pdev/job_control_start.h"
#include "gr64/pdev/settings_intake.h"
#include "platform/devmode.h"

namespace {

// Bits of qdmFrontFunc.
constexpr ULONGLONG kFrontFuncFit = 0x8;
constexpr ULONGLONG kFrontFuncStandardPaper = 0x20;
// dmCollate's answer that asks for collated copies.
constexpr SHORT kCollateTrue = 1;
// Bytes of the longest identity text kept (a long password and its terminator).
constexpr UINT kLongestKeptText = 229;

// The three settings a slot keeps, in slot order.
constexpr WORD kSlotSettings[3] = {kId_qdmOutPaperSize, kId_qdmFuncSelectScale, kId_qdmScaleType};

// An identity text kept across the rebuild: the setting and the longest text (in
// bytes, without its terminator) that is kept.
struct KeptText {
    WORD id;
    UINT longest;
};

// The identity texts in the order they are kept and written back; the two passwords
// are the long or short settings as build switch 14 says.
struct KeptTexts {
    KeptText rows[8];
};
KeptTexts IdentityTexts() {
    const bool longPasswords = IsBuildSwitchOn(kSwitchLongPasswords) != 0;
    const KeptText jobPassword = longPasswords ? KeptText{kId_wdmJOBPassword, 227} : KeptText{kId_qdmJOBPassword, 8};
    const KeptText storedPassword =
        longPasswords ? KeptText{kId_wdmStoredPassword, 227} : KeptText{kId_qdmStoredPassword, 8};
    return {{{kId_qdmUserID, 8}, {kId_qdmUserCode, 8}, {kId_qdmOwnerName, 16}, {kId_qdmDocumentName, 16},
             jobPassword, storedPassword, {kId_qdmTelNo, 64}, {kId_wdmBillingCode, 32}}};
}

PaperSaveSlot* FitSlot(SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? &ctx->working->fitSlot : nullptr;
}

PaperSaveSlot* StandardSlot(SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? &ctx->working->standardPaperSlot : nullptr;
}

void SaveSlot(SettingsContext* ctx, PaperSaveSlot* slot, int flag) {
    if (slot == nullptr) return;
    for (size_t i = 0; i < std::size(kSlotSettings); ++i)
        slot->values[i] = static_cast<DWORD>(GetFieldValue(ctx, kSlotSettings[i]));
    slot->mark = static_cast<DWORD>(flag);
}

void RestoreSlot(SettingsContext* ctx, const PaperSaveSlot* slot) {
    if (slot == nullptr || slot->mark != 1) return;
    for (size_t i = 0; i < std::size(kSlotSettings); ++i) SetFieldValue(ctx, kSlotSettings[i], slot->values[i]);
}

bool IsSameSizeOutputPaper(SettingsContext* ctx) {
    const ULONGLONG out = GetFieldValue(ctx, kId_qdmOutPaperSize);
    return out >= kVal_SAME && out <= kVal_PAPER1028;
}

// Whether the job prints without N-up and without a duplex type outside 1-3: only
// then may the adjustments choose the scale.
bool MayChooseScale(SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmFuncSelectNup) != 0) return false;
    const ULONGLONG duplexType = GetFieldValue(ctx, kId_qdmDuplexType);
    return !(GetFieldValue(ctx, kId_qdmFuncSelectDuplex) != 0 && (duplexType < 1 || duplexType > 3));
}

// Puts the standard output paper into qdmOutPaperSize and the output paper settings.
void UseStandardOutputPaper(SettingsContext* ctx) {
    const WORD paper = GetStandardOutputPaperSize(ctx);
    SetFieldValue(ctx, kId_qdmOutPaperSize, paper);
    ApplyOutputPaper(paper, kId_qdmOutPaperSize, ctx, reinterpret_cast<DEVMODEW*>(ctx->settings));
}

}  // namespace

// ---- the two save slots ----------------------------------------------------------------

void SaveFitPaperSettings(SettingsContext* context, int flag) { SaveSlot(context, FitSlot(context), flag); }
void RestoreFitPaperSettings(SettingsContext* context) { RestoreSlot(context, FitSlot(context)); }
int IsFitPaperSettingsSaved(SettingsContext* context) {
    const PaperSaveSlot* slot = FitSlot(context);
    return slot != nullptr ? static_cast<int>(slot->mark) : 0;
}
void SetFitPaperSettingsSaved(SettingsContext* context, int value) {
    if (PaperSaveSlot* slot = FitSlot(context)) slot->mark = static_cast<DWORD>(value);
}

void SaveStandardPaperSettings(SettingsContext* context, int flag) { SaveSlot(context, StandardSlot(context), flag); }
void RestoreStandardPaperSettings(SettingsContext* context) { RestoreSlot(context, StandardSlot(context)); }
int IsStandardPaperSettingsSaved(SettingsContext* context) {
    const PaperSaveSlot* slot = StandardSlot(context);
    return slot != nullptr ? static_cast<int>(slot->mark) : 0;
}
void SetStandardPaperSettingsSaved(SettingsContext* context, int value) {
    if (PaperSaveSlot* slot = StandardSlot(context)) slot->mark = static_cast<DWORD>(value);
}

// ---- paper adjustments -------------------------------------------------------------------

void ApplyFitToStandardPaper(SettingsContext* context) {
    if (FitSlot(context) == nullptr || context->settings == nullptr || !IsSameSizeOutputPaper(context)) return;
    if (!NeedsFitToStandardPaper(context)) {
        SetFitPaperSettingsSaved(context, 0);
        return;
    }
    SaveFitPaperSettings(context, 1);
    UseStandardOutputPaper(context);
    if (MayChooseScale(context)) {
        SetFieldValue(context, kId_qdmFuncSelectScale, 1);
        SetFieldValue(context, kId_qdmScaleType, kVal_PAPERDEFSCALE);
    }
}

void ApplyStandardPaperSubstitution(SettingsContext* context) {
    if (StandardSlot(context) == nullptr || context->settings == nullptr || !IsSameSizeOutputPaper(context)) return;
    // A job the fit handles is left to it.
    if (NeedsFitToStandardPaper(context)) {
        SetStandardPaperSettingsSaved(context, 0);
        return;
    }
    // The slot stays marked even when the paper is not substituted below.
    SaveStandardPaperSettings(context, 1);
    if (!IsKeyInStandardPaperList(context, static_cast<LONG>(static_cast<DWORD>(GetFieldValue(context, kId_dmPaperSize)))))
        return;
    UseStandardOutputPaper(context);
    const bool userScale =
        GetFieldValue(context, kId_qdmFuncSelectScale) != 0 && GetFieldValue(context, kId_qdmScaleType) != kVal_PAPERDEFSCALE;
    if (MayChooseScale(context) && !userScale) {
        SetFieldValue(context, kId_qdmFuncSelectScale, 1);
        SetFieldValue(context, kId_qdmScaleType, kVal_PAPERSCALE);
    }
}

void ApplyJobAdjustments(SettingsContext* context) {
    if (context == nullptr || context->settings == nullptr) return;
    const auto* record = reinterpret_cast<const DEVMODEW*>(context->settings);
    if ((record->dmFields & DM_COLLATE) == 0)
        SetFieldValue(context, kId_qdmFuncSelectSort, 0);
    else if (record->dmCollate == kCollateTrue)
        TakeCollateRequest(context);  // with plain collation where no kind is chosen
    const ULONGLONG front = GetFieldValue(context, kId_qdmFrontFunc);
    if ((front & kFrontFuncFit) != 0) ApplyFitToStandardPaper(context);
    if ((front & kFrontFuncStandardPaper) != 0) ApplyStandardPaperSubstitution(context);
    DispatchContextEvent(context, kEventGraphicsPageSettings, nullptr);
}

// ---- the rebuild at the start of a document ------------------------------------------------

int RebuildJobSettingsAtStartDoc(SettingsContext* context, BYTE* jobRecord, DWORD mergeFlags, HANDLE printer,
                                 DWORD jobId) {
    if (context == nullptr) return 1;
    // The loads, the bidirectional check and the job-control import each look up the
    // driver folder and the data folder; neither changes over the rebuild.
    const SettingsDataFolderScope dataFolder(context);
    const DriverFolderScope driverFolder(context->printer);
    // Keep the identity texts that a program may have set by escape; one too long for
    // its field (no terminator within the limit) is not kept.
    const KeptTexts identity = IdentityTexts();
    char kept[std::size(identity.rows)][kLongestKeptText + 1] = {};
    for (size_t i = 0; i < std::size(identity.rows); ++i) {
        FieldDescriptor* field = FindFieldDescriptor(context, identity.rows[i].id);
        const BYTE* value = GetFieldAddress(context, field);
        if (value == nullptr) continue;
        const UINT size = std::min<UINT>(GetPackedSize(field->packed), kLongestKeptText);
        const size_t length = strnlen(reinterpret_cast<const char*>(value), size);
        if (length < size && length <= identity.rows[i].longest) std::memcpy(kept[i], value, length);
    }
    const auto telLine = GetFieldValue(context, kId_qdmTelLine);

    LoadStoredFields(printer, context, kAllAreas, 0);
    LoadStoredFields(printer, context, 3, 2);
    if (IsBidiConfigured(context)) LoadBidiSettingsFile(context);
    AdoptJobDevmode(context, reinterpret_cast<const DEVMODEW*>(jobRecord), mergeFlags);
    ApplyJobAdjustments(context);
    UpdateBidiConfigFlag(context);

    for (size_t i = 0; i < std::size(identity.rows); ++i)
        if (kept[i][0] != 0) WriteFieldText(context, FindFieldDescriptor(context, identity.rows[i].id), kept[i]);
    SetFieldValue(context, kId_qdmTelLine, telLine);
    // The kept texts include passwords.
    volatile char* wipe = &kept[0][0];
    for (size_t i = 0; i < sizeof(kept); ++i) wipe[i] = 0;

    RunJobControlAtStartDoc(context, printer, jobId);
    SetFieldValue(context, kId_qdmFunc2SelectPreviewFlag, 1);
    return 1;
}
