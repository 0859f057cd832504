// Display texts of setting values by the item's UI type. Lengths are written with
// one decimal in 0.1 mm and two in 1/100 inch, with the language's decimal comma,
// and the item's unit text follows within the room that is left.

#include "ui64/controls/value_text.h"


#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_types.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "platform/format.h"
#include "ui64/dialog/control_values.h"

namespace {

constexpr ValueTextRow kValueTextRows[] = {
#define VALUE_TEXT(value, stringId) {value, stringId},
#include "ui64/controls/value_text_rows.inc"
#undef VALUE_TEXT
    {0, 0},
};
static_assert(sizeof(kValueTextRows) / sizeof(kValueTextRows[0]) == kValueTextRowCount + 1);

constexpr UINT kStringOn = 370;
constexpr UINT kStringOff = 371;
constexpr UINT kStringUnknownStamp = 96;
// Marks of a setting: a length in the user's unit, and a signed one.
// Controls whose settings name the stamp of each stamp kind.
constexpr WORD kStampNameControls[] = {kIdc_STAMP_CHAR_EDIT_NAME, kIdc_STAMP_IMAGE_EDIT_NAME, kIdc_OVERLAY_EDIT_NAME};
constexpr int kTextChars = 1025;

// The choice kinds of item: plain lists and the paper and paper-source lists, which
// are lists of one choice with options of their own shape.
bool IsChoiceType(WORD type) {
    return type == kUiPickOne || type == kUiPickMany || type == kUiPickPage || type == kUiPickSlot;
}

// A setting that holds a text a user may read (never a password), short enough for
// the value buffer.
bool IsReadableText(const FieldDescriptor* field) {
    if (field == nullptr || static_cast<int>(GetPackedSize(field->packed)) >= kTextChars) return false;
    const UINT type = GetPackedType(field->packed);
    if (type == kTypePassword) return false;
    const ValueTypeRow* row = GetValueTypeRow(type);
    return row->valueClass == kValueText || row->valueClass == kValueWideText || row->valueClass == kValueIniText ||
           row->valueClass == kValueIniWide;
}

// The UI type of the item of `item`, flags removed; 0 without an item.
WORD ItemType(SettingsContext* ctx, ModelOffset item) {
    ItemNode node;
    return ReadItemNode(ctx, item, &node) ? static_cast<WORD>(node.uiType & ~kUiFlagBits) : 0;
}

// The colour adjustments kept per object: {overall setting, its text setting}; the
// line and image settings follow the text one. The per-object values are the overall
// setting's values for one kind of object, chosen with the overall setting's item.
constexpr struct {
    WORD overall, text;
} kPerObjectSettings[] = {
    {kId_qdmDitherType, kId_wdmDitherTypeText},         {kId_qdmBrightness, kId_wdmBrightnessText},
    {kId_qdmContrast, kId_wdmContrastText},             {kId_qdmSaturation, kId_wdmSaturationText},
    {kId_qdmColorBalanceR, kId_wdmColorBalanceRText},   {kId_qdmColorBalanceG, kId_wdmColorBalanceGText},
    {kId_qdmColorBalanceB, kId_wdmColorBalanceBText},
};
static_assert(kId_wdmDitherTypeImage == kId_wdmDitherTypeText + 2 &&
              kId_wdmColorBalanceBImage == kId_wdmColorBalanceBText + 2);

// The overall setting of per-object setting `id`, or 0 for any other setting.
WORD OverallSetting(ULONGLONG id) {
    for (const auto& row : kPerObjectSettings)
        if (id >= row.text && id <= row.text + 2u) return row.overall;
    return 0;
}

// The item that describes the setting of `key`: the key's own item, else the item the
// description gives the setting under another of its symbols (a control's item that
// stands for the setting, such as the stamp check box for the stamp switch), else,
// for a per-object colour adjustment, the item of its overall setting.
ModelOffset ValueItem(SettingsContext* ctx, WORD key) {
    const ModelOffset item = FindSettingItemNode(ctx, static_cast<SHORT>(key));
    if (item != 0) return item;
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    if (field == nullptr) return 0;
    const ModelOffset own = GetItemNode(static_cast<WORD>(field->id), ctx);
    if (own != 0) return own;
    const WORD overall = OverallSetting(field->id);
    return overall != 0 ? GetItemNode(overall, ctx) : 0;
}

// The option value a setting's text shows; a per-object value is read as a value of
// its overall setting.
DWORD ShownOption(SettingsContext* ctx, const FieldDescriptor* field) {
    const WORD overall = field != nullptr ? OverallSetting(field->id) : 0;
    const FieldDescriptor* overallField = overall != 0 ? FindFieldDescriptor(ctx, overall) : nullptr;
    if (overallField == nullptr) return GetFieldOptionValue(ctx, field);
    return MapFieldValueToOption(ctx, overallField, static_cast<DWORD>(ReadFieldValue(ctx, field)));
}

// Copies `text` into `buffer` (`length` characters), cut and terminated.
void CopyBounded(WCHAR* buffer, int length, const WCHAR* text) {
    int i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < length; ++i) buffer[i] = text[i];
    buffer[i] = 0;
}

// Appends `text` to the terminated text in `buffer` within `length` characters.
void AppendBounded(WCHAR* buffer, int length, const WCHAR* text) {
    const int used = wtext::Length(buffer);
    if (used + 1 < length) CopyBounded(buffer + used, length - used, text);
}

// A number: a length in display units with its decimals, or a whole number; then
// the unit text of the numeric item. The length marks sit on the setting itself
// (the table fix-up puts them there), so a setting no control shows, such as the
// margins in the settings summary, is still written in the user's unit.
void FormatNumber(SettingsContext* ctx, const FieldDescriptor* field, ModelOffset item, DWORD option, WCHAR* buffer,
                  int length) {
    WCHAR text[64] = {};
    const ULONGLONG flags = field->changeClass;
    const auto value = static_cast<LONG>(option);
    if ((flags & kSettingLengthMark) != 0) {
        const LONG shown = GetFieldInDisplayUnits(ctx, static_cast<WORD>(field->id), value);
        const bool metric = IsMetricDisplayUnit(ctx) != 0;
        const LONG scale = metric ? 10 : 100;
        LONG fraction = shown % scale;
        if ((flags & kSettingSignedMark) != 0 && fraction < 0) fraction = -fraction;
        const LONG whole = shown / scale;
        if (shown < 0 && whole == 0)
            wsprintfW(text, metric ? u"-0.%01d" : u"-0.%02d", static_cast<int>(fraction < 0 ? -fraction : fraction));
        else
            wsprintfW(text, metric ? u"%ld.%01d" : u"%ld.%02d", whole, static_cast<int>(fraction));
        if (UsesDecimalComma(ctx)) ConvertToDecimalComma(text);
    } else {
        wsprintfW(text, u"%d", value);
    }
    CopyBounded(buffer, length, text);
    ItemNode node;
    NumericItemValue numeric;
    if (!ReadItemNode(ctx, item, &node) || !ReadImageRecord(ctx->modelImage, PlainOffset(node.data), &numeric)) return;
    const auto unit = static_cast<WORD>(numeric.parameter[0]);
    if (unit == 0) return;
    WCHAR unitText[32] = {};
    LoadMessageText(ctx, unit, unitText, 32, FALSE);
    AppendBounded(buffer, length, unitText);
}

// The texts of the stamp settings, which have no choice list of their own.
void FormatStampSetting(SettingsContext* ctx, WORD id, WCHAR* buffer, int length) {
    static const WCHAR* const kKindTexts[] = {u"文字ｽﾀﾝﾌﾟ", u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ", u"合成"};
    const auto kind = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmWmKind));
    if (kind < 1 || kind > 3) {
        LoadMessageText(ctx, kStringUnknownStamp, buffer, length, FALSE);
        return;
    }
    if (id == kId_qdmWmKind) {
        CopyBounded(buffer, length, kKindTexts[kind - 1]);
        return;
    }
    WCHAR text[1025] = {};
    if (GetControlText(ctx, kStampNameControls[kind - 1], text) == nullptr) text[0] = 0;
    CopyBounded(buffer, length, text);
}

}  // namespace

const ValueTextRow* GetValueTextTable() { return kValueTextRows; }

WORD GetOverallColourSetting(WORD id) { return OverallSetting(id); }

BOOL IsOverallColourSetting(WORD id) {
    for (const auto& row : kPerObjectSettings)
        if (row.overall == id) return TRUE;
    return FALSE;
}

DWORD MapValueToStringId(DWORD value) {
    for (const ValueTextRow* row = kValueTextRows; row->value != 0; ++row)
        if (row->value == value) value = row->stringId;
    return value;
}

WCHAR* FormatSettingValueText(SettingsContext* ctx, WORD key, WCHAR* buffer, int length) {
    if (buffer == nullptr || length <= 0) return buffer;
    buffer[0] = 0;
    if (ctx == nullptr) return buffer;
    const ModelOffset item = ValueItem(ctx, key);
    FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    const DWORD option = ShownOption(ctx, field);
    const WORD type = ItemType(ctx, item);
    WCHAR text[64] = {};
    if (IsChoiceType(type)) {
        const DWORD stringId = MapValueToStringId(option);
        LoadMessageText(ctx, stringId, buffer, length, FALSE);
        if (buffer[0] == 0) {
            wsprintfW(text, u"%d is not string-ID", static_cast<int>(stringId));
            CopyBounded(buffer, length, text);
        }
    } else if (type == kUiBoolean) {
        LoadMessageText(ctx, option != 0 ? kStringOn : kStringOff, buffer, length, FALSE);
    } else if (type == kUiNumeric && field != nullptr) {
        FormatNumber(ctx, field, item, option, buffer, length);
    } else if ((type == kUiString && field != nullptr) || (type == 0 && IsReadableText(field))) {
        // A text is its own value text, described or not: a number here would be
        // the address the typed read gives for a text.
        WCHAR value[kTextChars] = {};
        if (GetFieldText(ctx, field, value) == nullptr) value[0] = 0;
        CopyBounded(buffer, length, value);
    } else if (field != nullptr && (field->id == kId_qdmWmKind || field->id == kId_qdmWmID)) {
        FormatStampSetting(ctx, static_cast<WORD>(field->id), buffer, length);
    } else {
        wsprintfW(text, u"%d", static_cast<int>(option));
        CopyBounded(buffer, length, text);
    }
    return buffer;
}

BOOL HasSettingValueText(SettingsContext* ctx, WORD key) {
    if (ctx == nullptr || key == 0) return FALSE;
    if (ItemType(ctx, ValueItem(ctx, key)) != 0) return TRUE;
    const FieldDescriptor* field = FindFieldBySymbolKey(ctx, key);
    if (field == nullptr) return FALSE;
    return IsReadableText(field) || field->id == kId_qdmWmKind || field->id == kId_qdmWmID ? TRUE : FALSE;
}
