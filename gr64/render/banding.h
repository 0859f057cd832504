// The band loop of a banded page, which the engine drives through the hook table.
#pragma once

#include "platform/winddi.h"

// Starts the bands of a page at the top-left corner (starting the page first under
// EMF spooling when the engine did not), with a white band bitmap.
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
// Sends the finished band as image records and answers the next band's corner, or
// (-1, -1) after the last band, when it also sends the page.
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);
