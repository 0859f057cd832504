// The passes that bring a handle's settings record and its settings in line: the
// round trip through the core's merge (with or without a caller's record), the
// paper re-derivation with its dot-limit and judge-hook answers, and how the model
// offers the resolution.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Merges the caller's record (or the context's own) back into the settings while
// the restricted duplex, staple, punch and fold kinds keep their values and
// per-object adjustment is off, then sets dmCollate from the sort function.
void ReconcileDevmodeRoundTrip(SettingsContext* ctx, const DEVMODEW* callerRecord);
// The merge itself: the caller's record (mode word 0x2220000A) or a copy of the
// context's own (0x2260000A); a user paper size of the merged record is kept, and
// the media type's transacts run afterwards.
void MergeSettingsRecord(SettingsContext* ctx, const DEVMODEW* callerRecord);

// The model's transacts of the combined resolution, with the work prompt set.
void RunResolutionTransact(SettingsContext* ctx);
// True when the machine 130 must fall back to 600 dpi: its paper does not fit the
// dot limit, or a duplex unit with a small memory would print at resolution 4.
bool NeedsResolutionFallback(SettingsContext* ctx);
// Re-derives the resolution and the source and output paper from the public record;
// true when the print quality is 600 or both papers fit the dot limit.
bool RederivePaperAndCheckDotLimit(SettingsContext* ctx);
// The same re-derivation, answering judge hook 886 as 0 or 1.
int ReapplyPaperLayout(SettingsContext* ctx);

// How the model offers the resolution: -1 not at all (or a numeric item whose
// current value is 0), 1 numeric without options (chosen through the combined
// setting), 0 a list of resolutions in dpi.
int GetResolutionMode(SettingsContext* ctx);
