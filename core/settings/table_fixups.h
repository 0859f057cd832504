// The one-time fix-up of a context's copied catalogue and control tables: refresh
// groups of settings, marks of single controls, and controls and settings that share
// storage, lists or extra records.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Fixes up the context's copies once; later calls change nothing. Answers FALSE
// when the context has no copies or the private records cannot be allocated.
BOOL FixUpContextTables(SettingsContext* ctx);
