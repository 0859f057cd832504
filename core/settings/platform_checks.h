// Platform checks: the version of the system, terminal services and administrator
// rights, which decide how the core stores settings and what it lets a user change.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Version and platform tests.
int IsNt5OrLater();
int IsServer2003OrVistaOrLater();
int IsWin9xPlatform();
int IsWin9xMinorPlatform();

// 1 when the printer is served by terminal services (see the .cpp for the rule).
int IsTerminalServicesPrinter(HANDLE printer);
// The terminal-services answer asked once per process; 0 when system flag bit 0 is set.
int IsTerminalServicesCached(HANDLE printer);
// Forgets the cached answers, as a fresh load of the library finds them (process attach).
void ResetPlatformAnswers();
// 1 when the caller has administrator rights; 1 without asking for a context
// created to skip the test.
int HasAdminRights(const SettingsContext* ctx);
// 1 when the caller's token is in the local Administrators group.
int CheckAdministratorAccess();
