// The image record writer: an image goes into the output channel either in one
// piece (the print modes that send the settings record or serve the programming
// interface) or as its header and batches of rows of at most 1 MB, so that the
// channel can flush between batches and no image needs its whole size in memory.
// A 24-bit image for a monochrome page travels as eight-bit grey in the batched form.
#pragma once

#include "platform/wintypes.h"

struct OutputChannel;

// DL_IMAGE of `rows` rows of `pixelsPerRow` pixels from `firstRow` (the top row;
// later rows lie below it, or above it when `bottomUp`), with a palette for formats
// 0-2 when one is given. A 24-bit image bound for a monochrome page goes as eight-bit
// grey. Large images are reserved as a header and batches of rows so that the
// channel can flush between them; when a later batch cannot be reserved the cut
// record cannot be taken back: the job is marked failed, the channel is emptied and
// null comes back with PDEV_JOB_FAILED set, so that the caller does not write the
// image again in its plain form. The answer is the record, or in the batched form its
// last batch (a flush between batches may have sent the header already).
BYTE* WriteImageRecord(OutputChannel* channel, LONG destX, LONG destY, LONG destWidth, LONG destHeight, LONG sourceX,
                       LONG sourceY, DWORD pixelsPerRow, DWORD rows, DWORD format, const BYTE* firstRow,
                       const BYTE* palette, BOOL bottomUp);
