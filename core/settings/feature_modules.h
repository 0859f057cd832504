// The context's list of feature modules: created with the context (event 1 to every
// module) and destroyed with it (event 2, then the modules' private data).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Clears the chapter rows and the preset value cache, copies the module table with
// each module's private data into the context's list and raises event 1. FALSE when
// memory runs out (nothing is left allocated then).
BOOL CreateContextModuleList(SettingsContext* ctx);
// Frees the chapter rows and the preset value cache; raises event 2 and frees the
// list with the modules' private data when the context has one.
void DestroyModuleList(SettingsContext* ctx);
