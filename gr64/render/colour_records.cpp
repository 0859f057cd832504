// Brushes, mixes and colours: the engine's brush objects as brush records, ROP4
// codes as binary raster codes, and the pattern, colour, ROP and background-mode
// records, each written only when its value changes within a page.

#include "gr64/render/colour_records.h"

#include <array>

#include "gr64/pdev/pdev.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/display_list_records.h"

namespace {

// The sixteen ROP3 codes made of pattern and destination only, in the order of the
// binary raster codes R2_BLACK (1) to R2_WHITE (16).
constexpr BYTE PATTERN_DESTINATION_ROPS[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                               0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

// ROP3 code -> binary raster code, 0 for a code that reads the source.
constexpr std::array<BYTE, 256> MakeRopToMixTable() {
    std::array<BYTE, 256> table{};
    for (int i = 0; i < 16; ++i) table[PATTERN_DESTINATION_ROPS[i]] = BYTE(i + 1);
    return table;
}
constexpr std::array<BYTE, 256> ROP_TO_MIX = MakeRopToMixTable();
static_assert(ROP_TO_MIX[0x00] == 1 && ROP_TO_MIX[0xAA] == 11 && ROP_TO_MIX[0xFF] == 16 && ROP_TO_MIX[0xCC] == 0);

}  // namespace

BrushRecord* GetBrushRecord(Pdev* pdev, SURFOBJ*, BRUSHOBJ* brush, const POINTL* origin) {
    if (brush == nullptr) return nullptr;
    DWORD hostIcm = brush->flColorType & BR_HOST_ICM;
    if (brush->iSolidColor == 0xFFFFFFFF) {
        auto* realized = static_cast<BrushRecord*>(BRUSHOBJ_pvGetRbrush(brush));
        if (realized == nullptr) return nullptr;
        realized->originX = origin != nullptr ? WORD(origin->x & 0xFF) : 0;
        realized->originY = origin != nullptr ? WORD(origin->y & 0xFF) : 0;
        realized->hostIcm = hostIcm;
        return realized;
    }
    BrushRecord* solid = &pdev->solidBrush;
    solid->kind = 0;
    solid->originX = 0;
    solid->originY = 0;
    solid->foreground = brush->iSolidColor;
    solid->background = 0xFFFFFF;
    solid->hostIcm = hostIcm;
    return solid;
}

BOOL SetBrush(Pdev* pdev, const BrushRecord* brush) {
    if (brush == nullptr) return FALSE;
    DrawingState& state = pdev->drawingState;
    bool write = !state.brushValid || brush->kind != 0 || state.brushKind != 0;
    if (write && WritePatternRecord(&pdev->channel, brush) == nullptr) return FALSE;
    // The origin goes with the pattern itself; a change alone sends nothing.
    state.brushOriginX = brush->originX;
    state.brushOriginY = brush->originY;
    state.brushKind = brush->kind;
    state.brushValid = TRUE;
    return TRUE;
}

DWORD RopToMix(DWORD rop4) {
    return DWORD(ROP_TO_MIX[rop4 & 0xFF]) | DWORD(ROP_TO_MIX[(rop4 >> 8) & 0xFF]) << 8;
}

BOOL MixToColourState(Pdev*, DWORD mix, ColourState* colours, WORD hasStrokeColour) {
    colours->foregroundMix = WORD(mix & 0xFF);
    colours->backgroundMode = ((mix >> 8) & 0xFF) == R2_NOP ? 1 : 2;
    colours->hasStrokeColour = hasStrokeColour;
    return TRUE;
}

DWORD SwapColourBytes(DWORD colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

BOOL SetColourState(Pdev* pdev, const ColourState* colours) {
    DrawingState& state = pdev->drawingState;
    bool changed = !state.colourValid || state.colourKind != colours->kind ||
                   state.colourBackgroundMode != colours->backgroundMode ||
                   state.colourHasStroke != colours->hasStrokeColour || state.colourBackground != colours->background ||
                   state.colourForeground != colours->foreground ||
                   (state.colourHasStroke != 0 && colours->hasStrokeColour != 0 && state.colourStroke != colours->stroke);
    // The host's colour correction travels with the next colour record.
    state.colourHostIcm = colours->hostIcm;
    if (!changed) return TRUE;
    if (WriteColorRecord(&pdev->channel, colours) == nullptr) return FALSE;
    state.colourValid = TRUE;
    state.colourKind = colours->kind;
    state.colourBackgroundMode = colours->backgroundMode;
    state.colourHasStroke = colours->hasStrokeColour;
    state.colourBackground = colours->background;
    state.colourForeground = colours->foreground;
    state.colourStroke = colours->stroke;
    return TRUE;
}

BOOL SetRop3(Pdev* pdev, DWORD rop3) {
    DrawingState& state = pdev->drawingState;
    if (state.ropValid && BYTE(state.rop3) == BYTE(rop3)) return TRUE;
    if (WriteRopRecord(&pdev->channel, BYTE(rop3)) == nullptr) return FALSE;
    state.rop3 = BYTE(rop3);
    state.ropValid = TRUE;
    return TRUE;
}

BOOL SetBackgroundMode(Pdev* pdev, DWORD mode) {
    DrawingState& state = pdev->drawingState;
    if (state.backgroundModeValid && BYTE(state.backgroundMode) == BYTE(mode)) return TRUE;
    if (WriteBkModeRecord(&pdev->channel, BYTE(mode)) == nullptr) return FALSE;
    state.backgroundMode = BYTE(mode);
    state.backgroundModeValid = TRUE;
    return TRUE;
}
