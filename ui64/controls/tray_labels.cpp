// The tray labels of the paper-source pages: each names its tray and, where the page
// shows what the trays hold, the paper loaded (cut with an ellipsis when it does not
// fit), an icon of the paper's orientation and "/" with the media type.

#include "ui64/controls/tray_labels.h"

#include <algorithm>
#include <string_view>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/wingdi.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_internal.h"
#include "ui64/dialog/control_values.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_layers.h"

namespace {

enum LabelStyle { kFull = 0, kNoMedia = 1, kValueOnly = 2 };

constexpr WORD kTraySuffixText = 854;
constexpr UINT kOrientationIcon = 6193, kOrientationIconTurned = 6194;
constexpr int kTextChars = 256;

bool HasOrientation(int tray) { return tray < 29 || tray > 31; }

// The option text of a tray setting, its value read through `list`'s setting map
// (the installed-options page's tray lists, whichever dialog the label is on).
void OptionText(SettingsContext* ctx, WORD list, WORD setting, WCHAR* text) {
    text[0] = 0;
    const FieldDescriptor* field = GetControlBoundField(FindControlById(ctx, nullptr, list));
    const DWORD option = MapFieldValueToOption(ctx, field, static_cast<DWORD>(GetFieldValue(ctx, setting)));
    if (option != 0) LoadMessageText(ctx, option, text, kTextChars, TRUE);
}

LONG TextWidth(HDC dc, const WCHAR* text) {
    SIZE size{};
    MeasureText(dc, text, &size);
    return size.cx;
}

void Paint(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, int tray, LabelStyle style) {
    HWND window = GetControlWindow(control);
    HDC dc = GetControlPaintDC(ctx, window);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    const bool grey = !IsWindowEnabled(window) || !IsWindowVisible(window);
    const COLORREF oldText = SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(page->window != nullptr ? SendMessageW(page->window, WM_GETFONT, 0, 0) : 0));

    WCHAR value[kTextChars * 2] = {};
    if (page->dialogId != kIdd_DIALOG_INIT) LoadMessageText(ctx, GetControlValue(ctx, control), value, kTextChars, TRUE);
    // The paper the tray holds, when the printer reported it.
    WCHAR paper[kTextChars] = {};
    if (style != kValueOnly && page->dialogId != kIdd_DIALOG_INIT && FindControlById(ctx, nullptr, kIdc_OPTION_CHOICE_PAPERSIZE) != nullptr)
        OptionText(ctx, kIdc_OPTION_CHOICE_PAPERSIZE, static_cast<WORD>(kId_qdmTray1Paper + tray), paper);
    // A tray whose value names nothing (no setting, or a model without the feature)
    // shows the label's own words; a tray whose paper is not known is followed by no
    // separator left hanging before the missing name.
    const bool ownWords = page->dialogId == kIdd_DIALOG_INIT || value[0] == 0;
    if (ownWords) {
        GetWindowTextW(window, value, kTextChars);
    } else if (style != kValueOnly && paper[0] != 0) {
        WCHAR suffix[kTextChars];
        LoadMessageText(ctx, kTraySuffixText, suffix, kTextChars, FALSE);
        std::u16string_view(suffix).copy(value + std::u16string_view(value).size(), kTextChars - 1);
    }
    SIZE line{};
    MeasureText(dc, nullptr, &line);
    const bool wordsOnly = style == kValueOnly || page->dialogId == kIdd_DIALOG_INIT ||
                           FindControlById(ctx, nullptr, kIdc_OPTION_CHOICE_PAPERSIZE) == nullptr;
    const LONG top = (client.bottom - line.cy) / 2;
    if (wordsOnly && client.bottom >= 2 * line.cy) {
        // Nothing follows the words and the label has room for more lines: they
        // wrap as in the static label this one is drawn over, the block centred.
        RECT block = client;
        const int height = DrawTextW(dc, value, -1, &block, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        RECT box{0, std::max<LONG>((client.bottom - height) / 2, 0), client.right, client.bottom};
        DrawTextW(dc, value, -1, &box, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    } else {
        RECT box{0, top, client.right, top + line.cy};
        DrawTextW(dc, value, -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }

    // A label that names no tray (greyed, for a model without the feature) shows no
    // paper or orientation icon either: they would belong to no tray.
    if (!wordsOnly && value[0] != 0) {
        LONG x = TextWidth(dc, value);
        const bool oriented = HasOrientation(tray);
        WCHAR media[kTextChars + 1] = {};
        if (oriented && style != kNoMedia) {
            media[0] = u'/';
            OptionText(ctx, kIdc_OPTION_CHOICE_PAPERMEDIA, static_cast<WORD>(kId_qdmTray1Media + tray), media + 1);
            if (media[1] == 0) media[0] = 0;  // no bare "/" for a media the printer did not report
        }
        const LONG icon = oriented ? line.cy : 0;
        RECT paperBox{x, top, client.right - icon - (media[0] != 0 ? TextWidth(dc, media) : 0), top + line.cy};
        if (paperBox.right < paperBox.left) paperBox.right = paperBox.left;
        DrawTextW(dc, paper, -1, &paperBox, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        x = paperBox.left + TextWidth(dc, paper);
        if (x > paperBox.right) x = paperBox.right;
        if (oriented) {
            const bool turned = (GetFieldValue(ctx, static_cast<WORD>(kId_qdmTrayOrient0 + tray)) != 0) ==
                                (GetFieldValue(ctx, kId_qdmMachineTypeFeed) == 1);
            const RECT iconBox{x, top, x + icon, top + line.cy};
            DrawPreviewBitmap(ctx, page, control, dc, &iconBox, 0, 0,
                              MAKEINTRESOURCEW(turned ? kOrientationIconTurned : kOrientationIcon), kPreviewTransparent,
                              FALSE);
            x += icon;
            if (media[0] != 0) {
                RECT mediaBox{x, top, client.right, top + line.cy};
                DrawTextW(dc, media, -1, &mediaBox, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
            }
        }
    }
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    ReleaseControlPaintDC(ctx, window, dc);
}

LRESULT PaintStyled(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray,
                    LabelStyle style) {
    HWND window = GetControlWindow(control);
    if (ctx == nullptr || page == nullptr || window == nullptr) return 0;
    if (message == WM_ERASEBKGND) {
        PostMessageW(window, WM_PAINT, 0, 0);
        return 1;
    }
    if (message != WM_PAINT) return 0;
    Paint(ctx, page, control, tray, style);
    // The label is drawn through its own DC, not BeginPaint: claiming the paint without
    // validating would leave the update region and bring the same WM_PAINT back forever.
    ValidateRect(window, nullptr);
    return 1;
}

bool IsShownAndEnabled(const DialogControlRow* control) {
    HWND window = GetControlWindow(control);
    return window != nullptr && IsWindowVisible(window) && IsWindowEnabled(window) && !IsControlHiddenByRule(control);
}

}  // namespace

LRESULT PaintTrayLabel(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray) {
    return PaintStyled(ctx, page, control, message, tray, kFull);
}

LRESULT PaintTrayLabelNoMedia(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray) {
    return PaintStyled(ctx, page, control, message, tray, kNoMedia);
}

LRESULT PaintPlainValueLabel(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray) {
    return PaintStyled(ctx, page, control, message, tray, kValueOnly);
}

LRESULT PaintTrayLabelControl(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message) {
    if (control == nullptr) {
        if (message != WM_ERASEBKGND) return 0;
        for (const TrayLabelRow* row = GetTrayLabelTable(); row->controlId != 0; ++row) {
            DialogControlRow* label = FindControlById(ctx, page, row->controlId);
            if (label != nullptr && IsShownAndEnabled(label)) return PaintTrayLabel(ctx, page, label, WM_PAINT, row->tray);
        }
        return 0;
    }
    if (!IsShownAndEnabled(control)) return 0;
    const TrayLabelRow* row = FindTrayLabel(static_cast<WORD>(control->controlId));
    return row != nullptr ? PaintTrayLabel(ctx, page, control, message, row->tray) : 0;
}
