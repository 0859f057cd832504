// The print server's user lists on the printer-interface side: the sizes, stamps,
// presets and quality lists copied into this user's INI and list files, and the
// fetched configuration files handed to their handlers.
#pragma once

#include "core/store/server_sync.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Copies the server's sizes, stamps, presets and quality lists into this user's INI
// and list files; 0 when the user has no INI of their own.
int ImportServerLists(ServerConfigLink* link, SettingsContext* ctx);
// Hands the local copy of each fetched configuration file to its row's handler; its
// answer.
int ApplyServerFiles(ServerConfigLink* link, SettingsContext* ctx);
// Copies the print server's preset, quality, stamp and size lists when the server
// configuration asks for it; non-zero when it ran.
int SyncServerPresetFiles(SettingsContext* ctx);
