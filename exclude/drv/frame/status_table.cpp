// The status catalogue and the constant tables of the status handlers. The rows come
// from status_rows.tsv (through drv_tables.py; their handler columns are the
// dispatch's, dispatch/handler_table.cpp) and the small tables from their .inc
// files; the counts below fail the build when a data file loses or gains a row.

#include "exclude/drv/frame/status_table.h"

#include "core/settings/field_access.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/value_names.h"
#include "exclude/drv/frame/api_frame.h"

namespace {

#define STATUS_ROW(id, enabled, version, primary, set, verify, get, ...) \
    {id, enabled, version, primary, {__VA_ARGS__}},
const StatusRow kStatusRows[] = {
#include "exclude/drv/frame/status_rows.inc"
};
#undef STATUS_ROW
static_assert(sizeof(kStatusRows) / sizeof(kStatusRows[0]) == kStatusLowRowCount + kStatusHighRowCount,
              "status_rows.tsv changed: run drv_tables.py and check the counts");

// One status's record versions; rows[0] is the zero row.
struct RecordVersionTable {
    DWORD statusId;
    DWORD versions;
    RecordVersionRow rows[4];
};

#define RECORD_VERSIONS(id, versions, ...) {id, versions, {{0, 0}, __VA_ARGS__}},
const RecordVersionTable kRecordVersionTables[] = {
#include "exclude/drv/frame/record_versions.inc"
};
#undef RECORD_VERSIONS
static_assert(sizeof(kRecordVersionTables) / sizeof(kRecordVersionTables[0]) == kRecordVersionTableCount);

}  // namespace

const StatusTable kStatusTableLow = {kStatusRows, kStatusLowRowCount, 1};
const StatusTable kStatusTableHigh = {kStatusRows + kStatusLowRowCount, kStatusHighRowCount, 257};

// The row of status `id` under the version in force, or null.
const StatusRow* FindStatusRow(DWORD id) {
    if (id == 0) return nullptr;
    int lowLimit = GetStatusIdLimit(0);
    int highLimit = GetStatusIdLimit(1);
    if (lowLimit > kStatusLowRowCount) lowLimit = kStatusLowRowCount;
    if (highLimit > 256 + kStatusHighRowCount) highLimit = 256 + kStatusHighRowCount;
    if (lowLimit > 0 && id <= static_cast<DWORD>(lowLimit)) return &kStatusTableLow.rows[id - 1];
    if (id >= 257 && highLimit >= 257 && id <= static_cast<DWORD>(highLimit)) return &kStatusTableHigh.rows[id - 257];
    return nullptr;
}

// The record-version row of `version` of status `id`, or null for a one-version status.
const RecordVersionRow* GetRecordVersionRow(DWORD id, DWORD version) {
    for (const RecordVersionTable& table : kRecordVersionTables) {
        if (table.statusId != id) continue;
        // The table is never read beyond its last row.
        return &table.rows[version > table.versions ? table.versions : version];
    }
    return nullptr;
}

#define FUNCTION_SWITCH(id, setting, flags) {id, setting, 0, flags},
const FunctionSwitchRow kFunctionSwitchTable[kFunctionSwitchRowCount] = {
#include "exclude/drv/frame/function_switches.inc"
};
#undef FUNCTION_SWITCH

namespace {
const FunctionSwitchRow* FindFunctionSwitchRow(DWORD statusId) {
    for (const FunctionSwitchRow& row : kFunctionSwitchTable) {
        if (row.statusId == statusId) return &row;
    }
    return nullptr;
}
}  // namespace

// The switch setting of the status's function, first matching row; 0 without one.
WORD GetFunctionSwitch(DWORD statusId) {
    const FunctionSwitchRow* row = FindFunctionSwitchRow(statusId);
    return row != nullptr ? row->switchSetting : 0;
}

// The propagation flags of the status's switch row; 0 without one.
DWORD GetFunctionSwitchFlags(DWORD statusId) {
    const FunctionSwitchRow* row = FindFunctionSwitchRow(statusId);
    return row != nullptr ? row->propagationFlags : 0;
}

#define PER_OBJECT_FIELD(base, text, line, image) {{0, 0}, base, text, line, image},
const PerObjectFieldRow kPerObjectFieldTable[kPerObjectFieldRowCount + 1] = {
#include "exclude/drv/frame/per_object_fields.inc"
    {{0, 0}, 0, 0, 0, 0},
};
#undef PER_OBJECT_FIELD
static_assert(sizeof(kPerObjectFieldTable) / sizeof(kPerObjectFieldTable[0]) == kPerObjectFieldRowCount + 1);

// The per-object setting of `base` for `object`, else `base`.
WORD ResolvePerObjectField(WORD base, int object) {
    for (const PerObjectFieldRow* row = kPerObjectFieldTable; row->base != 0; ++row) {
        if (row->base != base) continue;
        switch (object) {
            case 0: return row->text;
            case 1: return row->line;
            case 2: return row->image;
            default: return base;
        }
    }
    return base;
}

// The per-object setting of the edited object in per-object mode, else `base`.
WORD SelectAdjustTarget(SettingsContext* ctx, WORD base) {
    if (GetFieldValue(ctx, kId_qdmAdjustMode) != kVal_AdjustMode_PerObject) return base;
    return ResolvePerObjectField(base, static_cast<int>(GetFieldValue(ctx, kId_qdmAdjustObject)));
}

// Codes 129-130 (imposition, double) and 161-163 (imposition, speed) came with API
// version 15; the rest with the status itself.
const NupLayoutRow kNupLayoutTable[kNupLayoutRowCount] = {
    {1, 1, 1},      {2, 1, 1},      {3, 1, 1},                                       // two pages
    {33, 2, 1},     {34, 2, 1},     {37, 2, 1},     {38, 2, 1},                      // four pages
    {65, 3, 1},     {66, 3, 1},     {69, 3, 1},     {70, 3, 1},                      // nine pages
    {97, 4, 1},     {98, 4, 1},     {101, 4, 1},    {102, 4, 1},                     // sixteen pages
    {129, 11, 15},  {130, 11, 15},                                                   // imposition, double
    {161, 10, 15},  {162, 10, 15},  {163, 10, 15},                                   // imposition, speed
    {32769, 9, 1},  {32770, 9, 1},  {32771, 9, 1},  {32772, 9, 1},                   // poster
};

// The layout row of `code`, or null.
const NupLayoutRow* FindNupLayout(DWORD code) {
    for (const NupLayoutRow& row : kNupLayoutTable) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// True for a poster layout code.
bool IsPosterNupCode(DWORD code) {
    const NupLayoutRow* row = FindNupLayout(code);
    return row != nullptr && row->kind == 9;
}

// The resolution status's value for `code` (0 when it stands for nothing).
DWORD GetStatusResolutionValue(WORD code, bool combinedSetting) {
    if (combinedSetting) {
        // The combined setting holds only the square resolutions 200, 300, 600, 1200.
        return (code == 6 || code == 1 || code == 3 || code == 4) ? code : 0;
    }
    const ResolutionRow* row = FindResolutionByCode(code);
    return row != nullptr ? row->xDpi : 0;
}
