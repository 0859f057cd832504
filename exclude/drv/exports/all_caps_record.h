// The all-capabilities record of the driver interface: every capability of a printer
// in one 1,256-byte record below 2 GB, with its lists in arrays of their own, built by
// QVEXDrvGetCaps with id 0x80000001 and freed by it with id 0x80000002.
#pragma once

#include <cstddef>

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

// The record, one member per field of all_caps_layout.tsv (lists as a count and the
// 64-bit address of their entries), every offset asserted.
#include "exclude/drv/frame/all_caps_record.inc"

constexpr DWORD kAllCapsBuildId = 0x80000001;
constexpr DWORD kAllCapsFreeId = 0x80000002;
// Below this version in force the record ends with capability 57, at this offset.
constexpr int kAllCapsFullLayoutVersion = 6;
constexpr size_t kAllCapsEarlyLayoutEnd = 464;

// Builds the record for the handle's printer: its address (below 2 GB), or 0 when
// no block can be had (last error untouched) or the build fails (everything freed,
// last error 100).
DWORD BuildAllCapsRecord(ApiHandle handle);
// Frees a live record that BuildAllCapsRecord answered: the status bitmap and arrays
// the build allocated for it (whatever addresses the record holds now) and the record
// itself. Answers 1 for every address; one the pool did not hand out, or has taken
// back already, frees nothing.
int FreeAllCapsRecord(void* record);
// Frees every record still live (library unload).
void FreeAllCapsRecordsLeft();
