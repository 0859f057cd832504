// Colour management: colour profiles handed over in memory and the transforms
// made from them. Transforms are the identity: the stand-in checks what it is
// given and keeps the handles, and colours pass through unchanged.
#pragma once

#include "platform/wintypes.h"

using HPROFILE = HANDLE;
using HTRANSFORM = HANDLE;

enum : DWORD {
    PROFILE_FILENAME = 1,
    PROFILE_MEMBUFFER = 2,
    PROFILE_READ = 1,
    PROFILE_READWRITE = 2,
    PROOF_MODE = 0x00000001,
    NORMAL_MODE = 0x00000002,
    BEST_MODE = 0x00000003,
    ERROR_INVALID_PROFILE = 2011,
    ERROR_INVALID_COLORSPACE = 2307,
    LCS_SIGNATURE = 0x50534F43,  // "PSOC"
};

struct PROFILE {
    DWORD dwType;
    PVOID pProfileData;
    DWORD cbDataSize;
};
static_assert(sizeof(PROFILE) == 24);
static_assert(offsetof(PROFILE, pProfileData) == 8);
static_assert(offsetof(PROFILE, cbDataSize) == 16);

using FXPT2DOT30 = LONG;
struct CIEXYZ {
    FXPT2DOT30 ciexyzX;
    FXPT2DOT30 ciexyzY;
    FXPT2DOT30 ciexyzZ;
};
struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};
static_assert(sizeof(CIEXYZTRIPLE) == 36);

struct LOGCOLORSPACEW {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed;
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    WCHAR lcsFilename[MAX_PATH];
};
static_assert(sizeof(LOGCOLORSPACEW) == 588);
static_assert(offsetof(LOGCOLORSPACEW, lcsEndpoints) == 20);
static_assert(offsetof(LOGCOLORSPACEW, lcsFilename) == 68);

// OpenColorProfileW: opens a PROFILE_MEMBUFFER profile (copied), read with
// PROFILE_READ (or PROFILE_READWRITE), shared for reading, OPEN_EXISTING. Data
// shorter than the 128-byte header or without the "acsp" signature fails with
// ERROR_INVALID_PROFILE; other kinds of profile with ERROR_NOT_SUPPORTED; other
// arguments with ERROR_INVALID_PARAMETER. Null on failure.
HPROFILE OpenColorProfileW(PROFILE* profile, DWORD desiredAccess, DWORD shareMode, DWORD creationMode);
// CloseColorProfile: FALSE with ERROR_INVALID_HANDLE for an unknown profile.
BOOL CloseColorProfile(HPROFILE profile);
// CreateColorTransformW: an identity transform from `colorSpace` to
// `destination` (through `target` when given); any mode in the low bits of
// `flags` is accepted. Null with ERROR_INVALID_COLORSPACE for a colour space
// without its signature, ERROR_INVALID_HANDLE for an unknown profile.
HTRANSFORM CreateColorTransformW(LOGCOLORSPACEW* colorSpace, HPROFILE destination, HPROFILE target, DWORD flags);
// DeleteColorTransform: FALSE with ERROR_INVALID_HANDLE for an unknown transform.
BOOL DeleteColorTransform(HTRANSFORM transform);
