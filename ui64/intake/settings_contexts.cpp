// Wrappers of the core's context builder and release for the interface library.

#include "ui64/intake/settings_contexts.h"

#include "core/settings/settings_context.h"

// Forwards each call straight to the core and keeps no state of its own. The first opener passes a
// build level and no printer information; the other two pass printer information with build level
// 0, and only CreateSettingsContextWithInfoEx hands on an extra word, which the others fix at 0.
SettingsContext* CreateSettingsContextLevel(HANDLE printer, HANDLE second, void* ignored, WORD buildLevel, DWORD mode) {
    return CreateSettingsContextEx(printer, second, ignored, buildLevel, mode, 0, nullptr);
}

SettingsContext* CreateSettingsContextWithInfo(HANDLE printer, HANDLE second, void* ignored, DWORD mode,
                                               const PRINTER_INFO_2W* info) {
    return CreateSettingsContextEx(printer, second, ignored, 0, mode, 0, info);
}

SettingsContext* CreateSettingsContextWithInfoEx(HANDLE printer, HANDLE second, void* ignored, DWORD mode,
                                                 int extraWord, const PRINTER_INFO_2W* info) {
    return CreateSettingsContextEx(printer, second, ignored, 0, mode, extraWord, info);
}

void ReleaseSettingsContextKind(SettingsContext* ctx, WORD kind) { DisposeSettingsContext(ctx, kind); }

void SkipContextStep(SettingsContext* /*ctx*/, int /*step*/) {}
