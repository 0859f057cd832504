// Colour adjustment of the quality samples and the process palette: a picture's
// palette is bent by the six colour-adjust parameters of its context, and on a
// display without exact colours the adjusted entries are realised as a palette.

#include "ui64/preview/preview_colour.h"

#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

#include <cstring>

namespace {

// The display test: -1 not yet made, 0 exact colours, 1 palettes needed.
int displayFlag = -1;
// The one logical palette of the process: the header and room for 256 entries,
// kept for its whole life.
alignas(4) BYTE paletteBlock[sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)];
static_assert(sizeof(paletteBlock) == 1032);

LOGPALETTE* ProcessPalette() {
    auto* palette = reinterpret_cast<LOGPALETTE*>(paletteBlock);
    if (palette->palVersion == 0) {
        palette->palVersion = 0x300;
        palette->palNumEntries = 256;
    }
    return palette;
}

// Tests once whether the display shows an exact colour.
int DisplayFlag() {
    if (displayFlag < 0) {
        HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        if (display == nullptr) return 0;  // untested: try again next time
        displayFlag = GetNearestColor(display, 0xFF3333) != 0xFF3333 ? 1 : 0;
        DeleteDC(display);
    }
    return displayFlag;
}

// One curve step of brightness and saturation: raises or lowers X by k/128 toward
// 255 above 128 and toward 0 at or below it.
LONG Bend(LONG x, LONG k) { return x > 128 ? ((128 - k) * x + 255 * k) / 128 : (k + 128) * x / 128; }

LONG Clamp(LONG x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

}  // namespace

COLORREF AdjustPreviewColour(SettingsContext* ctx, COLORREF colour, BOOL grey) {
    return AdjustPreviewColourWith(GetPreviewState(ctx), colour, grey);
}

COLORREF AdjustPreviewColourWith(const PreviewState* state, COLORREF colour, BOOL grey) {
    if (state == nullptr) return colour;
    const INT* p = state->colourAdjust;
    LONG bri = p[0] - 50, con = p[1] + 50, sat = p[2] - 50;
    LONG dr = p[3] - 50, dg = p[4] - 50, db = p[5] - 50;
    if (bri == 0 && con == 100 && sat == 0 && dr == 0 && dg == 0 && db == 0) return colour;
    LONG r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    LONG y = (30 * r + 59 * g + 11 * b) / 100;
    if (bri != 0 || sat != 0) {
        LONG u = r - y, v = b - y;
        if (bri != 0) y = Bend(y, 3 * bri / 2);
        if (sat != 0) {
            u = Bend(u, 3 * sat / 2);
            v = Bend(v, 3 * sat / 2);
        }
        r = y + u;
        g = y - 30 * u / 59 - 11 * v / 59;
        b = y + v;
        if (r < 0) r = 0;
        if (g < 0) g = 0;
        if (b < 0) b = 0;
    }
    if (grey) {
        r = g = b = y;
    } else {
        r += dr;
        g += dg;
        b += db;
    }
    if (con != 100) {
        LONG m = 2 * con + 56;
        r = m * r / 256 + 100 - con;
        g = m * g / 256 + 100 - con;
        b = m * b / 256 + 100 - con;
    }
    return static_cast<COLORREF>(Clamp(r) | Clamp(g) << 8 | Clamp(b) << 16);
}

HPALETTE GetPreviewPalette(HDC dc, INT index, COLORREF colour) {
    int flag = DisplayFlag();
    if (dc == nullptr) return reinterpret_cast<HPALETTE>(static_cast<ULONG_PTR>(flag));
    if (flag == 0) return nullptr;
    LOGPALETTE* palette = ProcessPalette();
    if (index >= 0) {
        if (index < 256) {
            PALETTEENTRY& entry = palette->palPalEntry[index];
            entry.peRed = GetRValue(colour);
            entry.peGreen = GetGValue(colour);
            entry.peBlue = GetBValue(colour);
            entry.peFlags = 0;
        }
        return nullptr;
    }
    HPALETTE created = CreatePalette(palette);
    if (created == nullptr) return nullptr;
    HPALETTE previous = SelectPalette(dc, created, FALSE);
    if (previous == nullptr) {
        DeleteObject(created);
        return nullptr;
    }
    RealizePalette(dc);
    return previous;
}

void ForgetPreviewDisplayTest() { displayFlag = -1; }
