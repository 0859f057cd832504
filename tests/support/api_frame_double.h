// A stand-in for the frame of the driver interface in the suite of the capability
// and status dispatch: the version in force, the enable bitmaps, the handles, the
// last error, the printer a call opens and the terminal-services and macro tests,
// each set by the test. The suite links with the wrap options of tests/CMakeLists.txt,
// which route the dispatch's calls of the frame here, so that the dispatch is tested
// on its own whatever the frame's state is.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;

struct ApiFrameDouble {
    int version = 21;                 // the version in force
    BYTE capsEnabled[64] = {};        // id n: bit 0x80 >> ((n - 1) % 8) of byte (n - 1) / 8
    BYTE statusEnabled[64] = {};
    bool terminalServices = false;
    bool terminalServicesNonAdmin = false;
    bool userMacro160 = false;
    int clearMarginsCalls = 0;        // ClearMarginsIfSwitchedOff calls
    int opens = 0;                    // successful opens
    int closes = 0;
    ACCESS_MASK lastOpenAccess = 0;   // desired access of the last successful open (0: no defaults)
};

// The double's state; reset by ResetApiFrameDouble.
ApiFrameDouble& FrameDouble();
// Back to the defaults (version 21, nothing enabled, no handle).
void ResetApiFrameDouble();
// A handle for `ctx`, as Enable would hand out; 0 when no slot is free.
ApiHandle AttachApiHandle(SettingsContext* ctx);
// Sets or clears id `id` of kind 0 (capability) or 1 (status) in the enable bitmaps.
void SetApiIdEnabled(int kind, DWORD id, bool enabled);
// Enables every id the build offers (the supported-id masks of the frame) for which
// a row exists with its flag set at version 21.
void EnableOfferedApiIds();
