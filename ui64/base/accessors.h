// Small accessors of the interface library: the static model root and its help
// kind, the N-up table, and single settings bytes of a context or of a settings
// record that the entry bodies and the dialog engine read.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/wintypes.h"

struct SettingsContext;

// One row of the N-up table: the value of qdmNUPPOSTKind and its pages per sheet.
struct NupRow {
    DWORD kind;
    DWORD pagesPerSheet;
};
static_assert(sizeof(NupRow) == 8 && offsetof(NupRow, pagesPerSheet) == 4);

constexpr int kNupRowCount = 5;

// The N-up table; writes its count, 5, when asked.
const NupRow* GetNupTable(int* count);
// The library's static settings context, which carries the driver's model record.
const SettingsContext* GetModelRoot();
// 1 when the model record's help kind says HTML help (bit 0), else 0 (WinHelp).
int UsesHtmlHelp(const SettingsContext* ctx);

// Environment bytes of a context's settings record.
BYTE GetPrintLog(const SettingsContext* ctx);
BYTE GetBiDirect(const SettingsContext* ctx);
BYTE GetNoPermission(const SettingsContext* ctx);
BYTE GetPresentUIMode(const SettingsContext* ctx);
BYTE GetUserCodeGet(const SettingsContext* ctx);

// Of a given settings record (the driver's, 1,236 bytes): qdmMachineTypeColor in
// bit 0 and qdmMachineTypeFeed in bit 1; qdmNUPPOSTKind; dmColor; the private part
// (220 bytes after the start). 0 or null for a null record.
BYTE GetDmMachineTypeBits(const DEVMODEW* record);
BYTE GetDmNupPostKind(const DEVMODEW* record);
SHORT GetDmColor(const DEVMODEW* record);
const BYTE* GetFixedPrivatePart(const DEVMODEW* record);
