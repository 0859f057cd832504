// The resolution settings of the settings record: the public print quality and
// y resolution and the destination resolution of the private part. They describe
// one resolution and are kept equal; these accessors and the two sync directions
// are the only writers that move them together.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Typed reads and writes of one resolution setting of the context's current record.
LONG GetPrintQualityField(const SettingsContext* ctx);
DWORD GetDstResolutionW(const SettingsContext* ctx);
DWORD GetDstResolutionH(const SettingsContext* ctx);
void SetPrintQualityField(LONG value, SettingsContext* ctx);
void SetYResolutionField(LONG value, SettingsContext* ctx);
void SetDstResolutionW(DWORD value, SettingsContext* ctx);
void SetDstResolutionH(DWORD value, SettingsContext* ctx);

// Called after the resolution settings moved together; this model family has
// nothing to follow them.
void ResolutionChangedHook(DWORD value, SettingsContext* ctx);

// The resolution a model forces on every job; 0, as no model of this family forces one.
DWORD GetForcedResolution(SettingsContext* ctx);
// The y and destination resolutions follow the print quality / the print quality
// and y resolution follow the destination resolution.
void SyncResolutionFromPrintQuality(SettingsContext* ctx);
void SyncResolutionFromDestination(SettingsContext* ctx);
