// The read-only questions of the command-base interface: the values an option offers
// with the printer's installed options, what an option or tray is set to, and the
// stored watermarks as command lines.
#pragma once

#include "exclude/exc/exc_frame.h"

QVEX_EXPORT int ExcGetPrinterOption(ExcHandleValue handle, const char* keyword, int capacity, char* buffer,
                                    int* needed);
QVEX_EXPORT int ExcGetPrinterValue(ExcHandleValue handle, const char* keyword, int capacity, char* buffer,
                                   int* needed);
QVEX_EXPORT int ExcGetWaterMarkList(ExcHandleValue handle, int kind, int capacity, char* buffer, int* needed);
