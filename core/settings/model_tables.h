// Model tables: the constant tables that describe the printer family apart from the
// model description file (the values each enumerated setting may take, custom paper
// limits per tray, the printer's own codes for trays, papers, media and installed
// options, the custom media slots, a few fixed value lists), their lookups, and the
// fix-ups that settle a device's option report on the finisher settings. Every table
// is read-only data of the library; the accessors answer pointers into it.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// One value domain: the values a setting may take. The ItemValueListTable ends with
// a row of setting id 0; the fixed value lists carry id -1 and end with id 0, count 0.
struct ItemValueList {
    SHORT settingId;
    DWORD count;
    const LONG* values;
};
static_assert(sizeof(ItemValueList) == 16);
static_assert(offsetof(ItemValueList, count) == 4 && offsetof(ItemValueList, values) == 8);

// Custom paper limits of one tray and orientation, in 1/1200 inch; which pair of
// columns is read depends on the display unit. Tray key 0 ends a table.
struct CustomSizeLimit {
    SHORT platform;  // 1 Windows 9x layout, 2 the other platforms, 3 both
    SHORT trayKey;
    SHORT orientationKey;
    LONG metricLengthMax;
    LONG metricLengthMin;
    LONG metricWidthMax;
    LONG metricWidthMin;
    LONG inchLengthMax;
    LONG inchLengthMin;
    LONG inchWidthMax;
    LONG inchWidthMin;
};
static_assert(sizeof(CustomSizeLimit) == 40);
static_assert(offsetof(CustomSizeLimit, trayKey) == 2 && offsetof(CustomSizeLimit, orientationKey) == 4);
static_assert(offsetof(CustomSizeLimit, metricLengthMax) == 8 && offsetof(CustomSizeLimit, inchWidthMin) == 36);

// The model's option override list: option id 0 ends it.
struct CustomSizeTrayOption {
    WORD optionId;
    WORD replacementId;
    WORD conditionId;
};
static_assert(sizeof(CustomSizeTrayOption) == 6);

// A per-model limit table; a null table ends the list.
struct ModelSizeLimit {
    SHORT modelKey;
    const CustomSizeLimit* table;
};
static_assert(sizeof(ModelSizeLimit) == 16 && offsetof(ModelSizeLimit, table) == 8);

// One row of a device code map: the printer's code and what it stands for (a
// setting id, a paper source, paper or media value). Target 0 ends a map.
struct DeviceCodeRow {
    DWORD target;
    DWORD code;
};
static_assert(sizeof(DeviceCodeRow) == 8 && offsetof(DeviceCodeRow, code) == 4);

// The settings of one custom media slot; a zero row ends the table.
struct CustomMediaSlot {
    WORD slot;       // 1-16
    WORD optionId;   // the slot's media option; also the message text id of its name
    WORD quotId;     // wdmCustomMedia<n>Quot
    WORD nameId;     // wdmCustomMedia<n>Name
    WORD charSetId;  // wdmMedia<n>NameCharSet
};
static_assert(sizeof(CustomMediaSlot) == 10);

// Targets of the device paper and media maps that stand for "none"; callers turn
// them into 0.
constexpr DWORD kDeviceCodeNone = 2048;
constexpr DWORD kDeviceCodeNoneAlt = 2049;

// Row counts without end rows.
constexpr int kItemValueListCount = 274;
constexpr int kFixedValueListCount = 13;
constexpr int kCustomSizeLimitCount = 12;
constexpr int kOptionCodeItemCount = 21;
constexpr int kPunchUnitCodeCount = 8;
constexpr int kCustomMediaSlotCount = 16;

// Accessors.
const ItemValueList* GetItemValueLists();
// The fixed value lists; `count` (when given) receives 14, the rows with the end row.
const ItemValueList* GetFixedValueLists(DWORD* count);
const CustomSizeLimit* GetCustomSizeLimitTable();
const CustomSizeTrayOption* GetCustomSizeTrayOptions();  // empty: its first row ends it
const ModelSizeLimit* GetModelSizeLimitList();           // empty: its first row ends it
// The installed-option settings by device option code; the machine id is not used.
const DeviceCodeRow* GetOptionCodeItemTable(DWORD machineId);
const LONG* GetPunchUnitCodeList();
const DeviceCodeRow* GetTrayFieldCodeMap();
const DeviceCodeRow* GetTrayOrientCodeMap();
const DeviceCodeRow* GetTrayPaperCodeMap();
const DeviceCodeRow* GetTrayMediaCodeMap();
const DeviceCodeRow* GetTrayLockCodeMap();
const DeviceCodeRow* GetTrayBinCodeMap();
const DeviceCodeRow* GetTrayFieldFallbackMap();
const DeviceCodeRow* GetTrayOrientFallbackMap();
const DeviceCodeRow* GetTrayPaperFallbackMap();
const DeviceCodeRow* GetTrayMediaFallbackMap();
const DeviceCodeRow* GetTrayLockFallbackMap();
const DeviceCodeRow* GetTrayBinFallbackMap();
const DeviceCodeRow* GetDevicePaperCodeMap();
const DeviceCodeRow* GetDevicePaperCodeMapRotated();
const DeviceCodeRow* GetDeviceMediaCodeMap();
const CustomMediaSlot* GetCustomMediaSlotTable();
const LONG* GetStandardPaperKeyList();  // empty: its first key is 0

// The first ItemValueListTable row of the setting, or null.
const ItemValueList* FindItemValueList(WORD settingId);
// 1 when the row's values hold `value`; 0 for no row.
int IsValueInValueList(const ItemValueList* row, LONG value);
// 1 when `value` is in the setting's domain; 0 for a setting without a row.
int IsValueInFieldDomain(WORD settingId, LONG value);
// Fixed list `index`, or null from index 13 on (the reported count 14 minus 1).
const ItemValueList* GetFixedValueList(int index);
int IsValueInFixedList(int index, LONG value);
// 1 when `code` is one of the punch units' device option codes.
int IsListedDeviceOptionCode(LONG code);

// The target of the first row of `map` with `code`, or 0 when no row has it. The
// fallback (may be null) is searched instead only when `map` is empty.
DWORD LookupDeviceCode(const DeviceCodeRow* map, const DeviceCodeRow* fallback, DWORD code);

// 1 when the paper key belongs to the standard papers of the region's paper list;
// always 0 with this configuration's empty list.
int IsKeyInStandardPaperList(SettingsContext* ctx, LONG key);
// Test hook: the standard paper list is `keys` (zero-ended, 1027 between the
// regions) from now on; null restores this configuration's empty list.
void QvexUseStandardPaperKeys(const LONG* keys);

// The model code text for a driver type (by its low byte); the default of qdmOther.
LPCSTR GetModelCodeText(DWORD driverType);
// Writes the model code text of the context's qdmDriverType into qdmOther; a failed
// allocation leaves qdmOther unchanged.
void StoreModelCodeText(SettingsContext* ctx);

// After a device's installed options were applied: settles which punch variant each
// finisher (FinMF, Fin100) has, from the last punch unit code reported (0: none),
// and clears the two finisher bits. Only for qdmDriverType 1.
void ApplyFinisherPunchOption(LONG punchCode, SettingsContext* ctx);
// The one-step option rule for one reported code: only for qdmSourceOptionType1Step,
// writes qdm1StepOptionNum and advances *state (0 at the start of a report).
void ApplyOneStepOptionCode(WORD settingId, DWORD code, DWORD* state, SettingsContext* ctx);

// Called after a resolution change; nothing to do for this model family.
void ModelResolutionHook(DWORD value, SettingsContext* ctx);
// The print quality incoming settings records are forced to; 0 (none) here.
DWORD GetForcedPrintQuality(const SettingsContext* ctx);
