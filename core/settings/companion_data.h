// The constant rows that the field catalogue takes over at compile time: the
// SymbolTable rows (a setting's symbol key) and the value maps keyed by setting id.
// Both are data files beside this one; field_catalogue.cpp joins them into its rows
// and companion_tables.cpp serves the symbol rows as the SymbolTable.
#pragma once

#include "core/settings/companion_tables.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_ranges.h"

// Symbol keys of settings and computed items: this base plus the setting's position
// in the catalogue (counted from 1).
constexpr int kSettingSymbolKeyBase = 2000;
// Dialog pages have the keys from this one up, in dialog-table order.
constexpr int kFirstDialogSymbolKey = 557;

#define SYMBOL_ROW(field, key, name) SymbolRow{field, key, name},
inline constexpr SymbolRow kSymbolRows[] = {
#include "core/settings/symbol_rows.inc"
};
#undef SYMBOL_ROW
constexpr int kSymbolRowCount = static_cast<int>(sizeof(kSymbolRows) / sizeof(kSymbolRows[0]));

#define VALUE_MAP(id, ...) inline constexpr ValueMapEntry kValueMap##id[] = {__VA_ARGS__};
#include "core/settings/value_maps.inc"
#undef VALUE_MAP

// A setting and its constant value map.
struct ValueMapIndexRow {
    WORD fieldId;
    const ValueMapEntry* map;
    UINT entryCount;  // entries of all sections, end entries included
};

#define VALUE_MAP(id, ...) \
    ValueMapIndexRow{id, kValueMap##id, static_cast<UINT>(sizeof(kValueMap##id) / sizeof(ValueMapEntry))},
inline constexpr ValueMapIndexRow kValueMapIndex[] = {
#include "core/settings/value_maps.inc"
};
#undef VALUE_MAP
constexpr int kValueMapCount = static_cast<int>(sizeof(kValueMapIndex) / sizeof(kValueMapIndex[0]));

// Catalogue position (from 1) of setting `id`: the low ids are their own position,
// the high ids follow them; 0 for an id outside the catalogue.
constexpr int CataloguePosition(int id) {
    if (kIds_Low.Holds(id)) return id;
    if (kIds_High.Holds(id)) return kIds_Low.last + (id - kIds_High.first + 1);
    return 0;
}
