// The job's settings across a device-context reset: what the new job record keeps of
// the old one and the identity settings the new context takes over.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// True when the two job records are compatible and the new one was rewritten from
// the old; false leaves the new record as it was.
BOOL MergeResetDevmode(BYTE* oldRecord, BYTE* newRecord);
// Copies the job's identity settings (user code, owner, passwords, user id, document
// name, telephone, authentication) from the old context into the new one.
void CarryJobIdentitySettings(SettingsContext* newContext, SettingsContext* oldContext);
