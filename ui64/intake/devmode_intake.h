// How the printer-interface library takes settings records from outside: the
// spooler's conversions between record layouts, and the merge of a caller's record
// into a settings context.
#pragma once

#include "platform/devmode.h"

struct SettingsContext;

// Merges a caller's record (or none) into the context with the interface library's
// rules; 1, or 0 when a working copy cannot be allocated.
int AdoptIncomingDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags);
