// The command base of a handle as outside programs call it: set and get it, update
// it by a command line, and the change list. Its items and the values that combine
// with others are command_items.h's; the text forms are command_text.h's.
#pragma once

#include "core/model/node_queries.h"
#include "core/settings/option_keywords.h"
#include "exclude/exc/exc_frame.h"

// The forced feed values: for edge kinds 1 (short edge first) and 2 (long edge
// first), else the one for any edge.
inline constexpr const char* kForceFeedTexts[3] = {"SEF", "LEF", "ALL"};

// What ApplyCommandValue answers after the line it applied.
enum : int { kLinePlain = 0, kLinePunchHole = 2, kLinePunch = 3 };

QVEX_EXPORT int ExcSetCommandBase(ExcHandleValue handle, const char* text, int* size);
QVEX_EXPORT int ExcGetCommandBase(ExcHandleValue handle, int capacity, char* buffer, int* needed);
QVEX_EXPORT int ExcUpdateCommand(ExcHandleValue handle, const char* line, int* size);
QVEX_EXPORT int ExcGetCommandChange(ExcHandleValue handle, int capacity, char* buffer, int* needed);
