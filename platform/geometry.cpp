// Geometry and system values of the headless screen: window and client
// rectangles from fixed frame sizes, coordinate mapping, system metrics and one
// fixed colour palette, and the update rectangles that painting will consume.

#include <algorithm>

#include "platform/allocation_scope.h"
#include "platform/user_script.h"
#include "platform/window_table.h"

namespace {

// Answers where windows sit and what they need repainted, from the rectangles and styles in the
// window table. A window's stored rectangle is relative to its parent's client area, so screen
// positions come from walking up the parents and adding each frame, and the mapping calls work on
// those sums. Invalidation clips to the client rectangle and gathers one bounding rectangle per
// window, which UpdateWindow turns into a WM_PAINT. The user lock guards the window records; it is
// recursive because these functions call each other while holding it.
INT screenWidth = 1024;
INT screenHeight = 768;

// These sizes feed both FrameOf and GetSystemMetrics, so the metrics a program reads agree with
// the frames used in its client rectangles.
constexpr INT kBorder = 1;
constexpr INT kDialogFrame = 3;
constexpr INT kSizingFrame = 4;
constexpr INT kEdge = 2;
constexpr INT kCaption = 23;
constexpr INT kScrollBar = 17;

// The side counts twice along each axis, the caption once and only at the top.
struct Frame {
    INT side;     // on each edge
    INT caption;  // above the client area
};

// The widest matching border wins, and a client edge is added on top of it. WS_CAPTION with
// WS_EX_CLIENTEDGE gives side 3 + 2 = 5 and caption 23.
Frame FrameOf(const WindowRecord& record) {
    Frame frame{0, 0};
    if (record.style & WS_THICKFRAME) frame.side = kSizingFrame;
    else if ((record.style & WS_DLGFRAME) || (record.exStyle & WS_EX_DLGMODALFRAME)) frame.side = kDialogFrame;
    else if (record.style & WS_BORDER) frame.side = kBorder;
    if (record.exStyle & WS_EX_CLIENTEDGE) frame.side += kEdge;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a plain bit
    // test would give a caption to windows that have only one of them.
    if ((record.style & WS_CAPTION) == WS_CAPTION) frame.caption = kCaption;
    return frame;
}

// The colour palette, one fixed value per COLOR_ index (0 for unused indices).
constexpr COLORREF kColours[] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};
constexpr INT kColourCount = sizeof(kColours) / sizeof(kColours[0]);
// The palette is indexed by position, so a dropped or extra entry would shift the colours after
// it. This catches a wrong count (25 entries, 0 to 24), but not two entries in the wrong order.
static_assert(kColourCount == COLOR_INFOBK + 1);

// Stand-in brush handles of the system colours: distinct, stable and never
// freed. The drawing area resolves them to solid brushes of kColours.
BYTE colourBrushes[kColourCount];

}  // namespace

// The metrics and the desktop's rectangle change under one lock. Other windows keep their
// rectangles and are not invalidated.
void QvexSetScreenSize(INT width, INT height) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    screenWidth = width;
    screenHeight = height;
    if (auto desktop = QvexFindWindow(GetDesktopWindow())) desktop->rect = {0, 0, width, height};
}

// A 200 by 100 window with WS_CAPTION and WS_VSCROLL gets a client area of 200 - 6 - 17 = 177 by
// 100 - 6 - 23 = 71. The result starts at 0,0, and a window smaller than its frame gets size 0,
// not a negative one.
RECT QvexClientRectOf(const WindowRecord& record) {
    const QvexPlatformScope platformScope;
    Frame frame = FrameOf(record);
    INT width = record.rect.right - record.rect.left - 2 * frame.side;
    INT height = record.rect.bottom - record.rect.top - 2 * frame.side - frame.caption;
    // A combo box's scroll-bar styles belong to its open list, not to its field.
    const bool combo = record.windowClass != nullptr && record.windowClass->name == u"COMBOBOX";
    if ((record.style & WS_VSCROLL) && !combo) width -= kScrollBar;
    if ((record.style & WS_HSCROLL) && !combo) height -= kScrollBar;
    return {0, 0, std::max(width, 0), std::max(height, 0)};
}

POINT QvexClientOrigin(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    POINT origin{0, 0};
    // Each step adds the offset of one client area within the next. A captioned window at 100,50
    // has its client origin at 103,76; a frameless child at 10,20 in it has 113,96. The walk stops
    // at the desktop or at a handle with no record, so a null window gives 0,0.
    for (auto record = QvexFindWindow(window); record && record->handle != GetDesktopWindow();
         record = QvexFindWindow(record->parent)) {
        Frame frame = FrameOf(*record);
        origin.x += record->rect.left + frame.side;
        origin.y += record->rect.top + frame.side + frame.caption;
    }
    return origin;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record || rect == nullptr) return FALSE;
    // The parent's client origin is what the stored rectangle is relative to; the window's own
    // frame must not be added, since it lies inside that rectangle.
    POINT origin = QvexClientOrigin(record->parent);
    *rect = record->rect;
    if (record->handle != GetDesktopWindow()) OffsetRect(rect, origin.x, origin.y);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record || rect == nullptr) return FALSE;
    *rect = QvexClientRectOf(*record);
    return TRUE;
}

// A null handle stands for the screen. From a client origin of 113,96 to one of 103,76 the points
// move by 10,20.
INT MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    const QvexPlatformScope platformScope;
    if ((from && !QvexCheckWindow(from)) || (to && !QvexCheckWindow(to))) return 0;
    POINT a = from ? QvexClientOrigin(from) : POINT{0, 0};
    POINT b = to ? QvexClientOrigin(to) : POINT{0, 0};
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A shift of 0,0 returns 0, just as a refused handle does; clearing the last error marks the
    // successful case.
    SetLastError(ERROR_SUCCESS);
    // Each half keeps the low 16 bits, so a shift of -5 is returned as 0xFFFB and has to be read
    // back as a signed short.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ClientToScreen(HWND window, POINT* point) {
    const QvexPlatformScope platformScope;
    // The null point is refused here because MapWindowPoints would skip it without failing, and
    // its result cannot serve as a success flag.
    if (!QvexCheckWindow(window) || point == nullptr) return FALSE;
    MapWindowPoints(window, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window) || point == nullptr) return FALSE;
    MapWindowPoints(nullptr, window, point, 1);
    return TRUE;
}

// An index not listed answers 0.
INT GetSystemMetrics(INT index) {
    const QvexPlatformScope platformScope;
    switch (index) {
    case SM_CXSCREEN: return screenWidth;
    case SM_CYSCREEN: return screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

DWORD GetSysColor(INT index) {
    const QvexPlatformScope platformScope;
    // An index out of range answers 0, which is also the value of black, so callers cannot tell
    // the two apart.
    return index >= 0 && index < kColourCount ? kColours[index] : 0;
}

HBRUSH GetSysColorBrush(INT index) {
    const QvexPlatformScope platformScope;
    // The address of the byte is the handle; its distance from the start of the array is the
    // colour index.
    return index >= 0 && index < kColourCount ? static_cast<HBRUSH>(&colourBrushes[index]) : nullptr;
}

UINT GetDoubleClickTime() {
    const QvexPlatformScope platformScope;
    return 500;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    const QvexPlatformScope platformScope;
    if (window == nullptr) {
        // The same rectangle is applied in each window's own client coordinates, and a window that
        // refuses it does not change the TRUE result.
        for (HWND each : QvexAllWindows()) InvalidateRect(each, rect, erase);
        return TRUE;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return FALSE;
    RECT client = QvexClientRectOf(*record);
    RECT area = client;
    // An area outside the client leaves the record untouched, its erase flag included.
    if (rect != nullptr && !IntersectRect(&area, rect, &client)) return TRUE;
    if (IsRectEmpty(&area)) return TRUE;
    // ValidateRect clears only the flag and leaves the old rectangle behind, so it may be merged
    // only while hasUpdate is set. Merging keeps a bounding box: {0,0,10,10} and {170,60,177,71}
    // become {0,0,177,71}.
    if (record->hasUpdate) UnionRect(&record->update, &record->update, &area);
    else record->update = area;
    record->hasUpdate = true;
    // Once requested, erasing stays due until the update is validated, even if later calls pass
    // FALSE.
    record->erase = record->erase || erase;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return FALSE;
    if (rect == nullptr) {
        record->hasUpdate = false;
        record->erase = false;
        return TRUE;
    }
    // A rectangle stands for the update region: it is emptied only when covered.
    RECT& update = record->update;
    // With {0,0,177,71} pending, validating {0,0,177,40} changes nothing, so the whole rectangle
    // is still painted.
    if (rect->left <= update.left && rect->top <= update.top && rect->right >= update.right &&
        rect->bottom >= update.bottom) {
        record->hasUpdate = false;
        record->erase = false;
    }
    return TRUE;
}

// Only reports: the update stays pending. With none pending the caller's rectangle is emptied. The
// erase argument is ignored.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return FALSE;
    if (rect != nullptr) *rect = record->hasUpdate ? record->update : RECT{};
    return record->hasUpdate;
}

BOOL UpdateWindow(HWND window) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record) return FALSE;
    // The message is sent without taking the user lock here, and the shared pointer keeps the
    // record alive meanwhile. The flag is not cleared here, so until the window is validated
    // another call sends WM_PAINT again.
    if (record->hasUpdate) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetRect(RECT* rect, INT left, INT top, INT right, INT bottom) {
    const QvexPlatformScope platformScope;
    if (rect == nullptr) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    const QvexPlatformScope platformScope;
    // The left and top edges belong to the rectangle, the right and bottom do not, so adjoining
    // rectangles never share a point.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IsRectEmpty(const RECT* rect) {
    const QvexPlatformScope platformScope;
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL OffsetRect(RECT* rect, INT dx, INT dy) {
    const QvexPlatformScope platformScope;
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Each edge moves outward, so the width grows by twice dx; negative amounts shrink the rectangle
// and can leave it empty.
BOOL InflateRect(RECT* rect, INT dx, INT dy) {
    const QvexPlatformScope platformScope;
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b) {
    const QvexPlatformScope platformScope;
    if (result == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty rectangle is ignored, since its coordinates would otherwise stretch the result. The
    // result may be one of the inputs, as in InvalidateRect: the new value is complete before it
    // is stored.
    if (IsRectEmpty(a)) *result = *b;
    else if (IsRectEmpty(b)) *result = *a;
    else *result = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(result);
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b) {
    const QvexPlatformScope platformScope;
    if (result == nullptr || a == nullptr || b == nullptr) return FALSE;
    *result = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
               std::min(a->bottom, b->bottom)};
    // Rectangles that only touch, such as {0,0,10,10} and {10,0,20,10}, count as disjoint, and the
    // result is zeroed.
    if (IsRectEmpty(result)) {
        *result = {};
        return FALSE;
    }
    return TRUE;
}
