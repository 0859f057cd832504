// Secret settings (job and stored passwords, the authentication password and network
// key) kept in printer data sealed with the machine's data protection: every user of
// the printer, and other machines for a shared printer, can read printer data.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// A sealed value begins with these bytes; a value without them was stored plain by
// an older release.
constexpr BYTE kSealedValueMark[4] = {0x00, 'Q', 'P', 0x01};

// Stores the setting's bytes as printer data `name`, sealed for this machine. 1 when
// written; 0 when the setting cannot be had or sealing or the write fails.
int StoreSealedField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, const WCHAR* name);
// Reads printer data `name` into the setting: a sealed value is opened, a plain value
// of an older release no longer than the setting is taken as it is. 1 when read; 0
// with the setting unchanged when the value is missing or cannot be opened here.
int LoadSealedField(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field, const WCHAR* name);
