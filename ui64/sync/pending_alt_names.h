// Settings stored in printer data under their own catalogue name instead of their
// INI key: the write-back road owns these two and the job-control values use them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// Loads / stores one setting from / to printer data under its own name; the core's
// read or write result, 0 when there is no descriptor or the setting has no name.
int ReadItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field);
int WriteItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field);
