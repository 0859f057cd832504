// Palettes and the display's colours: logical palettes selected into contexts and
// realised into the system palette, and the nearest colour the display can show.
// The display is true-colour unless a test makes it a palette display, so that
// the palette paths of the preview can be run as well as the usual one.

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/gdi_internal.h"
#include "platform/machine.h"
#include "platform/printer_dc.h"
#include "platform/unicode.h"

namespace {

// Holds palettes as colour lists in the shared object table, and models the display's own palette
// as the static colours followed by those realised so far. SelectPalette records a palette in a
// context, RealizePalette adds its missing colours to the realised list, and GetNearestColor
// searches static and realised colours together. The adding and the search take place only while
// the palette-display flag is set; without it GetNearestColor returns the colour it was given,
// less its top byte. The realised list is used under QvexGdiLock and emptied each time the display
// mode is set.
struct GdiPalette : GdiObject {
    std::vector<PALETTEENTRY> entries;
};

// The static colours every system palette keeps: ten at each end.
constexpr PALETTEENTRY kStaticColours[] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};
static_assert(std::size(kStaticColours) == 20);
constexpr size_t kSystemPaletteSize = 256;

// Atomic because QvexPaletteDisplay reads it without taking the drawing lock.
std::atomic<bool> paletteDisplay{false};
// The colours realised into the system palette beside the static ones.
std::vector<PALETTEENTRY> realised;

COLORREF ColourOf(const PALETTEENTRY& entry) {
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// Compares the three colour bytes and ignores peFlags, so entries differing only in flags share
// one slot.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace

std::shared_ptr<GdiObject> QvexMakeDefaultPalette() {
    const QvexPlatformScope platformScope;
    auto palette = std::make_shared<GdiPalette>();
    palette->type = OBJ_PAL;
    // The record is neither entered nor marked stock here; GetStockObject does both.
    palette->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
    return palette;
}

bool QvexPaletteDisplay() {
    const QvexPlatformScope platformScope;
    return paletteDisplay.load();
}

void QvexSetPaletteDisplay(BOOL palette) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    paletteDisplay.store(palette != FALSE);
    // Realised colours are dropped even when the mode stays the same, so a test starts from the
    // static colours alone.
    realised.clear();
}

void QvexResetPalettes() {
    const QvexPlatformScope platformScope;
    QvexSetPaletteDisplay(FALSE);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    const QvexPlatformScope platformScope;
    // Accepts 1 to 256 entries. The count is trusted when copying below, so the caller's block
    // must really hold palNumEntries entries in a row.
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > kSystemPaletteSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto made = std::make_shared<GdiPalette>();
    made->type = OBJ_PAL;
    made->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return QvexGdiAdd(made);
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    // A null palette fails as well, since the lookup finds nothing for it.
    if (!dc || !QvexGdiFindAs<GdiPalette>(palette)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A context that has had no palette selected answers the stock default, so the caller can pass
    // the result back later to restore the earlier state.
    HPALETTE previous = dc->palette ? dc->palette : GetStockObject(DEFAULT_PALETTE);
    dc->palette = palette;
    return previous;
}

UINT RealizePalette(HDC handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    // The lookup gives null if the selected palette has been deleted meanwhile, and the call then
    // maps nothing and returns 0.
    auto palette = QvexGdiFindAs<GdiPalette>(dc->palette ? dc->palette : GetStockObject(DEFAULT_PALETTE));
    if (!palette || !paletteDisplay.load()) return 0;
    // Colours the system palette lacks take its free slots, while there are any.
    UINT mapped = 0;
    for (const PALETTEENTRY& entry : palette->entries) {
        bool present = std::any_of(std::begin(kStaticColours), std::end(kStaticColours),
                                   [&](const PALETTEENTRY& c) { return Same(c, entry); }) ||
                       std::any_of(realised.begin(), realised.end(), [&](const PALETTEENTRY& c) { return Same(c, entry); });
        // With 20 static colours there are 256 - 20 = 236 slots to fill. Once they are taken,
        // further new colours are skipped, and nothing already realised is pushed out.
        if (!present && realised.size() + std::size(kStaticColours) < kSystemPaletteSize) realised.push_back(entry);
        // Counts each entry, whether it was present, added or found no slot. A palette of black
        // and one new colour returns 2 although it takes one slot.
        ++mapped;
    }
    return mapped;
}

COLORREF GetNearestColor(HDC handle, COLORREF color) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    if (!QvexFindDc(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    color &= 0xFFFFFF;
    if (!paletteDisplay.load()) return color;
    std::vector<PALETTEENTRY> system(std::begin(kStaticColours), std::end(kStaticColours));
    system.insert(system.end(), realised.begin(), realised.end());
    COLORREF best = 0;
    LONG bestDistance = 0x7FFFFFFF;
    for (const PALETTEENTRY& entry : system) {
        LONG dr = entry.peRed - GetRValue(color), dg = entry.peGreen - GetGValue(color), db = entry.peBlue - GetBValue(color);
        LONG distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the earlier entry win a tie, so static colours come before
        // realised ones. With the static colours alone, 0x0000F0 is 15 * 15 = 225 from pure red,
        // the closest, and gives 0x0000FF.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = ColourOf(entry);
        }
    }
    return best;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void*) {
    const QvexPlatformScope platformScope;
    // A null driver also goes to the printer path; testing it first keeps null out of the name
    // comparison.
    if (driver == nullptr || !QvexNamesEqual(driver, u"DISPLAY")) return QvexCreatePrinterDc(driver, device);
    // The screen's context; DeleteDC frees it as it frees any context.
    return GetDC(nullptr);
}
