// The number edit: a whole or fixed-point number followed by the item's unit text.
// A length setting (1/1200 inch) is shown and typed in the user's display unit, with
// one decimal in millimetres and two in inches; any other setting is its option code
// at the item's scale. Typing stores as it goes without a rule check; leaving the
// edit commits the value and checks the rules.

#include "ui64/controls/number_edit.h"

#include <cstdint>
#include <string_view>

#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/message_texts.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/engine_internal.h"

namespace {

// Carries a setting's number to the text of its edit window and back. Each handler first opens a
// PositionAdjustScope and then builds an EditMode, which fixes the scale and unit text that
// parsing and formatting share. Showing replaces the text only when it no longer stands for the
// value; EN_CHANGE stores what has been typed so far; WM_KILLFOCUS settles the value with the
// modules, applies the change and marks the setting as written. That mark makes the next showing
// write the text afresh. Display values and stored lengths are both LONG, so keep track of which
// one a variable holds.
constexpr int kUnitTextChars = 16;
constexpr int kEditTextChars = 32;
// The digit limit for a control that has no Numeric item to give one.
constexpr WORD kDefaultDigits = 6;
constexpr WORD kCustomSizeDialogs[] = {kIdd_DIALOG_FREESIZE, kIdd_DIALOG_FREESIZE_INPUT};
// The largest whole display value whose length still fits 32 bits at 1200 dpi.
constexpr LONGLONG kLargestWholeMillimetres = 45455070;
// 1789569 x 1200 is 2147482800, which still fits below 2147483647; one inch more gives 2147484000,
// which does not.
constexpr LONGLONG kLargestWholeInches = 1789569;
// Magnitudes above this are not counted further: the result is 0 anyway.
constexpr LONGLONG kSaturated = LONGLONG{1} << 40;

// The sign is kept apart, so both numbers are never negative. `negative` can be set without any
// digits, as for a lone minus.
struct ParsedNumber {
    LONGLONG magnitude;   // in units of 1/scale, saturated
    LONGLONG wholePart;   // the digits before the separator, saturated
    bool negative;
    bool hasDigits;
};

// Skips to the first digit, reads the whole part, then takes exactly as many decimals as the scale
// has. At scale 10 "-12.5 mm" gives whole part 12, magnitude 125 and negative set; the unit text
// is never looked at.
ParsedNumber ParseNumber(const WCHAR* text, DWORD scale, const SettingsContext* ctx) {
    ParsedNumber parsed{0, 0, false, false};
    if (text == nullptr) return parsed;
    int decimals = 0;
    // The scale must be a power of ten: 100 counts two decimals, while 0 and 1 count none.
    for (DWORD s = scale; s > 1; s /= 10) ++decimals;
    const WCHAR separator = UsesDecimalComma(ctx) ? u',' : u'.';
    auto isDigit = [](WCHAR c) { return c >= u'0' && c <= u'9'; };
    auto push = [](LONGLONG value, int digit) {
        // The test comes before the multiplication, so a value below 2^40 grows at most about
        // tenfold and cannot overflow 64 bits, however long the text is.
        return value >= kSaturated ? kSaturated : value * 10 + digit;
    };
    const WCHAR* p = text;
    for (; *p != 0 && !isDigit(*p); ++p)
        if (*p == u'-') parsed.negative = true;
    for (; isDigit(*p); ++p) {
        parsed.hasDigits = true;
        parsed.wholePart = push(parsed.wholePart, *p - u'0');
    }
    LONGLONG value = parsed.wholePart;
    int taken = 0;
    // Decimals beyond the scale are dropped, not rounded: "1.239" at scale 100 gives 123.
    if (*p == separator)
        for (++p; taken < decimals && isDigit(*p); ++p, ++taken) value = push(value, *p - u'0');
    // Missing decimals count as zeros, so "7" at scale 100 becomes 700.
    for (; taken < decimals; ++taken) value = push(value, 0);
    parsed.magnitude = value;
    return parsed;
}

// How the edit shows its setting.
struct EditMode {
    bool length;
    // When false, `item` stays all zero and `unit` stays empty.
    bool hasItem;
    DWORD scale;
    NumericItemData item;
    WCHAR unit[kUnitTextChars];
};

EditMode GetEditMode(SettingsContext* ctx, const DialogControlRow* control) {
    EditMode mode{};
    mode.length = IsLengthControl(control);
    mode.hasItem = ReadNumericItem(ctx, control, &mode.item);
    // Length mode overrides the item's own scale. One inch is display value 100 at scale 100, or
    // 254 at scale 10 in millimetres, and 1200 as stored. Without an item, scale 0 means whole
    // numbers.
    mode.scale = mode.length ? (IsMetricDisplayUnit(ctx) ? 10 : 100) : (mode.hasItem ? mode.item.scale : 0);
    if (mode.hasItem && mode.item.unitTextId != 0) LoadMessageText(ctx, mode.item.unitTextId, mode.unit, kUnitTextChars, TRUE);
    return mode;
}

// The text parsed in the edit's mode: a length converted to 1/1200 inch.
LONG ParseTyped(SettingsContext* ctx, const EditMode& mode, const WCHAR* text) {
    // Text without digits gives 0, so a caller that must tell an empty edit from a typed zero has
    // to look at the text. In inches "1.50" becomes display value 150 and then length 1800.
    const LONG display = ParseDecimalText(text, mode.scale, ctx);
    return mode.length ? SetFieldFromDisplayUnits(ctx, 0, display) : display;
}

// The text for `value` (1/1200 inch in length mode) with the unit text.
void FormatValue(SettingsContext* ctx, const EditMode& mode, LONG value, WCHAR* out, int size) {
    // Formatting a length loses detail, since twelve stored units share one hundredth of an inch.
    // Parsing the text again may therefore give a different length.
    WCHAR number[kEditTextChars] = {};
    FormatFixedPoint(number, kEditTextChars, mode.scale, mode.length ? GetFieldInDisplayUnits(ctx, 0, value) : value, ctx);
    FormatText(out, size, u"%s%s", {FormatArg{0, number}, FormatArg{0, mode.unit}});
}

// Every number-edit handler runs with the position-adjustment setting remembered,
// so that the signed switch holds while it works.
class PositionAdjustScope {
public:
    PositionAdjustScope(SettingsContext* ctx, const DialogControlRow* control) : ctx_(ctx) {
        RememberPositionAdjustField(ctx, control);
    }
    // Runs on every way out of a handler, including the early returns in the middle of
    // OnNumberEditCommand.
    ~PositionAdjustScope() { ForgetPositionAdjustField(ctx_); }
    // A copy's destructor would forget the setting while the first scope is still in use.
    PositionAdjustScope(const PositionAdjustScope&) = delete;
    PositionAdjustScope& operator=(const PositionAdjustScope&) = delete;

private:
    SettingsContext* ctx_;
};

bool SignedSwitchOn(const SettingsContext* ctx) { return GetSignedFormatSwitch(ctx) != 0; }

bool IsCustomSizeDialog(const DialogPage* dialog) {
    if (dialog == nullptr) return false;
    for (WORD id : kCustomSizeDialogs)
        if (static_cast<WORD>(dialog->dialogId) == id) return true;
    return false;
}

// The buffer is emptied first, so it holds a valid empty string even if the window gives no text.
void ReadEditText(HWND window, WCHAR* text, int size) {
    text[0] = 0;
    GetWindowTextW(window, text, size);
}

}  // namespace

LONG ParseDecimalText(const WCHAR* text, DWORD scale, const SettingsContext* ctx) {
    const ParsedNumber parsed = ParseNumber(text, scale, ctx);
    if (!parsed.hasDigits) return 0;
    // Anything that does not fit 32 bits gives 0, whichever way it would wrap.
    const LONGLONG limit = parsed.negative ? LONGLONG{INT32_MAX} + 1 : LONGLONG{INT32_MAX};
    // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" gives
    // 0.
    if (parsed.magnitude > limit) return 0;
    // The negation is done in 64 bits, where 2147483648 can still be negated without overflow.
    return static_cast<LONG>(parsed.negative ? -parsed.magnitude : parsed.magnitude);
}

LRESULT FillNumberEdit(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    if (window == nullptr || GetControlBoundField(control) == nullptr) return 0;
    PositionAdjustScope scope(ctx, control);
    const EditMode mode = GetEditMode(ctx, control);
    const WORD digits = mode.hasItem ? mode.item.digitCount : kDefaultDigits;
    // The unit text counts against the limit too: 5 digits and a unit of 3 characters allow 8.
    SendMessageW(window, EM_LIMITTEXT, digits + std::u16string_view(mode.unit).size(), 0);
    return 0;
}

LRESULT ShowNumberEditValue(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    if (window == nullptr || field == nullptr) return 0;
    PositionAdjustScope scope(ctx, control);
    const EditMode mode = GetEditMode(ctx, control);
    WCHAR text[kScratchChars];
    ReadEditText(window, text, kScratchChars);
    const LONG typed = ParseTyped(ctx, mode, text);
    // A change of the display unit rewrites every length.
    bool empty = text[0] == 0;
    // Treating the text as empty also opens the range check further down, which may store a bound.
    if (mode.length && GetFieldWriteState(FindFieldDescriptor(ctx, kId_qdmDspUnit)) == 1) empty = true;

    // A module may supply the number to show, in display units for a length. 0 means no answer,
    // and the setting's own value is used.
    const auto shown = static_cast<LONG>(RaiseControlValueEvent(ctx, kEventNumericShow38, control, 0));
    LONG current = shown != 0 ? (mode.length ? SetFieldFromDisplayUnits(ctx, 0, shown) : shown)
                              : static_cast<LONG>(GetControlValue(ctx, control));
    bool textIsCurrent = false;
    if (mode.length && !IsMetricDisplayUnit(ctx)) {
        ControlQueryEvent query{control, 0};
        DispatchContextEvent(ctx, kEventControlRangeFromModule, &query);
        // Text typed in inches always parses to a multiple of 12, so a stored 1201 would differ
        // from its own text "1.00" and be rewritten. Equal hundredths count as the same value
        // here.
        if (query.answer != 0 && ParseDecimalText(text, 100, ctx) == GetFieldInDisplayUnits(ctx, 0, current))
            textIsCurrent = true;
    }
    const bool focused = GetFocus() == window;
    // While the user is in the edit, only a real difference in value replaces the text. An emptied
    // edit reads as 0, so it can stay empty as long as the setting is 0.
    const bool rewrite = (empty && !focused) || (GetFieldWriteState(field) == 1 && !focused) ||
                         (typed != current && !textIsCurrent);
    if (!rewrite) return 0;

    WCHAR formatted[kEditTextChars + kUnitTextChars] = {};
    if (mode.length && mode.hasItem) {
        // Showing can also write: for a visible control with empty text, a length outside the
        // item's range is replaced by the nearer bound and stored. With a minimum of 1200, a
        // stored 0 becomes 1200.
        if (empty && !IsControlHidden(control) && (current > mode.item.maximum || current < mode.item.minimum)) {
            current = current > mode.item.maximum ? mode.item.maximum : mode.item.minimum;
            SetFieldOptionValue(ctx, field, static_cast<DWORD>(current));
        }
        LONG display = GetFieldInDisplayUnits(ctx, 0, current);
        LONG low = 0, high = 0;
        // Rounding into the display unit may step past the item's range; the display
        // bound is shown then.
        if (current >= mode.item.minimum && current <= mode.item.maximum &&
            GetItemSizeRangeInDisplayUnits(ctx, GetControlItem(control), &low, &high)) {
            if (display > high) display = high;
            if (display < low) display = low;
        }
        WCHAR number[kEditTextChars] = {};
        FormatFixedPoint(number, kEditTextChars, mode.scale, display, ctx);
        FormatText(formatted, kEditTextChars + kUnitTextChars, u"%s%s", {FormatArg{0, number}, FormatArg{0, mode.unit}});
    } else {
        FormatValue(ctx, mode, current, formatted, kEditTextChars + kUnitTextChars);
    }
    // Setting the text of a single-line edit raises EN_CHANGE, the notification
    // OnNumberEditCommand stores from, so equal text is left alone.
    if (std::u16string_view(formatted) != std::u16string_view(text)) SetWindowTextW(window, formatted);
    return 0;
}

// Returns 1 when the typed value is stored or already was, and 0 when it was refused, stood for
// the same displayed length or needed no storing.
LRESULT OnNumberEditCommand(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM wParam,
                            LPARAM) {
    HWND window = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    if (window == nullptr || field == nullptr || IsControlHidden(control)) return 0;
    PositionAdjustScope scope(ctx, control);
    const EditMode mode = GetEditMode(ctx, control);
    WCHAR text[kScratchChars];
    ReadEditText(window, text, kScratchChars);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        const UINT type = GetFieldValueType(field);
        if (!IsIntegerType(type)) return 0;
        const LONG display = ParseDecimalText(text, mode.hasItem || mode.length ? mode.scale : 0, ctx);
        const LONG typed = mode.length ? SetFieldFromDisplayUnits(ctx, 0, display) : display;
        if (mode.length) {
            // Parsed again for the whole part, because ParseDecimalText turns a number too large
            // for 32 bits into 0, which would pass the tests on `typed`.
            const ParsedNumber parsed = ParseNumber(text, mode.scale, ctx);
            const LONGLONG largest = IsMetricDisplayUnit(ctx) ? kLargestWholeMillimetres : kLargestWholeInches;
            // A negative length needs the signed switch, and 16-bit settings have their own
            // ceilings. For type 2, "27.30" inches is 32760 and passes, while "27.31" is 32772,
            // above 32767, and is refused.
            if ((typed < 0 && !SignedSwitchOn(ctx)) || (type == 2 && typed > 0x7FFF) || (type == 5 && typed > 0xFFFF) ||
                parsed.wholePart > largest) {
                // The keystroke is taken back; the setting keeps its last accepted value.
                PostMessageW(window, WM_CHAR, 8, 0);
                // The backspace is posted, so the edit handles it after this notification has
                // returned.
                return 0;
            }
            // Text that shows the stored length leaves it alone; otherwise a stored 1201 would
            // turn into 1200 merely because "1.00" was parsed.
            if (display == GetFieldInDisplayUnits(ctx, 0, static_cast<LONG>(GetControlValue(ctx, control)))) return 0;
        }
        if (static_cast<DWORD>(typed) == GetControlValue(ctx, control)) return 1;
        // The modules receive the display value, before the setting receives the stored one.
        // Widening through a signed type keeps negatives intact in the 64-bit record.
        RaiseControlValueEvent(ctx, kEventNumericStore, control, static_cast<ULONGLONG>(static_cast<LONGLONG>(display)));
        SetFieldOptionValue(ctx, field, static_cast<DWORD>(typed));
        return 1;
    }
    if (code == EN_UPDATE && mode.unit[0] != 0) {
        const std::u16string_view typed(text), unit(mode.unit);
        const bool endsWithUnit = typed.size() >= unit.size() && typed.substr(typed.size() - unit.size()) == unit;
        // Room for the unit is given only while the text still ends with it. With 5 digits and a
        // 3-character unit the limit is 8, and it falls to 5 once the unit is deleted, so its
        // place cannot be filled with digits.
        SendMessageW(window, EM_LIMITTEXT, mode.item.digitCount + (endsWithUnit ? unit.size() : 0), 0);
    }
    return 0;
}

LRESULT OnNumberEditMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message, WPARAM,
                            LPARAM) {
    HWND window = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    if (message != WM_KILLFOCUS || window == nullptr || field == nullptr) return 0;
    PositionAdjustScope scope(ctx, control);
    const EditMode mode = GetEditMode(ctx, control);
    if (mode.hasItem) {
        WCHAR text[kScratchChars];
        ReadEditText(window, text, kScratchChars);
        const auto stored = static_cast<LONG>(GetControlValue(ctx, control));
        LONG typed = ParseTyped(ctx, mode, text);
        if (mode.length) {
            // The text of the stored length stands for that length itself, so that
            // rounding in the display unit never changes a stored length.
            WCHAR formatted[kEditTextChars] = {};
            FormatValue(ctx, mode, stored, formatted, kEditTextChars);
            if (std::u16string_view(formatted) == std::u16string_view(text)) typed = stored;
        }
        // A non-zero answer is a module's own number in display units and becomes the value to
        // compare with; otherwise the stored value is used.
        const auto answer = static_cast<LONG>(RaiseControlValueEvent(ctx, kEventNumericShow40, control, 0));
        const LONG old = answer != 0 ? (mode.length ? SetFieldFromDisplayUnits(ctx, 0, answer) : answer) : stored;
        if (typed != old) {
            // Only a module that supplied the old value is told the new one, here in stored units.
            if (answer != 0)
                RaiseControlValueEvent(ctx, kEventNumericStoreDisplay41, control,
                                       static_cast<ULONGLONG>(static_cast<LONGLONG>(typed)));
            SetFieldOptionValue(ctx, field, static_cast<DWORD>(typed));
        }
    }
    // Called even when nothing differed, because EN_CHANGE has usually stored the value already,
    // without a rule check. The value is read again to pick up the store above.
    ApplyControlChange(ctx, dialog, control, GetControlValue(ctx, control), 0);
    if (IsCustomSizeDialog(dialog) && mode.length && mode.hasItem) {
        const LONG display = GetFieldInDisplayUnits(ctx, 0, static_cast<LONG>(GetControlValue(ctx, control)));
        LONG low = 0, high = 0;
        // The range is compared in display units, after the change has been applied and the value
        // read anew. The bound is converted back to a stored length before it goes to the modules
        // and the setting.
        if (GetItemSizeRangeInDisplayUnits(ctx, GetControlItem(control), &low, &high) && (display < low || display > high)) {
            const LONG bounded = SetFieldFromDisplayUnits(ctx, 0, display < low ? low : high);
            RaiseControlValueEvent(ctx, kEventNumericStoreDisplay41, control,
                                   static_cast<ULONGLONG>(static_cast<LONGLONG>(bounded)));
            SetFieldOptionValue(ctx, field, static_cast<DWORD>(bounded));
        }
    }
    // Write state 1 makes ShowNumberEditValue rewrite the text once the focus has gone, which
    // restores the decimals and the unit.
    SetFieldWriteState(field, 1);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}
