// The machine root: every piece of Windows state the stand-in keeps (files, the
// registry, the spooler's printers and drivers, lock files) lives under one folder.
// Windows paths map onto it; nothing outside it is touched through the stand-in.
#pragma once

#include <string>

#include "platform/wintypes.h"

// Sets the machine root folder (created when missing). Without a call the root is
// the QVEX_MACHINE_ROOT environment variable; with neither, no path resolves.
void QvexSetMachineRoot(const std::string& folder);
// The machine root in use, or empty.
std::string QvexGetMachineRoot();
// True when `root` is the machine root in use; no copy of the root is made, for
// callers that keep what they derived from it and ask on every call.
bool QvexIsMachineRoot(const std::string& root);

// Maps a Windows path ("C:\Windows\x.ini", "c:/windows/X.INI", "\\server\share\f")
// onto the host file system under the root, resolving each existing component
// case-insensitively. Answers false for a relative path, an empty path, or a path
// that climbs out of its drive or share with "..".
bool QvexMapPath(LPCWSTR windowsPath, std::string* hostPath);
// The host path QvexMapPath answers for `windowsPath` when that path exists as
// spelt through no link, found by text alone (no look at the disk); false where
// QvexMapPath fails by text. A caller that opens it must itself refuse links.
bool QvexSpellPath(LPCWSTR windowsPath, std::string* spelt);

// Puts every process-wide stand-in state back to its start: hooks disarmed, the
// identity, version and tick count defaults, registered module doubles dropped,
// open handles forgotten. Tests call it between cases.
void QvexResetPlatform();

// The per-area reset functions that QvexResetPlatform calls.
void QvexResetHeap();
void QvexResetPalettes();
void QvexResetResourceData();
void QvexResetThemes();
void QvexResetHandles();
void QvexResetCodePages();
void QvexResetFiles();
void QvexResetCurrentFolder();
void QvexResetProfiles();
void QvexResetSystem();
void QvexResetSecurity();
void QvexResetSync();
void QvexResetSpooler();
void QvexResetModules();
void QvexResetRegistry();
void QvexResetLocale();
void QvexResetEngine();
void QvexResetEnvironment();
void QvexResetUser();
