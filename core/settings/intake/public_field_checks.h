// Public-field checks and the settings derived from the public part: a public field
// stays only when the model has an item for it and the value is plausible for that
// item; otherwise it takes the driver's default for it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// The check of the public fields in `mode`: 1 checks the context's current record
// (CheckPublicFields), 2 first refills it from the model's defaults and the printer's
// stored record, any other mode resets `record`'s public fields (ResetPublicFields).
void ValidatePublicFields(void* record, int mode, SettingsContext* ctx);
// Keeps each public field of the context's current record that the model has an item
// for and that is plausible for that item, with its dmFields bit; any other gets its
// default. `mode` is not used.
void CheckPublicFields(int mode, SettingsContext* ctx);
// Writes every public field's default into `record` (dmFields starting from 0x7F03).
void ResetPublicFields(DEVMODEW* record, SettingsContext* ctx);
