// The administrator's default image kept in step with the printer's default section
// of the user INI file.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The administrator's default image and the printer's default section
// ("<printer>.DefaultSection" of the user INI) brought in step: the section when it
// holds a machine id, else the stored "LockDefaultData" image checked against the
// model's rules, becomes the image and is written back to both. The context's
// settings buffer is the same afterwards. 0 without memory for the copy or when
// the image cannot be stored, else 1.
int SyncAdminDefaults(SettingsContext* ctx);
// Reads the default section into the context's settings: 1 when it names a machine
// id, else 0 and nothing is read.
int LoadDefaultSection(SettingsContext* ctx);
// Writes the context's settings as the default section; 1.
int SaveDefaultSection(SettingsContext* ctx);
// Passes the current value of every setting first-last to the value check, which
// repairs what the model's rules refuse.
void EnforceFieldRange(SettingsContext* ctx, WORD first, WORD last);
