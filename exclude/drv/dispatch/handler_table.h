// The handler columns of the status and capability rows: for each row of the frame's
// tables (one row list, status_rows.inc and caps_rows.inc, read by both) the
// functions the dispatch calls. The frame holds what a row says; this table what
// answers it, on the floor that calls it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct CapsRow;
struct StatusRow;

// Answers the capability `id` for the context; -1 means no answer. `data` is the
// caller's buffer, may be null.
using CapsHandler = int (*)(SettingsContext* ctx, DWORD id, void* data);
// Set and verify handlers: 1 on success. `changed` is the caller's changed-status
// bitmap (may be null); `mode` is the caller's mode, passed on unchanged.
using StatusSetHandler = int (*)(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// Get handlers: the record size, or -1. `record` may be null.
using StatusGetHandler = int (*)(SettingsContext* ctx, DWORD id, void* record, DWORD recordVersion);
// The reserved slot, empty in every row.
using StatusReservedHandler = void (*)();

// The handlers of one status row; an empty slot is null.
struct StatusHandlers {
    DWORD id;
    StatusReservedHandler reserved;
    StatusSetHandler set;
    StatusSetHandler verify;
    StatusGetHandler get;
};

// The handler of one capability row; null for the unsupported rows.
struct CapsHandlerRow {
    DWORD id;
    CapsHandler handler;
};

// The handlers of a status row of the frame's table; null for a null row.
const StatusHandlers* StatusRowHandlers(const StatusRow* row);
// The handler of a capability row of the frame's table; null for a null row and the
// unsupported rows.
CapsHandler CapsRowHandler(const CapsRow* row);
