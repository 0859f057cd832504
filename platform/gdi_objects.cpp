// Drawing objects: the handle table of pens, brushes, fonts, bitmaps and contexts,
// the stock objects, selection into contexts with the Windows rules for deleting
// selected and stock objects, GetObjectW, and the pixel values of each bitmap format.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"
#include "platform/gdi_internal.h"

namespace {

// Keeps each drawing object as a shared record in one table and gives callers only a handle, which
// later calls look up again. Creation calls check their arguments, build a record and enter it
// through QvexGdiAdd. Selecting and deselecting move a counter in the record, and DeleteObject
// reads that counter to choose between freeing, deferring and refusing. The tables are shared
// state under QvexGdiLock, which is recursive so that a call holding it can enter another that
// takes it. The pixel functions convert between raw values and colours by the bitmap's depth and
// colour table.
std::unordered_map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
// Raised by 4 before use, so the first handle is 0x7E000004. QvexResetGdiObjects leaves the
// counter alone, so a handle kept from before a reset does not name the next new object.
ULONG_PTR nextHandle = 0x7E000000;
// Maps a stock index to its handle; the record itself sits in `objects`, so the two are cleared
// together.
std::unordered_map<INT, HGDIOBJ> stockObjects;
// Keyed by the handle's numeric value. These brushes are not entered in `objects`, so selecting or
// deselecting one counts nothing.
std::unordered_map<ULONG_PTR, std::shared_ptr<GdiObject>> colourBrushes;

constexpr INT kColourCount = COLOR_INFOBK + 1;

// The record belongs to no table until a caller adds it. The mask drops the top byte of a
// COLORREF: 0x02123456 is kept as 0x123456.
std::shared_ptr<GdiBrush> SolidBrush(COLORREF color) {
    auto brush = std::make_shared<GdiBrush>();
    brush->type = OBJ_BRUSH;
    brush->color = color & 0xFFFFFF;
    return brush;
}

// A width of 0 or less becomes 1, so a pen record made here is at least one unit wide.
std::shared_ptr<GdiPen> Pen(INT style, INT width, COLORREF color) {
    auto pen = std::make_shared<GdiPen>();
    pen->type = OBJ_PEN;
    pen->style = style;
    pen->width = std::max(width, 1);
    pen->color = color & 0xFFFFFF;
    return pen;
}

std::shared_ptr<GdiObject> MakeStock(INT index) {
    switch (index) {
    case WHITE_BRUSH: return SolidBrush(0xFFFFFF);
    case LTGRAY_BRUSH: return SolidBrush(0xC0C0C0);
    case GRAY_BRUSH: return SolidBrush(0x808080);
    case DKGRAY_BRUSH: return SolidBrush(0x404040);
    case BLACK_BRUSH: return SolidBrush(0);
    case NULL_BRUSH: {
        auto brush = SolidBrush(0);
        // The style, not the colour, marks a brush that paints nothing: QvexBrushColor tests for
        // BS_NULL and ignores the 0 stored with it.
        brush->style = BS_NULL;
        return brush;
    }
    case WHITE_PEN: return Pen(PS_SOLID, 1, 0xFFFFFF);
    case BLACK_PEN: return Pen(PS_SOLID, 1, 0);
    case NULL_PEN: return Pen(PS_NULL, 1, 0);
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
    case ANSI_VAR_FONT: return QvexMakeStockFont(index);
    case DEFAULT_PALETTE: return QvexMakeDefaultPalette();
    case kDefaultBitmap: {
        auto bitmap = QvexNewBitmap(1, 1, 1);
        // CreateCompatibleBitmap reads this flag from the context's surface, so a context drawing
        // on this bitmap yields one-bit bitmaps.
        bitmap->monoDevice = true;
        return bitmap;
    }
    default: return nullptr;
    }
}

// Frees an object that is deleted and no longer selected anywhere.
void Drop(HGDIOBJ handle) {
    // This releases only the table's reference; a caller still holding the shared pointer keeps
    // the record alive until it lets go.
    objects.erase(handle);
}

}  // namespace

std::recursive_mutex& QvexGdiLock() {
    const QvexPlatformScope platformScope;
    // Built on the first call, so the lock is ready even for code that runs during static
    // initialisation.
    static std::recursive_mutex lock;
    return lock;
}

HGDIOBJ QvexGdiAdd(std::shared_ptr<GdiObject> object) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    nextHandle += 4;
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(nextHandle);
    objects[handle] = std::move(object);
    return handle;
}

// Looks in the table first, then tries the value as a colour index plus one, then compares it with
// the system-colour brushes. Null is refused up front, so colour index 0 has to arrive as 1.
std::shared_ptr<GdiObject> QvexGdiFind(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    if (handle == nullptr) return nullptr;
    auto found = objects.find(handle);
    if (found != objects.end()) return found->second;
    // A class background given as a colour index plus one, or a system-colour brush.
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
    INT index = -1;
    // Value 1 gives index 0 and value 6 gives index 5; a value above kColourCount leaves index at
    // -1 for the search below.
    if (value >= 1 && value <= static_cast<ULONG_PTR>(kColourCount)) index = static_cast<INT>(value - 1);
    // The test on index skips the loop when the value was already a colour index, and ends it at
    // the first match.
    for (INT i = 0; index < 0 && i < kColourCount; ++i) {
        if (GetSysColorBrush(i) == handle) index = i;
    }
    if (index < 0) return nullptr;
    // Indexing creates an empty entry on first use, filled just below. The system colour is read
    // only then, and the brush keeps it until QvexResetGdiObjects clears the table.
    auto& brush = colourBrushes[value];
    if (!brush) {
        brush = SolidBrush(GetSysColor(index));
        // Marked stock so that DeleteObject reports success and leaves the brush in place.
        brush->stock = true;
    }
    return brush;
}

// Erases without looking at the stock flag or the selection count, unlike DeleteObject, so the
// caller must have settled both.
void QvexGdiForget(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    objects.erase(handle);
}

// Null also results when the handle names an object of another kind, because the cast checks the
// record's real type.
std::shared_ptr<GdiDc> QvexFindDc(HDC dc) {
    const QvexPlatformScope platformScope;
    return QvexGdiFindAs<GdiDc>(dc);
}

void QvexGdiSelect(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    auto found = objects.find(handle);
    if (found != objects.end()) ++found->second->selections;
}

void QvexGdiDeselect(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    auto found = objects.find(handle);
    if (found == objects.end()) return;
    // The test keeps the count from going below zero when a deselect has no matching select.
    if (found->second->selections > 0) --found->second->selections;
    // The last deselect completes a deferred deletion. A pen held by two contexts and then deleted
    // goes from 2 to 1 and stays, then from 1 to 0 and is dropped.
    if (found->second->selections == 0 && found->second->deletePending) Drop(handle);
}

std::shared_ptr<GdiBitmap> QvexNewBitmap(INT width, INT height, INT bitsPerPixel) {
    const QvexPlatformScope platformScope;
    auto bitmap = std::make_shared<GdiBitmap>();
    bitmap->type = OBJ_BITMAP;
    // Sizes of 0 or less become 1, so the storage is not empty for a supported depth.
    bitmap->width = std::max(width, 1);
    bitmap->height = std::max(height, 1);
    bitmap->bitsPerPixel = bitsPerPixel;
    // Rows are padded to whole 32-bit units. Ten pixels at 24 bits are 240 bits; (240 + 31) / 32
    // is 8 units, so the stride is 32 bytes.
    bitmap->stride = ((bitmap->width * bitsPerPixel + 31) / 32) * 4;
    bitmap->storage.assign(static_cast<size_t>(bitmap->stride) * bitmap->height, 0);
    // Points into the record's own storage, so the vector must not be resized afterwards, and a
    // copied record would still point at the first one's bytes.
    bitmap->bits = bitmap->storage.data();
    return bitmap;
}

// Handles given out earlier become unknown, while records still held through shared pointers live
// on until released.
void QvexResetGdiObjects() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    objects.clear();
    stockObjects.clear();
    colourBrushes.clear();
}

size_t QvexGdiObjectCount() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    size_t count = 0;
    // Adds 1 for each entry that is not stock. Contexts and objects awaiting deletion count too;
    // the brushes in colourBrushes do not.
    for (const auto& entry : objects) count += !entry.second->stock;
    return count;
}

// --- Pixels of the bitmap formats ---------------------------------------------

namespace {

// Pixels hold red in the high byte and a COLORREF holds it in the low one, so the pixel 0x112233
// becomes the COLORREF 0x332211.
COLORREF FromRgb(ULONG rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

}  // namespace

ULONG QvexBitmapRaw(const GdiBitmap& bitmap, INT x, INT y) {
    const QvexPlatformScope platformScope;
    return QvexRowPixel(QvexBitmapRow(bitmap, y), QvexBitmapDepth(bitmap), x);
}

void QvexBitmapWriteRaw(GdiBitmap* bitmap, INT x, INT y, ULONG value) {
    const QvexPlatformScope platformScope;
    // Points outside the bitmap are dropped here, whereas QvexBitmapRaw makes no such check and
    // relies on its caller.
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return;
    QvexWriteRow(QvexBitmapRow(*bitmap, y), QvexBitmapDepth(*bitmap), x, 1, &value);
}

COLORREF QvexBitmapColor(const GdiBitmap& bitmap, INT x, INT y) {
    const QvexPlatformScope platformScope;
    return QvexBitmapColorOf(bitmap, QvexBitmapRaw(bitmap, x, y));
}

COLORREF QvexBitmapColorOf(const GdiBitmap& bitmap, ULONG raw) {
    const QvexPlatformScope platformScope;
    // The mask removes the top byte of a 32-bit pixel, which plays no part in the colour.
    if (bitmap.bitsPerPixel >= 24) return FromRgb(raw & 0xFFFFFF);
    // A table may be shorter than the depth allows. With 16 entries in an 8-bit bitmap, raw value
    // 200 falls past this test and ends as black.
    if (raw < bitmap.colors.size()) {
        const RGBQUAD& entry = bitmap.colors[raw];
        return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }
    // Reached for one-bit bitmaps without a matching table entry, such as device bitmaps: a set
    // bit is white and a clear one black.
    if (bitmap.bitsPerPixel == 1) return raw ? 0xFFFFFF : 0;
    return 0;
}

ULONG QvexBitmapValueOf(const GdiBitmap& bitmap, COLORREF color) {
    const QvexPlatformScope platformScope;
    if (bitmap.bitsPerPixel >= 24)
        return (static_cast<ULONG>(GetRValue(color)) << 16) | (static_cast<ULONG>(GetGValue(color)) << 8) | GetBValue(color);
    if (bitmap.colors.empty()) {
        // A monochrome device bitmap: white is 1, every other colour 0.
        return (color & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    }
    ULONG best = 0;
    // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // always taken as a starting point.
    LONG bestDistance = 0x7FFFFFFF;
    for (size_t i = 0; i < bitmap.colors.size(); ++i) {
        const RGBQUAD& entry = bitmap.colors[i];
        LONG dr = entry.rgbRed - GetRValue(color), dg = entry.rgbGreen - GetGValue(color),
             db = entry.rgbBlue - GetBValue(color);
        LONG distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie. With a table of black and white,
        // grey 0x808080 is 49152 from black and 48387 from white, so index 1 wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<ULONG>(i);
        }
    }
    return best;
}

// --- Object calls -----------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
    const QvexPlatformScope platformScope;
    return QvexGdiAdd(SolidBrush(color));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    const QvexPlatformScope platformScope;
    // Only solid and null brushes are made; a hatch or pattern style is refused, and lbHatch is
    // not read.
    if (brush == nullptr || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto made = SolidBrush(brush->lbColor);
    made->style = brush->lbStyle;
    return QvexGdiAdd(made);
}

HPEN CreatePen(INT style, INT width, COLORREF color) {
    const QvexPlatformScope platformScope;
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return QvexGdiAdd(Pen(style, width, color));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    const QvexPlatformScope platformScope;
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto made = std::make_shared<GdiFont>();
    made->type = OBJ_FONT;
    made->font = *font;
    // The caller may have filled the whole name array, so the last character is forced to zero to
    // end the string.
    made->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return QvexGdiAdd(made);
}

HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const QvexPlatformScope platformScope;
    // The width is widened to 64 bits before multiplying, so the product cannot wrap and slip
    // under the limit. 8192 x 8192 is exactly 0x4000000 and still passes.
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) ||
        static_cast<LONGLONG>(width) * height > 0x4000000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = QvexNewBitmap(width, height, static_cast<INT>(bitsPerPixel));
    bitmap->monoDevice = bitsPerPixel == 1;
    if (bits != nullptr) {
        // Device bitmaps take rows aligned to WORDs.
        INT rowBytes = ((width * static_cast<INT>(bitsPerPixel) + 15) / 16) * 2;
        // Rows are copied one at a time because the two layouts pad differently. Ten one-bit
        // pixels take 2 bytes in the caller's rows but 4 here, and the extra bytes stay zero.
        for (INT y = 0; y < height; ++y)
            std::memcpy(bitmap->bits + static_cast<size_t>(y) * bitmap->stride,
                        static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * rowBytes, std::min(rowBytes, bitmap->stride));
    }
    return QvexGdiAdd(bitmap);
}

HBITMAP CreateCompatibleBitmap(HDC dc, INT width, INT height) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> context = QvexFindDc(dc);
    // A width or height of 0 is accepted here and becomes 1 in QvexNewBitmap; negative sizes are
    // refused.
    if (!context || width < 0 || height < 0 || static_cast<LONGLONG>(width) * height > 0x4000000) {
        SetLastError(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A context without a surface counts as a colour one and gives a 32-bit bitmap.
    bool mono = context->surface && context->surface->monoDevice;
    auto bitmap = QvexNewBitmap(width, height, mono ? 1 : 32);
    bitmap->monoDevice = mono;
    return QvexGdiAdd(bitmap);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    const QvexPlatformScope platformScope;
    // Cleared before the checks, so a caller finds null here after each refusal below.
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1 || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    INT depth = info->bmiHeader.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG width = info->bmiHeader.biWidth;
    LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    if (static_cast<LONGLONG>(width) * height > 0x4000000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = QvexNewBitmap(width, height, depth);
    bitmap->dibSection = true;
    // The sign of biHeight gives the row order: 100 means the bottom row comes first in memory,
    // -100 the top row. QvexBitmapRow reads this flag to find a row.
    bitmap->bottomUp = info->bmiHeader.biHeight > 0;
    if (depth <= 8) {
        // A biClrUsed of 0 means a full table, and larger counts are cut to what the depth can
        // index: 16 for 4 bits. The caller's block must hold that many entries after the header.
        DWORD count = info->bmiHeader.biClrUsed ? std::min<DWORD>(info->bmiHeader.biClrUsed, 1u << depth) : 1u << depth;
        // The table follows the header, whatever size the header says it has.
        const BYTE* table = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
        bitmap->colors.resize(count);
        std::memcpy(bitmap->colors.data(), table, count * sizeof(RGBQUAD));
    }
    // The caller gets the record's own bytes, not a copy, so the pointer is good only while the
    // record lives.
    if (bits != nullptr) *bits = bitmap->bits;
    return QvexGdiAdd(bitmap);
}

HGDIOBJ GetStockObject(INT index) {
    const QvexPlatformScope platformScope;
    // Held across both lookup and creation, so two threads asking for the same index get one
    // object and one handle.
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    auto found = stockObjects.find(index);
    if (found != stockObjects.end()) return found->second;
    std::shared_ptr<GdiObject> object = MakeStock(index);
    // An unknown index is not remembered and sets no error code.
    if (!object) return nullptr;
    object->stock = true;
    HGDIOBJ handle = QvexGdiAdd(object);
    stockObjects[index] = handle;
    return handle;
}

BOOL DeleteObject(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiObject> object = QvexGdiFind(handle);
    // Contexts are refused here even though they share the handle table.
    if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (object->stock) return TRUE;
    if (object->selections > 0) {
        // A bitmap in a context cannot go; a pen, brush or font goes once deselected.
        if (object->type == OBJ_BITMAP) return FALSE;
        // The record stays in the table so contexts holding it can go on drawing; QvexGdiDeselect
        // removes it when the count reaches zero.
        object->deletePending = true;
        return TRUE;
    }
    Drop(handle);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiObject> object = QvexGdiFind(handle);
    // An object waiting for its last deselect is already reported as gone.
    if (!object || object->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->type;
}

INT GetObjectW(HGDIOBJ handle, INT size, LPVOID buffer) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiObject> object = QvexGdiFind(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Shared ending for each record kind: a null buffer asks for the full size, otherwise at most
    // `size` bytes are copied and their number returned. A size of 0 or less copies nothing and
    // gives 0.
    auto answer = [&](const void* record, INT recordSize) -> INT {
        if (buffer == nullptr) return recordSize;
        INT copied = std::min(size, recordSize);
        if (copied <= 0) return 0;
        std::memcpy(buffer, record, static_cast<size_t>(copied));
        return copied;
    };
    if (auto bitmap = std::dynamic_pointer_cast<GdiBitmap>(object)) {
        BITMAP record{};
        record.bmWidth = bitmap->width;
        record.bmHeight = bitmap->height;
        record.bmWidthBytes = bitmap->stride;
        record.bmPlanes = 1;
        record.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
        // Only a DIB section reveals its bits; other bitmaps report null.
        record.bmBits = bitmap->dibSection ? bitmap->bits : nullptr;
        return answer(&record, sizeof(record));
    }
    if (auto font = std::dynamic_pointer_cast<GdiFont>(object)) return answer(&font->font, sizeof(LOGFONTW));
    if (auto brush = std::dynamic_pointer_cast<GdiBrush>(object)) {
        LOGBRUSH record{brush->style, brush->color, 0};
        return answer(&record, sizeof(record));
    }
    if (auto pen = std::dynamic_pointer_cast<GdiPen>(object)) {
        // The pen width travels in the x member of a POINT; y is set to 0.
        LOGPEN record{static_cast<UINT>(pen->style), {pen->width, 0}, pen->color};
        return answer(&record, sizeof(record));
    }
    // Contexts and palettes reach this point, as no branch above matches their records.
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

bool QvexBrushColor(HBRUSH handle, COLORREF* color) {
    const QvexPlatformScope platformScope;
    auto brush = QvexGdiFindAs<GdiBrush>(handle);
    // On false, the caller's colour is left as it was.
    if (!brush || brush->style == BS_NULL) return false;
    *color = brush->color;
    return true;
}
