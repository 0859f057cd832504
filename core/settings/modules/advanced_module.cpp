// Advanced-page module (row 9). The dialog engine's records arrive as its dialog
// pages and control rows; control ids and dialog ids are the dialog templates' own.

#include "core/settings/modules/advanced_module.h"

#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/device_config.h"
#include "core/store/user_lists.h"

namespace {

// Ranges of the adjustment settings in 1/1200 inch: the metric columns apply while
// the display unit is metric. A zero row ends the table.
struct AdjustRange {
    // The ids are unsigned, the limits signed: three of the four settings may go below zero.
    WORD id;
    SHORT metricMinimum, metricMaximum, inchMinimum, inchMaximum;
};
// The two column pairs are close but not equal because each is a round length in its own unit:
// 2362/1200 inch is about 50 mm, 2352/1200 is exactly 1.96 inch; 15118 is about 320 mm, 15120 is
// 12.6 inch.
constexpr AdjustRange kAdjustRangeTable[] = {
    {kId_qdmAjstPosVer, -2362, 2362, -2352, 2352},
    {kId_qdmAjstPosHor, -2362, 2362, -2352, 2352},
    {kId_qdmCutPosAdjst, -15118, 15118, -15120, 15120},
    {kId_qdmPosCutForeEdge, 94, 944, 94, 948},
    {0, 0, 0, 0, 0},
};
// Four settings and the zero row; the number changes with the table.
static_assert(std::size(kAdjustRangeTable) == 5);

// Controls of the edit page tied to the UI-control plug-in's functions; each list
// ends with 0.
constexpr WORD kCopyGuardControls[] = {kIdc_EDIT_CHOICE_ILLEGALCOPY_PROTECT, kIdc_EDIT_BUTTON_ILLEGALCOPY_PROTECT,
                                       kIdc_EDIT_BMP_ILLEGALCOPY_PROTECT, 0};
constexpr WORD kStampControls[] = {kIdc_EDIT_CHOICE_STAMP,       kIdc_EDIT_CHOICE_STAMP_TYPE, kIdc_EDIT_BUTTON_STAMP,
                                   kIdc_EDIT_BUTTON_CHARSTAMP,   kIdc_EDIT_BUTTON_IMAGESTAMP, kIdc_EDIT_BUTTON_STAMP_DEL,
                                   kIdc_EDIT_BUTTON_OVERLAY,     0};

// Condition items computed by the feature modules.
enum : WORD {
    kFirstModuleItem = kId_wdmJudgeHookUcf00,
    // The first and last CMM items are both included in the range test of EvalModuleConditionItem,
    // which treats each id between them as a CMM item.
    kFirstCmmItem = kId_wdmJudgeHookUcf20,
    kLastCmmItem = kId_wdmJudgeHookUcf215,
    kItemCopiesBelowCycle = kId_wdmJudgeHookUcf90,
};

// Null in normal use; a test sets it through QvexUseModuleConditionItems.
DWORD (*gModuleConditionItems)(SettingsContext*, WORD) = nullptr;

// The list must end with 0. Since 0 is the end mark, an id of 0 is never reported as listed.
bool IsListed(const WORD* list, WORD id) {
    for (; *list != 0; ++list)
        if (*list == id) return true;
    return false;
}

// Field values come back unsigned and wide, while these settings are signed 16-bit numbers.
// Without the narrowing, a stored 0xF6C6 would compare as 63174 and not as -2362.
SHORT ReadShort(const SettingsContext* ctx, WORD id) {
    return static_cast<SHORT>(static_cast<WORD>(GetFieldValue(ctx, id)));
}

// Event 32: a caller's value that may not be chosen gives way to the model default,
// as the field stores it.
void AnswerModelDefault(SettingsContext* ctx, ValueNotSelectableEvent* query) {
    FieldDescriptor* field = query->field;
    if (field == nullptr) return;
    const WORD id = static_cast<WORD>(field->id);
    // The default may be an option and not yet the number that the field stores, which is settled
    // on the next line.
    DWORD value = static_cast<DWORD>(GetItemDefault(id, ctx));
    // Converts only when the low bit of the item type is set and the field has a value map;
    // otherwise the default already is the stored value.
    if ((GetItemType(id, ctx) & 0x1) != 0 && FieldHasValueMap(id)) value = MapOptionToFieldValue(ctx, field, value);
    // Replaces the caller's value in the event record; the setting itself is not written here.
    query->value = value;
}

// Event 66: in the editing page, the controls of the UI-control plug-in's functions
// become usable while those functions are on.
void RefreshPluginControl(SettingsContext* ctx, const ControlRefreshEvent* refresh) {
    const auto* page = static_cast<const DialogPage*>(refresh->dialog);
    auto* control = static_cast<DialogControlRow*>(refresh->control);
    // The id lists hold controls of the edit page, so a control on another page is left as it is.
    if (page == nullptr || control == nullptr || page->dialogId != kIdd_EDIT) return;
    const WORD id = static_cast<WORD>(control->controlId);
    // Each function opens its own group: with the copy guard function on and the watermark
    // function off, the stamp controls are not touched.
    const bool usable = (GetFieldValue(ctx, kId_qdmFunc2SelectUICtrlCopyGuard) != 0 && IsListed(kCopyGuardControls, id)) ||
                        (GetFieldValue(ctx, kId_qdmFunc2SelectUICtrlWaterMark) != 0 && IsListed(kStampControls, id));
    // Swaps only the usability bits for 1 and keeps the rest of the state. When the functions are
    // off nothing is written, so this code never turns a control off.
    if (usable)
        SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlUsabilityMask) | 1));
}

// Answers 1 for a command it carried out and 0 for a code it does not know.
int AdvancedCommand(SettingsContext* ctx, WORD code, void*) {
    switch (code) {
    case kCommandClampAdjustVertical: ClampAdjustItem(ctx, kId_qdmAjstPosVer); return 1;
    case kCommandClampAdjustHorizontal: ClampAdjustItem(ctx, kId_qdmAjstPosHor); return 1;
    case kCommandClampCutPosition: ClampAdjustItem(ctx, kId_qdmCutPosAdjst); return 1;
    case kCommandCopiesToSeparationCycle: CopyCopiesToSeparationCycle(ctx); return 1;
    default: return 0;
    }
}

int AdvancedEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    switch (event) {
    case kEventDeviceConfigWanted:
        // A missing record still counts as handled: the answer is left out, but the event returns
        // 1. The other events below treat a null record the same way.
        if (auto* wanted = static_cast<DeviceConfigWantedEvent*>(record); wanted != nullptr)
            wanted->answer = static_cast<ULONGLONG>(QueryDeviceConfiguration(ctx, wanted->progress, 1));
        return 1;
    // A fixed answer of 1, whatever the context holds.
    case kEventTrayDetailsQuery:
        if (record != nullptr) static_cast<AnswerEvent*>(record)->answer = 1;
        return 1;
    // A fixed answer of 0, whatever the context holds.
    case kEventResolutionListQuery:
        if (record != nullptr) static_cast<AnswerEvent*>(record)->answer = 0;
        return 1;
    case kEventValueNotSelectable:
        if (record != nullptr) AnswerModelDefault(ctx, static_cast<ValueNotSelectableEvent*>(record));
        return 1;
    // Cancelling and closing are separate events: the first puts the CMM selection back, the
    // second drops what was remembered for it. Both go by the dialog in the record.
    case kEventSubDialogCancelled:
        if (record != nullptr) RestoreCmmSelection(ctx, static_cast<SubDialogEvent*>(record)->dialog);
        return 1;
    case kEventSubDialogClosed:
        if (record != nullptr) ForgetCmmSelection(ctx, static_cast<SubDialogEvent*>(record)->dialog);
        return 1;
    case kEventStandardOutputPaperQuery:
        if (record != nullptr) {
            const ULONGLONG fit = GetFieldValue(ctx, kId_qdmPaperFitType);
            // Fit types 2 and 4 answer paper 1, all others 2.
            static_cast<AnswerEvent*>(record)->answer = fit == 2 || fit == 4 ? 1 : 2;
        }
        return 1;
    case kEventControlRefresh:
        if (record != nullptr) RefreshPluginControl(ctx, static_cast<ControlRefreshEvent*>(record));
        return 1;
    case kEventChoiceChanged:
        if (auto* changed = static_cast<ControlValueEvent*>(record); changed != nullptr) {
            auto* control = static_cast<DialogControlRow*>(changed->control);
            // Adds one flag to those the control already has, so the earlier ones survive.
            SetControlInfoFlags(control, GetControlInfoFlags(control) | kControlInfoKeepFill);
        }
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// The leading 0 is the size of the private block, so this module has none. The row is
// constant-initialised and can therefore be read before dynamic initialisation has run.
constinit const FeatureModule kAdvancedModuleRow = {0, nullptr, AdvancedCommand, ModuleDialogNotAnswered,
                                                    AdvancedEvent};

// Reads the value, compares it with the column pair of the display unit, and writes only when it
// lies outside. A stored 2360 for qdmAjstPosVer stays in metric display, but becomes 2352 in inch
// display.
void ClampAdjustItem(SettingsContext* ctx, WORD id) {
    const bool metric = IsMetricDisplayUnit(ctx) != 0;
    for (const AdjustRange* row = kAdjustRangeTable; row->id != 0; ++row) {
        if (row->id != id) continue;
        const SHORT minimum = metric ? row->metricMinimum : row->inchMinimum;
        const SHORT maximum = metric ? row->metricMaximum : row->inchMaximum;
        const SHORT value = ReadShort(ctx, id);
        // The cast to 16 bits keeps a negative limit from being widened with sign bits: -2362 is
        // written as 0xF6C6.
        if (value < minimum) SetFieldValue(ctx, id, static_cast<WORD>(minimum));
        else if (value > maximum) SetFieldValue(ctx, id, static_cast<WORD>(maximum));
        return;
    }
}

void CopyCopiesToSeparationCycle(SettingsContext* ctx) {
    const SHORT copies = ReadShort(ctx, kId_dmCopies);
    // Zero, and values from 0x8000 up, which read as negative, leave the cycle as it was.
    if (copies > 0) SetFieldValue(ctx, kId_qdmSeparationSheetCycle, static_cast<WORD>(copies));
}

bool IsPresenceCheckedTextItem(WORD id) {
    return id == kId_qdmCopyProtectChar || id == kId_wdmAuthenticationUserName;
}

// The test hook comes first and replaces the rest. Then the CMM range is asked, then the one
// copies item; any other id counts as a condition that does not hold.
DWORD EvalModuleConditionItem(SettingsContext* ctx, WORD id) {
    if (gModuleConditionItems != nullptr) return gModuleConditionItems(ctx, id);
    if (id >= kFirstCmmItem && id <= kLastCmmItem) return EvalCmmConditionItem(ctx, id);
    // Strictly below: 3 copies with a cycle of 5 answer 1, 5 copies with a cycle of 5 answer 0.
    if (id == kItemCopiesBelowCycle) return ReadShort(ctx, kId_dmCopies) < ReadShort(ctx, kId_qdmSeparationSheetCycle) ? 1 : 0;
    return 0;
}

void QvexUseModuleConditionItems(DWORD (*answer)(SettingsContext* ctx, WORD id)) {
    gModuleConditionItems = answer;
}
