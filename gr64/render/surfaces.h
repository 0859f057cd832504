// The surfaces a device context prints on: the band bitmap the engine renders a
// banded page into, or the device surface whose drawing the hooks record.
#pragma once

#include "platform/winddi.h"

// Hook flags of the two kinds of surface.
inline constexpr FLONG kBandHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
inline constexpr FLONG kDeviceHooksChosen =
    kBandHooks | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
inline constexpr FLONG kDeviceHooks = kDeviceHooksChosen | HOOK_STRETCHBLTROP;
static_assert(kBandHooks == 11 && kDeviceHooksChosen == 1259 && kDeviceHooks == 9451);

// Answers the band height for a band `width` pixels wide: 307,200 bytes of one-bit
// rows, rounded down to a multiple of 32 rows, plus 32.
LONG BandHeight(LONG width);

// Makes the device context's surface, the band bitmap or the device surface, and
// associates it with the engine's device under the hooks of its kind; null on failure.
HSURF DrvEnableSurface(DHPDEV pdev);
// Deletes the device context's surface.
void DrvDisableSurface(DHPDEV pdev);
