// Pieces the engine's files share inside the platform: the failure switch every
// engine service uses and the per-file resets that QvexResetEngine calls.
#pragma once

#include <atomic>

#include "platform/winddi.h"

// A switch that makes the n-th call from now fail.
struct QvexFailSwitch {
    std::atomic<unsigned> countdown{0};
    // Counts one call down; true for the call that must fail.
    bool Fires();
};

// The surface object of `surface`, or null (as EngLockSurface, without a lock).
SURFOBJ* QvexSurfaceObjectOf(HSURF surface);

// What the engine itself draws `brush` with: its pattern surface (or null), hatch
// style (HS_DDI_MAX when none) and colour translation; false for an unknown brush.
bool QvexBrushSource(BRUSHOBJ* brush, HSURF* pattern, ULONG* hatch, XLATEOBJ** xlate);

void QvexResetEngineObjects();
void QvexResetEngineText();
