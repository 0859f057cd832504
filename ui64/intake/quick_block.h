// The quick blocks of the private part: the request block an application fills to
// ask for common output settings without the property sheets, and the capability
// block the driver fills to say which of them the printer offers.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Where the two 32-byte blocks sit in the settings record.
constexpr UINT kQuickRequestOffset = 285;
constexpr UINT kQuickCapsOffset = 317;
constexpr UINT kQuickBlockSize = 32;

// The request block; bytes 14-31 and 9 are not read.
#pragma pack(push, 1)
struct QuickRequestBlock {
    BYTE mode;            // 2 defaults, 3 device refresh, 4 both; else apply bytes 2-13
    BYTE valid;           // 1: the block is acted on
    BYTE duplex;
    BYTE sort;
    BYTE punch;
    BYTE staple;
    BYTE outputTray;
    BYTE resolution;
    BYTE extPrintArea;
    BYTE reserved9;
    BYTE zoom[2];         // 16-bit little-endian
    BYTE nup;
    BYTE outPaperSize;
    BYTE reserved[18];
};
#pragma pack(pop)
static_assert(sizeof(QuickRequestBlock) == kQuickBlockSize);
static_assert(offsetof(QuickRequestBlock, zoom) == 10 && offsetof(QuickRequestBlock, outPaperSize) == 13);

// The capability block: 32 bytes of bits and fixed values (see WriteQuickCaps).
#pragma pack(push, 1)
struct QuickCapsBlock {
    BYTE bytes[kQuickBlockSize];
};
#pragma pack(pop)
static_assert(sizeof(QuickCapsBlock) == kQuickBlockSize);

// Values of QuickRequestBlock::mode.
enum : BYTE { kQuickModeDefaults = 2, kQuickModeDevice = 3, kQuickModeDefaultsAndDevice = 4 };

// The quick items in change-mask order (bit 0x1 first), ended by 0xFFFF.
constexpr int kQuickItemCount = 19;
extern const WORD kQuickItems[kQuickItemCount + 1];

// One row of the finisher tray table.
struct FinisherTrayRow {
    WORD settingId;   // 0xFFFF ends the table
    WORD shiftTray;   // kNoShiftTray when the finisher has none
    WORD mainTray;
};
constexpr WORD kNoShiftTray = 0xFFFF;
constexpr int kFinisherTrayRowCount = 35;
extern const FinisherTrayRow kFinisherTrays[kFinisherTrayRowCount + 1];

enum FinisherTrayKind : int { kFinisherMainTray = 0, kFinisherShiftTray = 1 };

// Applies the request block of `record` (a whole settings record of the driver's
// size) to that record: nothing unless the block is marked valid; otherwise marks the
// context's merge flags with 0x40000000 and rewrites the record from the defaults,
// the device or the requests. 1, or 0 when memory or the device refresh failed (the
// record is then as it was, or holds the defaults a mode 4 already wrote).
int ApplyQuickRequests(SettingsContext* ctx, BYTE* record);
// Fills qdmQcomCaps from what the printer offers now and clears qdmQcomMember. 1, or
// 0 when memory ran out (both blocks unchanged).
int WriteQuickCaps(SettingsContext* ctx);
// Writes `value` into quick item `id` and answers its change-mask bit; 0 without
// writing for a setting that is no quick item.
DWORD SetQuickItem(SettingsContext* ctx, WORD id, DWORD value);
// Runs the rule transact of every quick item whose bit `mask` has, in table order.
void RunQuickItemTransacts(SettingsContext* ctx, DWORD mask);
// The output-tray values of the enabled options of qdmOutputTrayID into `trays`
// (null: count only); the count, or -1 when the item is missing, is no single-choice
// list, has no enabled option or an option has no value row.
int ListOutputTrayIds(SettingsContext* ctx, DWORD* trays);
// The row of the first finisher whose setting is non-zero; the end row (trays 0)
// when none is installed.
const FinisherTrayRow* FindInstalledFinisherRow(SettingsContext* ctx);
// Whether `tray` is the main (or shift) tray of any finisher of the table.
bool IsFinisherTrayId(DWORD tray, FinisherTrayKind which);
