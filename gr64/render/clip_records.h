// Clipping: the clip of each drawing as a clip rectangle, a clip path or a clip
// reset, sent only when it differs from the one sent last on the page, and a clip
// region cut into rows of spans for the operations that draw span by span.
#pragma once

#include "platform/winddi.h"

struct Pdev;
struct OutputChannel;

// Takes the PDEV's clip tracker from its pool; FALSE when memory is short.
BOOL CreateClipTracker(Pdev* pdev);
// Gives the clip tracker back to the pool.
void FreeClipTracker(Pdev* pdev);
// Sends the clip of the next drawing unless it was sent already: -1 on failure,
// else 0 (no clip, or the write failed) or the non-zero marker of a sent clip.
LONG PrepareClip(Pdev* pdev, CLIPOBJ* clip);
// Writes the clip region as span records over `target`; the last record, or null
// when there was nothing to write or it failed.
BYTE* EmitClipSpans(OutputChannel* channel, CLIPOBJ* clip, const RECTL* target);
