// What the device context tells the graphics engine about the device: the GDIINFO
// and DEVINFO records built from the PDEV's settings, the halftone pattern size, and
// the mapping between ANSI code pages and font character sets.
#pragma once

#include "platform/winddi.h"

struct Pdev;

inline constexpr ULONG kGdiInfoBytes = 320;

// Builds the GDIINFO from the PDEV's settings and copies its first min(size, 320)
// bytes to `out` (the rest of a larger buffer is left as it was); keeps the printable
// size as the PDEV's band area.
void FillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* out);
// Builds the DEVINFO (capabilities, default fonts, dither format and a new default
// palette, which the PDEV keeps) and copies its first `size` bytes to `out`. FALSE
// when the palette cannot be created.
BOOL FillDevInfo(Pdev* pdev, ULONG size, DEVINFO* out, ULONG halftonePatternSize);
// Answers the halftone pattern size for the smaller of the two resolutions.
ULONG GetHalftonePatternSize(ULONG xResolution, ULONG yResolution);

enum CharsetLookup : int { kCodePageToCharset = 0, kCharsetToCodePage = 1 };
// Looks `value` up as a code page (giving its character set) or as a character set
// (giving its code page) in the table of fourteen pairs; FALSE when absent.
BOOL MapCodePageCharset(UINT value, CharsetLookup direction, UINT* result);
// Answers the system's ANSI code page.
UINT GetAnsiCodePage();
