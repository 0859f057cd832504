// The grammar of command lines: "@PJL SET keyword = value" ended by CR LF, with
// spaces and tabs as the only blanks.
#pragma once

#include "platform/wintypes.h"

// Keywords and values hold at most this many bytes; a longer one makes its line
// malformed, since a cut one could name another keyword or value.
constexpr int kCommandTokenMax = 271;

// Reads the first line of `text` into `keyword` and `value` (kCommandTokenMax + 1
// bytes each): the bytes the line takes up to and with its CR LF, 0 when only blanks
// remain, -1 when the line is malformed.
int ParseCommandLine(const char* text, char* keyword, char* value);
// The value of the first line of `text` naming `keyword` into `value`; empty when no
// line names it or a malformed line ends the walk first. 1 when found, else 0.
int FindCommandValue(const char* text, const char* keyword, char* value);
