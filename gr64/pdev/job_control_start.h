// Job control at the start of a document: the job values that the maker's job-control
// library keeps per printer and user (user code, owner, passwords, authentication
// values, billing code) are read into the job's settings so the job stream carries them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The kinds the start of a document asks for: 1-5, 8, 9-11 and 16.
constexpr DWORD kJobControlStartDocMask = 30879;
// The graphics library's fixed flag word; bit 1 would turn on the card-authentication
// steps, which this build does not have.
constexpr DWORD kGraphicsJobControlFlags = 8;
// Transform modes of the library's text-transform service.
enum : DWORD { kTransformModeReverse = 1, kTransformModeSecure = 2, kTransformModePlain = 4 };
// Property of the transform that carries the texts mode 2 mixes in.
constexpr DWORD kTransformPropertyMixIn = 256;

// Imports the start-of-document kinds when the job-control exchange is switched on;
// always 1, whatever the library did.
int RunJobControlAtStartDoc(SettingsContext* ctx, HANDLE printer, DWORD jobId);
// Reads the kinds of `mask` from the library into the context's settings: 1 when a
// connection was opened and the items were processed, else 0 with the settings as
// they were. The library is loaded from the driver directory and unloaded again.
int ImportJobControlAtStartDoc(SettingsContext* ctx, HANDLE printer, DWORD jobId, DWORD mask);
// Whether bit 0 of the printer's "AuthenticationSecureMode" value is set: the
// authentication password is then transformed in mode 2 with the user name and the
// network key mixed in, else in mode 4.
BOOL IsAuthenticationSecureMode(HANDLE printer);
// Whether the card-authentication steps run for a connection of `version`; never in
// this build, whose flag word leaves bit 1 clear.
BOOL IsCardAuthenticationStepOn(SettingsContext* ctx, WORD version);
