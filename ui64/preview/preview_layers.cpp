// Composition and layer drawing: the layers of a picture are laid off screen, bottom
// first, each cut out by its key colour over the picture below, the themed tab pane
// or the plain background colour, and the finished composition is shown with one
// copy or stretch, so that a preview neither flickers nor is scaled more than once.

#include "ui64/preview/preview_layers.h"

#include "ui64/preview/preview.h"

#include <cstring>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/commctrl.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "platform/themes.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_colour.h"
#include "ui64/preview/preview_dib.h"

namespace {

constexpr DWORD kUnmaskedFlags = kPreviewOpaque | kPreviewUnderlayMode | kPreviewCombineAnd | kPreviewMergePaint;

INT Width(const RECT& r) { return r.right - r.left; }
INT Height(const RECT& r) { return r.bottom - r.top; }

// Moves drawing into the composition while one is being built, making it from the
// target's content on the first layer; the rectangle then starts at the origin.
void EnterComposition(PreviewState* state, HDC* dc, RECT* rect) {
    if (state == nullptr || !state->compositionActive) return;
    if (state->compositionDc == nullptr) {
        HDC composition = CreateCompatibleDC(*dc);
        HBITMAP bitmap = composition == nullptr ? nullptr : CreateCompatibleBitmap(*dc, Width(*rect), Height(*rect));
        if (bitmap == nullptr) {
            if (composition != nullptr) DeleteDC(composition);
            return;  // drawn straight into the target
        }
        state->displacedBitmap = SelectObject(composition, bitmap);
        state->compositionDc = composition;
        BitBlt(composition, 0, 0, Width(*rect), Height(*rect), *dc, rect->left, rect->top, SRCCOPY);
    }
    *dc = state->compositionDc;
    *rect = RECT{0, 0, Width(*rect), Height(*rect)};
}

// The key colour of a DIB of at most 8 bits: for 4 bits the colour of its first
// stored pixel (read from the loaded bitmap when the DIB is run-length coded), else
// the preview's key colour.
COLORREF KeyColour(const PreviewDib& dib, HDC bitmapDc) {
    if (dib.shape.bitCount != 4) return kPreviewKeyColour;
    if (dib.shape.compressed) return GetPixel(bitmapDc, 0, dib.shape.height - 1);
    const BYTE* entry = dib.palette + 4 * (dib.bits[0] >> 4);
    return RGB(entry[2], entry[1], entry[0]);
}

// A copy of the DIB's header and palette (freed with GlobalFree), each entry
// replaced by `inKey` when it equals `key` and by `outKey` otherwise.
BITMAPINFO* MaskPalette(const PreviewDib& dib, COLORREF key, COLORREF inKey, COLORREF outKey) {
    auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, dib.shape.headerBytes + dib.shape.paletteBytes));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, &dib.header, sizeof(dib.header));
    for (DWORD i = 0; i < dib.shape.paletteBytes / 4; ++i) {
        const BYTE* entry = dib.palette + 4 * i;
        COLORREF colour = RGB(entry[2], entry[1], entry[0]) == key ? inKey : outKey;
        BYTE* out = copy + dib.shape.headerBytes + 4 * i;
        out[0] = GetBValue(colour);
        out[1] = GetGValue(colour);
        out[2] = GetRValue(colour);
        out[3] = 0;
    }
    return reinterpret_cast<BITMAPINFO*>(copy);
}

// A copy of the DIB's header and palette with every entry colour-adjusted and
// stored in the process palette (freed with GlobalFree).
BITMAPINFO* AdjustedPalette(SettingsContext* ctx, const PreviewDib& dib, HDC bitmapDc, BOOL grey) {
    auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, dib.shape.headerBytes + dib.shape.paletteBytes));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, &dib.header, sizeof(dib.header));
    for (DWORD i = 0; i < dib.shape.paletteBytes / 4; ++i) {
        const BYTE* entry = dib.palette + 4 * i;
        COLORREF colour = AdjustPreviewColour(ctx, RGB(entry[2], entry[1], entry[0]), grey);
        BYTE* out = copy + dib.shape.headerBytes + 4 * i;
        out[0] = GetBValue(colour);
        out[1] = GetGValue(colour);
        out[2] = GetRValue(colour);
        out[3] = 0;
        GetPreviewPalette(bitmapDc, static_cast<INT>(i), colour);
    }
    return reinterpret_cast<BITMAPINFO*>(copy);
}

// Draws the whole DIB with the colours of `info` at (x, y) of `dc`; the rows drawn (0 when it could not be).
INT DrawDib(HDC dc, INT x, INT y, const PreviewDib& dib, const BITMAPINFO* info) {
    return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(dib.shape.width), static_cast<DWORD>(dib.shape.height), 0,
                             0, 0, static_cast<UINT>(dib.shape.height), dib.bits, info, DIB_RGB_COLORS);
}

// Gives `dc` back the palette it had before GetPreviewPalette and deletes the one made.
void RestorePalette(HDC dc, HPALETTE previous) {
    if (previous == nullptr) return;
    HPALETTE made = SelectPalette(dc, previous, FALSE);
    if (made != nullptr) DeleteObject(made);
}

// The packed DIB of `id`, checked; false when there is none the preview can use.
bool TakeDib(SettingsContext* ctx, UINT id, PreviewDib* dib, HGLOBAL* resource) {
    DWORD size = 0;
    *resource = FindPreviewBitmapResource(ctx, id, &size);
    if (*resource == nullptr) return false;
    const void* data = LockResource(*resource);
    return data != nullptr && ReadPreviewDib(data, size, dib);
}

void FreeDib(HGLOBAL resource) {
    if (resource != nullptr) FreeResource(resource);
}

// The theme library's calls, loaded by name for one layer.
struct ThemeCalls {
    HMODULE library = nullptr;
    HTHEME (*open)(HWND, LPCWSTR) = nullptr;
    HRESULT (*close)(HTHEME) = nullptr;
    HRESULT (*draw)(HTHEME, HDC, INT, INT, const RECT*, const RECT*) = nullptr;
    BOOL (*active)() = nullptr;
};

// Whether the page is shown as a dialog of its own rather than inside a sheet.
bool ShownAsOwnDialog(HWND pageWindow) { return (GetWindowLongW(pageWindow, GWL_STYLE) & WS_CHILD) == 0; }

// Draws the themed tab pane behind the control into `paneDc` when every condition of
// a themed background holds; false (nothing drawn) otherwise.
bool DrawThemedPane(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC paneDc, BOOL noTheme) {
    ThemeCalls calls;
    calls.library = LoadLibraryW(u"UxTheme.DLL");
    if (calls.library == nullptr) return false;
    bool drawn = false;
    calls.open = reinterpret_cast<decltype(calls.open)>(GetProcAddress(calls.library, "OpenThemeData"));
    calls.close = reinterpret_cast<decltype(calls.close)>(GetProcAddress(calls.library, "CloseThemeData"));
    calls.draw = reinterpret_cast<decltype(calls.draw)>(GetProcAddress(calls.library, "DrawThemeBackground"));
    calls.active = reinterpret_cast<decltype(calls.active)>(GetProcAddress(calls.library, "IsThemeActive"));
    HWND pageWindow = page == nullptr ? nullptr : page->window;
    HWND controlWindow =
        control == nullptr ? nullptr : reinterpret_cast<HWND>(GetControlSlot(control, kControlWindowOffset));
    if (calls.open != nullptr && calls.close != nullptr && calls.draw != nullptr && calls.active != nullptr &&
        pageWindow != nullptr && controlWindow != nullptr) {
        HTHEME theme = calls.open(pageWindow, u"Tab");
        if (theme != nullptr) {
            PreviewState* state = GetPreviewState(ctx);
            if (paneDc != nullptr && !ShownAsOwnDialog(pageWindow) && !noTheme && calls.active() == 1 &&
                GetCommonControlsVersion() >= 600 && state != nullptr &&
                GetSysColor(COLOR_BTNFACE) == state->background) {
                RECT pane, clip;
                GetClientRect(pageWindow, &pane);
                SendMessageW(pageWindow, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&pane));
                MapWindowPoints(pageWindow, controlWindow, reinterpret_cast<POINT*>(&pane), 2);
                GetClientRect(controlWindow, &clip);
                drawn = calls.draw(theme, paneDc, TABP_PANE, 0, &pane, &clip) >= 0;
            }
            calls.close(theme);
        }
    }
    FreeLibrary(calls.library);
    return drawn;
}

// Fills `rect` of `dc` with `colour`.
void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == nullptr) return;
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Lays the background under a masked layer into the work area: the target's picture
// (transparent layer), the themed pane or the background colour, leaving the layer's
// visible pixels black. `work` holds the mask (visible pixels white) at (x, y).
void LayBackground(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT& rect,
                   HDC work, INT x, INT y, const PreviewDib& dib, COLORREF key, DWORD flags, BOOL noTheme) {
    INT w = Width(rect), h = Height(rect);
    if (flags & kPreviewTransparent) {
        PatBlt(work, 0, 0, w, h, DSTINVERT);
        BitBlt(work, 0, 0, w, h, dc, rect.left, rect.top, SRCAND);
        return;
    }
    HDC pane = CreateCompatibleDC(dc);
    HBITMAP paneBitmap = pane == nullptr ? nullptr : CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ paneOld = paneBitmap == nullptr ? nullptr : SelectObject(pane, paneBitmap);
    bool themed = paneOld != nullptr && DrawThemedPane(ctx, page, control, pane, noTheme);
    if (themed) {
        PatBlt(work, 0, 0, w, h, DSTINVERT);
        BitBlt(work, 0, 0, w, h, pane, 0, 0, SRCAND);
    } else {
        PreviewState* state = GetPreviewState(ctx);
        COLORREF background = state == nullptr ? GetSysColor(COLOR_BTNFACE) : state->background;
        FillColour(work, RECT{0, 0, w, h}, background);
        if (BITMAPINFO* holes = MaskPalette(dib, key, background, 0)) {
            DrawDib(work, x, y, dib, holes);
            GlobalFree(holes);
        }
    }
    if (paneOld != nullptr) SelectObject(pane, paneOld);
    if (paneBitmap != nullptr) DeleteObject(paneBitmap);
    if (pane != nullptr) DeleteDC(pane);
}

// Whether the monochrome model is loaded: its pictures are adjusted to greys.
BOOL IsGreyModel(SettingsContext* ctx) { return GetFieldOptionValueById(ctx, kId_qdmMachineTypeColor) == 0; }

// A memory DC compatible with `dc` holding `bitmap`, with the bitmap's shape and
// the object it replaced; null (the bitmap deleted) when either step fails.
HDC SelectIntoMemoryDC(HDC dc, HBITMAP bitmap, HGDIOBJ* replaced, BITMAP* info) {
    HDC memoryDc = CreateCompatibleDC(dc);
    *replaced = memoryDc == nullptr ? nullptr : SelectObject(memoryDc, bitmap);
    if (*replaced == nullptr || GetObjectW(bitmap, sizeof(*info), info) == 0) {
        if (memoryDc != nullptr) DeleteDC(memoryDc);
        DeleteObject(bitmap);
        return nullptr;
    }
    return memoryDc;
}

// Undoes SelectIntoMemoryDC: the replaced object back, the DC and the bitmap deleted.
void ReleaseMemoryDC(HDC memoryDc, HGDIOBJ replaced, HBITMAP bitmap) {
    SelectObject(memoryDc, replaced);
    DeleteDC(memoryDc);
    DeleteObject(bitmap);
}

// A blank colour bitmap of the size of picture `id`'s DIB, for a base layer that
// its DIB covers whole; null when the DIB is not one the preview draws.
HBITMAP BlankForDib(SettingsContext* ctx, UINT id) {
    PreviewDib dib;
    HGLOBAL resource = nullptr;
    HBITMAP blank = nullptr;
    if (TakeDib(ctx, id, &dib, &resource) && dib.shape.bitCount <= 8)
        blank = CreateBitmap(dib.shape.width, dib.shape.height, 1, 32, nullptr);
    FreeDib(resource);
    return blank;
}

// Copies picture `id` as loaded into (0, 0) of `bitmapDc`: a base layer whose DIB
// could not be drawn shows the picture itself. False when it does not load.
bool CopyLoadedPicture(SettingsContext* ctx, UINT id, HDC bitmapDc, INT width, INT height) {
    HBITMAP loaded = LoadPreviewBitmap(ctx, id);
    if (loaded == nullptr) return false;
    HGDIOBJ old = nullptr;
    BITMAP info{};
    HDC loadedDc = SelectIntoMemoryDC(bitmapDc, loaded, &old, &info);
    if (loadedDc == nullptr) return false;
    BitBlt(bitmapDc, 0, 0, width, height, loadedDc, 0, 0, SRCCOPY);
    ReleaseMemoryDC(loadedDc, old, loaded);
    return true;
}

// Whether bitmaps made for `dc` hold colours (not one bit per pixel).
bool DrawsInColour(HDC dc) {
    HBITMAP probe = CreateCompatibleBitmap(dc, 1, 1);
    if (probe == nullptr) return false;
    BITMAP info{};
    bool colour = GetObjectW(probe, sizeof(info), &info) != 0 && info.bmBitsPixel >= 24;
    DeleteObject(probe);
    return colour;
}

// Lays the picture of `bitmapDc` (bw x bh) at (x, y) of the area `area` of `dc`, its
// pixels of colour `key` left out so that what `dc` shows stays there: a one-bit
// mask of the key pixels made from the picture, then the picture XOR-ed in, the
// mask's key pixels kept and the rest cleared, and the picture XOR-ed in again.
// Only the part of the picture inside the area is touched. False (nothing drawn)
// when the target is not a colour one or a step cannot be made.
bool LayKeyedPicture(HDC dc, const RECT& area, INT x, INT y, HDC bitmapDc, INT bw, INT bh, COLORREF key) {
    RECT picture{x, y, x + bw, y + bh}, inside{0, 0, Width(area), Height(area)}, shown;
    if (!IntersectRect(&shown, &picture, &inside)) return true;
    if (!DrawsInColour(dc)) return false;
    INT cw = Width(shown), ch = Height(shown), px = shown.left - x, py = shown.top - y;
    INT tx = area.left + shown.left, ty = area.top + shown.top;
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = maskDc == nullptr ? nullptr : CreateBitmap(cw, ch, 1, 1, nullptr);
    HGDIOBJ maskOld = mask == nullptr ? nullptr : SelectObject(maskDc, mask);
    if (maskOld != nullptr) {
        COLORREF pictureBack = SetBkColor(bitmapDc, key);
        BitBlt(maskDc, 0, 0, cw, ch, bitmapDc, px, py, SRCCOPY);
        SetBkColor(bitmapDc, pictureBack);
        COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
        BitBlt(dc, tx, ty, cw, ch, bitmapDc, px, py, SRCINVERT);
        BitBlt(dc, tx, ty, cw, ch, maskDc, 0, 0, SRCAND);
        BitBlt(dc, tx, ty, cw, ch, bitmapDc, px, py, SRCINVERT);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        SelectObject(maskDc, maskOld);
    }
    if (mask != nullptr) DeleteObject(mask);
    if (maskDc != nullptr) DeleteDC(maskDc);
    return maskOld != nullptr;
}

// A layer's picture as DrawPreviewBitmap loads it: the bitmap (null when it does not
// load), its resource id (0 for a file, a named bitmap or the overlay slot), and
// whether it came from a file or by name (drawn without palette work or masking) or
// is a blank that the base layer's DIB fills.
struct LayerSource {
    HBITMAP bitmap = nullptr;
    UINT id = 0;
    bool fileSource = false;
    bool blankBase = false;
};

// Loads the picture `source` names: the overlay slot (null; it is then centred in
// the area), a resource id, a file path or a bitmap name.
LayerSource LoadLayerSource(SettingsContext* ctx, PreviewState* state, LPCWSTR source, const RECT& area, INT* x,
                            INT* y, DWORD* flags) {
    LayerSource layer;
    const auto value = reinterpret_cast<ULONG_PTR>(source);
    if (value == 0) {
        layer.bitmap = state->overlaySlot;
        state->overlaySlot = nullptr;
        *x = area.right / 2;
        *y = area.bottom / 2;
        *flags |= kPreviewCentreX | kPreviewCentreY;
    } else if (value <= 0xFFFF) {
        layer.id = static_cast<UINT>(value);
        // A base picture its DIB covers whole is decoded once, by drawing the DIB.
        if ((*flags & kPreviewBaseLayer) && *x == 0 && *y == 0) layer.bitmap = BlankForDib(ctx, layer.id);
        layer.blankBase = layer.bitmap != nullptr;
        if (!layer.blankBase) layer.bitmap = LoadPreviewBitmap(ctx, layer.id);
    } else if (source[0] != 0 && source[1] == u':') {
        layer.bitmap = LoadBitmapFile(source, nullptr, nullptr);
        layer.fileSource = true;
    } else {
        // A named bitmap has no id for the range table, so its DIB cannot be found:
        // it is drawn as a file is, without palette work or masking.
        layer.bitmap = LoadNamedPreviewBitmap(ctx, source);
        layer.fileSource = true;
    }
    return layer;
}

// A loaded picture selected into its memory DC, with its size.
struct LaidPicture {
    HDC dc;
    INT width;
    INT height;
};

// The base layer: a file stretched over the area; a resource drawn through its
// DIB with the colour-adjusted palette (or, for a blank, as loaded) at the origin,
// where it sets the composition's size. Nothing is drawn when a blank can be had
// neither from its DIB nor as loaded.
void DrawBaseLayer(SettingsContext* ctx, PreviewState* state, HDC dc, const RECT& area, INT x, INT y,
                   const LaidPicture& picture, const LayerSource& layer, BOOL grey) {
    const INT bw = picture.width, bh = picture.height;
    if (layer.fileSource) {
        StretchBlt(dc, area.left, area.top, Width(area), Height(area), picture.dc, 0, 0, bw, bh, SRCCOPY);
        return;
    }
    PreviewDib dib;
    HGLOBAL resource = nullptr;
    HPALETTE bitmapPalette = nullptr;
    bool drawn = false;
    if (layer.id != 0 && TakeDib(ctx, layer.id, &dib, &resource) && dib.shape.bitCount <= 8) {
        if (BITMAPINFO* adjusted = AdjustedPalette(ctx, dib, picture.dc, grey)) {
            bitmapPalette = GetPreviewPalette(picture.dc, -1, 0);
            drawn = DrawDib(picture.dc, x, y, dib, adjusted) != 0;
            GlobalFree(adjusted);
        }
    }
    if (layer.blankBase && !drawn && !CopyLoadedPicture(ctx, layer.id, picture.dc, bw, bh)) {
        FreeDib(resource);
        RestorePalette(picture.dc, bitmapPalette);
        return;
    }
    HPALETTE targetPalette = GetPreviewPalette(dc, -1, 0);
    state->baseSizeSet = 1;
    state->baseWidth = bw;
    state->baseHeight = bh;
    BitBlt(dc, 0, 0, bw, bh, picture.dc, 0, 0, SRCCOPY);
    FreeDib(resource);
    RestorePalette(picture.dc, bitmapPalette);
    RestorePalette(dc, targetPalette);
}

// A keyed layer over the picture already there, laid straight onto it; false when
// it cannot be (an empty area, no usable DIB, a target without colours).
bool LayKeyedLayer(SettingsContext* ctx, HDC dc, const RECT& area, INT x, INT y, const LaidPicture& picture,
                   UINT id) {
    if (Width(area) <= 0 || Height(area) <= 0) return false;
    PreviewDib dib;
    HGLOBAL resource = nullptr;
    const bool laid = TakeDib(ctx, id, &dib, &resource) && dib.shape.bitCount <= 8 &&
                      LayKeyedPicture(dc, area, x, y, picture.dc, picture.width, picture.height,
                                      KeyColour(dib, picture.dc));
    FreeDib(resource);
    return laid;
}

// Draws the key mask of the DIB at (x, y) of `work`: the picture's visible pixels
// white, its key-colour pixels black. The key colour is read from the picture.
COLORREF DrawKeyMask(HDC work, INT x, INT y, const PreviewDib& dib, HDC pictureDc) {
    const COLORREF key = KeyColour(dib, pictureDc);
    if (BITMAPINFO* mask = MaskPalette(dib, key, 0, 0xFFFFFF)) {
        DrawDib(work, x, y, dib, mask);
        GlobalFree(mask);
    }
    return key;
}

// Combines the picture into the area off screen and copies the area back: over the
// area's own picture for an unmasked layer, else cut out by the key colour of DIB
// `id` over the background LayBackground lays; by the raster operation the flags
// choose.
void DrawMaskedLayer(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT& area,
                     INT x, INT y, const LaidPicture& picture, bool masked, UINT id, DWORD flags, BOOL noTheme) {
    const INT w = Width(area), h = Height(area), bw = picture.width, bh = picture.height;
    HDC work = CreateCompatibleDC(dc);
    HBITMAP workBitmap = work == nullptr || w <= 0 || h <= 0 ? nullptr : CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ workOld = workBitmap == nullptr ? nullptr : SelectObject(work, workBitmap);
    if (workOld != nullptr) {
        if (!masked) {
            BitBlt(work, 0, 0, w, h, dc, area.left, area.top, SRCCOPY);
        } else {
            PatBlt(work, 0, 0, w, h, BLACKNESS);
            PreviewDib dib;
            HGLOBAL resource = nullptr;
            if (TakeDib(ctx, id, &dib, &resource) && dib.shape.bitCount <= 8) {
                const COLORREF key = DrawKeyMask(work, x, y, dib, picture.dc);
                BitBlt(picture.dc, 0, 0, bw, bh, work, x, y, SRCAND);
                LayBackground(ctx, page, control, dc, area, work, x, y, dib, key, flags, noTheme);
            }
            FreeDib(resource);
        }
        DWORD rop = (flags & kPreviewOpaque)       ? SRCCOPY
                    : (flags & kPreviewCombineAnd) ? SRCAND
                    : (flags & kPreviewMergePaint) ? MERGEPAINT
                                                   : SRCPAINT;
        BitBlt(work, x, y, bw, bh, picture.dc, 0, 0, rop);
        BitBlt(dc, area.left, area.top, w, h, work, 0, 0, SRCCOPY);
        SelectObject(work, workOld);
    }
    if (workBitmap != nullptr) DeleteObject(workBitmap);
    if (work != nullptr) DeleteDC(work);
}

}  // namespace

void BeginPreviewComposition(SettingsContext* ctx) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr) return;
    state->compositionActive = 1;
    state->compositionDc = nullptr;
    state->displacedBitmap = nullptr;
    state->baseSizeSet = 0;
    state->baseWidth = 0;
    state->baseHeight = 0;
}

void EndPreviewComposition(SettingsContext* ctx, HWND window, const RECT* rect) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr || !state->compositionActive) return;
    state->compositionActive = 0;
    RECT target{};
    bool haveTarget = rect != nullptr ? (target = *rect, true) : (window != nullptr && GetClientRect(window, &target));
    HDC composition = state->compositionDc;
    if (composition != nullptr && haveTarget) {
        if (HDC dc = GetControlPaintDC(ctx, window)) {
            if (state->baseSizeSet)
                StretchBlt(dc, target.left, target.top, Width(target), Height(target), composition, 0, 0,
                           state->baseWidth, state->baseHeight, SRCCOPY);
            else
                BitBlt(dc, target.left, target.top, Width(target), Height(target), composition, 0, 0, SRCCOPY);
            ReleaseControlPaintDC(ctx, window, dc);
        }
    }
    state->baseSizeSet = 0;
    if (composition != nullptr) {
        HGDIOBJ bitmap = SelectObject(composition, state->displacedBitmap);
        if (bitmap != nullptr) DeleteObject(bitmap);
        DeleteDC(composition);
    }
    state->compositionDc = nullptr;
    state->displacedBitmap = nullptr;
}

BOOL DrawPreviewLayer(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HWND window,
                      const RECT* rect, UINT id, DWORD flags, BOOL external) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr) return FALSE;
    COLORREF background = state->background;
    RECT area{};
    if (window != nullptr) {
        if (!GetClientRect(window, &area)) return FALSE;
    } else {
        if (rect == nullptr) return FALSE;
        area = *rect;
        flags |= kPreviewCentreX | kPreviewCentreY;
    }
    INT x = 0, y = 0;
    const PreviewLayerRow* row = FindPreviewLayerRow(static_cast<WORD>(id));
    if (row != nullptr) {
        x += row->dx;
        y += row->dy;
        flags |= row->flags;
    }
    if (flags & kPreviewBaseLayer) {
        // The base layer's size: its DIB's header says it without decoding the picture.
        PreviewDib dib;
        HGLOBAL resource = nullptr;
        if (TakeDib(ctx, id, &dib, &resource) && dib.shape.bitCount <= 8) {
            area = RECT{0, 0, dib.shape.width, dib.shape.height};
        } else if (HBITMAP bitmap = LoadPreviewBitmap(ctx, id)) {
            BITMAP info{};
            if (GetObjectW(bitmap, sizeof(info), &info) != 0) area = RECT{0, 0, info.bmWidth, info.bmHeight};
            DeleteObject(bitmap);
        }
        FreeDib(resource);
    }
    if (flags & kPreviewRightOnAnchor) x += Width(area);
    if (flags & kPreviewCentreX) x += Width(area) / 2;
    if (flags & kPreviewCentreY) y += Height(area) / 2;
    if (flags & kPreviewBottomOnAnchor) y += Height(area);
    HDC dc = GetControlPaintDC(ctx, window);
    if (dc == nullptr) return FALSE;
    if (row != nullptr && row->kind == kPreviewLayerKindBackground) state->background = row->colour;
    if (row != nullptr && row->underlay != 0) {
        if (flags & kPreviewUnderlayMode) {
            DrawPreviewBitmap(ctx, page, control, dc, &area, x, y, MAKEINTRESOURCEW(row->underlay),
                              flags | kPreviewCombineAnd, external);
            flags |= kPreviewTransparent;
        } else {
            DrawPreviewBitmap(ctx, page, control, dc, &area, x, y, MAKEINTRESOURCEW(row->underlay),
                              flags | kPreviewMergePaint, external);
            flags |= kPreviewCombineAnd | kPreviewTransparent;
        }
    }
    if (state->colourAdjustedPending) {
        DrawColourAdjustedLayer(ctx, dc, &area, x, y, id, flags);
        state->colourAdjustedPending = 0;
    } else {
        DrawPreviewBitmap(ctx, page, control, dc, &area, x, y, MAKEINTRESOURCEW(id), flags, external);
    }
    ReleaseControlPaintDC(ctx, window, dc);
    state->background = background;
    return TRUE;
}

void DrawPreviewBitmap(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT* rect,
                       INT x, INT y, LPCWSTR source, DWORD flags, BOOL noTheme) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr || dc == nullptr || rect == nullptr) return;
    BOOL grey = IsGreyModel(ctx);
    RECT area = *rect;
    EnterComposition(state, &dc, &area);

    const LayerSource layer = LoadLayerSource(ctx, state, source, area, &x, &y, &flags);
    if (layer.bitmap == nullptr) return;
    HGDIOBJ bitmapOld = nullptr;
    BITMAP info{};
    HDC bitmapDc = SelectIntoMemoryDC(dc, layer.bitmap, &bitmapOld, &info);
    if (bitmapDc == nullptr) return;
    const LaidPicture picture{bitmapDc, info.bmWidth, info.bmHeight};

    if (flags & kPreviewBaseLayer) {
        DrawBaseLayer(ctx, state, dc, area, x, y, picture, layer, grey);
    } else {
        if (state->baseSizeSet) {
            area.right = state->baseWidth;
            area.bottom = state->baseHeight;
        }
        if (flags & kPreviewRightOnAnchor) x -= picture.width;
        if (flags & kPreviewCentreX) x -= picture.width / 2;
        if (flags & kPreviewBottomOnAnchor) y -= picture.height;
        if (flags & kPreviewCentreY) y -= picture.height / 2;
        const bool masked = !layer.fileSource && !(flags & kUnmaskedFlags);
        if (!(masked && (flags & kPreviewTransparent) && LayKeyedLayer(ctx, dc, area, x, y, picture, layer.id)))
            DrawMaskedLayer(ctx, page, control, dc, area, x, y, picture, masked, layer.id, flags, noTheme);
    }
    ReleaseMemoryDC(bitmapDc, bitmapOld, layer.bitmap);
}

void DrawColourAdjustedLayer(SettingsContext* ctx, HDC dc, const RECT* rect, INT x, INT y, UINT id, DWORD flags) {
    PreviewState* state = GetPreviewState(ctx);
    if (state == nullptr || dc == nullptr || rect == nullptr) return;
    RECT area = *rect;
    EnterComposition(state, &dc, &area);
    HBITMAP bitmap = LoadPreviewBitmap(ctx, id);
    if (bitmap == nullptr) return;
    if (flags == 0) {
        DeleteObject(bitmap);
        return;
    }
    HGDIOBJ bitmapOld = nullptr;
    BITMAP info{};
    HDC bitmapDc = SelectIntoMemoryDC(dc, bitmap, &bitmapOld, &info);
    if (bitmapDc == nullptr) return;
    INT bw = info.bmWidth, bh = info.bmHeight;
    state->baseSizeSet = 1;
    state->baseWidth = bw;
    state->baseHeight = bh;
    area.right = area.left + bw;
    area.bottom = area.top + bh;
    HDC work = CreateCompatibleDC(dc);
    HBITMAP workBitmap = work == nullptr ? nullptr : CreateCompatibleBitmap(dc, bw, bh);
    HGDIOBJ workOld = workBitmap == nullptr ? nullptr : SelectObject(work, workBitmap);
    if (workOld != nullptr) {
        PatBlt(work, 0, 0, bw, bh, BLACKNESS);
        PreviewDib dib;
        HGLOBAL resource = nullptr;
        HPALETTE bitmapPalette = nullptr;
        if (TakeDib(ctx, id, &dib, &resource) && dib.shape.bitCount <= 8) {
            const COLORREF key = DrawKeyMask(work, x, y, dib, bitmapDc);
            if (flags & kPreviewBaseLayer) {
                if (BITMAPINFO* adjusted = AdjustedPalette(ctx, dib, bitmapDc, IsGreyModel(ctx))) {
                    bitmapPalette = GetPreviewPalette(bitmapDc, -1, 0);
                    DrawDib(bitmapDc, x, y, dib, adjusted);
                    GlobalFree(adjusted);
                }
            }
            BitBlt(bitmapDc, 0, 0, bw, bh, work, x, y, SRCAND);
            LayBackground(ctx, nullptr, nullptr, dc, area, work, x, y, dib, key, kPreviewTransparent, FALSE);
        }
        HPALETTE targetPalette = GetPreviewPalette(dc, -1, 0);
        FreeDib(resource);
        BitBlt(work, x, y, bw, bh, bitmapDc, 0, 0, SRCPAINT);
        BitBlt(dc, area.left, area.top, bw, bh, work, 0, 0, SRCCOPY);
        RestorePalette(bitmapDc, bitmapPalette);
        RestorePalette(dc, targetPalette);
        SelectObject(work, workOld);
    }
    if (workBitmap != nullptr) DeleteObject(workBitmap);
    if (work != nullptr) DeleteDC(work);
    ReleaseMemoryDC(bitmapDc, bitmapOld, bitmap);
}

DWORD GetCommonControlsVersion() {
    HMODULE library = LoadLibraryW(u"comctl32.dll");
    if (library == nullptr) return 0;
    DWORD version = 0;
    using DllGetVersionProc = HRESULT (*)(DLLVERSIONINFO*);
    if (auto get = reinterpret_cast<DllGetVersionProc>(GetProcAddress(library, "DllGetVersion"))) {
        DLLVERSIONINFO info;
        std::memset(&info, 0, sizeof(info));
        info.cbSize = sizeof(info);
        if (get(&info) >= 0) version = info.dwMajorVersion * 100 + info.dwMinorVersion;
    }
    FreeLibrary(library);
    return version;
}

HDC GetControlPaintDC(SettingsContext* ctx, HWND window) {
    if (const PreviewState* state = GetPreviewState(ctx); state != nullptr && state->sharedPaintDc != nullptr)
        return state->sharedPaintDc;
    if (window == nullptr) return nullptr;
    HDC dc = GetDC(window);
    if (dc == nullptr) return nullptr;
    RECT client{};
    GetClientRect(window, &client);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    return dc;
}

void ReleaseControlPaintDC(SettingsContext* ctx, HWND window, HDC dc) {
    if (dc == nullptr) return;
    if (const PreviewState* state = GetPreviewState(ctx); state != nullptr && state->sharedPaintDc == dc) return;
    ReleaseDC(window, dc);
}
