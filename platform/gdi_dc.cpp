// Device contexts: each top-level window owns a 32-bit bitmap that its children
// draw into at their own positions, clipped to their client areas; memory contexts
// draw into the bitmap selected into them. Also BeginPaint/EndPaint, the saved
// states, clipping as rectangle lists and the default painting of DefWindowProcW.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/allocation_scope.h"
#include "platform/controls_paint.h"
#include "platform/gdi_internal.h"
#include "platform/user_script.h"
#include "platform/window_table.h"

namespace {

// Keyed by top-level window only: a child has no entry and draws into its ancestor's bitmap.
// Contexts share ownership of the bitmap, so one whose entry is erased or replaced lives on until
// the last context using it goes.
std::unordered_map<HWND, std::shared_ptr<GdiBitmap>> windowSurfaces;

// The top-level window of `window` (itself for a top-level one).
HWND TopLevelOf(HWND window) {
    // The lock is held over the whole climb so that no parent link changes between two steps. It
    // is recursive, so a caller may already hold it.
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    HWND top = window;
    // The climb stops at the first window without WS_CHILD, or at a handle with no record. An
    // unknown `window` therefore comes back unchanged.
    for (auto record = QvexFindWindow(window); record && (record->style & WS_CHILD); record = QvexFindWindow(record->parent))
        top = record->parent;
    return top;
}

// A context's state at its start: black pen, white brush, the system font.
DcState DefaultState() {
    DcState state;
    state.pen = GetStockObject(BLACK_PEN);
    state.brush = GetStockObject(WHITE_BRUSH);
    state.font = GetStockObject(SYSTEM_FONT);
    return state;
}

// Undoes one HoldState. Each DcState kept in a context, current or saved, owns one selection count
// on its pen, brush and font, and must give it back exactly once.
void ReleaseState(const DcState& state) {
    QvexGdiDeselect(state.pen);
    QvexGdiDeselect(state.brush);
    QvexGdiDeselect(state.font);
}

// Call this for every additional copy of a state that is kept; copying the struct alone only
// copies handles and leaves the counts as they were.
void HoldState(const DcState& state) {
    QvexGdiSelect(state.pen);
    QvexGdiSelect(state.brush);
    QvexGdiSelect(state.font);
}

// Builds a context on the shared surface of the window's top-level ancestor. `whole` picks the
// window rectangle with its frame instead of the client area. Nothing is selected until the
// surface is known to exist, so the early return has no counts to undo.
HDC NewWindowDc(HWND window, bool whole) {
    auto dc = std::make_shared<GdiDc>();
    dc->type = OBJ_DC;
    dc->kind = GdiDc::kWindow;
    dc->window = window;
    RECT clip;
    dc->surface = QvexWindowSurface(window, whole, &dc->origin, &clip);
    if (!dc->surface) return nullptr;
    dc->bounds = clip;
    dc->state = DefaultState();
    dc->state.clip = {clip};
    // An invisible area must be an empty list, not a list with one empty rectangle, because
    // RegionKind judges by the number of entries.
    if (IsRectEmpty(&clip)) dc->state.clip.clear();
    HoldState(dc->state);
    return QvexGdiAdd(dc);
}

// Returns the counts of the current state and of each state still on the saved stack, so a caller
// may free a context without matching its SaveDC calls. The surface itself is only let go through
// the shared pointer.
void FreeDc(HDC handle, const std::shared_ptr<GdiDc>& dc) {
    ReleaseState(dc->state);
    for (const DcState& state : dc->saved) ReleaseState(state);
    if (dc->bitmap) QvexGdiDeselect(dc->bitmap);
    QvexGdiForget(handle);
}

// Clip lists are kept in surface coordinates, while callers pass coordinates relative to the
// context. With an origin of (10, 30), the rectangle 0, 0, 20, 20 becomes 10, 30, 30, 50.
RECT ToSurface(const GdiDc& dc, INT left, INT top, INT right, INT bottom) {
    return {left + dc.origin.x, top + dc.origin.y, right + dc.origin.x, bottom + dc.origin.y};
}

INT RegionKind(const ClipRects& clip) {
    if (clip.empty()) return NULLREGION;
    return clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// Finds or makes the bitmap of the top-level window, then works out where `window` lies on it.
// `origin` receives the window's corner before any cutting, so it may lie outside `clip`; `clip`
// receives the part that may be drawn, empty when nothing is left. Null stands for the desktop,
// and an unknown window gives a null result with both outputs untouched.
std::shared_ptr<GdiBitmap> QvexWindowSurface(HWND window, bool whole, POINT* origin, RECT* clip) {
    const QvexPlatformScope platformScope;
    HWND desktop = GetDesktopWindow();
    if (window == nullptr) window = desktop;
    if (!QvexCheckWindow(window)) return nullptr;
    HWND top = TopLevelOf(window);
    RECT topRect;
    GetWindowRect(top, &topRect);
    // A window of zero width or height still gets a bitmap of at least one pixel each way.
    INT width = std::max<INT>(topRect.right - topRect.left, 1), height = std::max<INT>(topRect.bottom - topRect.top, 1);
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    // The bitmaps of destroyed windows go, so that dialogs opened again and again
    // do not pile them up.
    std::erase_if(windowSurfaces, [](const auto& entry) { return !IsWindow(entry.first); });
    // This is a reference into the map, so assigning to it below replaces the stored entry. A
    // first request creates an empty entry, which the next test fills.
    std::shared_ptr<GdiBitmap>& surface = windowSurfaces[top];
    if (!surface || surface->width != width || surface->height != height) {
        // A resized window keeps what it showed where the old and new sizes meet.
        auto fresh = QvexNewBitmap(width, height, 32);
        if (surface) {
            // Both bitmaps are 32-bit, so the smaller row count and the smaller stride bound the
            // copy on both sides. Going from 100x50 to 80x60 copies 50 rows, each cut to the
            // narrower stride.
            INT rows = std::min(surface->height, fresh->height), bytes = std::min(surface->stride, fresh->stride);
            for (INT y = 0; y < rows; ++y)
                std::memcpy(fresh->bits + static_cast<size_t>(y) * fresh->stride,
                            surface->bits + static_cast<size_t>(y) * surface->stride, bytes);
        }
        // Contexts made before the resize keep drawing into the old bitmap through their own
        // pointer; only contexts made afterwards get the new one.
        surface = fresh;
    }
    RECT area;
    if (whole) {
        GetWindowRect(window, &area);
    } else {
        GetClientRect(window, &area);
        // The client rectangle starts at 0, 0, so it is moved to its screen position first. Both
        // branches then hold screen coordinates, and subtracting the top-level corner gives
        // surface ones: a client area at (110, 80) in a window at (100, 50) has the origin (10,
        // 30).
        POINT at = QvexClientOrigin(window);
        OffsetRect(&area, at.x, at.y);
    }
    *origin = {area.left - topRect.left, area.top - topRect.top};
    OffsetRect(&area, -topRect.left, -topRect.top);
    // Each ancestor's client area cuts what a child may touch.
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    // A top-level window skips the loop. For a child, the loop ends after the first ancestor that
    // is not itself a child, whose client area still cuts.
    for (HWND parent = (record->style & WS_CHILD) ? record->parent : nullptr; parent != nullptr;) {
        RECT parentClient;
        GetClientRect(parent, &parentClient);
        POINT at = QvexClientOrigin(parent);
        OffsetRect(&parentClient, at.x - topRect.left, at.y - topRect.top);
        IntersectRect(&area, &area, &parentClient);
        auto parentRecord = QvexFindWindow(parent);
        parent = parentRecord && (parentRecord->style & WS_CHILD) ? parentRecord->parent : nullptr;
    }
    RECT all{0, 0, width, height};
    // The last cut, against the bitmap itself, keeps every later clip rectangle inside the pixel
    // rows.
    IntersectRect(clip, &area, &all);
    return surface;
}

void QvexResetGdiContexts() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    windowSurfaces.clear();
}

void QvexResetGdi() {
    const QvexPlatformScope platformScope;
    QvexResetGdiContexts();
    QvexResetGdiObjects();
}

// Cuts each rectangle on its own and drops those that do not meet `rect`. Rectangles that did not
// overlap before do not overlap afterwards, and an empty list stays empty.
void QvexClipIntersect(ClipRects* clip, const RECT& rect) {
    const QvexPlatformScope platformScope;
    ClipRects result;
    for (const RECT& each : *clip) {
        RECT cut;
        if (IntersectRect(&cut, &each, &rect)) result.push_back(cut);
    }
    *clip = result;
}

// Replaces each rectangle that meets `rect` by what is left around the cut. Taking 3, 3, 6, 6 out
// of 0, 0, 10, 10 leaves 0, 0, 10, 3 above, 0, 6, 10, 10 below, 0, 3, 3, 6 on the left and 6, 3,
// 10, 6 on the right.
void QvexClipExclude(ClipRects* clip, const RECT& rect) {
    const QvexPlatformScope platformScope;
    ClipRects result;
    for (const RECT& each : *clip) {
        RECT cut;
        if (!IntersectRect(&cut, &each, &rect)) {
            result.push_back(each);
            continue;
        }
        // Up to four pieces around the cut: above, below, left and right of it.
        if (each.top < cut.top) result.push_back({each.left, each.top, each.right, cut.top});
        if (cut.bottom < each.bottom) result.push_back({each.left, cut.bottom, each.right, each.bottom});
        // The side pieces span only the rows of the cut, since the pieces above and below already
        // take the full width; this keeps the list free of overlaps.
        if (each.left < cut.left) result.push_back({each.left, cut.top, cut.left, cut.bottom});
        if (cut.right < each.right) result.push_back({cut.right, cut.top, each.right, cut.bottom});
    }
    *clip = result;
}

// Takes surface coordinates, with the origin already added. PtInRect leaves out the right and
// bottom edges, so abutting pieces never both claim a pixel.
bool QvexDcInClip(const GdiDc& dc, INT sx, INT sy) {
    const QvexPlatformScope platformScope;
    POINT point{sx, sy};
    for (const RECT& each : dc.state.clip) {
        if (PtInRect(&each, point)) return true;
    }
    return false;
}

HDC GetDC(HWND window) {
    const QvexPlatformScope platformScope;
    return NewWindowDc(window == nullptr ? GetDesktopWindow() : window, false);
}

HDC GetWindowDC(HWND window) {
    const QvexPlatformScope platformScope;
    return NewWindowDc(window == nullptr ? GetDesktopWindow() : window, true);
}

// The window argument plays no part; the handle alone decides. Memory contexts are refused with 0
// and have to go through DeleteDC.
INT ReleaseDC(HWND, HDC handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || dc->kind != GdiDc::kWindow) return 0;
    FreeDc(handle, dc);
    return 1;
}

HWND WindowFromDC(HDC handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    return dc ? dc->window : nullptr;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record || paint == nullptr) return nullptr;
    RECT update{};
    bool erase;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // Without a pending update the rectangle stays empty, which empties the clip below, so the
        // caller gets a valid context that draws nothing.
        if (record->hasUpdate) update = record->update;
        erase = record->hasUpdate && record->erase;
    }
    // The window is valid from here on, so that what the erase and paint do to
    // other windows is not lost and WM_PAINT stops coming.
    ValidateRect(window, nullptr);
    HDC handle = GetDC(window);
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
        QvexClipIntersect(&dc->state.clip, ToSurface(*dc, update.left, update.top, update.right, update.bottom));
        // A fresh window context has at most one clip rectangle, and intersecting cannot add any,
        // so the front one is the whole clip.
        dc->bounds = dc->state.clip.empty() ? RECT{} : dc->state.clip.front();
    }
    *paint = {};
    paint->hdc = handle;
    paint->rcPaint = update;
    // Sent after the clip is cut, so the erase touches only the update area, and outside the GDI
    // lock taken above. A nonzero answer means the background was erased, hence the negation:
    // fErase stays set only when the handler did not erase.
    paint->fErase = erase ? !SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(handle), 0) : FALSE;
    return handle;
}

// Only the context is given back here; the window was already made valid in BeginPaint, so an
// invalidation made during painting survives.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    const QvexPlatformScope platformScope;
    if (paint == nullptr) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    const QvexPlatformScope platformScope;
    auto dc = std::make_shared<GdiDc>();
    dc->type = OBJ_MEMDC;
    dc->kind = GdiDc::kMemory;
    dc->bitmap = GetStockObject(kDefaultBitmap);
    dc->surface = QvexGdiFindAs<GdiBitmap>(dc->bitmap);
    // Until a real bitmap is selected, the context can draw on a single pixel only. SelectObject
    // widens both the bounds and the clip.
    dc->bounds = {0, 0, 1, 1};
    dc->state = DefaultState();
    dc->state.clip = {dc->bounds};
    HoldState(dc->state);
    return QvexGdiAdd(dc);
}

// Unlike ReleaseDC, this takes window contexts as well as memory ones.
BOOL DeleteDC(HDC handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeDc(handle, dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    std::shared_ptr<GdiObject> object = QvexGdiFind(objectHandle);
    if (!dc || !object || object->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    // Pens, brushes and fonts only fill a slot and share the swap after the switch. A bitmap also
    // changes the surface, bounds and clip, so its case finishes the work and returns by itself.
    switch (object->type) {
    case OBJ_PEN: slot = &dc->state.pen; break;
    case OBJ_BRUSH: slot = &dc->state.brush; break;
    case OBJ_FONT: slot = &dc->state.font; break;
    case OBJ_BITMAP: {
        // Only a memory context takes a bitmap, and a bitmap sits in one context at a time.
        if (dc->kind != GdiDc::kMemory || (object->selections > 0 && objectHandle != dc->bitmap && !object->stock))
            return nullptr;
        HGDIOBJ previous = dc->bitmap;
        // The new bitmap is counted before the old one is let go, so that selecting the same one
        // again does not bring its count down in between.
        QvexGdiSelect(objectHandle);
        QvexGdiDeselect(previous);
        dc->bitmap = objectHandle;
        dc->surface = std::static_pointer_cast<GdiBitmap>(object);
        dc->bounds = {0, 0, dc->surface->width, dc->surface->height};
        // The clip starts afresh with the new bitmap, so clipping set earlier is lost: a 64x32
        // bitmap gives the one rectangle 0, 0, 64, 32.
        dc->state.clip = {dc->bounds};
        return previous;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    HGDIOBJ previous = *slot;
    QvexGdiSelect(objectHandle);
    *slot = objectHandle;
    QvexGdiDeselect(previous);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

INT SaveDC(HDC handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return 0;
    // The copy on the stack needs counts of its own, because later SelectObject calls release
    // those of the current state.
    HoldState(dc->state);
    dc->saved.push_back(dc->state);
    // The depth after the push is the level RestoreDC accepts, so the first save answers 1 and 0
    // is left to mean failure.
    return static_cast<INT>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, INT level) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    INT depth = static_cast<INT>(dc->saved.size());
    // Negative levels count back from the newest save: at depth 3, -1 gives 3 and -2 gives 2,
    // while a positive level is used as it is. Level 0 turns into target 0 and is refused below.
    INT target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) return FALSE;
    // Saves newer than the target are discarded for good, and their counts with them.
    while (static_cast<INT>(dc->saved.size()) > target) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    ReleaseState(dc->state);
    // The saved state's counts pass to the current state along with the handles, so there is
    // neither a HoldState nor a ReleaseState for this copy.
    dc->state = dc->saved.back();
    dc->saved.pop_back();
    return TRUE;
}

namespace {

// Cuts the context's clip with `change` applied to a logical rectangle; the region kind.
INT ChangeClip(HDC handle, INT left, INT top, INT right, INT bottom, void (*change)(ClipRects*, const RECT&)) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return ERROR;
    // `change` edits the list in place, and its result stays until the state is restored or, in a
    // memory context, another bitmap is selected.
    change(&dc->state.clip, ToSurface(*dc, left, top, right, bottom));
    return RegionKind(dc->state.clip);
}

}  // namespace

INT IntersectClipRect(HDC handle, INT left, INT top, INT right, INT bottom) {
    const QvexPlatformScope platformScope;
    return ChangeClip(handle, left, top, right, bottom, QvexClipIntersect);
}

INT ExcludeClipRect(HDC handle, INT left, INT top, INT right, INT bottom) {
    const QvexPlatformScope platformScope;
    return ChangeClip(handle, left, top, right, bottom, QvexClipExclude);
}

INT GetClipBox(HDC handle, RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr) return ERROR;
    RECT box{};
    // UnionRect ignores an empty rectangle, so starting from zeros does not pull the box towards
    // 0, 0.
    for (const RECT& each : dc->state.clip) UnionRect(&box, &box, &each);
    // The box goes back to the context's own coordinates, the reverse of ToSurface. With an empty
    // clip it stays all zeros instead of being shifted to a negative corner.
    if (!dc->state.clip.empty()) OffsetRect(&box, -dc->origin.x, -dc->origin.y);
    *rect = box;
    return RegionKind(dc->state.clip);
}

INT GetDeviceCaps(HDC handle, INT index) {
    const QvexPlatformScope platformScope;
    if (!QvexFindDc(handle)) return 0;
    INT width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dots per inch: 25.4 / 96 is written as 254 / 960 to stay in integers,
    // multiplying first. A width of 1920 gives 508.
    case HORZSIZE: return width * 254 / 960;
    case VERTSIZE: return height * 254 / 960;
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: return QvexPaletteDisplay() ? 8 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return QvexPaletteDisplay() ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | (QvexPaletteDisplay() ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return QvexPaletteDisplay() ? 256 : 0;
    case NUMRESERVED: return QvexPaletteDisplay() ? 20 : 0;
    case COLORRES: return QvexPaletteDisplay() ? 18 : 24;
    default: return 0;
    }
}

// --- Default painting of DefWindowProcW ---------------------------------------

LRESULT QvexDefaultPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    const QvexPlatformScope platformScope;
    switch (message) {
    case WM_NCPAINT: {
        // The frame of a child window with a border or a client edge; a top-level
        // window's frame and caption are drawn when it is rendered.
        std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
        if (!record || !(record->style & WS_CHILD)) return 0;
        RECT whole, client;
        GetWindowRect(window, &whole);
        OffsetRect(&whole, -whole.left, -whole.top);
        GetClientRect(window, &client);
        // `whole` was moved to 0, 0, so its right and bottom are sizes like the client's. Equal
        // sizes mean there is no room for a frame, and drawing one would cover client pixels.
        if (client.right == whole.right && client.bottom == whole.bottom) return 0;
        HDC dc = GetWindowDC(window);
        if (record->exStyle & WS_EX_CLIENTEDGE) {
            FrameRect(dc, &whole, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&whole, -1, -1);
            FrameRect(dc, &whole, GetSysColorBrush(COLOR_3DDKSHADOW));
        } else {
            FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case WM_PAINT: {
        if (QvexPaintStandardControl(window)) return 0;
        PAINTSTRUCT paint;
        // If no context can be had, the window is still made valid, or WM_PAINT would keep coming.
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        else ValidateRect(window, nullptr);
        return 0;
    }
    case WM_ERASEBKGND: {
        std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
        HBRUSH background = record && record->windowClass ? record->windowClass->background : nullptr;
        // Answering 0 without a class brush tells BeginPaint that nothing was erased, and it then
        // reports fErase to the painter.
        if (background == nullptr) return 0;
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, background);
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORSCROLLBAR: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    // Any message not listed above lands here and has its wParam used as a context, so callers
    // should pass only messages that carry one. The background colour matches the returned brush,
    // so text cells blend into the filled area.
    default: {  // the buttons, statics and dialogs
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    }
}
