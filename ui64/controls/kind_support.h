// What the handlers of the control kinds share: the control's item and the data of
// Numeric and String items, the walk over the options a list offers, the bound
// setting's type, size and write state, the context events a handler raises, and
// the readers of the extra records the handlers look at.
#pragma once

#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/control_fields.h"
#include "platform/winuser.h"
#include "ui64/dialog/control_values.h"

struct SettingsContext;
struct FieldDescriptor;

// The scratch text buffer of the context's working record, shared by every handler
// and valid only until the next one runs; its size in characters.
constexpr int kScratchChars = 1025;
WCHAR* GetScratchText(SettingsContext* ctx);

// The image offset of the control's item node, 0 none.
inline ModelOffset GetControlItem(const DialogControlRow* control) {
    return static_cast<ModelOffset>(GetControlItemNode(control));
}
// The control's item node or, for a control not bound yet, the item of the setting
// its symbol key names; 0 none.
ModelOffset GetControlOrSettingItem(SettingsContext* ctx, const DialogControlRow* control);
// The item's UI type without its flag bits; 0 without an item.
WORD GetControlItemType(const SettingsContext* ctx, const DialogControlRow* control);

// What the handlers read of a Numeric item.
struct NumericItemData {
    WORD unitTextId;  // resource string shown after the number, 0 none
    WORD digitCount;  // typed length before the unit text
    WORD scale;       // 10 to the number of decimals; 0 or 1 whole numbers
    LONG minimum;
    LONG maximum;
};
// False when the control has no Numeric item with a value record.
bool ReadNumericItem(const SettingsContext* ctx, const DialogControlRow* control, NumericItemData* data);

// What the handlers read of a String item.
struct StringItemData {
    WORD maxLength;     // characters
    WORD inputFlags;
    WORD displayFlags;  // Password 0x100, ShowCapital 0x200, ShowSmall 0x400
};
constexpr WORD kStringDisplayPassword = 0x100;
bool ReadStringItem(const SettingsContext* ctx, const DialogControlRow* control, StringItemData* data);

// The first option entry of a list item and the one after `entry`; 0 when none.
ModelOffset FirstOptionEntry(const SettingsContext* ctx, ModelOffset item);
ModelOffset NextOptionEntry(const SettingsContext* ctx, ModelOffset entry);
// Calls `visit(code)` for every option the item offers, in list order: a code that is
// not 0 and whose disabling rule does not hold. The walk ends at the first code 0,
// when `visit` answers false, or after a bounded number of steps, so that a damaged
// chain cannot hang a dialog.
template <class Visit>
void ForEachOfferedOption(SettingsContext* ctx, ModelOffset item, Visit visit) {
    if (ctx == nullptr || item == 0) return;
    int guard = 0;
    for (ModelOffset entry = FirstOptionEntry(ctx, item); entry != 0 && guard < 65536;
         entry = NextOptionEntry(ctx, entry), ++guard) {
        const DWORD code = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (code == 0) return;
        if (IsOptionDisabled(item, code, ctx) != 0) continue;
        if (!visit(code)) return;
    }
}

// The bound setting's value type, byte size and write state (0 not written in this
// context, 1 written); 0 without a setting.
UINT GetFieldValueType(const FieldDescriptor* field);
UINT GetFieldByteSize(const FieldDescriptor* field);
DWORD GetFieldWriteState(const FieldDescriptor* field);
void SetFieldWriteState(FieldDescriptor* field, DWORD state);
// Value types 2 and 5 hold 16 bits; 1 to 6 are the integer types; 8 and 11 hold
// wide text.
inline bool IsSixteenBitType(UINT type) { return type == 2 || type == 5; }
inline bool IsIntegerType(UINT type) { return type >= 1 && type <= 6; }
inline bool IsWideTextType(UINT type) { return type == 8 || type == 11; }

// Greyed: state bits 2-3 set.
inline bool IsControlGreyed(const DialogControlRow* control) {
    return (GetControlState(control) & kControlDisplayMask) != 0;
}
// The control's length mode: the setting is a length shown in the display unit.
inline bool IsLengthControl(const DialogControlRow* control) {
    return (GetControlFlags(control) & kControlFlagDisplayLength) != 0;
}

// Raises `event` with a {control, value} record; the value the modules left in it.
ULONGLONG RaiseControlValueEvent(SettingsContext* ctx, DWORD event, DialogControlRow* control, ULONGLONG value);
// Raises event 58: non-zero when a module says the slider runs reversed.
ULONGLONG AskControlReversed(SettingsContext* ctx, DialogControlRow* control);
// Sends PSM_CHANGED to the property sheet that holds the dialog.
void MarkSheetChanged(const DialogPage* dialog);

// --- Extra records ---
// Kind 3: the steps of a scroll bar, slider or spin.
struct ScrollExtra {
    SHORT lineStep;
    SHORT pageStep;
    WORD trackBitmapId;  // 0 none
};
bool ReadScrollExtra(const DialogControlRow* control, ScrollExtra* extra);
// Kind 4: whether restricted options are marked and refused with the note.
struct MarkExtra {
    DWORD markFlag;
    DWORD markPictureId;
};
bool ReadMarkExtra(const DialogControlRow* control, MarkExtra* extra);
// Kind 5: the rows a step button adds to linked controls.
const StepExtraRecord* GetStepExtra(const DialogControlRow* control);
// Kind 6: the pages of a tab control.
const TabExtraRecord* GetTabExtra(const DialogControlRow* control);
// Kind 9: the two caption lines of a two-line button.
struct TwoLineExtra {
    WORD firstTextId;
    WORD secondTextId;
    WORD separator;  // non-zero: a line between the two lines
};
bool ReadTwoLineExtra(const DialogControlRow* control, TwoLineExtra* extra);
// The option code a radio button stands for: its control id, or the code its
// radio-value record (extra kind 10) names, for a setting whose codes cannot be
// control ids (an orientation that holds 1 or 2).
DWORD GetRadioButtonCode(const DialogControlRow* control);
// The check list's setting of list row `row`: its extra record is a plain array of
// setting ids, one per row; 0 without a record, past the shipped list's rows or for a
// reserved row (a function nothing in the driver reads), which switches nothing.
constexpr int kCheckListIdCount = 96;
WORD GetCheckListSettingId(const DialogControlRow* control, int row);
