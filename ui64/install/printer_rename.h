// A renamed printer: its stored data carried over to the new name, and the original
// name kept so that a later rename can be recognised.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Moves a renamed local printer's data to its new name.
int HandlePrinterRename(SettingsContext* ctx);
