// The context cache: released settings contexts wait in two small caches for up
// to 500 ms so that bursts of calls for one printer reuse one built context.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// How long a parked context may be handed out again, in GetTickCount milliseconds.
constexpr DWORD kContextCacheLifetime = 500;

// Empties the four cache slots without destroying anything (library attach).
void ResetContextCaches();
// Destroys the expired cached contexts (all = 0) or every cached context (all = 1)
// and answers how many were destroyed.
int FlushContextCache(int all);

// Takes a parked context that matches the request out of its cache, or answers null.
// `printerName` is the request's printer name (null: no hit). The context's printer
// handles become the request's.
SettingsContext* TakeCachedContext(HANDLE printer, HANDLE second, LPCWSTR printerName, WORD buildWord,
                                   DWORD mode, int reuseQualifier);
// Parks `ctx` in cache 1 (kind 4) or cache 2 (kind 0); a full cache gives up its
// oldest context, which is destroyed.
void ParkContext(SettingsContext* ctx, WORD kind);

// Test hook: the context parked in slot `slot` (0, 1) of cache `cache` (1, 2).
SettingsContext* QvexCachedContext(int cache, int slot);
