// The driver escapes a program sends to a printer device context of this driver: the
// standard ones (support query, copy count, pass-through, technology, device units)
// and the private ones that set job values, read a few settings and carry the text
// rows of the printer-interface library.
#pragma once

#include "platform/winddi.h"

// Escape numbers.
enum : ULONG {
    ESCAPE_QUERYESCSUPPORT = 8,
    ESCAPE_SETCOPYCOUNT = 17,
    ESCAPE_PASSTHROUGH = 19,
    ESCAPE_GETTECHNOLOGY = 20,
    ESCAPE_GETDEVICEUNITS = 42,
    ESCAPE_SET_TEL_LINE = 117,
    ESCAPE_GET_DEFAULT_SOURCE = 119,
    ESCAPE_GET_PRINT_METHOD = 120,
    ESCAPE_SET_USER_INI_PATH = 121,
    ESCAPE_SET_OPTION_TEXTS = 122,
    ESCAPE_GET_API_USE_FLAG = 126,
    ESCAPE_GET_VERSION = 140,
    ESCAPE_GET_OUTPUT_MODULE = 141,
};

// The largest copy count; QUERYESCSUPPORT answers it for SETCOPYCOUNT.
inline constexpr ULONG kMaxEscapeCopies = 999;

// Answers escape `escape` of the PDEV of `surface` (0 for a bad PDEV, with
// ERROR_INVALID_PARAMETER, and for an escape not served). The hook table's entry.
ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);
