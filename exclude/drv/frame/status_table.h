// The status catalogue of the driver interface: one constant row per status id with
// its settings (its handlers are the dispatch's, dispatch/handler_table.h), and the
// small constant tables the status handlers
// share (record versions, function switches, per-object colour settings, N-up
// layouts, the resolution codes of the resolution status).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

constexpr int kStatusRelatedCount = 8;

struct StatusRow {
    DWORD id;
    DWORD enabled;          // 0 or 1
    DWORD version;          // the highest record version the status knows
    WORD primarySetting;    // 0 = none
    WORD related[kStatusRelatedCount];  // the primary first; ended by the first 0
};

// One of the two status arrays: row n is id firstId + n.
struct StatusTable {
    const StatusRow* rows;
    int count;
    DWORD firstId;
};

constexpr int kStatusLowRowCount = 83;    // ids 1-83
constexpr int kStatusHighRowCount = 13;   // ids 257-269
extern const StatusTable kStatusTableLow;
extern const StatusTable kStatusTableHigh;

// The row of status `id` under the version in force: ids 1 to the low status limit
// and 257 to the high limit; null for 0 and any other id.
const StatusRow* FindStatusRow(DWORD id);

// Record versions of a multi-version status: {record size, lowest API version}.
struct RecordVersionRow {
    DWORD size;
    DWORD lowestApiVersion;
};
static_assert(sizeof(RecordVersionRow) == 8);

constexpr int kRecordVersionTableCount = 11;
// The row of record version `version` of status `id`: index 0 is the zero row, a
// version above the status's row version reads the row version's entry. Null when
// the status has a single record version.
const RecordVersionRow* GetRecordVersionRow(DWORD id, DWORD version);

// One row of the function-switch table.
#pragma pack(push, 1)
struct FunctionSwitchRow {
    DWORD statusId;
    WORD switchSetting;
    WORD zero;
    DWORD propagationFlags;  // bit 0 and bit 1, read by the change propagation
};
#pragma pack(pop)
static_assert(sizeof(FunctionSwitchRow) == 12);
static_assert(offsetof(FunctionSwitchRow, switchSetting) == 4 && offsetof(FunctionSwitchRow, propagationFlags) == 8);

constexpr int kFunctionSwitchRowCount = 20;
extern const FunctionSwitchRow kFunctionSwitchTable[kFunctionSwitchRowCount];
// The on/off setting of the status's printing function; 0 when it has none.
WORD GetFunctionSwitch(DWORD statusId);
// The propagation flags of the status's switch row; 0 when it has none.
DWORD GetFunctionSwitchFlags(DWORD statusId);

// One row of the per-object colour settings; the first two words are not used.
struct PerObjectFieldRow {
    WORD unused[2];
    WORD base;
    WORD text;
    WORD line;
    WORD image;
};
static_assert(sizeof(PerObjectFieldRow) == 12 && offsetof(PerObjectFieldRow, base) == 4 &&
              offsetof(PerObjectFieldRow, image) == 10);

// Rows before the zero end row: eleven base settings and six repeats.
constexpr int kPerObjectFieldRowCount = 17;
extern const PerObjectFieldRow kPerObjectFieldTable[kPerObjectFieldRowCount + 1];
// The per-object setting of `base` for `object` (0 text, 1 line art, 2 image), or
// `base` itself when no row has it or the object is out of range.
WORD ResolvePerObjectField(WORD base, int object);
// The setting a colour adjustment goes to: the per-object one for the object being
// edited while the adjustment is per object, else `base`.
WORD SelectAdjustTarget(SettingsContext* ctx, WORD base);

// N-up layout codes and the page-count kind a set derives from them.
struct NupLayoutRow {
    WORD code;
    WORD kind;              // the qdmNUPPOSTKind value
    WORD lowestApiVersion;
};
constexpr int kNupLayoutRowCount = 24;
extern const NupLayoutRow kNupLayoutTable[kNupLayoutRowCount];
// The row of layout code `code`, or null.
const NupLayoutRow* FindNupLayout(DWORD code);
// True for the poster codes, which carry no frame line.
bool IsPosterNupCode(DWORD code);

// Resolution status: the value the code stands for. With the combined setting the
// code is itself a qdmDstResolutionBoth value (6, 1, 3 or 4); otherwise it names the
// qdmDstResolutionW value in dpi. 0 for a code that stands for nothing.
DWORD GetStatusResolutionValue(WORD code, bool combinedSetting);
