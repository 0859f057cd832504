// The small drawing routines the engine's own controls share: where a control
// paints (the shared paint DC or its window), button faces with a raised or rounded
// edge and a caption or arrow, the slider with its minus and plus buttons, and the
// pop-up shown over a slider arrow while it is held.

#include "ui64/controls/control_drawing.h"

#include <string_view>

#include "core/settings/control_fields.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/wingdi.h"
#include "ui64/base/ui_state.h"
#include "ui64/controls/control_internal.h"
#include "ui64/dialog/control_values.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_colour.h"
#include "ui64/preview/preview_layers.h"

namespace {

// Paints with GDI calls on a device context the caller supplies; only DrawSlider fetches and
// releases its own. DrawButtonFace is the common base: it fills the face, adds the edge its style
// selects, then the caption and the focus frame, working on a rectangle that shrinks on the way.
// DrawSlider and PaintArrowPopup call it without a window, which leaves out the caption, and lay a
// plus or minus sign over the face. Pens, brushes, fonts and modes selected along the way are put
// back before each routine returns.
constexpr DWORD kStyleMask = 0xF;
// Values of the masked low four bits, not flags to combine: a low nibble of 6 matches neither and
// gives a flat face.
constexpr DWORD kStyleRaised = 2;
constexpr DWORD kStyleRounded = 4;
constexpr int kCaptionChars = 256;
constexpr WORD kExtraSlider = 3;

// One-pixel line in `colour` through the points, the last one excluded.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
    // The list needs at least one point, since the first is read unchecked. The old pen goes back
    // before the delete because GDI does not free a pen that is still selected.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const POINT* p = points.begin();
    MoveToEx(dc, p->x, p->y, nullptr);
    for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// One ring of a raised edge: top-left in `light`, bottom-right in `dark`.
void Ring(HDC dc, const RECT& r, COLORREF light, COLORREF dark) {
    // LineTo leaves out its end point, so the two strokes meet without overlapping. For a 10 by 10
    // rectangle at 0,0 the light one covers column 0 down to row 8 and row 0 up to column 8; the
    // dark one covers all of row 9 and column 9.
    Line(dc, light, {{r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 1, r.top}});
    Line(dc, dark, {{r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1}});
}

// A corner piece of a rounded face, anchored at its corner of the rectangle's quarter.
void CornerPiece(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HDC dc, const RECT& r,
                 UINT picture, bool right, bool bottom) {
    if (picture == 0) return;
    // Halves round down: with a width of 11 the quarters span 0-5 and 6-11, so column 5 belongs to
    // neither and keeps the face colour already filled in.
    const LONG halfW = (r.right - r.left) / 2, halfH = (r.bottom - r.top) / 2;
    RECT quarter{right ? r.right - halfW : r.left, bottom ? r.bottom - halfH : r.top, 0, 0};
    quarter.right = quarter.left + halfW;
    quarter.bottom = quarter.top + halfH;
    DWORD flags = kPreviewOpaque;
    if (right) flags |= kPreviewRightOnAnchor;
    if (bottom) flags |= kPreviewBottomOnAnchor;
    DrawPreviewBitmap(ctx, dialog, control, dc, &quarter, right ? halfW : 0, bottom ? halfH : 0,
                      MAKEINTRESOURCEW(picture), flags, FALSE);
}

// Bits 4-5 of the style choose the left pieces and bits 6-7 the right ones; 0 means no piece.
// Style 0x94 is rounded (low nibble 4) with picture 220 on the left (index 1) and 221 on the right
// (index 2).
UINT LeftCornerPicture(DWORD style) {
    static constexpr UINT kPieces[] = {0, 220, 221, 222};
    return kPieces[(style >> 4) & 3];
}
UINT RightCornerPicture(DWORD style) {
    static constexpr UINT kPieces[] = {0, 222, 221, 220};
    return kPieces[(style >> 6) & 3];
}

// The caption: the text of the looked-up caption id, none for the empty-caption id,
// else the window's own text.
void ReadCaption(SettingsContext* ctx, HWND window, WCHAR* text) {
    text[0] = 0;
    const InterfaceUiState* state = GetInterfaceUiState(ctx);
    const WORD id = state != nullptr ? state->buttonCaptionId : 0;
    // Tested before the lookup, so that this id leaves the text empty instead of being loaded as a
    // message or replaced by the window's own text.
    if (id == kEmptyCaption) return;
    if (id != 0) LoadMessageText(ctx, id, text, kCaptionChars, FALSE);
    else GetWindowTextW(window, text, kCaptionChars);
}

// "<" or ">" as a filled triangle in a square as wide as the text rectangle.
void DrawArrowCaption(HDC dc, const RECT& r, bool left, bool focused, COLORREF outline) {
    // A focused face was inset by one pixel, which is given back here on the left. Unfocused in an
    // 11 by 21 rectangle at 0,0: side 10, top 5, mid 10, so "<" has its apex at (0,10) and its
    // base from (10,5) to (10,15).
    const LONG x0 = r.left - (focused ? 1 : 0);
    const LONG x1 = r.right - 1;
    const LONG side = x1 - x0;
    const LONG top = r.top + ((r.bottom - r.top) - side) / 2;
    const LONG mid = top + side / 2;
    const LONG apex = left ? x0 : x1, base = left ? x1 : x0;
    const POINT points[3] = {POINT{apex, mid}, POINT{base, top}, POINT{base, top + side}};
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_MENUTEXT));
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void FillBar(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour) {
    const RECT bar{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

// A minus sign, and with `plus` the vertical bar, in a button rectangle.
void DrawSign(HDC dc, const RECT& r, bool plus, LONG leftInset, COLORREF colour) {
    // Both bars are two pixels thick. In a 17 by 17 button with an inset of 3, mid is 8: the minus
    // fills rows 7-8 from column 3 to 12, and the plus adds columns 7-8 from row 4 to 12.
    const LONG mid = r.top + (r.bottom - r.top) / 2;
    FillBar(dc, r.left + leftInset, mid - 1, r.right - 4, mid + 1, colour);
    if (!plus) return;
    const LONG centre = r.left + (r.right - r.left) / 2;
    FillBar(dc, centre - 1, r.top + 4, centre + 1, r.bottom - 4, colour);
}

}  // namespace

void FillSolidRect(HDC dc, const RECT* rect, COLORREF colour) {
    if (dc == nullptr || rect == nullptr) return;
    HBRUSH brush = CreateSolidBrush(colour);
    // Rectangle draws its border with the selected pen, so the pen gets the fill colour too;
    // otherwise the border would show in whatever pen the device context held.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void MeasureText(HDC dc, const WCHAR* text, SIZE* size) {
    if (size == nullptr) return;
    *size = SIZE{0, 0};
    if (dc == nullptr) return;
    if (text != nullptr) {
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::u16string_view(text).size()), size);
        return;
    }
    // Null text asks for the font's typical cell, unlike an empty string, which is measured as
    // text. If the metrics cannot be read the size stays 0 by 0.
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics)) *size = SIZE{metrics.tmAveCharWidth, metrics.tmHeight};
}

int GetScrollArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }

int DrawButtonFace(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window, HDC dc,
                   const RECT* rect, DWORD style, int pressed, int focused) {
    if (dc == nullptr || rect == nullptr) return 0;
    RECT r = *rect;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    // The border comes from the pen already selected in the device context. Without focus the edge
    // drawn next covers it; with focus the rectangle shrinks by one pixel first, so the border
    // stays visible as a frame around the button.
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(face);
    if (focused) InflateRect(&r, -1, -1);

    // Two nested rings make the edge. Pressing changes the colours of both, turning the light
    // top-left into shadow so that the face looks sunken; the geometry stays the same.
    if ((style & kStyleMask) == kStyleRaised) {
        Ring(dc, r, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
             GetSysColor(pressed ? COLOR_BTNFACE : COLOR_3DDKSHADOW));
        InflateRect(&r, -1, -1);
        Ring(dc, r, GetSysColor(pressed ? COLOR_3DDKSHADOW : COLOR_BTNFACE),
             GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    } else if ((style & kStyleMask) == kStyleRounded) {
        const UINT left = LeftCornerPicture(style), right = RightCornerPicture(style);
        CornerPiece(ctx, dialog, control, dc, r, left, false, false);
        CornerPiece(ctx, dialog, control, dc, r, left, false, true);
        CornerPiece(ctx, dialog, control, dc, r, right, true, false);
        CornerPiece(ctx, dialog, control, dc, r, right, true, true);
        // Keeps the caption and the focus frame in from the rounded ends.
        InflateRect(&r, -4, -2);
    }

    // Stays 0 without a window, and then neither caption nor font is touched.
    int width = 0;
    if (window != nullptr) {
        // Read before drawing, because DrawCaptionText changes the text colour for a disabled
        // window and needs this value to set it back.
        const COLORREF entryText = GetTextColor(dc);
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        WCHAR caption[kCaptionChars + 1];
        ReadCaption(ctx, window, caption);
        SIZE extent{};
        MeasureText(dc, caption, &extent);
        // This is the width of the caption's characters, even when "<" or ">" is then drawn as a
        // triangle.
        width = extent.cx;
        const std::u16string_view text(caption);
        if (text == u"<" || text == u">") {
            DrawArrowCaption(dc, r, text == u"<", focused != 0, entryText);
        } else if (!text.empty()) {
            RECT box = r;
            // Centres the text vertically from its measured height: 14 pixels in a 20-pixel face
            // start 3 lower.
            box.top += ((r.bottom - r.top) - extent.cy) / 2;
            DrawCaptionText(dc, caption, box, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS, !IsWindowEnabled(window), entryText);
        }
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
    }
    if (focused) {
        // With the earlier insets a raised button's focus frame lies 4 pixels inside the original
        // rectangle (1 for focus, 1 for the outer ring, 2 here). DrawFocusRect inverts pixels, so
        // it comes last, on a freshly painted face.
        InflateRect(&r, -2, -2);
        DrawFocusRect(dc, &r);
    }
    return width;
}

void DrawSlider(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, int reversed) {
    HWND window = GetControlWindow(control);
    HDC dc = GetControlPaintDC(ctx, window);
    if (dc == nullptr) return;
    INT minimum = 0, maximum = 0;
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    const LONG position = static_cast<LONG>(SendMessageW(window, SBM_GETPOS, 0, 0));
    // An empty range would divide by zero in the thumb position, so nothing is drawn, but the
    // device context must still be released.
    if (maximum == minimum) {
        ReleaseControlPaintDC(ctx, window, dc);
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    const LONG a = GetScrollArrowWidth(), w = client.right, h = client.bottom;
    const RECT decrease{0, 0, a, h}, increase{w - a, 0, w, h};
    RECT track{a, 0, w - a, h};

    const WORD* extra = GetControlExtra(control, kExtraSlider);
    // Word 3 of the extra record is the track's picture id. With 0, with no record, or when
    // GetPreviewPalette answers non-null, the plain fill is used. Either way the track must be
    // painted before the thumb, which lies on top of it.
    if (extra != nullptr && extra[3] != 0 && GetPreviewPalette(nullptr, 0, 0) == nullptr) {
        BeginPreviewComposition(ctx);
        DrawPreviewBitmap(ctx, dialog, control, dc, &track, 0, 0, MAKEINTRESOURCEW(extra[3]), kPreviewBaseLayer, FALSE);
        EndPreviewComposition(ctx, window, &track);
    } else {
        // The window's own painting is replaced, so a slider without a track picture
        // would show the dialog's face between its buttons: its track is filled with
        // the system's scroll-bar colour, as a standard scroll bar paints it.
        FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    }

    const COLORREF sign = GetSysColor(COLOR_MENUTEXT);
    DrawButtonFace(ctx, dialog, control, nullptr, dc, &decrease, kStyleRaised, 0, 0);
    // Reversing only swaps the signs: the plus moves to the left button, while the thumb below is
    // still placed from the left by its position.
    DrawSign(dc, decrease, reversed != 0, 3, sign);
    DrawButtonFace(ctx, dialog, control, nullptr, dc, &increase, kStyleRaised, 0, 0);
    DrawSign(dc, increase, reversed == 0, 3, sign);

    // The thumb is as wide as an arrow, so it travels the width less three arrows. With w 217, a
    // 17 and range 0-100, position 50 gives 17 + 166 * 50 / 100 = 100, and position 100 gives 183,
    // where the thumb's right edge meets the increase button at 200. Multiplying first keeps the
    // integer division from losing the fraction.
    const LONG left = a + (w - 3 * a) * (position - minimum) / (maximum - minimum);
    const RECT thumb{left, 0, left + a, h};
    const int focused = GetFocus() == window ? 1 : 0;
    // Focus also serves as the pressed state, so a focused thumb looks sunken.
    DrawButtonFace(ctx, dialog, control, nullptr, dc, &thumb, kStyleRaised, focused, focused);
    ReleaseControlPaintDC(ctx, window, dc);
}

void PaintArrowPopup(HWND popup, HDC dc, int increasing) {
    if (popup == nullptr || dc == nullptr) return;
    RECT client{};
    GetClientRect(popup, &client);
    // The null context and dialog are fine only because the raised style without a window never
    // uses them; a rounded face would pass them on to the bitmap drawing.
    DrawButtonFace(nullptr, nullptr, nullptr, nullptr, dc, &client, kStyleRaised, 1, 1);
    DrawSign(dc, client, increasing != 0, 4, 0x000000);
    // Marks the client area as painted, so that it does not leave a paint message pending.
    ValidateRect(popup, nullptr);
}
