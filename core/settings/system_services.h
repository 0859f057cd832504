// Build switches and the system services the core wraps once for everybody:
// printer and driver information, the global settings mutex, the two core critical
// sections, version and platform tests, the terminal-services and administrator
// tests, the resolution-code table and the ANSI/UTF-16 text converters.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct PRINTER_INFO_2W;

// Word 0 of the build feature bitmap; word 1 is 0.
constexpr DWORD kBuildFeatureWord0 = 0x4FD74AC4;
// The process-wide system flags word: bit 0 would turn the terminal-services test
// off, bit 1 steers the job-control exchange; both are off.
constexpr DWORD kSystemFlagsWord = 8;
// Name of the machine-wide mutex that serialises settings storage, installation
// and the model image cache across processes.
inline constexpr WCHAR kSettingsMutexName[] = u"Global\\QvexMutexTse";
// Spin count of the core critical sections.
constexpr DWORD kCoreLockSpinCount = 4000;

// Answers 1 when build switch `n` (0-63) is on, else 0.
int IsBuildSwitchOn(int n);
// Answers 1 for the optional features 0-5, all present in this product.
int IsFeatureCompiledIn(const SettingsContext* ctx, int feature);
// Fixed answers: the job-control exchange is on; the user-code defaults are off.
int GetBuildSwitchOn();
int GetBuildSwitchOff();
// The process-wide system flags word.
DWORD GetSystemFlagsWord();

// A zero-filled block from the global heap, or null. Freed with GlobalFree.
void* AllocZeroedBuffer(SIZE_T bytes);
// GetPrinterW of `level` into a new block of exactly the needed size, or null.
// The caller frees it with GlobalFree.
void* AllocPrinterInfo(HANDLE printer, DWORD level);
// GetPrinterDriverW (default environment) of `level` into a new block, or null.
void* AllocPrinterDriverInfo(HANDLE printer, DWORD level);
// Caches the remote flag, printer name, driver name and attributes of `info` into
// the context's working record, each only when not yet known.
void CachePrinterInfo2(const PRINTER_INFO_2W* info, SettingsContext* ctx);
// The printer's attributes AND `mask`, cached after the first query; 0 when the
// spooler cannot answer.
DWORD TestPrinterAttributes(DWORD mask, SettingsContext* ctx);
// Whether bidirectional communication is enabled for the printer.
DWORD IsBidiEnabled(SettingsContext* ctx);
// 1 when the context's printer is a connection to a print server; cached.
int IsRemotePrinter(SettingsContext* ctx);
// 1 when the printer's level-2 information names a server; asked every time.
int IsRemotePrinterHandle(HANDLE printer);
// Asks the spooler whether the context's printer is remote: 1 remote, 2 local,
// 0 when the spooler cannot answer.
int QueryRemotePrinter(SettingsContext* ctx);

// Waits for the global settings mutex without time-out (an abandoned mutex counts
// as acquired; the owner may nest). A no-op for a context whose mutex switch is 0.
void AcquireSettingsMutex(const SettingsContext* ctx);
// Releases one acquisition, under the same condition.
void ReleaseSettingsMutex(const SettingsContext* ctx);

// Enter or leave core critical section 1 or 2; any other number does nothing.
void EnterCoreLock(int which);
void LeaveCoreLock(int which);

// Process attach of a library that carries the core: empties the context cache,
// creates both core critical sections and clears the mutex handle.
void CoreProcessAttach();
// Process detach: frees the model image list, destroys every cached context,
// deletes the core critical sections and closes the mutex handle.
void CoreProcessDetach();

// Version and platform tests.
int IsNt5OrLater();
int IsServer2003OrVistaOrLater();
int IsWin9xPlatform();
int IsWin9xMinorPlatform();

// 1 when the printer is served by terminal services (see the .cpp for the rule).
int IsTerminalServicesPrinter(HANDLE printer);
// The terminal-services answer asked once per process; 0 when system flag bit 0 is set.
int IsTerminalServicesCached(HANDLE printer);
// 1 when the caller has administrator rights; 1 without asking for a context
// created to skip the test.
int HasAdminRights(const SettingsContext* ctx);
// 1 when the caller's token is in the local Administrators group.
int CheckAdministratorAccess();

// One row of the resolution-code table.
struct ResolutionRow {
    WORD code;
    WORD xDpi;
    WORD yDpi;
};
static_assert(sizeof(ResolutionRow) == 6);

// The row with resolution code `code`; null for 0 or an unknown code.
const ResolutionRow* FindResolutionByCode(WORD code);
// Code of the first row with both resolutions; 0 when none or either is 0.
WORD FindResolutionCodeByDpi(WORD xDpi, WORD yDpi);
// Code of the first row with that x resolution; 0 when none or for 0.
WORD FindResolutionCodeByXDpi(WORD xDpi);
// Code of the first row after the row of `code` whose x resolution is `xDpi`.
WORD FindResolutionCodeAfter(WORD xDpi, WORD code);

// Converts ANSI `source` into at most `count` wide characters (count <= 0: the
// source's length with its terminator); the result is always terminated.
WCHAR* AnsiToWide(WCHAR* destination, const char* source, int count);
// Converts wide `source` with its terminator into at most `count` bytes (count <= 0:
// the source length + 1) after clearing them; a text that needs all count bytes
// is stored without a terminator.
char* WideToAnsi(char* destination, const WCHAR* source, int count);
