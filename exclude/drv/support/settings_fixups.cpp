// The fix-ups the status changes and Enable run on the settings: the margin functions
// and shift, the OS kind, the mode forwarder, a status record's user paper size and
// the job-type action setting stored under its common key.

#include "exclude/drv/support/settings_fixups.h"

#include <initializer_list>

#include "core/model/node_queries.h"
#include "core/options/capability_getters.h"
#include "core/settings/byte_order.h"
#include "core/settings/descriptor_override.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_types.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_key_names.h"
#include "exclude/drv/caps/caps_layout_handlers.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/devmode.h"

namespace {

// The settings ClearMarginFunctions zeroes after the shift direction, in order.
constexpr WORD kMarginFunctionIds[] = {
    kId_qdmShiftMarginX,         kId_qdmShiftMarginY,   kId_qdmMarginOdd,          kId_qdmMarginEven,
    kId_qdmHFFuncSelectDate,     kId_qdmHFFuncSelectPage, kId_qdmHFFuncSelectString, kId_qdmFunc2SelectEdgeCorner,
    kId_qdmFuncSelectCrops,      kId_qdmFuncSelectCropsFirst, kId_qdmCreepMarginInside, kId_qdmCreepMarginOutside,
};

}  // namespace

void ResetShiftWhenUnsupported(SettingsContext* ctx) {
    // Any nonzero answer from the capability handler leaves the settings alone. Of the two shifts
    // only the horizontal one is reset here; qdmShiftMarginY keeps its value.
    if (ctx == nullptr || CapsShiftMargin(ctx, kCapsShiftMargin, nullptr) != 0) return;
    for (WORD id : {kId_qdmShiftDir, kId_qdmShiftMarginX})
        SetFieldOptionValue(ctx, FindFieldDescriptor(ctx, id), static_cast<DWORD>(GetItemDefault(id, ctx)));
}

void ClearMarginFunctions(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    // The direction goes back to the model's default, which need not be 0, so it is stored apart
    // from the settings zeroed below. qdmFuncSelectMargin itself is not touched.
    SetFieldOptionValue(ctx, FindFieldDescriptor(ctx, kId_qdmShiftDir),
                        static_cast<DWORD>(GetItemDefault(kId_qdmShiftDir, ctx)));
    for (WORD id : kMarginFunctionIds) SetFieldValue(ctx, id, 0);
}

// Only tests and changes nothing. The margin selection is read for the Nup and duplex statuses
// alone; every other status answers false at once.
bool NeedsMarginRecheck(SettingsContext* ctx, DWORD statusId) {
    return (statusId == kStatusNup || statusId == kStatusDuplex) &&
           GetFieldValue(ctx, kId_qdmFuncSelectMargin) != 0;
}

void ClearMarginsIfSwitchedOff(SettingsContext* ctx) {
    if (ctx != nullptr && GetFieldValue(ctx, kId_qdmFuncSelectMargin) == 0) ClearMarginFunctions(ctx);
}

void SetOsKindByPlatform(SettingsContext* ctx) {
    // The kind is 2 from NT 5 on and 1 for everything earlier.
    SetOSKind(ctx, IsNt5OrLater() ? 2 : 1);
}

// Code 1 is handled here and does not reach the feature modules.
void RunModeForwarder(SettingsContext* ctx, WORD code) {
    if (code == 1)
        RecomputePaperLayout(ctx, 1);
    else
        DispatchModuleCommand(ctx, code);
}

// Works all or nothing: the checks come before the first write, so a refused record leaves the
// paper fields and dmFields as they were. A width or length of 32760 still passes, 32761 does not.
void ApplyRecordPaperSize(SettingsContext* ctx, const void* record) {
    if (ctx == nullptr || record == nullptr) return;
    using Record = StatusPaperSizeRecord;
    // A size beyond the public fields' range was left out of them on purpose: its
    // low 16 bits would name another paper.
    if (GetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver) == 1 ||
        ReadLe32(record, offsetof(Record, customWidth)) > 32760 ||
        ReadLe32(record, offsetof(Record, customLength)) > 32760)
        return;
    SetFieldValue(ctx, kId_dmPaperSize, ReadLe32(record, offsetof(Record, paperSize)));
    // Reading 16 bits loses nothing, because the check above has shown that the upper half is 0.
    // With an inch display 1169 (11.69 inches) becomes 2970 tenths of a millimetre; with a metric
    // display 2970 stays 2970.
    SetFieldValue(ctx, kId_dmPaperWidth,
                  static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, ReadLe16(record, offsetof(Record, customWidth)))));
    SetFieldValue(ctx, kId_dmPaperLength,
                  static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, ReadLe16(record, offsetof(Record, customLength)))));
    const auto fields = static_cast<DWORD>(GetFieldValue(ctx, kId_dmFields));
    // dmFields tells which DEVMODE members count, so the width and length bits go on and the paper
    // size bit goes off to let the custom size rule over the paper code stored above. For example
    // 0x3 becomes 0xD.
    SetFieldValue(ctx, kId_dmFields, (fields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<DWORD>(DM_PAPERSIZE));
}

int SaveActionSetting(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath) {
    if (ctx == nullptr || field == nullptr) return 0;
    // The override must be a named local: it has to stay in force until SaveField has returned,
    // and its end of scope gives the descriptor its own key and type back. A temporary would be
    // undone before the save.
    const DescriptorOverride asAction(field, kActionWordKey, kTypeUInt16);
    return SaveField(ctx->printer, ctx, field, iniPath);
}
