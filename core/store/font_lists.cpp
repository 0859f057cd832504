// Font lists in printer data. The device-font and option-font lists are stored as a
// count and one block of rows; the substitution table as a count and one value per
// half row, numbered from 1, with the count written again after the rows. The lists
// in memory are heap blocks named by handles from the font-list handle table.

#include "core/store/font_lists.h"

#include "core/model/node_queries.h"

#include <algorithm>
#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/core_variants.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

constexpr DWORD kHalfRowBytes = 64;
// Counts are stored as signed 16-bit numbers.
constexpr DWORD kMaxStoredRows = 0x7FFF;

// The model's own font lists come from its compiled description.
constexpr ModelFontSources kModelFontSources = {GetDeviceFontList, GetFontCartridgeList,
                                                GetFontSubstitutionDefaults};
const ModelFontSources* gModelFontSources = &kModelFontSources;

// One of the two row lists and where it lives.
struct FontListKind {
    WORD countId;
    WORD listId;
    LPCWSTR countValue;
    LPCWSTR listValue;
    BYTE* (*ModelFontSources::*model)(SettingsContext*, DWORD*);
};
constexpr FontListKind kDeviceFonts = {kId_qdmDeviceFontNum, kId_qdmDeviceFont, kDeviceFontNumValue, kDeviceFontValue,
                                       &ModelFontSources::deviceFonts};
constexpr FontListKind kOptionFonts = {kId_qdmOptionFontNum, kId_qdmOptionFont, kOptionFontNumValue, kOptionFontValue,
                                       &ModelFontSources::fontCartridges};

// Reads a 2-byte count value; a shorter value fills the low byte only.
bool ReadCount(HANDLE printer, LPCWSTR name, SHORT* count) {
    BYTE bytes[2] = {};
    if (!ReadPrinterDataValue(printer, bytes, sizeof(bytes), name)) return false;
    *count = static_cast<SHORT>(ReadLe16(bytes, 0));
    return true;
}

int WriteCount(HANDLE printer, LPCWSTR name, DWORD count) {
    BYTE bytes[2];
    WriteLe16(bytes, 0, static_cast<WORD>(count));
    return WritePrinterDataBinary(printer, bytes, sizeof(bytes), name);
}

// "<prefix><i>" into `buffer` (32 characters).
void NumberedName(WCHAR* buffer, LPCWSTR prefix, DWORD i) {
    int n = 0;
    while (prefix[n] != 0) {
        buffer[n] = prefix[n];
        ++n;
    }
    wtext::FormatDecimal(buffer + n, 32 - n, i);
}

// The rows of the list that count setting `countId` and handle setting `listId` name
// in the settings (or in the snapshot), with their number in *rows: never more rows
// than the handle's block holds, 0 and null without a list.
const BYTE* ListRows(const SettingsContext* ctx, WORD countId, WORD listId, bool snapshot, DWORD* rows) {
    const auto count = static_cast<SHORT>(snapshot ? GetSnapshotFieldValue(ctx, countId) : GetFieldValue(ctx, countId));
    const auto handle = static_cast<DWORD>(snapshot ? GetSnapshotFieldValue(ctx, listId) : GetFieldValue(ctx, listId));
    DWORD allocated = 0;
    const BYTE* block = ResolveFontList(handle, &allocated);
    *rows = block != nullptr && count > 0 ? std::min<DWORD>(static_cast<DWORD>(count), allocated) : 0;
    return *rows > 0 ? block : nullptr;
}

// True when the write may be left out: a full context asked to write only a change,
// and the snapshot holds the same number of rows with the same bytes.
bool IsUnchanged(const SettingsContext* ctx, WORD countId, WORD listId, DWORD rowBytes, const BYTE* rows, DWORD count,
                 DWORD flags) {
    if ((flags & kFontListIfChanged) == 0 || ctx->working == nullptr || ctx->working->buildLevel != 0) return false;
    const auto snapshotCount = static_cast<SHORT>(GetSnapshotFieldValue(ctx, countId));
    if (snapshotCount < 0 || static_cast<DWORD>(snapshotCount) != count) return false;
    DWORD snapshotRows = 0;
    const BYTE* saved = ListRows(ctx, countId, listId, true, &snapshotRows);
    if (saved == nullptr || snapshotRows != count) return false;
    return std::memcmp(saved, rows, static_cast<size_t>(count) * rowBytes) == 0;
}

// Whether a level pushed on the context's snapshot stack names list `handle` in the
// field `listId`.
bool IsNamedByPushedLevel(const SettingsContext* ctx, WORD listId, DWORD handle) {
    const WorkingRecord* w = ctx->working;
    const FieldDescriptor* field = FindFieldDescriptor(ctx, listId);
    if (w == nullptr || field == nullptr) return false;
    for (DWORD level = 0; level < w->snapshots.depth && level < kSnapshotLevels; ++level) {
        const BYTE* area = w->snapshots.levels[level] != nullptr
                               ? GetAreaStart(w->snapshots.levels[level], GetPackedArea(field->packed))
                               : nullptr;
        if (area != nullptr && ReadLe32(area, field->offset) == handle) return true;
    }
    return false;
}

// Empties a list's count and handle settings before a load. The list they named is
// freed unless a pushed snapshot level still names it, so a reload never strands it.
void ClearListFields(SettingsContext* ctx, WORD countId, WORD listId) {
    const auto handle = static_cast<DWORD>(GetFieldValue(ctx, listId));
    if (handle != kNoFontList && !IsNamedByPushedLevel(ctx, listId, handle)) FreeFontList(handle);
    SetFieldValue(ctx, countId, 0);
    SetFieldValue(ctx, listId, kNoFontList);
}

int SaveRowList(HANDLE printer, SettingsContext* ctx, const FontListKind& kind, DWORD flags) {
    DWORD count = 0;
    BYTE* modelBlock = nullptr;
    const BYTE* rows;
    if (flags & kFontListFromModel) {
        modelBlock = (gModelFontSources->*kind.model)(ctx, &count);
        rows = modelBlock;
    } else {
        rows = ListRows(ctx, kind.countId, kind.listId, false, &count);
    }
    count = std::min(count, kMaxStoredRows);
    int result = 0;
    if (rows != nullptr && count != 0) {
        if (IsUnchanged(ctx, kind.countId, kind.listId, sizeof(FontListEntry), rows, count, flags)) {
            result = 1;
        } else {
            result = WriteCount(printer, kind.countValue, count) &&
                     WritePrinterDataBinary(printer, rows, count * sizeof(FontListEntry), kind.listValue);
        }
    }
    if (modelBlock != nullptr) GlobalFree(modelBlock);
    return result;
}

int LoadRowList(HANDLE printer, SettingsContext* ctx, const FontListKind& kind) {
    ClearListFields(ctx, kind.countId, kind.listId);
    SHORT count = 0;
    bool read = ReadCount(printer, kind.countValue, &count);
    if (!read) {
        // A printer without a stored list gets the model's, once it could be written.
        if (!SaveRowList(printer, ctx, kind, kFontListFromModel)) return 0;
        read = ReadCount(printer, kind.countValue, &count);
    }
    if (!read || count <= 0) return 0;
    const DWORD handle = AllocateFontList(static_cast<DWORD>(count), sizeof(FontListEntry));
    BYTE* block = ResolveFontList(handle, nullptr);
    if (block == nullptr) return 0;
    // A stored list larger than its count of rows fails the read.
    if (!ReadPrinterDataValue(printer, block, static_cast<DWORD>(count) * sizeof(FontListEntry), kind.listValue)) {
        FreeFontList(handle);
        return 0;
    }
    auto* entries = reinterpret_cast<FontListEntry*>(block);
    for (SHORT i = 0; i < count; ++i) entries[i].name[31] = 0;
    SetFieldValue(ctx, kind.countId, static_cast<ULONGLONG>(count));
    SetFieldValue(ctx, kind.listId, handle);
    return 1;
}

}  // namespace

void QvexUseModelFontSources(const ModelFontSources* sources) {
    gModelFontSources = sources != nullptr ? sources : &kModelFontSources;
}

int LoadFontLists(HANDLE printer, SettingsContext* ctx) {
    const int devices = LoadDeviceFontList(printer, ctx);
    const int options = LoadOptionFontList(printer, ctx);
    const int table = LoadFontSubstitutionTable(printer, ctx);
    return devices && options && table ? 1 : 0;
}

int LoadDeviceFontList(HANDLE printer, SettingsContext* ctx) {
    return ctx != nullptr && ctx->settings != nullptr ? LoadRowList(printer, ctx, kDeviceFonts) : 0;
}

int LoadOptionFontList(HANDLE printer, SettingsContext* ctx) {
    return ctx != nullptr && ctx->settings != nullptr ? LoadRowList(printer, ctx, kOptionFonts) : 0;
}

int LoadFontSubstitutionTable(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    ClearListFields(ctx, kId_qdmFontTableNum, kId_qdmFontTable);
    SHORT count = 0;
    bool read = ReadCount(printer, kFontTableNumValue, &count);
    if (!read) {
        if (!SaveFontSubstitutionTable(printer, ctx, kFontListFromModel)) return 0;
        read = ReadCount(printer, kFontTableNumValue, &count);
    }
    if (!read || count <= 0) return 0;
    const DWORD handle = AllocateFontList(static_cast<DWORD>(count), sizeof(FontSubstitutionRow));
    auto* rows = reinterpret_cast<FontSubstitutionRow*>(ResolveFontList(handle, nullptr));
    if (rows == nullptr) return 0;
    // One missing half leaves the whole table unloaded.
    if (ReadFontTableRows(printer, rows, static_cast<DWORD>(count), kFontListIfChanged) != 0) {
        FreeFontList(handle);
        return 0;
    }
    SetFieldValue(ctx, kId_qdmFontTableNum, static_cast<ULONGLONG>(count));
    SetFieldValue(ctx, kId_qdmFontTable, handle);
    return 1;
}

int SaveDeviceFontList(HANDLE printer, SettingsContext* ctx, DWORD flags) {
    return ctx != nullptr ? SaveRowList(printer, ctx, kDeviceFonts, flags) : 0;
}

int SaveOptionFontList(HANDLE printer, SettingsContext* ctx, DWORD flags) {
    return ctx != nullptr ? SaveRowList(printer, ctx, kOptionFonts, flags) : 0;
}

int SaveFontSubstitutionTable(HANDLE printer, SettingsContext* ctx, DWORD flags) {
    if (ctx == nullptr) return 0;
    DWORD count = 0;
    BYTE* modelBlock = nullptr;
    const BYTE* rows;
    if (flags & kFontListFromModel) {
        modelBlock = gModelFontSources->substitutionDefaults(ctx, &count);
        if (modelBlock == nullptr || count == 0) {
            if (modelBlock != nullptr) GlobalFree(modelBlock);
            return 1;
        }
        rows = modelBlock;
    } else {
        rows = ListRows(ctx, kId_qdmFontTableNum, kId_qdmFontTable, false, &count);
    }
    count = std::min(count, kMaxStoredRows);
    const auto* table = reinterpret_cast<const FontSubstitutionRow*>(rows);
    int result;
    if (flags & kFontTableDefaults) {
        WriteCount(printer, kDefFontTableNumValue, count);
        result = WriteFontTableInUse(printer, table, count, flags);
    } else if (rows != nullptr &&
               IsUnchanged(ctx, kId_qdmFontTableNum, kId_qdmFontTable, sizeof(FontSubstitutionRow), rows, count, flags)) {
        result = 1;
    } else {
        WriteCount(printer, kFontTableNumValue, count);
        result = WriteFontTableInUse(printer, table, count, flags);
    }
    if (modelBlock != nullptr) GlobalFree(modelBlock);
    return result;
}

int WriteFontTableRows(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags) {
    if (rows == nullptr) return 0;
    const bool defaults = (flags & kFontTableDefaults) != 0;
    LPCWSTR countName = defaults ? kDefFontTableNumValue : kLastFontTableNumValue;
    if (count == 0) return WriteCount(printer, countName, 0);
    int result = 1;
    WCHAR name[32];
    for (DWORD i = 1; i <= count; ++i) {
        NumberedName(name, defaults ? kDefFontTableFacePrefix : kFontTableFacePrefix, i);
        if (!WritePrinterDataBinary(printer, rows[i - 1].trueTypeFace, kHalfRowBytes, name)) result = 0;
        NumberedName(name, defaults ? kDefFontTableDevicePrefix : kFontTableDevicePrefix, i);
        if (!WritePrinterDataBinary(printer, rows[i - 1].deviceFont, kHalfRowBytes, name)) result = 0;
    }
    if (!WriteCount(printer, countName, count)) result = 0;
    return result;
}

DWORD ReadFontTableRows(HANDLE printer, FontSubstitutionRow* rows, DWORD count, DWORD flags) {
    if (rows == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    const bool defaults = (flags & kFontTableDefaults) != 0;
    DWORD result = 0;
    WCHAR name[32];
    for (DWORD i = 1; i <= count; ++i) {
        FontSubstitutionRow& row = rows[i - 1];
        std::memset(&row, 0, sizeof(row));
        DWORD needed = 0;
        NumberedName(name, defaults ? kDefFontTableFacePrefix : kFontTableFacePrefix, i);
        const DWORD face = GetPrinterDataW(printer, name, nullptr, reinterpret_cast<BYTE*>(row.trueTypeFace),
                                           kHalfRowBytes, &needed);
        NumberedName(name, defaults ? kDefFontTableDevicePrefix : kFontTableDevicePrefix, i);
        const DWORD device = GetPrinterDataW(printer, name, nullptr, reinterpret_cast<BYTE*>(row.deviceFont),
                                             kHalfRowBytes, &needed);
        if (face != ERROR_SUCCESS || device != ERROR_SUCCESS) {
            result = device != ERROR_SUCCESS ? device : face;
            std::memset(&row, 0, sizeof(row));
            continue;
        }
        // Names stay within their 32 characters whatever the stored bytes hold.
        row.trueTypeFace[31] = 0;
        row.deviceFont[31] = 0;
    }
    return result;
}

int FreeFontListFields(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 1;
    for (WORD id : {kId_qdmDeviceFont, kId_qdmOptionFont, kId_qdmFontTable}) {
        FieldDescriptor* field = nullptr;
        const auto handle = static_cast<DWORD>(GetFieldValue(ctx, id, &field));
        if (handle == kNoFontList) continue;
        FreeFontList(handle);
        BYTE* address = GetFieldAddress(ctx, field);
        if (address != nullptr) WriteLe32(address, 0, kNoFontList);
    }
    return 1;
}
