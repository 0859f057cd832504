// Glyph bitmap compression: tokens of skipped zero bytes followed by a literal run
// or one repeated byte, with 255-byte extensions for long counts. Zero bytes at the
// end are not encoded: the receiver knows the bitmap's size and fills the rest.
#pragma once

#include "platform/wintypes.h"

// Encodes `length` glyph bitmap bytes into `out` of `capacity` bytes; answers the
// encoded length, or -1 when it would not fit or would pass 65,535 bytes.
int CompressGlyphBits(const BYTE* bits, DWORD length, BYTE* out, DWORD capacity);
// Encodes `rows` rows of `bytesPerRow` bytes; answers the encoded length, or 0 when
// the raw rows are to be stored instead.
DWORD TryCompressGlyphBits(const BYTE* bits, DWORD rows, DWORD bytesPerRow, BYTE* out, DWORD capacity);
