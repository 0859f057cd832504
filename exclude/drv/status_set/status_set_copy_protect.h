// Set handler of the copy-protection pattern: the copy guard alone, or a pattern text
// with its font, placement and (in the pattern-only mode) its colour, density, tile
// mask and outline, each checked against the model's items before it is written.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int SetCopyProtect(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
