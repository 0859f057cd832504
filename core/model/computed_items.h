// Computed condition items: values that rule conditions name but nobody stores,
// worked out on the spot from the current settings of a context.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// 1 when the printed sheet lies landscape once the N-up and duplex layouts that turn
// the page are taken into account; the staple and punch value maps use their second
// half then.
int IsFinisherOrientationSwapped(const SettingsContext* ctx);

// The value of judge hook `id` (746-937) that rule conditions name: 0 or 1. Ids
// without a rule answer 0.
DWORD GetJudgeHookValue(SettingsContext* ctx, WORD id);

// Paper code sets. Free sizes: the custom size 256, the print size 448, the ten
// registered user sizes 384-393 and 449. Registered sizes: 384-393 and 449.
int IsAnyFreeSizePaperCode(WORD paper);
int IsRegisteredSizePaperCode(WORD paper);
// The option-vocabulary name of a paper code the rules compare with, or null.
LPCWSTR GetPaperCodeName(WORD paper);

// Installed-option groups.
int IsTrokFinisherInstalled(const SettingsContext* ctx);
int IsFin100FinisherInstalled(const SettingsContext* ctx);

// Readers of the settings the rules read again and again. Each keeps the setting's
// descriptor in its slot of the context's working record after the first lookup
// (the value itself is read at every call); the readers past the working record's
// slots look the descriptor up every time.
enum CachedSetting : int {
    kReadOrientation,
    kReadDefaultSource,
    kReadCoverTray,
    kReadMarkPageTray,
    kReadFuncSelectStaple,
    kReadStapleType,
    kReadFuncSelectPunch,
    kReadPunchType,
    kReadFuncSelectNup,
    kReadNupType,
    kReadFuncSelectDuplex,
    kReadDuplexType,
    kReadTray1Paper,  // trays 1-7 in order
    kReadTray26PaperLct1 = kReadTray1Paper + 7,
    kReadTray27PaperLct2,
    kReadTray28PaperManual,
    kReadTray29PaperMulti,
    kReadTray30PaperExt1,
    kReadOptionLct1,
    kReadOptionLct2,
    kReadOptionManual,
    kReadOptionMulti,
    kReadOptionFinMF,
    kReadOptionFin100,
    kReadOptionPunch,
    kReadOptionPunch3,
    // Past the working record's slots: looked up at every call.
    kReadBackCoverTray,
    kReadChapterTray,
    kReadReverseCoverTray,
    kReadTrayOrient0,  // orientation bits 0-6, then 25-29
    kReadTrayOrient25 = kReadTrayOrient0 + 7,
    kReadTrayLock0 = kReadTrayOrient25 + 5,  // lock bits 0-6, then 25-28
    kReadTrayLock25 = kReadTrayLock0 + 7,
    kReadOptionFin1NA = kReadTrayLock25 + 4,
    kReadOptionFin1EU,
    kReadOptionFin1NE,
    kReadOptionFin1NoPunch,
    kReadOptionFin3NA,
    kReadOptionFin3EU,
    kReadOptionFin3NE,
    kReadOptionFin3NoPunch,
    kReadOptionFin4NA2,
    kReadOptionFin4EU,
    kReadOptionPunch2,
    kReadOptionFinBF,
    kReadOptionStacker,
    kReadOptionCuttingUnit,
    kCachedSettingCount
};
// The setting id behind a reader.
WORD GetCachedSettingId(CachedSetting reader);
// The current value of the reader's setting (typed read, 0 without a descriptor).
DWORD ReadCachedSetting(SettingsContext* ctx, CachedSetting reader);

// The adjustment ranges, in the settings' stored unit (1/1200 inch).
struct AdjustRangeRow {
    SHORT id;
    SHORT metricMin;
    SHORT metricMax;
    SHORT inchMin;
    SHORT inchMax;
};
static_assert(sizeof(AdjustRangeRow) == 10);
constexpr int kAdjustRangeRowCount = 4;  // rows before the ending zero row
// The table, ended by a row with setting id 0.
const AdjustRangeRow* GetAdjustRangeTable();
// 1 when the current value of `id` (signed 16-bit) lies outside its row's range for
// the display unit; 0 inside it or for a setting without a row.
DWORD IsAdjustValueOutOfRange(SettingsContext* ctx, WORD id);
