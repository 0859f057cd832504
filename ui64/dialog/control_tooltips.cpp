// The engine's own tooltips: after the pointer has rested on a control for a second,
// a bordered pop-up with the control's text (a combo entry's text, a preset's
// comment) shows beside the pointer, kept clear of the taskbar. Also the per-entry
// pictures and tooltips of combo boxes.

#include "ui64/dialog/control_tooltips.h"

#include <iterator>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "platform/wingdi.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_help.h"
#include "ui64/features/preset_rows.h"

namespace {

struct ComboEntryRow {
    SHORT controlId;
    DWORD option;       // 0 ends the table
    WORD pictureId;
    WORD greyedPictureId;
    WORD tooltipId;
};

constexpr ComboEntryRow kComboEntries[] = {
#define COMBO_ENTRY(control, option, picture, greyed, tooltip) {control, option, picture, greyed, tooltip},
#include "ui64/dialog/combo_entry_pictures.inc"
#undef COMBO_ENTRY
    {0, 0, 0, 0, 0},
};
static_assert(std::size(kComboEntries) == 4 + 1);

constexpr int kTextChars = 1025;
// Controls whose tooltips follow the pointer's y instead of its x.
constexpr WORD kVerticalControls[] = {2067, 3203};
// The gap kept between the tooltip and the working area's edges.
constexpr int kEdgeGapX = 16;
constexpr int kEdgeGapY = 12;
// The tooltip window's size beyond its text.
constexpr int kPadX = 8;
constexpr int kPadY = 6;
constexpr COLORREF kTooltipColour = RGB(255, 255, 216);

const ComboEntryRow* FindComboEntry(SHORT controlId, DWORD option) {
    for (const ComboEntryRow* row = kComboEntries; row->option != 0; ++row)
        if (row->controlId == controlId && row->option == option) return row;
    return nullptr;
}

bool IsComboKind(WORD kind) { return kind == kKindCombo || kind == kKindOptionCombo; }

bool IsVerticalControl(WORD id) {
    for (WORD v : kVerticalControls)
        if (v == id) return true;
    return false;
}

// Forgets the tooltip: its timer, its window (the dialog repainted under a visible
// one) and its fields.
void CancelTooltip(DialogAidState* aids, HWND dialog) {
    const bool visible = aids->tooltipTimer == 0;
    HWND owner = aids->tooltipWindow != nullptr ? GetWindow(aids->tooltipWindow, GW_OWNER) : nullptr;
    if (owner == nullptr) owner = dialog;
    if (aids->tooltipTimer != 0) KillTimer(owner, kTooltipTimerId);
    if (aids->tooltipWindow != nullptr) DestroyWindow(aids->tooltipWindow);
    aids->tooltipWindow = nullptr;
    aids->tooltipTimer = 0;
    aids->tooltipControlId = 0;
    aids->tooltipPosition = 0;
    aids->tooltipControlWindow = nullptr;
    if (visible && owner != nullptr) PostMessageW(owner, WM_PAINT, 0, 0);
}

// The text's extent in `dc`: the widest of its lines and the sum of their heights.
// Lines end at a line feed or a carriage return (a CR LF pair is one end).
SIZE MeasureLines(HDC dc, const WCHAR* text) {
    SIZE total{0, 0};
    const WCHAR* line = text;
    for (const WCHAR* p = text;; ++p) {
        if (*p != 0 && *p != u'\n' && *p != u'\r') continue;
        SIZE extent{0, 0};
        const int count = static_cast<int>(p - line);
        GetTextExtentPoint32W(dc, count > 0 ? line : u" ", count > 0 ? count : 1, &extent);
        if (count == 0) extent.cx = 0;
        if (extent.cx > total.cx) total.cx = extent.cx;
        total.cy += extent.cy;
        if (*p == 0) break;
        if (*p == u'\r' && p[1] == u'\n') ++p;
        line = p + 1;
    }
    return total;
}

// Every backslash followed by "n" in the preset comment becomes a line break.
void ExpandLineBreaks(WCHAR* text) {
    WCHAR expanded[kTextChars];
    int out = 0;
    for (const WCHAR* p = text; *p != 0 && out < kTextChars - 2; ++p) {
        if (p[0] == u'\\' && p[1] == u'n') {
            expanded[out++] = u'\r';
            expanded[out++] = u'\n';
            ++p;
        } else {
            expanded[out++] = *p;
        }
    }
    expanded[out] = 0;
    for (int i = 0; i <= out; ++i) text[i] = expanded[i];
}

// The preset under the point of a preset icon list: its comment into `text`, the point
// moved to the item's centre. False when no item lies there or it has no comment.
bool PresetTooltipText(SettingsContext* ctx, const DialogControlRow* control, HWND dialog, POINT* point,
                       WCHAR* text) {
    const ItemSizeRow* size = FindItemSize(static_cast<WORD>(control->controlId));
    HWND list = GetControlWindow(control);
    if (size == nullptr || size->width == 0 || size->height == 0 || list == nullptr) return false;
    RECT rect{};
    GetWindowRect(list, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    if (point->x < rect.left || point->y >= rect.top + size->height) return false;
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LONG column = (point->x - rect.left) / size->width;
    const LRESULT item = column + (top > 0 ? top : 0);
    if (item >= count) return false;
    point->x = rect.left + column * size->width + size->width / 2;
    point->y = rect.top + size->height / 2;
    text[0] = 0;
    // The comment is read on a snapshot: reading a preset may load it into the settings.
    PushSettingsSnapshot(ctx);
    qvexui::ReadPresetListEntryText(ctx, list, static_cast<int>(item), 2, text);
    PopSettingsSnapshot(ctx, TRUE);
    ExpandLineBreaks(text);
    return text[0] != 0;
}

// The combo entry's tooltip: the entry table's text for its item data, else the
// entry's own text. False when the entry has no text.
bool ComboTooltipText(SettingsContext* ctx, const DialogControlRow* control, int entry, WCHAR* text) {
    HWND combo = GetControlWindow(control);
    text[0] = 0;
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
    if (data != -1) {
        if (const WORD id = GetComboEntryTooltipId(control->controlId, static_cast<DWORD>(data)); id != 0) {
            LoadMessageText(ctx, id, text, kTextChars, FALSE);
            return text[0] != 0;
        }
    }
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0);
    if (length <= 0 || length >= kTextChars) return false;
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
    return text[0] != 0;
}

// The working area: the screen without the taskbar, on whichever side it stands.
RECT WorkingArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT screen = area;
    HWND tray = FindWindowW(u"Shell_TrayWnd", nullptr);
    RECT bar{};
    if (tray == nullptr || !GetWindowRect(tray, &bar)) return area;
    if (bar.left > screen.right / 2) area.right = bar.left;
    else if (bar.right < screen.right / 2) area.left = bar.right;
    else if (bar.bottom < screen.bottom / 2) area.top = bar.bottom;
    else if (bar.top > screen.bottom / 2) area.bottom = bar.top;
    return area;
}

}  // namespace

WORD GetComboEntryPictureId(SHORT controlId, DWORD option, int greyed) {
    const ComboEntryRow* row = FindComboEntry(controlId, option);
    if (row == nullptr) return 0;
    return greyed != 0 && row->greyedPictureId != 0 ? row->greyedPictureId : row->pictureId;
}

WORD GetComboEntryTooltipId(SHORT controlId, DWORD option) {
    const ComboEntryRow* row = FindComboEntry(controlId, option);
    return row != nullptr ? row->tooltipId : 0;
}

void ShowControlTooltip(SettingsContext* ctx, DialogControlRow* control, HWND dialog, int x, int y, int entry) {
    const WORD kind = GetControlKind(control);
    const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
    DWORD position = static_cast<DWORD>(IsVerticalControl(id) ? y : x);
    if (control != nullptr && IsComboKind(kind)) {
        if (entry >= 0) position = static_cast<DWORD>(entry);
        else entry = static_cast<int>(SendMessageW(GetControlWindow(control), CB_GETCURSEL, 0, 0));
    }
    DialogAidState* aids = GetDialogAidState(ctx);
    if (aids == nullptr || ctx->working == nullptr) return;
    if (aids->tooltipWindow != nullptr) {
        if (control != nullptr && aids->tooltipControlId == id && aids->tooltipPosition == position) return;
        // A hide request leaves a prepared tooltip to its timer, which shows it only
        // when the pointer is still over the control.
        if (control == nullptr && aids->tooltipTimer != 0) return;
    }
    if (aids->tooltipWindow != nullptr || aids->tooltipTimer != 0) CancelTooltip(aids, dialog);
    if (control == nullptr || dialog == nullptr) return;
    const WORD tooltipId = GetControlWord(control, kControlTooltipOffset);
    if (tooltipId == 0 && !(IsComboKind(kind) && entry >= 0) && kind != kKindPresetIcons) return;

    WCHAR* text = ctx->working->textScratch;
    POINT point{x, y};
    text[0] = 0;
    if (tooltipId != 0) {
        LoadMessageText(ctx, tooltipId, text, kTextChars, FALSE);
    } else if (IsComboKind(kind)) {
        if (!ComboTooltipText(ctx, control, entry, text)) return;
    } else if (!PresetTooltipText(ctx, control, dialog, &point, text)) {
        return;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    const SIZE extent = MeasureLines(dc, text);
    if (previous != nullptr) SelectObject(dc, previous);
    DeleteDC(dc);

    const RECT area = WorkingArea();
    ClientToScreen(dialog, &point);
    if (point.x + extent.cx + kEdgeGapX > area.right) {
        point.x = area.right - extent.cx - kEdgeGapX;
        if (point.x < area.left + kEdgeGapX) point.x = area.left + kEdgeGapX;
    }
    if (point.y + extent.cy + kEdgeGapY > area.bottom) {
        point.y = area.bottom - extent.cy - kEdgeGapY;
        if (point.y < area.top + kEdgeGapY) point.y = area.top + kEdgeGapY;
    }
    HWND window = CreateWindowExW(0, u"STATIC", text, WS_POPUP | WS_BORDER, point.x, point.y, extent.cx + kPadX,
                                  extent.cy + kPadY, dialog, nullptr, ctx->resourceLibrary, nullptr);
    if (window == nullptr) return;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    aids->tooltipWindow = window;
    aids->tooltipControlId = id;
    aids->tooltipPosition = position;
    aids->tooltipTimer = SetTimer(dialog, kTooltipTimerId, kTooltipDelay, nullptr);
    aids->tooltipControlWindow = GetControlWindow(control);
}

void UpdateControlTooltip(SettingsContext* ctx, DialogControlRow* control, HWND dialog, int x, int y) {
    ShowControlTooltip(ctx, control, dialog, x, y, -1);
}

int IsTooltipControl(SettingsContext* ctx, const DialogControlRow* control) {
    const DialogAidState* aids = GetDialogAidState(ctx);
    return aids != nullptr && control != nullptr && aids->tooltipWindow != nullptr &&
                   aids->tooltipControlId == static_cast<WORD>(control->controlId)
               ? 1
               : 0;
}

void OnTooltipTimer(SettingsContext* ctx, HWND dialog, WPARAM timerId) {
    DialogAidState* aids = GetDialogAidState(ctx);
    if (aids == nullptr || timerId != kTooltipTimerId || aids->tooltipTimer == 0) return;
    KillTimer(dialog, kTooltipTimerId);
    aids->tooltipTimer = 0;
    HWND control = aids->tooltipControlWindow;
    if (aids->tooltipWindow == nullptr || control == nullptr) return;
    POINT pointer{};
    GetCursorPos(&pointer);
    RECT test{};
    const WORD kind = GetControlKind(FindControlByWindow(ctx, nullptr, control));
    if (kind == kKindCombo || kind == kKindDropList || kind == kKindOptionCombo)
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&test));
    else
        GetWindowRect(control, &test);
    const bool inside = pointer.x >= test.left && pointer.x <= test.right && pointer.y >= test.top &&
                        pointer.y <= test.bottom;
    HWND focus = GetFocus();
    HWND focusParent = focus != nullptr ? GetParent(focus) : nullptr;
    HWND parent = GetParent(control);
    const bool sameDialog =
        focusParent != nullptr && (focusParent == parent || (parent != nullptr && focusParent == GetParent(parent)));
    if (!inside || !sameDialog) return;
    ShowWindow(aids->tooltipWindow, SW_SHOWNOACTIVATE);
    PaintTooltipWindow(ctx);
}

void PaintTooltipWindow(SettingsContext* ctx) {
    const DialogAidState* aids = GetDialogAidState(ctx);
    HWND window = aids != nullptr ? aids->tooltipWindow : nullptr;
    if (window == nullptr) return;
    WCHAR text[kTextChars] = {};
    GetWindowTextW(window, text, kTextChars);
    HFONT font = nullptr;
    if (HGDIOBJ windowFont = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0))) {
        LOGFONTW logical{};
        if (GetObjectW(windowFont, sizeof(logical), &logical) != 0) font = CreateFontIndirectW(&logical);
    }
    HDC dc = GetDC(window);
    if (dc == nullptr) {
        if (font != nullptr) DeleteObject(font);
        return;
    }
    const INT saved = SaveDC(dc);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH fill = CreateSolidBrush(kTooltipColour);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    if (font != nullptr) SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    RECT inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    DrawTextW(dc, text, -1, &inner, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
    RestoreDC(dc, saved);
    ReleaseDC(window, dc);
    if (font != nullptr) DeleteObject(font);
    ValidateRect(window, nullptr);
}
