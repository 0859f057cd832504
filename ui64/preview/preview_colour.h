// Colour adjustment of the quality samples and the process palette: a picture's
// palette is bent by the six colour-adjust parameters of its context, and on a
// display without exact colours the adjusted entries are realised as a palette.
#pragma once

#include "platform/wingdi.h"
#include "platform/wintypes.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// `colour` under the context's six colour-adjust parameters; grey gives equal channels.
COLORREF AdjustPreviewColour(SettingsContext* ctx, COLORREF colour, BOOL grey);
// The same under the parameters of `state`.
COLORREF AdjustPreviewColourWith(const PreviewState* state, COLORREF colour, BOOL grey);
// The process palette. With `dc` null: the display flag (1 when the display lacks
// exact colours) as the handle value. On an exact-colour display: null, nothing done.
// index < 0: selects and realises the palette in `dc`, answers the previous one;
// index >= 0: stores `colour` as entry `index`, answers null.
HPALETTE GetPreviewPalette(HDC dc, INT index, COLORREF colour);

// Test hook: forgets the display test, so that the next palette call tests again.
void ForgetPreviewDisplayTest();
