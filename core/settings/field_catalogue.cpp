// The constant field catalogue built from the row files, its compile-time checks,
// the per-context row builder and the lookups by id, symbol key and name.
#include "core/settings/field_catalogue.h"

#include <atomic>

#include "core/settings/companion_data.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_catalogue_checks.h"
#include "core/settings/field_row.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"

namespace {

// Builds the constant table of setting rows at compile time, joining symbol keys and value maps
// from their own tables, and stops the build when the rows disagree with each other or with the
// record layout. BuildFieldDescriptor turns a constant row into a writable descriptor of a
// context. The lookups run on the context's catalogue: they try the row at the position computed
// from the id or key, check that it really matches, and search only when it does not.
constexpr FieldDescriptorRow kBaseRows[] = {
#include "core/settings/field_rows_record.inc"
#include "core/settings/field_rows_work.inc"
};
constexpr int kRowCount = static_cast<int>(sizeof(kBaseRows) / sizeof(kBaseRows[0]));

// The rows with their symbol keys and value maps, which live in data files of their
// own, taken over by catalogue position.
struct JoinedRows {
    // Catalogue positions count from 1, so position n is rows[n - 1] throughout the code below.
    FieldDescriptorRow rows[kRowCount];
};
constexpr JoinedRows JoinCompanionData() {
    JoinedRows out{};
    for (int i = 0; i < kRowCount; ++i) out.rows[i] = kBaseRows[i];
    for (const SymbolRow& symbol : kSymbolRows) {
        const int position = symbol.symbolKey - kSettingSymbolKeyBase;
        // Distance from the key base is the position: base + 7 fills rows[6]. Symbols outside the
        // range belong to no row and are skipped here.
        if (position >= 1 && position <= kRowCount) out.rows[position - 1].symbolKey = symbol.symbolKey;
    }
    // An id outside the catalogue has position 0 and would index -1, which cannot compile in a
    // constant expression, so a stray map entry stops the build.
    for (const ValueMapIndexRow& map : kValueMapIndex) out.rows[CataloguePosition(map.fieldId) - 1].valueMap = map.map;
    return out;
}
constexpr JoinedRows kJoinedRows = JoinCompanionData();
// A reference to the array instead of a pointer keeps the row count in the type.
constexpr const FieldDescriptorRow (&kRows)[kRowCount] = kJoinedRows.rows;

// Every keyed row holds the key of its own position, which lets a copy of the
// catalogue find a key's row without a search.
constexpr bool KeysFollowPositions() {
    for (int i = 0; i < kRowCount; ++i)
        if (kRows[i].symbolKey != 0 && kRows[i].symbolKey != static_cast<ULONGLONG>(kSettingSymbolKeyBase + i + 1)) return false;
    return true;
}
// FindFieldBySymbolKey depends on this when it looks at a single row of a copied catalogue.
static_assert(KeysFollowPositions());

#undef FIELD_ROW
// The row files are included a second time with another meaning of FIELD_ROW. Both arrays thus
// come out in the same order, and index i is the same setting in each.
#define FIELD_ROW FIELD_ROW_NOTE
constexpr FieldRowNote kRowNotes[] = {
#include "core/settings/field_rows_record.inc"
#include "core/settings/field_rows_work.inc"
};
#undef FIELD_ROW
static_assert(sizeof(kRowNotes) / sizeof(kRowNotes[0]) == kRowCount);

using namespace field_checks;

// A setting's symbol row names that setting, and the rows with a value map are
// exactly those the row notes mark.
constexpr bool SettingSymbolsMatchRows() {
    for (const SymbolRow& symbol : kSymbolRows) {
        const int position = symbol.symbolKey - kSettingSymbolKeyBase;
        if (position < 1 || position > kRowCount) continue;
        // The id is cut to 16 bits before it is widened, so both sides compare as unsigned 16-bit
        // ids.
        if (symbol.fieldId == 0 || kRows[position - 1].id != static_cast<ULONGLONG>(static_cast<WORD>(symbol.fieldId)))
            return false;
    }
    return true;
}
constexpr bool ValueMapsMatchNotes() {
    bool mapped[kRowCount] = {};
    for (const ValueMapIndexRow& map : kValueMapIndex) {
        const int position = CataloguePosition(map.fieldId);
        // A second map for the same setting is refused, because the join would let it silently
        // replace the first.
        if (position == 0 || mapped[position - 1]) return false;
        mapped[position - 1] = true;
    }
    int maps = 0;
    for (int i = 0; i < kRowCount; ++i) {
        if (mapped[i] != (kRowNotes[i].hasValueMap != 0)) return false;
        maps += mapped[i];
    }
    // The total is fixed on purpose: adding or removing a value map needs the row note, the index
    // entry and this number changed together.
    return maps == 152;
}
static_assert(SettingSymbolsMatchRows());
static_assert(ValueMapsMatchNotes());

static_assert(CheckRecordIdsDense(kRows, kRowCount) == 0);
static_assert(CheckRecordTypes(kRows) == 0);
static_assert(CheckRecordFieldsDisjoint(kRows) == 0);
static_assert(CheckRecordFreeBytes(kRows) == 0);
static_assert(RecordTypeCountsHold(kRows));

// Valid only where id and position are equal, in the dense run at the start; ids above 10000
// cannot be used here.
constexpr const FieldDescriptorRow& Row(int id) { return kRows[id - 1]; }
constexpr bool At(int id, UINT offset, UINT size) {
    return Row(id).offset == offset && GetPackedSize(Row(id).packed) == size;
}
// The bit types are numbered in sequence from kTypeBit0, so bit 7 must have type kTypeBit0 + 7.
constexpr bool BitAt(int id, UINT offset, UINT size, UINT bit) {
    return At(id, offset, size) && GetPackedType(Row(id).packed) == kTypeBit0 + bit;
}

// The public rows are the DEVMODEW fields.
#define PUBLIC_FIELD(id, field) \
    static_assert(At(id, offsetof(DEVMODEW, field), sizeof(DEVMODEW::field)), #field)
// Ids 1 to 34 have to match the Windows structure in offset and size, since that part of the
// record is exchanged as a DEVMODEW.
PUBLIC_FIELD(1, dmDeviceName);
PUBLIC_FIELD(2, dmSpecVersion);
PUBLIC_FIELD(3, dmDriverVersion);
PUBLIC_FIELD(4, dmSize);
PUBLIC_FIELD(5, dmDriverExtra);
PUBLIC_FIELD(6, dmFields);
PUBLIC_FIELD(7, dmOrientation);
PUBLIC_FIELD(8, dmPaperSize);
PUBLIC_FIELD(9, dmPaperLength);
PUBLIC_FIELD(10, dmPaperWidth);
PUBLIC_FIELD(11, dmScale);
PUBLIC_FIELD(12, dmCopies);
PUBLIC_FIELD(13, dmDefaultSource);
PUBLIC_FIELD(14, dmPrintQuality);
PUBLIC_FIELD(15, dmColor);
PUBLIC_FIELD(16, dmDuplex);
PUBLIC_FIELD(17, dmYResolution);
PUBLIC_FIELD(18, dmTTOption);
PUBLIC_FIELD(19, dmCollate);
PUBLIC_FIELD(20, dmFormName);
PUBLIC_FIELD(21, dmLogPixels);
PUBLIC_FIELD(22, dmBitsPerPel);
PUBLIC_FIELD(23, dmPelsWidth);
PUBLIC_FIELD(24, dmPelsHeight);
PUBLIC_FIELD(25, dmDisplayFlags);
PUBLIC_FIELD(26, dmDisplayFrequency);
PUBLIC_FIELD(27, dmICMMethod);
PUBLIC_FIELD(28, dmICMIntent);
PUBLIC_FIELD(29, dmMediaType);
PUBLIC_FIELD(30, dmDitherType);
PUBLIC_FIELD(31, dmICCManufacturer);
PUBLIC_FIELD(32, dmICCModel);
PUBLIC_FIELD(33, dmPanningWidth);
PUBLIC_FIELD(34, dmPanningHeight);
#undef PUBLIC_FIELD

// The rows agree with the fixed offsets the record accessors use.
static_assert(At(35, kOffsetMachineID, 1));
static_assert(At(114, kOffsetHFString, kHFStringSize));
static_assert(At(115, kOffsetHFFontName, 32));
static_assert(At(244, kOffsetDriverType, 1));
static_assert(At(350, kOffsetFrontFunc, 4));
static_assert(At(527, kOffsetCopyProtectFontName, 32));
static_assert(At(600, kOffsetTrackID, 21));
static_assert(At(691, kOffsetLockPrnMethod, 1));
// Rows 723 to 726 follow each other without a gap: 276 + 8 = 284, 284 + 1 = 285, 285 + 32 = 317.
static_assert(At(720, kOffsetIniFileName, 16) && At(721, kOffsetCdcVersion, 16) &&
              At(722, kOffsetQpjlVersion, 16) && At(723, 276, 8) && At(724, 284, 1) &&
              At(725, 285, 32) && At(726, 317, 32) && At(727, kOffsetPageWeaver, 4));
static_assert(BitAt(100, kOffsetHFFuncSelect, 1, 0) && BitAt(107, kOffsetHFFuncSelect, 1, 7));
static_assert(At(108, kOffsetHFDatePosi, 1) && At(109, kOffsetHFDateForm, 1) &&
              At(110, 465, 1) && At(111, kOffsetHFPageForm, 1) && At(112, kOffsetHFStrPosi, 1) &&
              At(113, kOffsetHFStrForm, 1));
// Sixteen bits share one 2-byte field, one id per bit: 153 is bit 0 and 153 + 15 = 168 is bit 15.
// Only the two ends are tested here.
static_assert(BitAt(153, kOffsetQualityFunc, 2, 0) && BitAt(168, kOffsetQualityFunc, 2, 15));
static_assert(BitAt(449, kOffsetHidden2Func, 4, 0) && BitAt(480, kOffsetHidden2Func, 4, 31));
static_assert(BitAt(564, kOffsetSupportFunc2Select, 4, 0) &&
              BitAt(565, kOffsetSupportFunc2Select, 4, 1));
static_assert(BitAt(714, 1212, 1, 2) && BitAt(719, 1212, 1, 7));
constexpr bool EnvironmentBytesInOrder() {
    // Ids 728 to 745 must be 18 unsigned bytes in a row. The last is at kOffsetPLInstalled + 17,
    // which the assertion after this function ties to kOffsetBidiFunc.
    for (int i = 0; i < 18; ++i)
        if (!At(728 + i, kOffsetPLInstalled + i, 1) || GetPackedType(Row(728 + i).packed) != kTypeUInt8)
            return false;
    return true;
}
static_assert(EnvironmentBytesInOrder());
static_assert(Row(745).offset == kOffsetBidiFunc);

// The remap base: position of the last row of the first dense run of ids, found
// once per process; 0 while unknown.
std::atomic<int> gRemapBase{0};

int FindRemapBase(const FieldCatalogue* catalogue) {
    int base = gRemapBase.load(std::memory_order_relaxed);
    if (base) return base;
    base = catalogue->count;
    for (int i = 1; i < catalogue->count; ++i) {
        // With ids 1, 2, 3, 10001, 10002 the run breaks at index 3, so the base is 3 and id 10001
        // is expected at position 3 + 1 = 4. Without a break the base is the row count.
        if (catalogue->rows[i].id != catalogue->rows[i - 1].id + 1) {
            base = i;
            break;
        }
    }
    gRemapBase.store(base, std::memory_order_relaxed);
    return base;
}

// The slow path for ids not at their position: first and last row, a binary search
// between them, then a scan from the last row down.
FieldDescriptor* SearchFieldDescriptor(const FieldCatalogue* catalogue, WORD id) {
    FieldDescriptor* rows = catalogue->rows;
    int count = catalogue->count;
    if (count <= 0) return nullptr;
    if (rows[0].id == id) return &rows[0];
    if (rows[count - 1].id == id) return &rows[count - 1];
    // Both ends were compared already, so the loop narrows the gap strictly between them and stops
    // when they are neighbours.
    int low = 0, high = count - 1;
    while (high - low > 1) {
        int middle = low + (high - low) / 2;
        if (rows[middle].id == id) return &rows[middle];
        if (rows[middle].id < id) low = middle;
        else high = middle;
    }
    // The halving relies on ascending ids; this pass finds a row that is out of order. An id that
    // does not exist therefore costs a full scan.
    for (int i = count - 1; i >= 0; --i)
        if (rows[i].id == id) return &rows[i];
    return nullptr;
}

}  // namespace

const FieldCatalogueTable kFieldCatalogue = {static_cast<SHORT>(kRowCount), kRows};

// The descriptor keeps a pointer to `side`, so the side block must live as long as the descriptor
// does.
void BuildFieldDescriptor(FieldDescriptor* out, const FieldDescriptorRow* row, DescriptorSideBlock* side) {
    side->valueMap = row->valueMap;
    side->name = row->name;
    out->id = row->id;
    out->symbolKey = row->symbolKey;
    out->packed = row->packed;
    out->offset = row->offset;
    out->storageKind = row->storageKind;
    out->iniSection = row->iniSection;
    out->valueName = row->valueName;
    out->valueKind = row->valueKind;
    // Only the group bits come from the row; the write state is set later, by WriteFieldValue.
    out->flags = row->groupBits & kGroupMask;
    out->side = side;
    // Until something sets a change class, writes to this field add nothing to the pending update
    // word.
    out->changeClass = 0;
}

FieldDescriptor* FindFieldDescriptor(const SettingsContext* ctx, WORD id) {
    const FieldCatalogue* catalogue = ctx ? ctx->catalogue : nullptr;
    if (!catalogue || !catalogue->rows || catalogue->count <= 0) return nullptr;
    // Ids above 10000 continue directly behind the dense run; lower ids are their own position.
    int position = id > 10000 ? FindRemapBase(catalogue) + (id - 10000) : id;
    if (position == 0) return nullptr;
    // The position is only a guess until the row's id confirms it. A wrong guess or one past the
    // end goes to the search.
    if (position <= catalogue->count && catalogue->rows[position - 1].id == id)
        return &catalogue->rows[position - 1];
    return SearchFieldDescriptor(catalogue, id);
}

FieldDescriptor* FindFieldBySymbolKey(const SettingsContext* ctx, WORD key) {
    const FieldCatalogue* catalogue = ctx ? ctx->catalogue : nullptr;
    if (!catalogue || !catalogue->rows || key == 0) return nullptr;
    if (catalogue->fromTable) {
        // A copy of the constant catalogue: the key of a row is set by its position,
        // so only the row at the key's position can hold it.
        const int position = static_cast<int>(key) - kSettingSymbolKeyBase;
        if (position >= 1 && position <= catalogue->count && catalogue->rows[position - 1].symbolKey == key)
            return &catalogue->rows[position - 1];
    } else {
        // Catalogues not copied from the constant table give no promise about key positions, so
        // each row is compared.
        for (int i = 0; i < catalogue->count; ++i)
            if (catalogue->rows[i].symbolKey == key) return &catalogue->rows[i];
    }
    // A key no row holds may still be in the symbol table, which leads to the setting by its id.
    // Field id 0 there means that no setting belongs to the symbol.
    const SymbolRow* symbol = FindSymbolByKey(key);
    if (!symbol || symbol->fieldId == 0) return nullptr;
    return FindFieldDescriptor(ctx, static_cast<WORD>(symbol->fieldId));
}

// Null both for an unknown id and for a descriptor without a side block.
LPCWSTR GetFieldName(const SettingsContext* ctx, WORD id) {
    const FieldDescriptor* d = FindFieldDescriptor(ctx, id);
    return d && d->side ? d->side->name : nullptr;
}

// Answers from the constant notes, so it needs no context and does not show whether a given
// context's descriptor has its map. Unknown ids give FALSE.
BOOL FieldHasValueMap(WORD id) {
    for (const FieldRowNote& note : kRowNotes)
        if (note.id == id) return note.hasValueMap;
    return FALSE;
}
