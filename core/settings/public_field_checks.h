// Public-field checks and the settings derived from the public part. Until these
// steps are built, they keep the public part as the defaults wrote it, with only the
// identity words (sizes and versions) that every record must carry.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The check of the public fields of `record` in `mode` (1: check the current values).
void ValidatePublicFields(void* record, int mode, SettingsContext* ctx);
// Derives the settings that follow from the public part (`type` as the caller gives).
void RefreshDerivedSettings(void* record, SettingsContext* ctx, int type);
