// The helpers the control kinds' handlers share, and the readers of the extra
// records. Extra records are constant data of the control lists; their words are
// read by byte offset, so a record's alignment never matters.

#include "ui64/controls/kind_support.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/field_helpers.h"
#include "platform/prsht.h"

namespace {

// Hands the control handlers small plain copies of data that lives in the model image, the control
// rows and the bound settings. Item readers go from the control to its item node, test the node's
// UI type and only then follow its data offset into the image. Extra-record readers ask for a
// record by kind number and pick words at fixed byte offsets. A missing item, record or setting
// comes back as 0, false or null, so a handler can test the result alone. Only the write-state
// setter, the two event raisers and the sheet notification act on anything outside.
WORD ExtraWord(const WORD* record, size_t byteOffset) {
    WORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(record) + byteOffset, sizeof(value));
    return value;
}

DWORD ExtraDword(const WORD* record, size_t byteOffset) {
    DWORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(record) + byteOffset, sizeof(value));
    return value;
}

}  // namespace

WCHAR* GetScratchText(SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? ctx->working->textScratch : nullptr;
}

// The bound item wins. The symbol key is looked up only when the control has no item, and the
// found setting's id, cut to 16 bits, then leads to the item node.
ModelOffset GetControlOrSettingItem(SettingsContext* ctx, const DialogControlRow* control) {
    if (control == nullptr) return 0;
    if (const ModelOffset item = GetControlItem(control); item != 0) return item;
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, static_cast<WORD>(control->symbolKey));
    return field != nullptr ? GetItemNode(static_cast<WORD>(field->id), ctx) : 0;
}

WORD GetControlItemType(const SettingsContext* ctx, const DialogControlRow* control) {
    ItemNode node;
    if (!ReadItemNode(ctx, GetControlItem(control), &node)) return 0;
    return static_cast<WORD>(node.uiType & ~kUiFlagBits);
}

// The tests run in this order because each needs the one before: the node must be read before its
// type is looked at, and the type must be Numeric before its data offset may be read as a value
// record. On false `data` is left untouched, so a caller that zeroed it still holds zeros.
bool ReadNumericItem(const SettingsContext* ctx, const DialogControlRow* control, NumericItemData* data) {
    ItemNode node;
    NumericItemValue value;
    if (data == nullptr || !ReadItemNode(ctx, GetControlItem(control), &node) ||
        (node.uiType & ~kUiFlagBits) != kUiNumeric || !ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &value))
        return false;
    data->unitTextId = static_cast<WORD>(value.parameter[0]);
    data->digitCount = static_cast<WORD>(value.parameter[1]);
    data->scale = static_cast<WORD>(value.parameter[2]);
    data->minimum = value.minimum;
    data->maximum = value.maximum;
    return true;
}

// Follows the order of ReadNumericItem, with the String type and its own record layout; `data` is
// written only on success.
bool ReadStringItem(const SettingsContext* ctx, const DialogControlRow* control, StringItemData* data) {
    ItemNode node;
    StringItemValue value;
    if (data == nullptr || !ReadItemNode(ctx, GetControlItem(control), &node) ||
        (node.uiType & ~kUiFlagBits) != kUiString || !ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &value))
        return false;
    data->maxLength = static_cast<WORD>(value.maxLength);
    data->inputFlags = static_cast<WORD>(value.inputKind);
    data->displayFlags = static_cast<WORD>(value.displayKind);
    return true;
}

// The data offset of a Numeric item leads to a value record, as ReadNumericItem shows, so walking
// it as an option chain would read limits as links.
ModelOffset FirstOptionEntry(const SettingsContext* ctx, ModelOffset item) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return 0;
    const WORD type = node.uiType & ~kUiFlagBits;
    if (type == kUiBoolean || type == kUiNumeric) return 0;
    return PlainOffset(node.data);
}

ModelOffset NextOptionEntry(const SettingsContext* ctx, ModelOffset entry) {
    OptionEntry option;
    if (ctx == nullptr || entry == 0 || !ReadImageRecord(ctx->modelImage, entry, &option)) return 0;
    return PlainOffset(option.next);
}

UINT GetFieldValueType(const FieldDescriptor* field) { return field != nullptr ? GetPackedType(field->packed) : 0; }
UINT GetFieldByteSize(const FieldDescriptor* field) { return field != nullptr ? GetPackedSize(field->packed) : 0; }
DWORD GetFieldWriteState(const FieldDescriptor* field) {
    return field != nullptr ? static_cast<DWORD>(field->flags & kWriteStateMask) : 0;
}
// Only the write-state bits change; the other flags of the setting are kept. The mask is widened
// before it is complemented, because a complement taken in 32 unsigned bits would clear the upper
// half of a wider flags word.
void SetFieldWriteState(FieldDescriptor* field, DWORD state) {
    if (field != nullptr) field->flags = (field->flags & ~static_cast<ULONGLONG>(kWriteStateMask)) | (state & kWriteStateMask);
}

// The record is a local that lives only for the dispatch. If no module changes it, the caller's
// own value comes back, which is why callers that pass 0 can take a non-zero result as an answer.
ULONGLONG RaiseControlValueEvent(SettingsContext* ctx, DWORD event, DialogControlRow* control, ULONGLONG value) {
    ControlValueEvent record{control, value};
    DispatchContextEvent(ctx, event, &record);
    return record.value;
}

// The answer starts at 0, so silence from the modules means not reversed.
ULONGLONG AskControlReversed(SettingsContext* ctx, DialogControlRow* control) {
    ControlQueryEvent query{control, 0};
    DispatchContextEvent(ctx, kEventControlQuery, &query);
    return query.answer;
}

void MarkSheetChanged(const DialogPage* dialog) {
    if (dialog == nullptr || dialog->window == nullptr) return;
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
}

// The steps are signed: a stored word 0xFFFF is read as a step of -1.
bool ReadScrollExtra(const DialogControlRow* control, ScrollExtra* extra) {
    const WORD* record = GetControlExtra(control, 3);
    if (record == nullptr || extra == nullptr) return false;
    extra->lineStep = static_cast<SHORT>(ExtraWord(record, 2));
    extra->pageStep = static_cast<SHORT>(ExtraWord(record, 4));
    extra->trackBitmapId = ExtraWord(record, 6);
    return true;
}

bool ReadMarkExtra(const DialogControlRow* control, MarkExtra* extra) {
    const WORD* record = GetControlExtra(control, 4);
    if (record == nullptr || extra == nullptr) return false;
    extra->markFlag = ExtraDword(record, 4);
    extra->markPictureId = ExtraDword(record, 8);
    return true;
}

// The result points into the record itself and is not a copy, so it must not be written through.
const StepExtraRecord* GetStepExtra(const DialogControlRow* control) {
    return reinterpret_cast<const StepExtraRecord*>(GetControlExtra(control, 5));
}

const TabExtraRecord* GetTabExtra(const DialogControlRow* control) {
    return reinterpret_cast<const TabExtraRecord*>(GetControlExtra(control, 6));
}

// A record with 2 in its second word gives code 2 whatever the control id is; without a record the
// id is cut to 16 bits.
DWORD GetRadioButtonCode(const DialogControlRow* control) {
    if (const WORD* record = GetControlExtra(control, 10)) return ExtraWord(record, 2);
    return control != nullptr ? static_cast<WORD>(control->controlId) : 0;
}

// The word at byte 6 is passed over; the separator is at byte 8.
bool ReadTwoLineExtra(const DialogControlRow* control, TwoLineExtra* extra) {
    const WORD* record = GetControlExtra(control, 9);
    if (record == nullptr || extra == nullptr) return false;
    extra->firstTextId = ExtraWord(record, 2);
    extra->secondTextId = ExtraWord(record, 4);
    extra->separator = ExtraWord(record, 8);
    return true;
}

// The row is checked before the read because nothing here knows the record's length: each record
// must hold all 96 ids, or 192 bytes. Row 95, the last, is read at byte 190.
WORD GetCheckListSettingId(const DialogControlRow* control, int row) {
    const WORD* ids = GetControlExtraRecord(control);
    if (ids == nullptr || row < 0 || row >= kCheckListIdCount) return 0;
    const WORD id = ExtraWord(ids, static_cast<size_t>(row) * 2);
    return IsReservedHiddenFunction(id) ? WORD{0} : id;
}
