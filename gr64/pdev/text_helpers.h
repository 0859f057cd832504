// Helpers of the text and bitmap code that every folder of the library shares: UTF-16
// text into the bytes the output side reads, the length of wide text and of a vector,
// the row size of a bitmap format, and the release of a PDEV's device-font data.
#pragma once

#include "platform/wintypes.h"

struct Pdev;
struct FontData;

// The mode every caller of ConvertToBytes passes.
inline constexpr DWORD kBytesAsAnsi = 0x80;

// Writes `textBytes` bytes of UTF-16 `text` into `output` (room for 2 bytes per unit)
// as bytes: units up to 0x80 as they stand, others in the system ANSI code page (one
// or two bytes). Answers the bytes written, without a terminator.
DWORD ConvertToBytes(BYTE* output, LPCWSTR text, DWORD textBytes, DWORD mode);
// Answers the number of 16-bit units of `text` before its first 0.
DWORD CountWideChars(LPCWSTR text);
// Answers the smallest r with r >= |a|, r >= |b| and r x r >= a x a + b x b: the
// length of the vector (a, b) rounded up to a whole pixel (held to the 32-bit range).
LONG VectorLength(LONG a, LONG b);
// Answers the bytes of one row of `width` pixels in bitmap `format` (1, 4, 8, 16, 24
// bits for formats 1-5, rounded up to 4 bytes; 4 x width for format 6; another
// format counts as 1 bit).
DWORD RowBytesForFormat(ULONG format, LONG width);
// Frees the PDEV's device-font data (none in this build).
void FreeFontData(Pdev* pdev, FontData* data);
