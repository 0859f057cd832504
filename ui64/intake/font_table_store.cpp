// The printer's font lists as the interface library stores them: the device
// settings saved with the three lists, the substitution table written in two halves
// per row with the previous table's rows removed first, the default table loaded
// back into the settings, and settings read and written under their catalogue name.

#include "ui64/intake/font_table_store.h"

#include <cstring>
#include <string>

#include "core/settings/descriptor_override.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "ui64/intake/write_back.h"

namespace {

// Bytes of one stored half: 32 characters of two bytes each. A row's face and its device font are
// stored as separate values of this size.
constexpr DWORD kHalfRow = 64;

// A row's value name (a prefix and the row's decimal number) is made in place, so
// that a write that has begun to change the stored table cannot stop half way for
// want of memory.
constexpr int kRowPrefixChars = 15;
// Room for the longest prefix, the ten digits of the largest DWORD (4294967295) and the
// terminator: 26 characters.
constexpr int kRowNameChars = kRowPrefixChars + 10 + 1;
static_assert(std::char_traits<WCHAR>::length(kFontTableFacePrefix) <= kRowPrefixChars &&
                  std::char_traits<WCHAR>::length(kFontTableDevicePrefix) <= kRowPrefixChars &&
                  std::char_traits<WCHAR>::length(kDefFontTableFacePrefix) <= kRowPrefixChars &&
                  std::char_traits<WCHAR>::length(kDefFontTableDevicePrefix) <= kRowPrefixChars,
              "every prefix fits a row name");

// Writes `base` followed by the decimal `n` into `name` (kRowNameChars); answers `name`.
const WCHAR* MakeRowValueName(WCHAR* name, const WCHAR* base, DWORD n) {
    int length = 0;
    for (; base[length] != 0 && length < kRowPrefixChars; ++length) name[length] = base[length];
    WCHAR digits[10];
    int count = 0;
    // The digits come out lowest first and are copied back in reverse: 120 is collected as 0, 2, 1
    // and written as 120. Testing at the end of the loop gives 0 its one digit.
    do {
        digits[count++] = static_cast<WCHAR>(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) name[length++] = digits[--count];
    name[length] = 0;
    return name;
}

// A 2-byte row count stored in printer data; false when it cannot be read.
bool ReadRowCount(HANDLE printer, const char16_t* name, WORD* count) {
    // The count is put together low byte first, so the bytes 2C 01 mean 300. On a failed read the
    // caller's count keeps the value it had.
    BYTE bytes[2] = {};
    if (!ReadPrinterDataValue(printer, bytes, sizeof bytes, name)) return false;
    *count = static_cast<WORD>(bytes[0] | bytes[1] << 8);
    return true;
}

}  // namespace

int SaveDeviceSettingsAndFonts(HANDLE printer, SettingsContext* ctx) {
    // Both saves run before their answers are combined, so a failure in the settings does not keep
    // the font lists from being saved.
    const int settings = SaveStoredFields(printer, ctx, 2, 0);
    const int fonts = SaveFontListsIfChanged(printer, ctx);
    return settings != 0 && fonts != 0 ? 1 : 0;
}

int SaveDeviceSettingsWithDefaultFonts(HANDLE printer, SettingsContext* ctx) {
    const int settings = SaveStoredFields(printer, ctx, 2, 0);
    const int fonts = SaveDefaultFontLists(printer, ctx);
    return settings != 0 && fonts != 0 ? 1 : 0;
}

int SaveFontListsIfChanged(HANDLE printer, SettingsContext* ctx) {
    SaveDeviceFontList(printer, ctx, kFontListIfChanged);
    SaveOptionFontList(printer, ctx, kFontListIfChanged);
    SaveFontSubstitutionTable(printer, ctx, kFontListIfChanged);
    return 1;
}

int SaveDefaultFontLists(HANDLE printer, SettingsContext* ctx) {
    SaveDeviceFontList(printer, ctx, kFontListFromModel);
    SaveOptionFontList(printer, ctx, kFontListFromModel);
    SaveFontSubstitutionTable(printer, ctx, kFontListFromModel);
    return 1;
}

int EnsureDefaultFontTable(HANDLE printer, SettingsContext* ctx) {
    WORD count = 0;
    // The presence of the count value is what marks the default table as stored. A stored count of
    // 0 is enough, so an empty default table is not built again at each call.
    if (ReadRowCount(printer, kDefFontTableNumValue, &count)) return 1;
    return SaveFontSubstitutionTable(printer, ctx, kFontTableDefaults | kFontListFromModel);
}

int WriteFontSubstitutionTable(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags) {
    const bool defaults = (flags & kFontTableDefaults) != 0;
    LPCWSTR countName = defaults ? kDefFontTableNumValue : kLastFontTableNumValue;
    const WORD stored = static_cast<WORD>(count);
    // An empty table needs no rows, so `rows` may be null here. The old rows still go first, while
    // the stored count tells how many there are.
    if (count == 0) {
        if (!defaults) DeleteStaleFontTableValues(printer);
        return WritePrinterDataBinary(printer, &stored, sizeof stored, countName);
    }
    if (rows == nullptr) return 0;
    // Both halves are made before anything stored is touched: a table that cannot be
    // written must not lose the rows the printer has.
    auto* faces = static_cast<BYTE*>(AllocZeroedBuffer(static_cast<SIZE_T>(count) * kHalfRow));
    // The second buffer is tried only when the first exists, so a null `devices` covers both
    // failures and only `faces` can need freeing.
    auto* devices = faces != nullptr ? static_cast<BYTE*>(AllocZeroedBuffer(static_cast<SIZE_T>(count) * kHalfRow))
                                     : nullptr;
    if (devices == nullptr) {
        if (faces != nullptr) GlobalFree(faces);
        return 0;
    }
    for (DWORD i = 0; i < count; ++i) {
        std::memcpy(faces + i * kHalfRow, rows[i].trueTypeFace, kHalfRow);
        std::memcpy(devices + i * kHalfRow, rows[i].deviceFont, kHalfRow);
    }
    // This has to come before the new rows and count are written, because the deletion takes its
    // range from the stored count. When 3 rows replace 5, rows 1 to 5 are deleted and 1 to 3
    // written; with the new count already in place, rows 4 and 5 would stay behind. Default rows
    // are not deleted, only written over.
    if (!defaults) DeleteStaleFontTableValues(printer);
    int result = 1;
    // Value names count from 1 and the buffers from 0, so row 3 is read from byte 128. A failed
    // write turns the answer to 0 but the remaining rows are still tried.
    for (DWORD i = 1; i <= count; ++i) {
        WCHAR face[kRowNameChars], device[kRowNameChars];
        MakeRowValueName(face, defaults ? kDefFontTableFacePrefix : kFontTableFacePrefix, i);
        MakeRowValueName(device, defaults ? kDefFontTableDevicePrefix : kFontTableDevicePrefix, i);
        if (!WritePrinterDataBinary(printer, faces + (i - 1) * kHalfRow, kHalfRow, face)) result = 0;
        if (!WritePrinterDataBinary(printer, devices + (i - 1) * kHalfRow, kHalfRow, device)) result = 0;
    }
    if (!WritePrinterDataBinary(printer, &stored, sizeof stored, countName)) result = 0;
    GlobalFree(faces);
    GlobalFree(devices);
    return result;
}

int DeleteStaleFontTableValues(HANDLE printer) {
    WORD count = 0;
    // Without a readable count there is no known range of rows, which counts as nothing to delete
    // rather than as a failure.
    if (!ReadRowCount(printer, kLastFontTableNumValue, &count)) return 1;
    WCHAR name[kRowNameChars];
    for (DWORD i = 1; i <= count; ++i) {
        // The answers are not checked, so a row whose value is already gone does not stop the
        // removal of the rest. The count value itself stays; the table writer replaces it
        // afterwards.
        DeletePrinterDataW(printer, MakeRowValueName(name, kFontTableFacePrefix, i));
        DeletePrinterDataW(printer, MakeRowValueName(name, kFontTableDevicePrefix, i));
    }
    return 1;
}

int LoadDefaultFontTable(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    // The old list is freed and both settings are cleared at once, so that no later return leaves
    // the record naming a freed block. Every exit after this point without a loaded table leaves
    // an empty one.
    FreeFontList(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmFontTable)));
    SetFieldValue(ctx, kId_qdmFontTableNum, 0);
    SetFieldValue(ctx, kId_qdmFontTable, kNoFontList);
    WORD count = 0;
    // A default table that is absent or has no rows is a success and leaves the substitution table
    // empty.
    if (!ReadRowCount(printer, kDefFontTableNumValue, &count) || count == 0) return 1;
    const DWORD handle = AllocateFontList(count, sizeof(FontSubstitutionRow));
    auto* rows = reinterpret_cast<FontSubstitutionRow*>(ResolveFontList(handle, nullptr));
    // The null test comes first, so no rows are read into a failed allocation. A non-zero answer
    // from the reader is a failure, and the partly filled list is freed before the settings ever
    // refer to it.
    if (rows == nullptr || ReadFontTableRows(printer, rows, count, kFontTableDefaults) != 0) {
        FreeFontList(handle);
        return 0;
    }
    // The settings receive the count and the handle only now, when all the rows have been read.
    SetFieldValue(ctx, kId_qdmFontTableNum, count);
    SetFieldValue(ctx, kId_qdmFontTable, handle);
    return 1;
}

int ReadItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field) {
    const LPCWSTR alternate = field != nullptr ? GetFieldName(ctx, static_cast<WORD>(field->id)) : nullptr;
    if (alternate == nullptr) return 0;
    // The override is a named local so that it lasts through the load below; an unnamed temporary
    // would be destroyed at the end of this statement. The INI section passed is the field's own,
    // so only the name differs.
    const DescriptorOverride underAlternate(field, alternate, field->iniSection);
    return LoadFieldFromPrinterData(printer, ctx, field, kLoadPlain, nullptr);
}

int WriteItemUnderAltName(HANDLE printer, SettingsContext* ctx, FieldDescriptor* field) {
    const LPCWSTR alternate = field != nullptr ? GetFieldName(ctx, static_cast<WORD>(field->id)) : nullptr;
    if (alternate == nullptr) return 0;
    const DescriptorOverride underAlternate(field, alternate, field->iniSection);
    // The save is evaluated before the override is destroyed on return, so it runs entirely under
    // the catalogue name.
    return SaveFieldToPrinterData(printer, ctx, field);
}
