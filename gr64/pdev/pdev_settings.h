// The settings a device context keeps as plain values, read once from its settings
// context, and the driver directory it finds its plug-ins and output module in.
#pragma once

#include "platform/wintypes.h"

struct Pdev;

// Kind of the output filter plug-ins in the plug-in registry.
inline constexpr char kFilterPluginKind[] = "iQVEXFilter";
// Longest driver path (the graphics library's own path) a PDEV accepts.
inline constexpr DWORD kMaxDriverPathChars = 240;

// Reads the PDEV's settings, paper geometry, direct-image flag, filter plug-ins and
// output module name from its settings context.
void ReadPdevSettings(Pdev* pdev);
// Reads the paper and printable sizes and offsets in pixels and the printable size in
// tenths of a millimetre.
void ReadPaperGeometry(Pdev* pdev);
// Finds the driver directory (the folder of the graphics library), adds it to PATH
// once, and writes into `path` (MAX_PATH characters) the directory, or with
// `withModuleName` the directory, a backslash and the output module's name. FALSE
// when the driver path is unknown or longer than 240 characters, has no backslash,
// or the module name is missing or does not fit.
BOOL AddDriverDirectoryToPath(Pdev* pdev, HANDLE printer, LPWSTR path, BOOL withModuleName);
