// The growable text buffer of the command-base interface: every text it hands out is
// built here, and a buffer that cannot grow keeps what it holds.
#pragma once

#include "exclude/exc/exc_frame.h"
#include "platform/wintypes.h"

// 0, or -1 when the first block cannot be had.
int InitTextBuffer(TextBuffer* buffer);
// Makes room for `extra` more bytes; -1 (the buffer as it was) when it cannot grow.
int ReserveTextBuffer(TextBuffer* buffer, LONG extra);
// Appends `text` and a NUL that the next append overwrites; -1 when it does not fit.
int AppendText(TextBuffer* buffer, const char* text);
// Appends one byte and counts it (the NUL separators of multi-strings); -1 when full.
int AppendByte(TextBuffer* buffer, BYTE value);
void FreeTextBuffer(TextBuffer* buffer);
