// Helpers between controls and settings. A control reaches its setting through the
// descriptor bound into its row; a row that is not bound reads and writes nothing.

#include "ui64/dialog/control_values.h"

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "ui64/base/ui_state.h"

namespace {

// One caption rule. LookUpButtonCaption walks the rows until control id 0, so a new row goes
// before the closing {0, 0} and kButtonCaptionRows grows with it: the array holds that many rows
// plus the end mark, now 24 + 1.
struct ButtonCaption {
    WORD controlId;
    WORD captionId;
};

// Control id -> caption string; 65535 an empty caption; ended by control id 0.
constexpr ButtonCaption kButtonCaptions[kButtonCaptionRows + 1] = {
    {kIdc_BASIC_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_BASIC_BUTTON_SAVE_PRESET, kEmptyCaption},
    {kIdc_EDIT_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_EDIT_BUTTON_SAVE_PRESET, kEmptyCaption},
    {kIdc_FINISH_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_FINISH_BUTTON_2097, kEmptyCaption},
    {kIdc_OTHERS_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_OTHERS_BUTTON_2115, kEmptyCaption},
    {kIdc_CVRMARK_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_CVRMARK_BUTTON_2715, kEmptyCaption},
    {kIdc_MASTERPRINT_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_MASTERPRINT_BUTTON_2923, kEmptyCaption},
    {kIdc_MASTERPRINT2_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_MASTERPRINT2_BUTTON_3115, kEmptyCaption},
    {kIdc_PRESET_BUTTON_MAINTENANCE, kEmptyCaption},
    {kIdc_PRESET_BUTTON_CHANGE, 13187},
    {kIdc_MAINTENANCE_BUTTON_PRESET_DELETE, 13191},
    {kIdc_MAINTENANCE_BUTTON_MOVEBACK, 13189},
    {kIdc_MAINTENANCE_BUTTON_MOVENEXT, 13190},
    {2502, 13192},
    {2503, 13193},
    {kIdc_CHAPTER_BUTTON_ADD, 13194},
    {kIdc_CHAPTER_BUTTON_DELL, 13195},
    {kIdc_CHAPTER_BUTTON_DELLALL, 13196},
    {0, 0},
};

}  // namespace

// Reads the setting as an option code, the same form SetControlValue takes, not as the raw field
// value.
DWORD GetControlValue(const SettingsContext* ctx, const DialogControlRow* control) {
    return GetFieldOptionValue(ctx, GetControlBoundField(control));
}

void SetControlValue(SettingsContext* ctx, const DialogControlRow* control, DWORD option) {
    FieldDescriptor* field = GetControlBoundField(control);
    if (field != nullptr) SetFieldOptionValue(ctx, field, option);
}

// The null dialog makes the search span all dialogs, so the row need not belong to an open one.
// With no such row `buffer` is left untouched; a caller that goes on to read it must have ended it
// beforehand.
BYTE* GetControlText(const SettingsContext* ctx, WORD controlId, WCHAR* buffer) {
    const DialogControlRow* control = FindControlById(ctx, nullptr, controlId);
    if (control == nullptr) return nullptr;
    return GetFieldText(ctx, GetControlBoundField(control), buffer);
}

// Finds the row the same way as GetControlText. Null means that no row has the id and nothing was
// written.
BYTE* SetControlText(SettingsContext* ctx, WORD controlId, const WCHAR* text) {
    const DialogControlRow* control = FindControlById(ctx, nullptr, controlId);
    if (control == nullptr) return nullptr;
    return SetFieldText(ctx, GetControlBoundField(control), text);
}

// `*field` is written in both cases, null when the id is unknown. That lets a caller tell a stored
// value of 0 from a missing setting, since both answer 0.
ULONGLONG GetLockDefaultValueAndDescriptor(SettingsContext* ctx, WORD id, FieldDescriptor** field) {
    FieldDescriptor* found = FindFieldDescriptor(ctx, id);
    if (field != nullptr) *field = found;
    return found != nullptr ? ReadLockDefaultFieldValue(ctx, found) : 0;
}

// `*rule` is cleared before anything can fail, so each early return leaves it 0 and never a value
// from the caller's last use.
DWORD GetNodeOptionValue(const SettingsContext* ctx, ModelOffset item, ModelOffset entry, ModelOffset* rule) {
    if (rule != nullptr) *rule = 0;
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node) || entry == 0) return 0;
    // The type word also carries flag bits. Left in, they would keep a flagged item from matching
    // any type below, and its value would come out as 0.
    const WORD type = node.uiType & ~kUiFlagBits;
    DWORD value = 0;
    if (type == kUiPickOne || type == kUiPickMany) {
        OptionEntry option;
        if (!ReadImageRecord(ctx->modelImage, entry, &option)) return 0;
        value = static_cast<DWORD>(option.optionId);
    } else if (type == kUiString) {
        if (!ReadImageRecord(ctx->modelImage, entry, &value)) return 0;
    }
    // The rule is looked up by the value just found. An item of another type reaches this with 0
    // and gets the rule of value 0, if there is one.
    if (rule != nullptr) *rule = FindOptionRule(ctx, PlainOffset(node.constraint), value);
    return value;
}

// A control with any other setting changes nothing here: the setting remembered before and the
// sign switch stay until ForgetPositionAdjustField is called.
void RememberPositionAdjustField(SettingsContext* ctx, const DialogControlRow* control) {
    const FieldDescriptor* field = GetControlBoundField(control);
    if (field == nullptr) return;
    const auto id = static_cast<WORD>(field->id);
    if (id != kId_qdmAjstPosVer && id != kId_qdmAjstPosHor && id != kId_qdmCutPosAdjst) return;
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->positionAdjustField = id;
    // While one of them is remembered, numbers are written and taken with their sign.
    if (ctx != nullptr && ctx->working != nullptr) ctx->working->signedFormatSwitch = 1;
}

// The counterpart of RememberPositionAdjustField. After it IsAllowedNumberChar refuses "-" again.
void ForgetPositionAdjustField(SettingsContext* ctx) {
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->positionAdjustField = 0;
    if (ctx != nullptr && ctx->working != nullptr) ctx->working->signedFormatSwitch = 0;
}

namespace {

// Whether the button's item offers pictures to draw on its face.
bool ButtonHasPictures(const SettingsContext* ctx, const DialogControlRow* control) {
    const auto node = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode item;
    // The order matters: the context and a node other than 0 are tested before the model is read,
    // and `item` is only looked at once ReadItemNode has filled it.
    return ctx != nullptr && node != 0 && ReadItemNode(ctx, node, &item) &&
           ItemDataLayout(item.uiType) == kItemDataOptions && item.data != 0;
}

}  // namespace

// The caption is kept in the interface state as well as returned, and both agree at the end.
// Without a state nothing can be kept and the answer is 0.
WORD LookUpButtonCaption(SettingsContext* ctx, const DialogControlRow* control) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    if (state == nullptr) return 0;
    // Cleared before the control is tested, so a null control or one without a row cannot inherit
    // the caption of the button looked up before it.
    state->buttonCaptionId = 0;
    if (control == nullptr) return 0;
    for (const ButtonCaption* row = kButtonCaptions; row->controlId != 0; ++row) {
        if (row->controlId == static_cast<WORD>(control->controlId)) {
            state->buttonCaptionId = row->captionId;
            break;
        }
    }
    // The empty caption leaves the face to the button's pictures; a button whose model
    // offers none keeps its own words rather than go blank.
    if (state->buttonCaptionId == kEmptyCaption && !ButtonHasPictures(ctx, control)) state->buttonCaptionId = 0;
    return state->buttonCaptionId;
}

void ClearButtonCaption(SettingsContext* ctx) {
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->buttonCaptionId = 0;
}

// Judges one character on its own, without the text around it. Backspace is let through because it
// arrives as a character too, and refusing it would stop the user from deleting.
int IsAllowedNumberChar(const SettingsContext* ctx, WCHAR character) {
    if ((character >= u'0' && character <= u'9') || character == u'\b') return 1;
    // Only one of the two separators is accepted: with a decimal comma "2,5" can be typed, while
    // the point of "2.5" is refused.
    const WCHAR separator = UsesDecimalComma(ctx) ? u',' : u'.';
    if (character == separator) return 1;
    if (character == u'-' && ctx != nullptr && ctx->working != nullptr && ctx->working->signedFormatSwitch != 0)
        return 1;
    return 0;
}
