// Paths: the engine's point batches laid out as sub-paths of line and Bézier
// segments, in a path record reserved at its worst-case size and trimmed, or in a
// caller's buffer for glyph outlines. The engine's batches come from the
// application's coordinates, so every write is checked against the space given.
#pragma once

#include "platform/winddi.h"

struct Pdev;

// Writes `path` as a path record of `mode` (a stroke of several closed figures as
// one record per figure); the (last) record, or null on failure with nothing of it
// left in the channel.
BYTE* EmitPathRecord(Pdev* pdev, PATHOBJ* path, DWORD mode);
// Bytes a caller gives EncodePathToBuffer for `path`: 40 per curve plus 16.
SIZE_T PathBufferBytes(const PATHOBJ* path);
// Writes the sub-paths of `path`, moved by (dx, dy), behind a word count into
// `buffer` of PathBufferBytes bytes; answers the bytes used, 0 on failure (or when
// they would not fit). `closed` tells whether a figure was closed.
DWORD EncodePathToBuffer(Pdev* pdev, PATHOBJ* path, BOOL* closed, BYTE* buffer, LONG dx, LONG dy);
// FALSE only when the curve-limit switch is set and `path` has more curves than
// PATH_CURVE_LIMIT.
BOOL IsPathWithinLimit(Pdev* pdev, PATHOBJ* path);
