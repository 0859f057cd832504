// The capability and status rows the frame and its services look up, and the one
// capability handler they ask directly. The rows' tables come with the dispatch;
// these declarations stand until then.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct CapsRow;
struct StatusRow;

// The row of capability `id` under the version in force (the extended ids by exact
// id), or null.
const CapsRow* FindCapsRow(DWORD id);
const CapsRow* FindExtendedCapsRow(DWORD id);
// The row of status `id` under the version in force, or null.
const StatusRow* FindStatusRow(DWORD id);

// Capability 34: 1 when the shift margins can be set, 0 when not, -1 without answer.
int CapsShiftMargin(SettingsContext* ctx, DWORD id, void* data);
