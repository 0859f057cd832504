// Set handlers of the plain-value statuses and of the per-object colour adjustments:
// one value checked against the model and written, with the few statuses that also
// mark the public record, save their action, or need a capability first.

#include "exclude/drv/status_set/status_set_values.h"


#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/registry_data.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/color_profiles.h"
#include "platform/devmode.h"

namespace {

// The public record bit a plain status also sets.
struct FieldsBit {
    DWORD id;
    DWORD bit;
};
constexpr FieldsBit kFieldsBits[] = {
    {2, DM_DEFAULTSOURCE}, {5, DM_COLOR}, {6, DM_ORIENTATION}, {9, DM_COPIES}};

// The capability a plain status needs offered.
struct CapsGate {
    DWORD id;
    DWORD caps;
};
constexpr CapsGate kCapsGates[] = {{52, 80}, {53, 81}, {57, 87}, {265, 276}, {266, 277}, {268, 280}};

bool IsActionStatus(DWORD id) { return (id >= 29 && id <= 33) || (id >= 76 && id <= 78); }

WORD PrimarySetting(DWORD id) {
    const StatusRow* row = FindStatusRow(id);
    return row != nullptr ? row->primarySetting : 0;
}

// The i16 at `offset` of a per-object record as the value the settings take.
DWORD SignedWord(const void* record, size_t offset) {
    return static_cast<DWORD>(static_cast<LONG>(static_cast<SHORT>(ReadLe16(record, offset))));
}

}  // namespace

int SetPlainValue(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD setting = PrimarySetting(id);
    const DWORD value = ReadLe32(record, offsetof(StatusValueRecord, value));
    if (setting == 0) return -1;
    if (id == kStatusActionMerge && IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) == 0) return -1;
    for (const CapsGate& gate : kCapsGates) {
        if (gate.id == id && !IsCapabilityOffered(ctx, gate.caps)) return -1;
    }
    if (id == kStatusIcmType && GetFieldValue(ctx, kId_qdmColorMatching) == 0) return -1;

    if (id == kStatusPageSeparation) {
        // The page separation is an interface option of its own, outside the model.
        if (IsApiFunctionSwitchOn(ctx, kApiFunctionStatus73) == 0 || value > 1) return -1;
    } else if (!ValuePasses(ctx, setting, value)) {
        return -1;
    }
    SetFieldValue(ctx, setting, value);

    for (const FieldsBit& mark : kFieldsBits) {
        if (mark.id != id) continue;
        SetFieldValue(ctx, kId_dmFields, GetFieldValue(ctx, kId_dmFields) | mark.bit);
    }
    if (id == kStatusColor && IsBuildSwitchOn(kSwitchColorIsQdmColor) && GetFieldValue(ctx, kId_qdmColor) != value)
        SetFieldValue(ctx, kId_qdmColor, value);
    if (IsActionStatus(id)) SaveToUserIni(ctx, setting, true);
    if (id == kStatusPreview) SaveToUserIni(ctx, setting, false);
    return 1;
}

int SetCoverMediaType(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    // One paper type for every inserted sheet: front, back, mark, chapter, reverse.
    static constexpr WORD kCoverMediaSettings[] = {kId_qdmCoverMediaType, kId_qdmBackCoverMediaType,
                                                   kId_qdmMPInputMediaType, kId_qdmChapterMediaType,
                                                   kId_qdmReverseCoverMediaType};
    const DWORD value = ReadLe32(record, offsetof(StatusValueRecord, value));
    if (!ValuePasses(ctx, kId_qdmCoverMediaType, value)) return -1;
    for (WORD setting : kCoverMediaSettings) SetFieldValue(ctx, setting, value);
    return 1;
}

int SetPerObjectValue(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    const WORD base = PrimarySetting(id);
    if (base == 0) return -1;
    if (id == kStatusIcmIntent) {
        if (!IsCapabilityOffered(ctx, kCapsIcmIntentList) || GetFieldValue(ctx, kId_qdmColorMatching) == 0) return -1;
    } else if (id == kStatusColorMatchingMode) {
        if (!IsCapabilityOffered(ctx, kCapsColorMatchingModeList) || GetFieldValue(ctx, kId_qdmColorMatching) != 0) return -1;
        const auto mode = static_cast<LONG>(SignedWord(record, offsetof(StatusPerObjectRecord, value)));
        if (mode >= GetColorProfileCount(ctx) + static_cast<LONG>(kVal_ColorMatchingMode_Profile1)) return -1;
    }

    if (id == kStatusColorBalance) {
        static constexpr WORD kBalance[] = {kId_qdmColorBalanceR, kId_qdmColorBalanceG, kId_qdmColorBalanceB};
        using Balance = StatusColorBalanceRecord;
        static constexpr size_t kBalanceAt[] = {offsetof(Balance, red), offsetof(Balance, green), offsetof(Balance, blue)};
        for (int i = 0; i < 3; ++i) {
            if (!ValuePasses(ctx, kBalance[i], SignedWord(record, kBalanceAt[i]))) return -1;
        }
        for (int i = 0; i < 3; ++i)
            SetFieldValue(ctx, SelectAdjustTarget(ctx, kBalance[i]), SignedWord(record, kBalanceAt[i]));
        return 1;
    }

    const DWORD value = SignedWord(record, offsetof(StatusPerObjectRecord, value));
    if (id == kStatusColorMode && (value & 0xFFFF) == kVal_ColorMode_255) {
        // The automatic colour mode is the interface's own choice, not a model option:
        // it is taken where the capability lists it, and for images only.
        if (!CapabilityListHas(ctx, kCapsColorModeList, kVal_ColorMode_255)) return -1;
        if (GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject && GetFieldValue(ctx, kId_qdmAdjustObject) != kVal_AdjustObject_Images)
            return -1;
    } else if (!ValuePasses(ctx, base, value)) {
        return -1;
    }
    SetFieldValue(ctx, SelectAdjustTarget(ctx, base), value);
    return 1;
}
