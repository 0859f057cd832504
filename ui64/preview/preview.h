// The pictures of the property sheets: preview bitmaps from the two resource
// libraries or from ".bmp" files, laid as key-coloured layers into an off-screen
// composition, colour-adjusted for the quality samples and shown with one copy or
// stretch. This header holds the rows and flags the preview's files share; the
// functions are declared beside them (preview_bitmaps.h, preview_layers.h,
// preview_colour.h).
#pragma once

#include "ui64/base/ui_state.h"
#include <cstddef>

#include "platform/wingdi.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Which resource library holds a range of bitmap ids.
enum : LONG { kPreviewModelLibrary = 0, kPreviewCommonLibrary = 1 };

struct PreviewBitmapRange {
    LONG first;
    LONG last;
    LONG library;  // kPreviewModelLibrary or kPreviewCommonLibrary
};
static_assert(sizeof(PreviewBitmapRange) == 12);

// One layer picture: where it goes and how it is combined.
struct PreviewLayerRow {
    WORD id;
    WORD underlay;   // bitmap drawn beneath the layer first, 0 none
    SHORT dx;        // added to the anchor
    SHORT dy;
    DWORD flags;     // PreviewDrawFlags OR-ed into the caller's
    SHORT width;     // the picture's size, not read when drawing
    SHORT height;
    WORD kind;       // 3: `colour` is the background while the layer is drawn
    WORD reserved;
    COLORREF colour;
};
static_assert(sizeof(PreviewLayerRow) == 24);
static_assert(offsetof(PreviewLayerRow, underlay) == 2 && offsetof(PreviewLayerRow, dx) == 4 &&
              offsetof(PreviewLayerRow, dy) == 6 && offsetof(PreviewLayerRow, flags) == 8 &&
              offsetof(PreviewLayerRow, width) == 12 && offsetof(PreviewLayerRow, height) == 14 &&
              offsetof(PreviewLayerRow, kind) == 16 && offsetof(PreviewLayerRow, reserved) == 18 &&
              offsetof(PreviewLayerRow, colour) == 20);

inline constexpr int kPreviewBitmapRangeCount = 12;
inline constexpr int kPreviewLayerCount = 2128;

// PreviewDrawFlags: how a bitmap is laid into its target.
enum : DWORD {
    kPreviewTransparent = 0x0001,   // over the picture already there; key pixels leave it visible
    kPreviewBaseLayer = 0x0002,     // own size at the origin, palette adjusted, sets the base size
    kPreviewOpaque = 0x0004,        // copied unmasked
    kPreviewCentreX = 0x0010,
    kPreviewRightOnAnchor = 0x0020,
    kPreviewCentreY = 0x0040,
    kPreviewBottomOnAnchor = 0x0080,
    kPreviewUnderlayMode = 0x1000,  // no masking
    kPreviewCombineAnd = 0x2000,    // no masking
    kPreviewMergePaint = 0x4000,    // no masking
};

// The default transparent colour (red 204, green 0, blue 51).
inline constexpr COLORREF kPreviewKeyColour = 0x3300CC;
inline constexpr int kPreviewColourNeutral = 50;
// Layer kind whose row colour becomes the background colour.
inline constexpr WORD kPreviewLayerKindBackground = 3;
