// The interface library's ways of opening and releasing a settings context: the
// core's context builder with a build level, a mode and printer information the
// caller already read. Callers pass the printer handle twice, as the core takes it.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

SettingsContext* CreateSettingsContextLevel(HANDLE printer, HANDLE second, void* ignored, WORD buildLevel, DWORD mode);
SettingsContext* CreateSettingsContextWithInfo(HANDLE printer, HANDLE second, void* ignored, DWORD mode,
                                               const PRINTER_INFO_2W* info);
// As above with the reuse qualifier of the core's builder.
SettingsContext* CreateSettingsContextWithInfoEx(HANDLE printer, HANDLE second, void* ignored, DWORD mode,
                                                 int extraWord, const PRINTER_INFO_2W* info);
// The core's release of kind `kind`.
void ReleaseSettingsContextKind(SettingsContext* ctx, WORD kind);
// A build step this library leaves out: does nothing.
void SkipContextStep(SettingsContext* ctx, int step);
