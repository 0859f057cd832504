// The looks of the standard controls, plain and readable: button faces, check and
// radio marks, group frames, static texts and pictures, edit texts, list rows with
// the selection, combo fields with their arrow, scroll bars, trackbars, tab
// headers and tree items. Each asks its parent for its colours with the
// WM_CTLCOLOR message Windows sends, and owner-drawn controls get WM_DRAWITEM.
// The controls' state is read through their own messages.

#include "platform/controls_paint.h"

#include <algorithm>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/gdi_internal.h"
#include "platform/unicode.h"
#include "platform/window_table.h"

namespace {

constexpr INT kMarkSize = 13;  // check box and radio mark
constexpr INT kTreeIndent = 16;

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

std::u16string TextOf(HWND window) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<INT>(text.size()))));
    return text;
}

// The text of list entry `index`, read with the list's length and text messages.
std::u16string EntryText(HWND window, UINT lengthMessage, UINT textMessage, INT index) {
    LRESULT length = SendMessageW(window, lengthMessage, static_cast<WPARAM>(index), 0);
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    SendMessageW(window, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends drawn, in `color`.
void Line(HDC dc, INT x0, INT y0, INT x1, INT y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SetPixel(dc, x1, y1, color);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A sunken frame: shadow on the top and left, highlight on the bottom and right.
void SunkenFrame(HDC dc, const RECT& r) {
    Line(dc, r.left, r.bottom - 1, r.left, r.top, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, r.left, r.top, r.right - 1, r.top, GetSysColor(COLOR_BTNSHADOW));
    Line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
}

// A small triangle pointing down (or right), centred in `r`, in `color`.
void Arrow(HDC dc, const RECT& r, bool down, COLORREF color) {
    INT cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (INT i = 0; i < 4; ++i) {
        if (down) Line(dc, cx - 3 + i, cy - 2 + i, cx + 3 - i, cy - 2 + i, color);
        else Line(dc, cx - 2 + i, cy - 3 + i, cx - 2 + i, cy + 3 - i, color);
    }
}

// Paints a control from BeginPaint to EndPaint: `draw(dc, client)` with the
// control's font selected.
template <typename Draw>
void Painting(HWND window, Draw draw) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(window, &client);
    SelectObject(dc, QvexWindowFont(window));
    draw(dc, client);
    EndPaint(window, &paint);
}

UINT DrawItemState(HWND window, bool selected) {
    UINT state = selected ? ODS_SELECTED : 0;
    if (GetFocus() == window) state |= ODS_FOCUS;
    if (!IsWindowEnabled(window)) state |= ODS_DISABLED | ODS_GRAYED;
    return state;
}

// Sends WM_DRAWITEM for one item to the control's parent.
void SendDrawItem(HWND window, HDC dc, UINT type, INT item, UINT state, const RECT& rect, ULONG_PTR data) {
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    DRAWITEMSTRUCT draw{};
    draw.CtlType = type;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    draw.itemID = static_cast<UINT>(item);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = window;
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = data;
    SaveDC(dc);
    SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    RestoreDC(dc, -1);
}

// A row of a list (or a combo field): the selection's colours, the text, the focus.
void TextRow(HDC dc, const RECT& row, const std::u16string& text, bool selected, bool focused, bool enabled) {
    if (selected) Fill(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    COLORREF saved = GetTextColor(dc);
    if (selected) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    else if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT inner = row;
    inner.left += 2;
    DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, saved);
    if (focused) DrawFocusRect(dc, &row);
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap, INT x, INT y) {
    BITMAP info;
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (old != nullptr) {
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
}

// --- Buttons ----------------------------------------------------------------------

void PaintButton(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    DWORD style = StyleOf(window);
    DWORD type = style & BS_TYPEMASK;
    UINT state = static_cast<UINT>(SendMessageW(window, BM_GETSTATE, 0, 0));
    bool focused = GetFocus() == window, enabled = IsWindowEnabled(window);
    std::u16string text = TextOf(window);
    if (type == BS_OWNERDRAW) {
        SendDrawItem(window, dc, ODT_BUTTON, 0, DrawItemState(window, (state & BST_PUSHED) != 0), client, 0);
        return;
    }
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE);
    if (push) {
        QvexControlBrush(window, WM_CTLCOLORBTN, dc, COLOR_BTNFACE);
        bool pressed = (state & BST_PUSHED) || ((style & BS_PUSHLIKE) && (state & BST_CHECKED));
        RECT face = client;
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        QvexDrawButtonFace(dc, face, pressed);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT label = face;
        if (pressed) OffsetRect(&label, 1, 1);
        if (style & BS_BITMAP) {
            BITMAP info{};
            HBITMAP image = reinterpret_cast<HBITMAP>(SendMessageW(window, BM_GETIMAGE, IMAGE_BITMAP, 0));
            if (GetObjectW(image, sizeof(info), &info) == sizeof(info))
                DrawBitmapAt(dc, image, (label.left + label.right - info.bmWidth) / 2, (label.top + label.bottom - info.bmHeight) / 2);
        } else {
            DrawTextW(dc, text.c_str(), -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        if (focused) {
            InflateRect(&face, -3, -3);
            DrawFocusRect(dc, &face);
        }
        return;
    }
    HBRUSH background = QvexControlBrush(window, WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    if (type == BS_GROUPBOX) {
        // A frame below the middle of the caption; the inside is left to the window below.
        INT middle = metrics.tmHeight / 2;
        RECT frame{client.left, client.top + middle, client.right, client.bottom};
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
        if (!text.empty()) {
            RECT caption{client.left + 8, client.top, client.left + 8, client.top + metrics.tmHeight};
            DrawTextW(dc, text.c_str(), -1, &caption, DT_CALCRECT | DT_SINGLELINE);
            caption.right += 4;
            caption.left -= 2;
            FillRect(dc, &caption, background);
            caption.left += 2;
            DrawTextW(dc, text.c_str(), -1, &caption, DT_LEFT | DT_SINGLELINE);
        }
        return;
    }
    FillRect(dc, &client, background);
    RECT mark{client.left, (client.top + client.bottom - kMarkSize) / 2, client.left + kMarkSize, 0};
    mark.bottom = mark.top + kMarkSize;
    UINT check = static_cast<UINT>(SendMessageW(window, BM_GETCHECK, 0, 0));
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (radio) {
        // An octagon that reads as a circle at this size, with a dot when chosen.
        INT l = mark.left, t = mark.top, r = mark.right - 1, b = mark.bottom - 1;
        POINT ring[] = {{l + 4, t}, {r - 4, t}, {r, t + 4}, {r, b - 4}, {r - 4, b}, {l + 4, b}, {l, b - 4}, {l, t + 4}};
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        Polygon(dc, ring, 8);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (check == BST_CHECKED) Fill(dc, {l + 4, t + 4, r - 3, b - 3}, ink);
    } else {
        Fill(dc, mark, GetSysColor(enabled && check != BST_INDETERMINATE ? COLOR_WINDOW : COLOR_BTNFACE));
        FrameRect(dc, &mark, GetSysColorBrush(COLOR_BTNSHADOW));
        if (check != BST_UNCHECKED) {
            // A tick, two pixels thick.
            for (INT d = 0; d < 2; ++d) {
                Line(dc, mark.left + 3, mark.top + 6 + d, mark.left + 5, mark.top + 8 + d, ink);
                Line(dc, mark.left + 5, mark.top + 8 + d, mark.left + 9, mark.top + 4 + d, ink);
            }
        }
    }
    RECT label{mark.right + 4, client.top, client.right, client.bottom};
    // A multi-line box wraps its words at the right edge; its lines, like a single
    // line, stand centred beside the mark.
    const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    RECT box = label;
    DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | lines);
    if (lines == DT_WORDBREAK) {
        label.top = (client.top + client.bottom - (box.bottom - box.top)) / 2;
        DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_WORDBREAK);
    } else {
        DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (focused && !text.empty()) {
        INT height = box.bottom - box.top;
        box.top = (client.top + client.bottom - height) / 2 - 1;
        box.bottom = box.top + height + 2;
        box.left -= 1;
        box.right += 1;
        DrawFocusRect(dc, &box);
    }
}

// --- Statics and edits ------------------------------------------------------------

void PaintStatic(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    DWORD style = StyleOf(window);
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        SendDrawItem(window, dc, ODT_STATIC, 0, DrawItemState(window, false), client, 0);
        return;
    }
    FillRect(dc, &client, QvexControlBrush(window, WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE));
    if (type == SS_BITMAP) {
        HBITMAP image = reinterpret_cast<HBITMAP>(SendMessageW(window, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info{};
        if (GetObjectW(image, sizeof(info), &info) == sizeof(info)) {
            INT x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                x = (client.right - info.bmWidth) / 2;
                y = (client.bottom - info.bmHeight) / 2;
            }
            DrawBitmapAt(dc, image, x, y);
        }
    } else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
        SetBkMode(dc, TRANSPARENT);
        if (!IsWindowEnabled(window)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        UINT align = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        std::u16string text = TextOf(window);
        DrawTextW(dc, text.c_str(), -1, &client, align | DT_WORDBREAK | DT_EXPANDTABS);
    }
    if (style & SS_SUNKEN) SunkenFrame(dc, client);
}

void PaintEdit(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    DWORD style = StyleOf(window);
    bool enabled = IsWindowEnabled(window);
    // A read-only or disabled edit asks for a static's colours, as on Windows.
    bool passive = (style & ES_READONLY) || !enabled;
    FillRect(dc, &client, QvexControlBrush(window, passive ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc,
                                           passive ? COLOR_BTNFACE : COLOR_WINDOW));
    std::u16string text = TextOf(window);
    WCHAR password = static_cast<WCHAR>(SendMessageW(window, EM_GETPASSWORDCHAR, 0, 0));
    if (password != 0) text.assign(text.size(), password);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT inner;
    SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inner));
    if (!(style & ES_MULTILINE)) {
        DrawTextW(dc, text.c_str(), -1, &inner, DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
        return;
    }
    // The lines from the first in view down, cut at the format rectangle's edges.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    INT first = static_cast<INT>(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0));
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    RECT lines = inner;
    lines.top -= first * metrics.tmHeight;
    DrawTextW(dc, text.c_str(), -1, &lines, DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
}

// --- Lists --------------------------------------------------------------------------

void PaintListBox(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    FillRect(dc, &client, QvexControlBrush(window, WM_CTLCOLORLISTBOX, dc, COLOR_WINDOW));
    DWORD style = StyleOf(window);
    bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    bool focused = GetFocus() == window, enabled = IsWindowEnabled(window);
    INT count = static_cast<INT>(SendMessageW(window, LB_GETCOUNT, 0, 0));
    INT selected = static_cast<INT>(SendMessageW(window, LB_GETCURSEL, 0, 0));
    // One row per entry that shows, from the top entry down.
    for (INT index = static_cast<INT>(SendMessageW(window, LB_GETTOPINDEX, 0, 0)); index >= 0 && index < count; ++index) {
        RECT row;
        if (SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) == LB_ERR) break;
        if (row.top >= client.bottom || row.left >= client.right) break;
        if (ownerDraw) {
            UINT state = DrawItemState(window, index == selected);
            if (index != selected) state &= ~ODS_FOCUS;
            SendDrawItem(window, dc, ODT_LISTBOX, index, state, row,
                         static_cast<ULONG_PTR>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
            continue;
        }
        TextRow(dc, row, EntryText(window, LB_GETTEXTLEN, LB_GETTEXT, index), index == selected, focused && index == selected, enabled);
    }
}

// The open list of a drop-down combo, drawn below its field in the window
// bitmap (on Windows it is a pop-up of its own).
void PaintDroppedList(HWND window, HDC dc, INT fieldHeight, bool ownerDraw) {
    RECT dropped;
    SendMessageW(window, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    POINT at{dropped.left, dropped.top};
    ScreenToClient(window, &at);
    RECT list{at.x, fieldHeight, at.x + dropped.right - dropped.left, at.y + dropped.bottom - dropped.top};
    if (list.bottom <= list.top) return;
    {
        // The list lies outside the field's client area: the context may draw there.
        std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
        std::shared_ptr<GdiDc> context = QvexFindDc(dc);
        if (!context) return;
        RECT area = list;
        OffsetRect(&area, context->origin.x, context->origin.y);
        RECT all{0, 0, context->surface->width, context->surface->height};
        IntersectRect(&area, &area, &all);
        context->state.clip = {area};
    }
    Fill(dc, list, GetSysColor(COLOR_WINDOW));
    FrameRect(dc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
    INT count = static_cast<INT>(SendMessageW(window, CB_GETCOUNT, 0, 0));
    INT selected = static_cast<INT>(SendMessageW(window, CB_GETCURSEL, 0, 0));
    INT height = static_cast<INT>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
    INT top = static_cast<INT>(SendMessageW(window, CB_GETTOPINDEX, 0, 0));
    for (INT index = std::max(top, 0), y = list.top + 1; index < count && y + height <= list.bottom - 1; ++index, y += height) {
        RECT row{list.left + 1, y, list.right - 1, y + height};
        if (ownerDraw) {
            SendDrawItem(window, dc, ODT_COMBOBOX, index, index == selected ? ODS_SELECTED : 0, row,
                         static_cast<ULONG_PTR>(SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
            continue;
        }
        TextRow(dc, row, EntryText(window, CB_GETLBTEXTLEN, CB_GETLBTEXT, index), index == selected, false, true);
    }
}

void PaintComboBox(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    DWORD style = StyleOf(window);
    bool dropList = (style & 0x3) == CBS_DROPDOWNLIST;
    bool ownerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    bool focused = GetFocus() == window, enabled = IsWindowEnabled(window);
    // A disabled combo box asks for a static's colours, as on Windows, so that its field
    // shows the button face as the greyed labels and edits beside it do, whatever the
    // parent answers for its live lists.
    const UINT colours = !enabled ? WM_CTLCOLORSTATIC : dropList ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT;
    FillRect(dc, &client, QvexControlBrush(window, colours, dc, enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SunkenFrame(dc, client);
    INT button = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow{std::max(client.right - button - 2, client.left), client.top + 2, client.right - 2, client.bottom - 2};
    QvexDrawButtonFace(dc, arrow, false);
    Arrow(dc, arrow, true, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT field{client.left + 3, client.top + 3, arrow.left - 1, client.bottom - 3};
    INT selected = static_cast<INT>(SendMessageW(window, CB_GETCURSEL, 0, 0));
    if (ownerDraw) {
        UINT state = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED | ODS_GRAYED);
        ULONG_PTR data = selected >= 0 ? static_cast<ULONG_PTR>(SendMessageW(window, CB_GETITEMDATA, selected, 0)) : 0;
        SendDrawItem(window, dc, ODT_COMBOBOX, selected, state, field, data);
    } else {
        TextRow(dc, field, TextOf(window), focused && dropList, focused && dropList, enabled);
    }
    if (SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0)) PaintDroppedList(window, dc, client.bottom, ownerDraw);
}

// --- Tabs and trees -------------------------------------------------------------

void PaintTabControl(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    INT count = static_cast<INT>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
    INT selected = static_cast<INT>(SendMessageW(window, TCM_GETCURSEL, 0, 0));
    INT headerBottom = 0;
    SetBkMode(dc, TRANSPARENT);
    for (INT i = 0; i < count; ++i) {
        RECT tab;
        if (!SendMessageW(window, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab))) continue;
        headerBottom = std::max<INT>(headerBottom, tab.bottom);
        if (i == selected) InflateRect(&tab, 2, 2);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(i == selected ? COLOR_WINDOW : COLOR_BTNFACE));
        Rectangle(dc, tab.left, tab.top, tab.right, tab.bottom + 1);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        WCHAR text[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(window, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        DrawTextW(dc, text, -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (i == selected && GetFocus() == window) {
            InflateRect(&tab, -3, -3);
            DrawFocusRect(dc, &tab);
        }
    }
    RECT page{client.left, headerBottom, client.right, client.bottom};
    FrameRect(dc, &page, GetSysColorBrush(COLOR_BTNSHADOW));
}

// The depth of `item`: 0 under the root.
INT TreeDepth(HWND window, HTREEITEM item) {
    INT depth = 0;
    while ((item = reinterpret_cast<HTREEITEM>(
                SendMessageW(window, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)))) != nullptr)
        ++depth;
    return depth;
}

// One row per item from the first in view down, children indented below their
// parent; the rows stop at the client area's bottom.
void PaintTreeView(HWND window, HDC dc, RECT client) {
    const QvexPlatformScope platformScope;
    Fill(dc, client, GetSysColor(COLOR_WINDOW));
    HTREEITEM selected = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    const INT height = metrics.tmHeight + 2;
    const bool focused = GetFocus() == window, enabled = IsWindowEnabled(window);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    for (INT y = client.top + 1; item != nullptr && y < client.bottom; y += height) {
        WCHAR text[260] = {};
        TVITEMW fields{};
        fields.mask = TVIF_TEXT;
        fields.hItem = item;
        fields.pszText = text;
        fields.cchTextMax = 260;
        SendMessageW(window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&fields));
        std::u16string label = text;
        const INT left = client.left + 2 + TreeDepth(window, item) * kTreeIndent;
        RECT row{left, y, std::min<INT>(left + 4 + static_cast<INT>(label.size()) * metrics.tmAveCharWidth, client.right),
                 y + height};
        TextRow(dc, row, label, item == selected, item == selected && focused, enabled);
        item = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
    }
}

struct Painter {
    const WCHAR* className;
    void (*paint)(HWND window, HDC dc, RECT client);
};
// The classes painted here; the scroll bar and trackbar paint from their own
// layouts (QvexPaintScrollBar, QvexPaintTrackbar).
const Painter kPainters[] = {
    {u"BUTTON", PaintButton},         {u"STATIC", PaintStatic},          {u"EDIT", PaintEdit},
    {u"LISTBOX", PaintListBox},       {u"COMBOBOX", PaintComboBox},      {WC_TABCONTROLW, PaintTabControl},
    {WC_TREEVIEWW, PaintTreeView},
};

}  // namespace

void QvexDrawButtonFace(HDC dc, const RECT& r, bool pressed) {
    const QvexPlatformScope platformScope;
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    COLORREF light = GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    COLORREF dark = GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
    Line(dc, r.left, r.bottom - 2, r.left, r.top, light);
    Line(dc, r.left, r.top, r.right - 2, r.top, light);
    Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, dark);
    Line(dc, r.right - 1, r.bottom - 1, r.right - 1, r.top, dark);
    if (!pressed && r.right - r.left > 3 && r.bottom - r.top > 3) {
        Line(dc, r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
        Line(dc, r.right - 2, r.bottom - 2, r.right - 2, r.top + 1, GetSysColor(COLOR_BTNSHADOW));
    }
}

HBRUSH QvexControlBrush(HWND window, UINT message, HDC dc, INT fallback) {
    const QvexPlatformScope platformScope;
    HWND parent = GetParent(window);
    HBRUSH brush = nullptr;
    if (parent != nullptr)
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    else
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    return brush != nullptr && QvexGdiFind(brush) ? brush : GetSysColorBrush(fallback);
}

bool QvexPaintStandardControl(HWND window) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record || !record->windowClass || record->windowClass->instance != nullptr) return false;
    for (const Painter& painter : kPainters) {
        if (QvexNamesEqual(std::u16string(painter.className), record->windowClass->name)) {
            Painting(window, [&](HDC dc, RECT client) { painter.paint(window, dc, client); });
            return true;
        }
    }
    return false;
}

void QvexDrawScrollBar(HDC dc, const RECT& area, HBRUSH ground, bool vertical, INT arrow, INT thumbStart, INT thumb,
                       bool enabled) {
    const QvexPlatformScope platformScope;
    FillRect(dc, &area, ground);
    INT length = vertical ? area.bottom - area.top : area.right - area.left;
    auto along = [&](INT from, INT to) {
        return vertical ? RECT{area.left, area.top + from, area.right, area.top + to}
                        : RECT{area.left + from, area.top, area.left + to, area.bottom};
    };
    COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    RECT first = along(0, arrow), last = along(length - arrow, length);
    QvexDrawButtonFace(dc, first, false);
    QvexDrawButtonFace(dc, last, false);
    // The first arrow points up (left): the down (right) triangle turned over.
    INT cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
    for (INT i = 0; i < 4; ++i) {
        if (vertical) Line(dc, cx - i, cy - 2 + i, cx + i, cy - 2 + i, ink);
        else Line(dc, cx - 2 + i, cy - i, cx - 2 + i, cy + i, ink);
    }
    Arrow(dc, last, vertical, ink);
    if (thumb > 0) QvexDrawButtonFace(dc, along(thumbStart, thumbStart + thumb), false);
}

void QvexPaintScrollBar(HWND window, bool vertical, INT arrow, INT thumbStart, INT thumb) {
    const QvexPlatformScope platformScope;
    Painting(window, [&](HDC dc, RECT client) {
        QvexDrawScrollBar(dc, client, QvexControlBrush(window, WM_CTLCOLORSCROLLBAR, dc, COLOR_SCROLLBAR), vertical,
                          arrow, thumbStart, thumb, IsWindowEnabled(window) != FALSE);
    });
}

void QvexPaintTrackbar(HWND window, bool vertical, INT start, INT length, INT centre) {
    const QvexPlatformScope platformScope;
    Painting(window, [&](HDC dc, RECT client) {
        FillRect(dc, &client, QvexControlBrush(window, WM_CTLCOLORSTATIC, dc, COLOR_BTNFACE));
        INT middle = vertical ? (client.left + client.right) / 2 : (client.top + client.bottom) / 2;
        RECT channel = vertical ? RECT{middle - 2, start, middle + 2, start + length}
                                : RECT{start, middle - 2, start + length, middle + 2};
        Fill(dc, channel, GetSysColor(COLOR_WINDOW));
        SunkenFrame(dc, channel);
        RECT thumb = vertical ? RECT{client.left + 2, centre - 5, client.right - 2, centre + 6}
                              : RECT{centre - 5, client.top + 2, centre + 6, client.bottom - 2};
        QvexDrawButtonFace(dc, thumb, false);
        if (GetFocus() == window) DrawFocusRect(dc, &client);
    });
}
