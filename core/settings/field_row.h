// The form of the catalogue's data files (field_rows_*.inc): one FIELD_ROW line per
// setting, turned here into a constant FieldDescriptorRow. Included only by the
// files that build or check the rows; G, D and I name where a row came from.
#pragma once

#include "core/settings/field_catalogue.h"

// Where a row's values came from: G given row by row, D derived from the layout,
// I inferred.
enum FieldRowOrigin : BYTE { G = 1, D = 2, I = 3 };

// One constant row; the symbol key and value map are attached elsewhere (0 and null
// here), `map` and `origin` are kept only by the row notes.
constexpr FieldDescriptorRow MakeFieldRow(UINT id, UINT area, UINT offset, UINT width, UINT type,
                                          UINT storage, UINT groups, UINT kind, UINT /*map*/,
                                          LPCWSTR name, LPCWSTR section, LPCWSTR valueName,
                                          FieldRowOrigin /*origin*/) {
    return FieldDescriptorRow{id,      0,        MakePackedWord(width, type, area),
                              offset,  storage,  section,
                              valueName, nullptr, kind,
                              groups,  name};
}

// What the rows say beside the descriptor columns.
struct FieldRowNote {
    WORD id;
    BYTE hasValueMap;
    FieldRowOrigin origin;
};

#define FIELD_ROW(id, area, offset, width, type, storage, groups, kind, map, name, section, \
                  value_name, origin)                                                       \
    MakeFieldRow(id, area, offset, width, type, storage, groups, kind, map, name, section,  \
                 value_name, origin),

#define FIELD_ROW_NOTE(id, area, offset, width, type, storage, groups, kind, map, name,     \
                       section, value_name, origin)                                          \
    FieldRowNote{id, map, origin},
