// Text conversions between the system ANSI code page and UTF-16, and the zero-filled
// global blocks the core writes texts and records into; beside the core's inline
// text helpers (wide_text_ops.h).
#pragma once

#include "platform/wintypes.h"

// A zero-filled block from the global heap, or null. Freed with GlobalFree.
void* AllocZeroedBuffer(SIZE_T bytes);

// Converts ANSI `source` into at most `count` wide characters (count <= 0: the
// source's length with its terminator); the result is always terminated.
WCHAR* AnsiToWide(WCHAR* destination, const char* source, int count);
// Converts wide `source` with its terminator into at most `count` bytes (count <= 0:
// the source length + 1) after clearing them; a text that needs all count bytes
// is stored without a terminator.
char* WideToAnsi(char* destination, const WCHAR* source, int count);
