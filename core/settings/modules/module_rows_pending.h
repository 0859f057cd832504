// Rows of the feature-module table whose modules are not part of the core yet: they
// answer 0 to every code, which is also what a row answers for a code it does not
// handle, so every code travels the whole list.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// What a row answers for a code it does not handle: 0, so the code travels on.
int ModuleCommandNotAnswered(SettingsContext* ctx, WORD code, void* data);
int ModuleDialogNotAnswered(SettingsContext* ctx, HWND dialog, void* data, UINT message, UINT_PTR wParam,
                            LONG_PTR lParam, void* page);
int ModuleEventNotAnswered(SettingsContext* ctx, DWORD event, void* record, void* data);
