// Field catalogue: one descriptor per numbered setting, saying where the value lives
// in the SettingsBuffer (area and offset), how wide it is and how it is read, whether
// and where it is stored, its groups and its value-kind. Every other part of the
// driver reaches settings by id through this table.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// One entry of a value map: a field value and the model option it stands for.
struct ValueMapEntry {
    DWORD fieldValue;
    WORD optionId;  // 0 ends a section; 0xFFFF: the value has no option
    WORD zero;
};
static_assert(sizeof(ValueMapEntry) == 8);

// Constant catalogue row; every column is 8 bytes wide.
struct FieldDescriptorRow {
    ULONGLONG id;
    ULONGLONG symbolKey;    // key of the setting's SymbolTable row, 0 when none
    ULONGLONG packed;       // size | value type << 24 | area << 30
    ULONGLONG offset;       // from the start of the area
    ULONGLONG storageKind;  // 0 not stored by itself, 1 or 2 the persistent kinds
    LPCWSTR iniSection;     // none: the section named after the printer
    LPCWSTR valueName;      // printer-data value or INI key, or none
    const ValueMapEntry* valueMap;
    ULONGLONG valueKind;
    ULONGLONG groupBits;    // preset 1 << 2, quality list 1 << 4, stamp 1 << 6
    LPCWSTR name;
};
static_assert(sizeof(FieldDescriptorRow) == 88);
static_assert(offsetof(FieldDescriptorRow, symbolKey) == 8);
static_assert(offsetof(FieldDescriptorRow, packed) == 16);
static_assert(offsetof(FieldDescriptorRow, offset) == 24);
static_assert(offsetof(FieldDescriptorRow, storageKind) == 32);
static_assert(offsetof(FieldDescriptorRow, iniSection) == 40);
static_assert(offsetof(FieldDescriptorRow, valueName) == 48);
static_assert(offsetof(FieldDescriptorRow, valueMap) == 56);
static_assert(offsetof(FieldDescriptorRow, valueKind) == 64);
static_assert(offsetof(FieldDescriptorRow, groupBits) == 72);
static_assert(offsetof(FieldDescriptorRow, name) == 80);

// Per-row data a context allocates beside its copy of the row.
struct DescriptorSideBlock {
    const ValueMapEntry* valueMap;
    LPCWSTR name;
};

// A context's own copy of a row. The persistence may repoint storage kind, section
// and value name; typed writes set the write state; the dialog engine sets change
// classes.
struct FieldDescriptor {
    ULONGLONG id;
    ULONGLONG symbolKey;
    ULONGLONG packed;
    ULONGLONG offset;
    ULONGLONG storageKind;
    LPCWSTR iniSection;
    LPCWSTR valueName;
    ULONGLONG valueKind;
    ULONGLONG flags;  // bits 0-1 write state, bits 2-9 the row's group bits
    DescriptorSideBlock* side;
    ULONGLONG changeClass;
};
static_assert(sizeof(FieldDescriptor) == 88);
static_assert(offsetof(FieldDescriptor, storageKind) == 32);
static_assert(offsetof(FieldDescriptor, iniSection) == 40);
static_assert(offsetof(FieldDescriptor, valueName) == 48);
static_assert(offsetof(FieldDescriptor, valueKind) == 56);
static_assert(offsetof(FieldDescriptor, flags) == 64);
static_assert(offsetof(FieldDescriptor, side) == 72);
static_assert(offsetof(FieldDescriptor, changeClass) == 80);

// A context's catalogue copy.
struct FieldCatalogue {
    SHORT count;
    FieldDescriptor* rows;
    // Set when the rows are the constant catalogue's, in its order: each symbol key
    // then belongs to one row, found by its position.
    bool fromTable = false;
};

// The constant catalogue: rows in ascending id order, ids 1-1642 first.
struct FieldCatalogueTable {
    SHORT count;
    const FieldDescriptorRow* rows;
};
extern const FieldCatalogueTable kFieldCatalogue;

// Number of settings of the settings record (area 1): ids 1-745.
constexpr int kRecordFieldCount = 745;

enum : ULONGLONG {
    kGroupPreset = 1u << 2,
    kGroupQuality = 1u << 4,
    kGroupStamp = 1u << 6,
    kGroupMask = 0x3FCu,
    kWriteStateMask = 0x3u,
};

// Packed word columns.
constexpr UINT GetPackedSize(ULONGLONG packed) { return static_cast<UINT>(packed & 0xFFFF); }
constexpr UINT GetPackedType(ULONGLONG packed) { return static_cast<UINT>((packed >> 24) & 0x3F); }
constexpr UINT GetPackedArea(ULONGLONG packed) { return static_cast<UINT>((packed >> 30) & 0x3); }
constexpr ULONGLONG MakePackedWord(UINT size, UINT type, UINT area) {
    return static_cast<ULONGLONG>(size) | static_cast<ULONGLONG>(type) << 24 |
           static_cast<ULONGLONG>(area) << 30;
}

// Area table: where each area's start offset is kept inside a buffer, and the start
// it has in the current record layout. Area 0 means no storage.
struct AreaRow {
    UINT startWordOffset;
    UINT currentStart;
    UINT size;
};
constexpr AreaRow kAreaTable[4] = {
    {0, 0, 0},
    {361, 0, 1236},
    {363, 1236, 5264},
    {365, 6500, 4144},
};

// Builds a context's copy of `row`, with `side` (owned by the context) holding the
// value map and name; write state and change classes start at 0.
void BuildFieldDescriptor(FieldDescriptor* out, const FieldDescriptorRow* row, DescriptorSideBlock* side);

// Answers the context's descriptor of setting `id`, or null. Valid ids are found by
// direct index; ids above 10000 index behind the remap base (the position of the
// last row of the first dense run, found once per process). The searches behind
// only run for ids no row has.
FieldDescriptor* FindFieldDescriptor(const SettingsContext* ctx, WORD id);

// Answers the context's descriptor whose symbol key is `key`, else the descriptor
// of the field the SymbolTable gives for `key`, else null. Key 0 names no symbol
// and answers null.
FieldDescriptor* FindFieldBySymbolKey(const SettingsContext* ctx, WORD key);

// The setting's wide name, or null when the id has no row or the row no name.
LPCWSTR GetFieldName(const SettingsContext* ctx, WORD id);

// Answers whether the constant row of `id` has a value map. The map contents are
// attached to the rows separately.
BOOL FieldHasValueMap(WORD id);
