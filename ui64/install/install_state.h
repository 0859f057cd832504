// What the install steps remember on one context while they run: the install
// options being taken over, the batch install's user-code flags and the
// authentication values it set, and the path of the batch INI.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Bits of InstallWorkState::batchAuthBits: which authentication values the batch INI
// set, so that the settings package imported afterwards does not overwrite them.
enum : BYTE {
    kBatchAuthModeSet = 0x01,
    kBatchAuthSecureModeSet = 0x02,
    kBatchAuthNetworkKeySet = 0x04,
    kBatchAuthNetworkKeyCleared = 0x08,
    kBatchAuthUserNameSet = 0x10,
    kBatchAuthUserNameCleared = 0x20,
};

struct InstallWorkState {
    BYTE userCodeUse;              // "UserCode" of the install options
    BYTE userCodeFixed;            // "UserCodeFIX" of the install options
    WCHAR userCode[9];             // "UserCodeString" of the install options
    BYTE batchUserCodeSet;         // 1 when the batch INI set or cleared the user code
    DWORD userCodeApplied;         // qdmPrintLog or'ed with the batch user-code flag
    BYTE batchAuthBits;            // the kBatchAuth bits above
    WCHAR batchIniPath[MAX_PATH];  // filled by GetBatchIniPath
};

// The context's install record (inside the interface library's own record); null
// without a context of its own or memory.
InstallWorkState* GetInstallWorkState(SettingsContext* ctx);
