// Whether a font a status record names is installed: the TrueType families the
// desktop's device context enumerates, without the vertical-writing ('@') ones.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// 1 when a TrueType family (not a vertical '@' family) has exactly the face name
// `name` (case-sensitive, at most 31 characters).
int IsFontInstalled(SettingsContext* ctx, const char* name);
