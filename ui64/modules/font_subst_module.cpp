// Font substitution (row 6 of the interface library's module table): the list of
// TrueType faces with the printer font that replaces each, the list of printer fonts
// to choose from, and the table in the settings rebuilt from the list at every choice.

#include "ui64/modules/font_subst_module.h"

#include <cstring>
#include <algorithm>
#include <string_view>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/intake/font_accessors.h"
#include "ui64/modules/font_lists.h"
#include "ui64/modules/module_rows.h"

namespace {

// A line: the face padded to 31 characters, " > ", the printer font from 34.
constexpr int kFacePad = 31;
constexpr int kDevicePart = 34;
constexpr int kLineLength = 1025;
constexpr int kNameLength = 32;

// Copies at most `limit` characters of `source` into `destination` (limit + 1 held).
void CopyCut(WCHAR* destination, const WCHAR* source, int limit) { wtext::CopyCut(destination, limit + 1, source); }

// Builds the substitution line of `face` and printer font `device` into `line`.
void BuildLine(WCHAR* line, const WCHAR* face, const WCHAR* device) {
    size_t n = 0;
    for (; face[n] != 0 && n < static_cast<size_t>(kFacePad); ++n) line[n] = face[n];
    for (; n < static_cast<size_t>(kFacePad); ++n) line[n] = u' ';
    line[n++] = u' ';
    line[n++] = u'>';
    line[n++] = u' ';
    CopyCut(line + n, device, kNameLength);
}

// The printer-font part of a line; empty for a line too short to have one.
const WCHAR* DevicePartOf(const WCHAR* line) { return wtext::Length(line) > kDevicePart ? line + kDevicePart : u""; }

// The face of a line: its first 32 characters without trailing blanks.
void FaceOf(const WCHAR* line, WCHAR* face) {
    CopyCut(face, line, kNameLength);
    for (int n = wtext::Length(face); n > 0 && face[n - 1] == u' '; --n) face[n - 1] = 0;
}

// Text of list item `item` into `text` (kLineLength characters); empty on failure.
void ReadListLine(HWND list, LRESULT item, WCHAR* text) {
    text[0] = 0;
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0 || length >= kLineLength) return;
    if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text)) < 0) text[0] = 0;
}

// Grey or hidden: the device-font list only follows the selection then.
bool IsListInactive(const DialogControlRow* row, HWND window) {
    const WORD state = GetControlState(row);
    return (state & kControlUsabilityMask) == 1 || ((state & kControlDisplayMask) >> 2) == 1 ||
           IsWindowVisible(window) == FALSE || IsWindowEnabled(window) == FALSE;
}

// Shows the face of the selected line in the two face fields.
void ShowSelectedFace(HWND dialog, const WCHAR* line) {
    WCHAR face[kNameLength + 1];
    FaceOf(line, face);
    SetDlgItemTextW(dialog, kIdc_TTF_SELECT_TTF, face);
    SetDlgItemTextW(dialog, kIdc_USER_TTF_SELECT_TTF, face);
}

void OnFaceSelected(SettingsContext* ctx, HWND dialog);

// Fills the substitution list from the screen's font families; the first face is
// selected with the printer font that replaces it.
void FillFaceList(SettingsContext* ctx, HWND dialog, HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    WCHAR line[kLineLength];
    FontEnumTarget target{ctx, list, line};
    FillFromScreenFonts(&target);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    ReadListLine(list, 0, line);
    ShowSelectedFace(dialog, line);
    HWND devices = GetDlgItem(dialog, kIdc_TTF_CHOICE_DEVICEFONT);
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(devices, LB_SETTOPINDEX, 0, 0);
    OnFaceSelected(ctx, dialog);
    InvalidateRect(list, nullptr, TRUE);
}

// Fills the printer-font list: device fonts, then option fonts, vertical ones left out.
void FillDeviceList(SettingsContext* ctx, HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const int count = GetDeviceFontCount(ctx);
    for (int i = 0; i < count; ++i) {
        const WCHAR* name = GetDeviceFontName(ctx, i);
        if (name == nullptr || name[0] == u'@') continue;
        WCHAR cut[kNameLength + 1];
        CopyCut(cut, name, kNameLength);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(cut));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // The printer font of the face selected beside it is shown selected.
    OnFaceSelected(ctx, GetParent(list));
    InvalidateRect(list, nullptr, TRUE);
}

// A face line picked: its face shown, its printer font selected in the other list.
void OnFaceSelected(SettingsContext* ctx, HWND dialog) {
    HWND faces = GetDlgItem(dialog, kIdc_TTF_CHOICE_TTF);
    HWND devices = GetDlgItem(dialog, kIdc_TTF_CHOICE_DEVICEFONT);
    const LRESULT item = SendMessageW(faces, LB_GETCURSEL, 0, 0);
    if (item < 0) return;
    WCHAR line[kLineLength];
    ReadListLine(faces, item, line);
    ShowSelectedFace(dialog, line);
    const WCHAR* device = DevicePartOf(line);
    const LRESULT count = SendMessageW(devices, LB_GETCOUNT, 0, 0);
    LRESULT found = -1;
    WCHAR name[kLineLength];
    for (LRESULT i = 0; i < count && found < 0; ++i) {
        ReadListLine(devices, i, name);
        if (std::u16string_view(name) == std::u16string_view(device)) found = i;
    }
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (found >= 0 && IsListInactive(FindControlById(ctx, page, kIdc_TTF_CHOICE_DEVICEFONT), devices))
        SendMessageW(devices, LB_SETTOPINDEX, static_cast<WPARAM>(found), 0);
}

// A printer font picked for the selected face: the line rewritten in place and the
// table rebuilt at once.
void OnDeviceSelected(SettingsContext* ctx, HWND dialog) {
    HWND faces = GetDlgItem(dialog, kIdc_TTF_CHOICE_TTF);
    HWND devices = GetDlgItem(dialog, kIdc_TTF_CHOICE_DEVICEFONT);
    const LRESULT item = SendMessageW(faces, LB_GETCURSEL, 0, 0);
    const LRESULT chosen = SendMessageW(devices, LB_GETCURSEL, 0, 0);
    if (item < 0 || chosen < 0) return;
    WCHAR line[kLineLength], face[kNameLength + 1], device[kLineLength];
    ReadListLine(faces, item, line);
    ReadListLine(devices, chosen, device);
    FaceOf(line, face);
    BuildLine(line, face, device);
    SendMessageW(faces, LB_INSERTSTRING, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(line));
    SendMessageW(faces, LB_DELETESTRING, static_cast<WPARAM>(item + 1), 0);
    SendMessageW(faces, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SaveFontSubstitutionList(ctx, faces);
    SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
}

// The defaults button: the stored or default table back, the list filled again.
void OnDefaults(SettingsContext* ctx, HWND dialog) {
    SetFontSubstitutionTable(ctx, 0, nullptr);
    DialogPage* page = FindDialogByWindow(ctx, dialog);
    InitControl(ctx, page, FindControlById(ctx, page, kIdc_TTF_CHOICE_TTF));
    SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
    RefreshDialogControls(ctx, page, 1);
}

// Paints one item of either list.
void DrawItem(const DialogControlRow* row, const DRAWITEMSTRUCT* item) {
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0 && (item->itemState & ODS_FOCUS) == 0) return;
    if (item->itemID == static_cast<UINT>(-1)) return;
    WCHAR text[kLineLength];
    ReadListLine(item->hwndItem, item->itemID, text);
    const EntryColours colours =
        GetEntryColours(IsListInactive(row, item->hwndItem), (item->itemState & ODS_SELECTED) != 0);
    HDC dc = item->hDC;
    const COLORREF oldBack = SetBkColor(dc, colours.background);
    const COLORREF oldFore = SetTextColor(dc, colours.text);
    RECT rect = item->rcItem;
    if (static_cast<WORD>(row->controlId) == kIdc_TTF_CHOICE_DEVICEFONT) {
        const int n = std::min(wtext::Length(text), kNameLength);
        ExtTextOutW(dc, rect.left, rect.top, ETO_CLIPPED | ETO_OPAQUE, &rect, text, static_cast<UINT>(n), nullptr);
    } else {
        const LONG middle = rect.left + (rect.right - rect.left) / 2;
        RECT left = rect, right = rect;
        left.right = middle;
        right.left = middle;
        const int faceChars = std::min(wtext::Length(text), kNameLength);
        const WCHAR* device = DevicePartOf(text);
        ExtTextOutW(dc, left.left, left.top, ETO_CLIPPED | ETO_OPAQUE, &left, text, static_cast<UINT>(faceChars), nullptr);
        ExtTextOutW(dc, right.left, right.top, ETO_CLIPPED | ETO_OPAQUE, &right, device,
                    static_cast<UINT>(wtext::Length(device)), nullptr);
        MoveToEx(dc, middle - 1, rect.top, nullptr);
        LineTo(dc, middle - 1, rect.bottom);
        MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
        LineTo(dc, rect.right, rect.bottom - 1);
    }
    MarkGreyedSelection(dc, rect, IsListInactive(row, item->hwndItem), (item->itemState & ODS_SELECTED) != 0);
    if ((item->itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &rect);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldFore);
}

}  // namespace

INT EnumTrueTypeFontProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM param) {
    auto* target = reinterpret_cast<FontEnumTarget*>(param);
    if (font == nullptr || target == nullptr || (fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == u'@')
        return 1;
    WCHAR face[kNameLength + 1];
    CopyCut(face, font->lfFaceName, kNameLength - 1);
    if (GetDlgCtrlID(target->control) == kIdc_TTF_CHOICE_TTF && target->text != nullptr) {
        BuildLine(target->text, face, FindFontSubstitute(target->ctx, face));
        SendMessageW(target->control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(target->text));
    } else {
        const LRESULT index = SendMessageW(target->control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
        if (index >= 0) SendMessageW(target->control, CB_SETITEMDATA, static_cast<WPARAM>(index), index);
    }
    return 1;
}

void FillFromScreenFonts(FontEnumTarget* target) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    EnumFontFamiliesW(dc, nullptr, &EnumTrueTypeFontProc, reinterpret_cast<LPARAM>(target));
    ReleaseDC(desktop, dc);
}

int SaveFontSubstitutionList(SettingsContext* ctx, HWND list) {
    const WCHAR* first = GetDeviceFontName(ctx, 0);
    const std::u16string_view firstName(first != nullptr ? first : u"");
    const LRESULT lines = SendMessageW(list, LB_GETCOUNT, 0, 0);
    WCHAR line[kLineLength];
    int count = 0;
    for (LRESULT i = 0; i < lines; ++i) {
        ReadListLine(list, i, line);
        if (std::u16string_view(DevicePartOf(line)) != firstName) ++count;
    }
    // An empty table is still a table (rows given, count 0): no rows at all would
    // bring the stored table back instead.
    static const FontSubstitutionRow kNoRows{};
    if (count == 0) return SetFontSubstitutionTable(ctx, 0, &kNoRows);
    auto* rows = static_cast<FontSubstitutionRow*>(AllocZeroedBuffer(sizeof(FontSubstitutionRow) * count));
    if (rows == nullptr) return SetFontSubstitutionTable(ctx, 0, nullptr);
    int n = 0;
    for (LRESULT i = 0; i < lines && n < count; ++i) {
        ReadListLine(list, i, line);
        const WCHAR* device = DevicePartOf(line);
        if (std::u16string_view(device) == firstName) continue;
        WCHAR face[kNameLength + 1];
        FaceOf(line, face);
        CopyCut(rows[n].trueTypeFace, face, kNameLength - 1);
        CopyCut(rows[n].deviceFont, device, kNameLength - 1);
        ++n;
    }
    const int answer = SetFontSubstitutionTable(ctx, n, rows);
    GlobalFree(rows);
    return answer;
}

int HandleFontSubstMessage(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                           LONG_PTR lParam) {
    auto* row = static_cast<DialogControlRow*>(control);
    if (row == nullptr) return 0;
    const auto id = static_cast<WORD>(row->controlId);
    const bool isList = id == kIdc_TTF_CHOICE_TTF || id == kIdc_TTF_CHOICE_DEVICEFONT;
    switch (message) {
    case WM_INITDIALOG:
        if (!isList) return 0;
        if (id == kIdc_TTF_CHOICE_TTF) FillFaceList(ctx, dialog, GetDlgItem(dialog, kIdc_TTF_CHOICE_TTF));
        else FillDeviceList(ctx, GetDlgItem(dialog, kIdc_TTF_CHOICE_DEVICEFONT));
        return 1;
    case WM_DRAWITEM:
        if (!isList || lParam == 0) return 0;
        DrawItem(row, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) != id) return 0;
        if (id == kIdc_TTF_BUTTON_DEFAULT) {
            OnDefaults(ctx, dialog);
            return 1;
        }
        if (!isList || HIWORD(wParam) != LBN_SELCHANGE) return 0;
        if (id == kIdc_TTF_CHOICE_TTF) OnFaceSelected(ctx, dialog);
        else OnDeviceSelected(ctx, dialog);
        return 1;
    default: return 0;
    }
}

int FontSubstDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                        LONG_PTR lParam, void*) {
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (page == nullptr || (page->dialogId != kIdd_TTF && page->dialogId != kIdd_DIALOG_USER_TTF)) return 0;
    return HandleFontSubstMessage(ctx, dialog, control, message, wParam, lParam);
}

// The core's row keeps its command (none) and its event: the device-font list greyed
// where no printer font may be chosen.
constinit const FeatureModule kUiFontSubstModuleRow = {0, nullptr, nullptr, &FontSubstDialogHook, nullptr};
