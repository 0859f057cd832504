// Custom paper size module (row 3 of the feature-module table). A custom size is
// stored in 1/1200 inch and shown in the user's display unit; while that unit is
// inch the size dialogs edit two settings in hundredths of an inch, which this module
// keeps in step with the public record and the stored size. It also tells the dialog
// engine which limits apply to each size control.

#include "core/settings/modules/custom_size_module.h"

#include <cstddef>
#include <cstring>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/model_tables.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/user_lists.h"
#include "platform/devmode.h"

namespace {

constexpr int kUserPaperSlots = 10;

// Controls that take their range from this module, by side.
constexpr WORD kLengthRangeControls[] = {kIdc_FREESIZE_EDIT_LENGTH_MM,   kIdc_FREESIZE_SPIN_LENGTH_MM,
                                         kIdc_FREESIZE_EDIT_LENGTH_INCH, kIdc_FREESIZE_SPIN_LENGTH_INCH,
                                         kIdc_FREESIZE_EDIT_LENGTH_MISC, kIdc_FREESIZE_SPIN_LENGTH_MISC};
constexpr WORD kWidthRangeControls[] = {kIdc_FREESIZE_EDIT_WIDTH_MM,   kIdc_FREESIZE_SPIN_WIDTH_MM,
                                        kIdc_FREESIZE_EDIT_WIDTH_INCH, kIdc_FREESIZE_SPIN_WIDTH_INCH,
                                        kIdc_FREESIZE_EDIT_WIDTH_MISC, kIdc_FREESIZE_SPIN_WIDTH_MISC};
// Controls of event 51 whose range comes from this module.
constexpr WORD kModuleRangeControls[] = {
    kIdc_FREESIZE_EDIT_LENGTH_MM,  kIdc_FREESIZE_EDIT_WIDTH_MM,   kIdc_FREESIZE_EDIT_LENGTH_INCH,
    kIdc_FREESIZE_EDIT_WIDTH_INCH, kIdc_FREESIZE_EDIT_WIDTH_MISC, kIdc_FREESIZE_EDIT_LENGTH_MISC,
    kIdc_FREE_EDIT_LENGTH1,        kIdc_FREE_EDIT_LENGTH2,        kIdc_FREE_EDIT_LENGTH3,
    kIdc_FREE_EDIT_WIDTH1,         kIdc_FREE_EDIT_WIDTH2,         kIdc_FREE_EDIT_WIDTH3};

bool InRange(WORD id, WORD first, WORD last) { return id >= first && id <= last; }

template <size_t N>
bool InList(const WORD (&list)[N], WORD id) {
    for (WORD entry : list)
        if (entry == id) return true;
    return false;
}

WORD ControlId(const void* control) {
    return control != nullptr ? static_cast<WORD>(static_cast<const DialogControlRow*>(control)->controlId) : 0;
}

// The side of a limit control, or -1.
int RangeControlSide(WORD id) {
    if (InList(kLengthRangeControls, id) || InRange(id, kIdc_FREE_EDIT_LENGTH1, kIdc_FREE_SPIN_LENGTH3)) return kCustomSizeLength;
    if (InList(kWidthRangeControls, id) || InRange(id, kIdc_FREE_EDIT_WIDTH1, kIdc_FREE_SPIN_WIDTH3)) return kCustomSizeWidth;
    return -1;
}

// The inch setting of an edit (38-41, 55) or a spin (43); 0 for other controls.
WORD InchSettingOfEdit(WORD id) {
    if (InRange(id, kIdc_FREE_EDIT_LENGTH1, kIdc_FREE_EDIT_LENGTH3)) return kId_qdmPaperINCHLength;
    if (InRange(id, kIdc_FREE_EDIT_WIDTH1, kIdc_FREE_EDIT_WIDTH3)) return kId_qdmPaperINCHWidth;
    return 0;
}
WORD InchSettingOfSpin(WORD id) {
    if (InRange(id, kIdc_FREE_SPIN_LENGTH1, kIdc_FREE_SPIN_LENGTH3)) return kId_qdmPaperINCHLength;
    if (InRange(id, kIdc_FREE_SPIN_WIDTH1, kIdc_FREE_SPIN_WIDTH3)) return kId_qdmPaperINCHWidth;
    return 0;
}

// The module's events that change the inch settings act only in inch mode and while
// the dialog edits the paper size (not the print size).
bool InchEditingActive(const SettingsContext* ctx) {
    return IsInchCustomSize(ctx) && GetFieldValue(ctx, kId_wdmInputFreeSizeType) == 1;
}

// The Numeric bounds of setting `id`'s item in 1/1200 inch; false without one.
bool ReadItemBounds(const SettingsContext* ctx, WORD id, LONG* minimum, LONG* maximum) {
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(id, ctx), &node) || ItemDataLayout(node.uiType) != kItemDataNumeric)
        return false;
    NumericItemValue range;
    if (!ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &range)) return false;
    *minimum = range.minimum;
    *maximum = range.maximum;
    return true;
}

// The range of a length control in display units: the custom-size limits in the size
// dialogs, else the range of the control's own item. False when neither is known.
bool ControlRangeInDisplayUnits(SettingsContext* ctx, const DialogControlRow* control, LONG* minimum, LONG* maximum) {
    LONG high = 0, low = 0;
    if (GetCustomSizeLimitsForControl(ctx, control, &high, &low)) {
        *maximum = GetFieldInDisplayUnits(ctx, 0, high);
        *minimum = GetFieldInDisplayUnits(ctx, 0, low);
        return true;
    }
    return GetItemSizeRangeInDisplayUnits(ctx, FindItemNodeByKey(control->symbolKey, ctx), minimum, maximum) != 0;
}

// One side of ClampInchCustomSize: the stored size in display units, held inside the
// control's range unless the stored size itself lies outside its item's bounds.
LONG ClampedDisplayValue(SettingsContext* ctx, const DialogControlRow* control, WORD storedId) {
    const auto stored = static_cast<LONG>(GetFieldValue(ctx, storedId));
    LONG value = GetFieldInDisplayUnits(ctx, storedId, 0);
    LONG low = 0, high = 0;
    if (!ControlRangeInDisplayUnits(ctx, control, &low, &high)) return value;
    LONG itemLow = 0, itemHigh = 0;
    const bool bounded = ReadItemBounds(ctx, storedId, &itemLow, &itemHigh);
    if ((!bounded || stored <= itemHigh) && value > high) value = high;
    else if ((!bounded || stored >= itemLow) && value < low) value = low;
    return value;
}

// Event 44: the inch settings follow the public record's custom size.
void TakeInchSizeFromRecord(SettingsContext* ctx, const DEVMODEW* record) {
    // A negative public length is no size; it is taken as 0 rather than wrapped.
    const SHORT length = record->dmPaperLength, width = record->dmPaperWidth;
    SetFieldValue(ctx, kId_qdmPaperINCHLength, TenthMmToHundredthInch(length > 0 ? static_cast<DWORD>(length) : 0));
    SetFieldValue(ctx, kId_qdmPaperINCHWidth, TenthMmToHundredthInch(width > 0 ? static_cast<DWORD>(width) : 0));
}

// Event 45: the public record takes the inch settings; the record's 16-bit fields
// hold at most 32767 tenths of a millimetre.
void WriteInchSizeToRecord(SettingsContext* ctx, DEVMODEW* record) {
    auto toRecord = [](DWORD tenths) { return static_cast<SHORT>(tenths > 32767 ? 32767 : tenths); };
    record->dmPaperLength =
        toRecord(HundredthInchToTenthMm(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPaperINCHLength))));
    record->dmPaperWidth = toRecord(HundredthInchToTenthMm(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPaperINCHWidth))));
}

// Event 47: after the free-size dialog was applied the user paper rows go into their
// slot settings; a change of the paper or print size choice reloads the stored user
// size that it names.
void FollowUpChangedSetting(SettingsContext* ctx, const SettingFollowUpEvent* followUp) {
    const auto* dialog = static_cast<const DialogPage*>(followUp->dialog);
    if (dialog != nullptr && dialog->dialogId == kIdd_DIALOG_FREESIZE && ctx->working != nullptr &&
        ctx->working->sheetApplied != 0)
        for (int row = 0; row < kUserPaperSlots; ++row) CopyPaperRowToFreeSizeSlot(ctx, row);
    if (followUp->itemNode == nullptr) return;
    SHORT key = 0;
    std::memcpy(&key, static_cast<const BYTE*>(followUp->itemNode) + offsetof(ItemNode, symbolKey), sizeof(key));
    const DialogControlRow* control = FindControlByKey(ctx, nullptr, static_cast<WORD>(key));
    if (control == nullptr) return;
    // The choices whose change reloads a stored user size.
    if (control->controlId == kIdc_PRESET_CHOICE_PAPERSIZE) RecomputePaperLayout(ctx, 3);
    else if (control->controlId == kIdc_PRESET_CHOICE_PRINTSIZE || control->controlId == kIdc_BASIC_CHOICE_PRINTSIZE)
        RecomputePaperLayout(ctx, 4);
}

int CustomSizeEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    switch (event) {
    case kEventNumericShow38:
    case kEventNumericShow40: {
        auto* value = static_cast<ControlValueEvent*>(record);
        const WORD id = value != nullptr ? InchSettingOfEdit(ControlId(value->control)) : 0;
        if (id != 0 && InchEditingActive(ctx)) value->value = GetFieldValue(ctx, id);
        return 1;
    }
    case kEventNumericStore: {
        auto* value = static_cast<ControlValueEvent*>(record);
        const WORD id = value != nullptr ? InchSettingOfEdit(ControlId(value->control)) : 0;
        if (id != 0 && InchEditingActive(ctx)) SetFieldValue(ctx, id, value->value);
        return 1;
    }
    case kEventNumericStoreDisplay41:
    case kEventNumericStoreDisplay55: {
        auto* value = static_cast<ControlValueEvent*>(record);
        const WORD id = value != nullptr ? InchSettingOfEdit(ControlId(value->control)) : 0;
        if (id != 0 && InchEditingActive(ctx))
            SetFieldValue(ctx, id,
                          static_cast<DWORD>(GetFieldInDisplayUnits(ctx, 0, static_cast<LONG>(value->value))));
        return 1;
    }
    case kEventControlChangedSetting:
        if (InchEditingActive(ctx)) ClampInchCustomSize(ctx);
        return 1;
    case kEventStepStore: {
        auto* value = static_cast<ControlValueEvent*>(record);
        const WORD id = value != nullptr ? InchSettingOfSpin(ControlId(value->control)) : 0;
        if (id != 0 && InchEditingActive(ctx)) SetFieldValue(ctx, id, value->value);
        return 1;
    }
    case kEventCustomSizeMerged: {
        auto* merged = static_cast<PublicRecordEvent*>(record);
        if (merged != nullptr && merged->record != nullptr && InchEditingActive(ctx))
            TakeInchSizeFromRecord(ctx, merged->record);
        return 1;
    }
    case kEventCustomSizeWriteBack: {
        auto* back = static_cast<PublicRecordEvent*>(record);
        if (back != nullptr && back->record != nullptr && InchEditingActive(ctx)) {
            WriteInchSizeToRecord(ctx, back->record);
            back->answer = 1;
        }
        return 1;
    }
    case kEventSizeRangeQuery: {
        auto* query = static_cast<SizeRangeQueryEvent*>(record);
        if (query == nullptr) return 1;
        LONG maximum = 0, minimum = 0;
        if (GetCustomSizeLimitsForControl(ctx, static_cast<const DialogControlRow*>(query->control), &maximum,
                                          &minimum)) {
            query->maximum = static_cast<ULONGLONG>(static_cast<LONGLONG>(maximum));
            query->minimum = static_cast<ULONGLONG>(static_cast<LONGLONG>(minimum));
            query->found = 1;
        }
        return 1;
    }
    case kEventSettingFollowUp:
        if (record != nullptr) FollowUpChangedSetting(ctx, static_cast<const SettingFollowUpEvent*>(record));
        return 1;
    case kEventControlRangeFromModule: {
        auto* query = static_cast<ControlQueryEvent*>(record);
        if (query != nullptr && InList(kModuleRangeControls, ControlId(query->control))) query->answer = 1;
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace

bool IsInchCustomSize(const SettingsContext* ctx) {
    return !IsMetricDisplayUnit(ctx) && static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize)) == kVal_PAPER256;
}

DWORD HundredthInchToTenthMm(DWORD x) {
    ULONGLONG r = ULONGLONG{x} * 254 / 100;
    while (r * 100 / 254 < x) ++r;
    return r > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(r);
}

DWORD TenthMmToHundredthInch(DWORD x) { return static_cast<DWORD>(ULONGLONG{x} * 100 / 254); }

bool IsControlUnusable(const SettingsContext* ctx, DialogPage* dialog, WORD controlId) {
    if (dialog == nullptr) return true;
    const DialogControlRow* control = FindControlById(ctx, dialog, controlId);
    return control == nullptr || (GetControlState(control) & kControlUsabilityMask) != 0;
}

DialogControlRow* FindCustomSizeEditControl(const SettingsContext* ctx, DialogPage* dialog, int side) {
    const WORD first = side == kCustomSizeLength ? kIdc_FREE_EDIT_LENGTH1 : kIdc_FREE_EDIT_WIDTH1;
    for (WORD id = first; id < first + 3; ++id)
        if (!IsControlUnusable(ctx, dialog, id)) return FindControlById(ctx, dialog, id);
    return nullptr;
}

const CustomSizeLimit* GetModelSizeLimitTable(const SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_wdmPrnInfoFuncSupport0) == 0) return nullptr;
    const auto model = static_cast<SHORT>(GetFieldValue(ctx, kId_wdmPrnInfoFunc0));
    for (const ModelSizeLimit* row = GetModelSizeLimitList(); row != nullptr && row->table != nullptr; ++row)
        if (row->modelKey != 0 && row->modelKey == model) return row->table;
    return nullptr;
}

const CustomSizeLimit* FindCustomSizeLimitRow(const CustomSizeLimit* table, int trayKey, int orientationKey,
                                              int platform) {
    for (const CustomSizeLimit* row = table; row != nullptr && row->trayKey != 0; ++row)
        if (row->trayKey == trayKey && row->orientationKey == orientationKey &&
            (row->platform == 3 || row->platform == platform))
            return row;
    return nullptr;
}

int LookupCustomSizeLimits(SettingsContext* ctx, int trayKey, int orientationKey, LONG* maximum, LONG* minimum,
                           int side) {
    if (ctx == nullptr || maximum == nullptr || minimum == nullptr) return 0;
    const CustomSizeLimit* table =
        GetFieldValue(ctx, kId_wdmPrnInfoFuncSupport0) != 0 ? GetModelSizeLimitTable(ctx) : GetCustomSizeLimitTable();
    if (table == nullptr) return 0;
    const CustomSizeLimit* match = FindCustomSizeLimitRow(table, trayKey, orientationKey, IsWin9xPlatform() ? 1 : 2);
    if (match == nullptr) return 0;
    const bool metric = IsMetricDisplayUnit(ctx) != 0;
    LONG high, low;
    if (side == kCustomSizeLength) {
        high = metric ? match->metricLengthMax : match->inchLengthMax;
        low = metric ? match->metricLengthMin : match->inchLengthMin;
    } else {
        high = metric ? match->metricWidthMax : match->inchWidthMax;
        low = metric ? match->metricWidthMin : match->inchWidthMin;
    }
    // A limit that is not a whole display step would let the user enter a value
    // that is stored beyond it, so the maximum goes down and the minimum up a step.
    const LONG highShown = GetFieldInDisplayUnits(ctx, 0, high);
    if (SetFieldFromDisplayUnits(ctx, 0, highShown) > high) high = SetFieldFromDisplayUnits(ctx, 0, highShown - 1);
    const LONG lowShown = GetFieldInDisplayUnits(ctx, 0, low);
    if (SetFieldFromDisplayUnits(ctx, 0, lowShown) < low) low = SetFieldFromDisplayUnits(ctx, 0, lowShown + 1);
    *maximum = high;
    *minimum = low;
    return 1;
}

int GetCustomSizeLimitsForControl(SettingsContext* ctx, const DialogControlRow* control, LONG* maximum,
                                  LONG* minimum) {
    if (ctx == nullptr || control == nullptr) return 0;
    return GetCustomSizeLimitsForField(ctx, ctx->currentDialogId, static_cast<WORD>(control->controlId), maximum,
                                       minimum);
}

int GetCustomSizeLimitsForField(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* maximum, LONG* minimum) {
    if (ctx == nullptr) return 0;
    WORD trayId, orientId;
    if (dialogId == kIdd_DIALOG_FREESIZE) {
        trayId = kId_wdmFreeSizeTray;
        orientId = kId_wdmFreeSizeOrient;
    } else if (dialogId == kIdd_DIALOG_FREESIZE_INPUT) {
        const bool paper = GetFieldValue(ctx, kId_wdmInputFreeSizeType) == 1;
        trayId = paper ? kId_qdmPaperFreeSizeTray : kId_qdmPrintFreeSizeTray;
        orientId = paper ? kId_qdmPaperFreeSizeOrient : kId_qdmPrintFreeSizeOrient;
    } else {
        return 0;
    }
    const int side = RangeControlSide(controlId);
    if (side < 0) return 0;
    return LookupCustomSizeLimits(ctx, static_cast<int>(GetFieldValue(ctx, trayId)),
                                  static_cast<int>(GetFieldValue(ctx, orientId)), maximum, minimum, side);
}

int GetSizeDialogRangeInDisplayUnits(SettingsContext* ctx, WORD dialogId, int side, LONG* minimum, LONG* maximum) {
    if (ctx == nullptr || minimum == nullptr || maximum == nullptr) return 0;
    if (side != kCustomSizeLength && side != kCustomSizeWidth) return 0;
    // The millimetre field of the side in each dialog: its limits row decides, and its
    // item holds the range of a paper source that has none.
    WORD field;
    if (dialogId == kIdd_DIALOG_FREESIZE) field = side == kCustomSizeLength ? kIdc_FREESIZE_EDIT_LENGTH_MM : kIdc_FREESIZE_EDIT_WIDTH_MM;
    else if (dialogId == kIdd_DIALOG_FREESIZE_INPUT) field = side == kCustomSizeLength ? kIdc_FREE_EDIT_LENGTH1 : kIdc_FREE_EDIT_WIDTH1;
    else return 0;
    LONG high = 0, low = 0;
    if (GetCustomSizeLimitsForField(ctx, dialogId, field, &high, &low)) {
        *maximum = GetFieldInDisplayUnits(ctx, 0, high);
        *minimum = GetFieldInDisplayUnits(ctx, 0, low);
        return 1;
    }
    const DialogControlRow* control = FindControlById(ctx, FindDialogPage(ctx, dialogId), field);
    if (control == nullptr) return 0;
    return GetItemSizeRangeInDisplayUnits(ctx, FindItemNodeByKey(control->symbolKey, ctx), minimum, maximum) != 0;
}

void ClampInchCustomSize(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    const ULONGLONG lengthNow = GetFieldValue(ctx, kId_qdmPaperINCHLength);
    const ULONGLONG widthNow = GetFieldValue(ctx, kId_qdmPaperINCHWidth);
    DialogPage* dialog = FindDialogPage(ctx, kIdd_DIALOG_FREESIZE_INPUT);
    if (dialog == nullptr) return;
    const DialogControlRow* lengthEdit = FindCustomSizeEditControl(ctx, dialog, kCustomSizeLength);
    const DialogControlRow* widthEdit = FindCustomSizeEditControl(ctx, dialog, kCustomSizeWidth);
    if (lengthEdit == nullptr || widthEdit == nullptr) return;
    const auto length = static_cast<DWORD>(ClampedDisplayValue(ctx, lengthEdit, kId_qdmPaperFreeSizeLength));
    const auto width = static_cast<DWORD>(ClampedDisplayValue(ctx, widthEdit, kId_qdmPaperFreeSizeWidth));
    if (length != lengthNow) SetFieldValue(ctx, kId_qdmPaperINCHLength, length);
    if (width != widthNow) SetFieldValue(ctx, kId_qdmPaperINCHWidth, width);
}

// Row 3 answers events only; every command travels on.
constinit const FeatureModule kCustomSizeModuleRow = {0, nullptr, ModuleCommandNotAnswered, ModuleDialogNotAnswered,
                                                      CustomSizeEvent};
