// The text edits: the typed length limited by the item or the setting's size, the
// setting's text shown with its line breaks, and the typed text written straight
// into the setting, cut to what the setting's bytes hold on the ANSI code page.

#include "ui64/controls/text_edits.h"

#include <string>
#include <string_view>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "platform/codepage.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"

namespace {


// Moves text between an edit window and its bound setting. FillTextEdit limits the typing,
// ShowTextEditValue copies the setting to the window, and OnTextEditCommand stores each change and
// trims spaces when the focus leaves. A multi-line edit has CR LF in the window but a backslash
// and "n" in the setting, so each crossing converts the text. Showing and typing both compare
// first and write only a text that differs.
bool IsMultiLine(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & ES_MULTILINE) != 0; }

// The window's text, at most `limit` characters.
std::u16string ReadWindowText(HWND window, int limit) {
    // The extra character is for the terminator that GetWindowTextW counts in its limit; the
    // resize below drops the unused part so that strings compare by their real length.
    std::u16string text(static_cast<size_t>(limit) + 1, u'\0');
    const int length = GetWindowTextW(window, text.data(), limit + 1);
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// CR LF pairs as backslash and "n", or back.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    // The search resumes behind the inserted text, so a replacement is never searched again.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The setting's text; a buffer of the setting's size in characters holds any of them.
std::u16string ReadSettingText(const SettingsContext* ctx, const FieldDescriptor* field) {
    std::u16string text(GetFieldByteSize(field) + 8, u'\0');
    if (GetFieldText(ctx, field, text.data()) == nullptr) return {};
    // Cutting at the terminator matters for callers: trailing zeros would make equal texts compare
    // as different.
    text.resize(std::u16string_view(text.c_str()).size());
    return text;
}

void SetWindowTextIfChanged(HWND window, const std::u16string& text, int limit) {
    // Setting the same text again would send the caret back to the start, so the window is read
    // and compared first.
    if (ReadWindowText(window, limit > 1024 ? limit : 1024) != text) SetWindowTextW(window, text.c_str());
}

}  // namespace

void ConvertEditTextForSetting(const WCHAR* text, bool multiLine, int maxBytes, WCHAR* out, int capacity) {
    if (out == nullptr || capacity <= 0) return;
    out[0] = 0;
    if (text == nullptr) return;
    std::u16string typed(text);
    if (multiLine) typed = ReplaceAll(typed, u"\r\n", u"\\n");
    // The longest prefix whose ANSI form fits: each character (a surrogate pair as
    // one) is measured on its own, so a double-byte character is never split.
    int bytes = 0;
    // `end` counts UTF-16 units and `bytes` counts ANSI bytes. With maxBytes 4 on code page 932,
    // "aあい" takes 1 + 2 = 3 bytes; the next character would make 5, so the loop stops with end 2
    // and bytes 3.
    size_t end = 0;
    while (end < typed.size()) {
        const size_t units = (typed[end] >= 0xD800 && typed[end] < 0xDC00 && end + 1 < typed.size()) ? 2 : 1;
        char encoded[16];
        int width = WideCharToMultiByte(CP_ACP, 0, typed.data() + end, static_cast<int>(units), encoded,
                                        sizeof(encoded), nullptr, nullptr);
        // A character that cannot be measured counts as one byte.
        if (width <= 0) width = 1;
        if (bytes + width > maxBytes) break;
        bytes += width;
        end += units;
    }
    std::string ansi(static_cast<size_t>(bytes) + 1, '\0');
    const int written = end > 0 ? WideCharToMultiByte(CP_ACP, 0, typed.data(), static_cast<int>(end), ansi.data(),
                                                      bytes, nullptr, nullptr)
                                : 0;
    // The way back from ANSI shows what the setting will really hold, including substitutes for
    // characters the code page lacks. The call gets an explicit length and writes no terminator,
    // so the next line adds it.
    const int back = written > 0 ? MultiByteToWideChar(CP_ACP, 0, ansi.data(), written, out, capacity - 1) : 0;
    out[back > 0 ? back : 0] = 0;
}

LRESULT FillTextEdit(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    FieldDescriptor* field = GetControlBoundField(control);
    HWND window = GetControlWindow(control);
    if (field == nullptr || window == nullptr) return 0;
    StringItemData item{};
    int limit = 0;
    if (ReadStringItem(ctx, control, &item)) {
        limit = item.maxLength;
        // With the flag, a maxLength of 400 becomes 260; without it, 400 stands.
        if (limit > 260 && (GetControlFlags(control) & kControlFlagLimitToPath) != 0) limit = 260;
        if (item.displayFlags == kStringDisplayPassword && SendMessageW(window, EM_GETPASSWORDCHAR, 0, 0) != u'*')
            SendMessageW(window, EM_SETPASSWORDCHAR, u'*', 0);
    } else {
        const int size = static_cast<int>(GetFieldByteSize(field));
        // One character is kept for the terminator: 64 bytes allow 31 wide characters or 63
        // single-byte ones.
        limit = IsWideTextType(GetFieldValueType(field)) ? size / 2 - 1 : size - 1;
    }
    // EM_LIMITTEXT restricts only what the user enters, not text set by the program, and 0 selects
    // the control's own maximum.
    SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(limit > 0 ? limit : 0), 0);
    return 0;
}

LRESULT ShowTextEditValue(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    FieldDescriptor* field = GetControlBoundField(control);
    HWND window = GetControlWindow(control);
    // A feature module keeps an edit with a record of kind 4 itself.
    if (field == nullptr || window == nullptr || GetControlExtra(control, 4) != nullptr) return 0;
    // While the switch is on, this edit keeps its current window text unless the setting's write
    // state is 1.
    if (IsBuildSwitchOn(kSwitchPresetNameAndTrays) && static_cast<WORD>(control->controlId) == kIdc_PRESET_EDIT_PRESETNAME &&
        GetFieldWriteState(field) != 1)
        return 0;
    std::u16string text = ReadSettingText(ctx, field);
    if (IsMultiLine(window)) text = ReplaceAll(text, u"\\n", u"\r\n");
    SetWindowTextIfChanged(window, text, static_cast<int>(text.size()) + 2);
    return 0;
}

LRESULT OnTextEditCommand(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM wParam, LPARAM) {
    FieldDescriptor* field = GetControlBoundField(control);
    HWND window = GetControlWindow(control);
    if (field == nullptr || window == nullptr) return 0;
    const WORD code = HIWORD(wParam);
    const bool multiLine = IsMultiLine(window);
    const int size = static_cast<int>(GetFieldByteSize(field));
    if (code == EN_KILLFOCUS) {
        const std::u16string typed = ReadWindowText(window, size + 1);
        std::u16string text = multiLine ? ReplaceAll(typed, u"\r\n", u"\\n") : typed;
        if ((GetControlFlags(control) & kControlFlagKeepSpaces) == 0) {
            const size_t first = text.find_first_not_of(u' ');
            // A text of spaces alone becomes empty. For "  ab ", first is 2 and the last non-space
            // is 3, so 3 - 2 + 1 = 2 characters remain.
            text = first == std::u16string::npos ? std::u16string() : text.substr(first, text.find_last_not_of(u' ') - first + 1);
        }
        // Trimming can only shorten the text, so equal lengths mean nothing was removed and
        // neither the setting nor the window is written.
        if (text.size() != (multiLine ? ReplaceAll(typed, u"\r\n", u"\\n") : typed).size()) {
            SetFieldText(ctx, field, text.c_str());
            SetWindowTextW(window, (multiLine ? ReplaceAll(text, u"\\n", u"\r\n") : text).c_str());
        }
        return 0;
    }
    if (code == EN_CHANGE || code == EN_UPDATE) {
        const std::u16string typed = ReadWindowText(window, kScratchChars);
        std::u16string cut(kScratchChars + 1, u'\0');
        // One byte of the setting is left for its terminator. The window keeps what was typed;
        // only the stored copy is cut.
        ConvertEditTextForSetting(typed.c_str(), multiLine, size - 1, cut.data(), static_cast<int>(cut.size()));
        cut.resize(std::u16string_view(cut.c_str()).size());
        // The cut text is compared, so typing beyond what the setting holds causes no further
        // write.
        if (cut != ReadSettingText(ctx, field)) SetFieldText(ctx, field, cut.c_str());
        return 1;
    }
    return 0;
}
