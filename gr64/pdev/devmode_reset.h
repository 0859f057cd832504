// What a device-context reset during a document carries over: the job record of the
// old PDEV, when the two records are compatible, with the page, paper and quality
// choices of the new one; and the job's identity settings into the new context.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// True when the two job records are compatible and the new one was rewritten from
// the old; false leaves the new record as it was.
BOOL MergeResetDevmode(BYTE* oldRecord, BYTE* newRecord);
// Whether two full job records may be merged at a reset: the same colour mode, print
// quality and duplex selection.
BOOL AreDevmodesResetCompatible(const BYTE* first, const BYTE* second);
// Takes into `kept` the page, quality and colour choices of `newRecord` (and its
// output paper, tray and media when `kept`'s output paper is the document's own). 1.
int CopyResetDevmodeFields(BYTE* kept, const BYTE* newRecord);
// Copies the job's identity settings (user code, owner, passwords, user id, document
// name, telephone, authentication) from the old context into the new one.
void CarryJobIdentitySettings(SettingsContext* newContext, SettingsContext* oldContext);
