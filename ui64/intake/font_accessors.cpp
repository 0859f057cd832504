// Font lists of the settings record: the count and handle settings name blocks of
// the font-list handle table, read through it and never through addresses.

#include "ui64/intake/font_accessors.h"

#include <cstring>

#include "core/settings/field_access.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "platform/heap.h"

namespace {

// Rows of a list: at most the count the settings give and the rows the block has.
template <typename Row>
const Row* ListRows(const SettingsContext* ctx, WORD countId, WORD handleId, DWORD* count) {
    DWORD allocated = 0;
    const BYTE* block = ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx, handleId)), &allocated);
    const auto stated = static_cast<DWORD>(GetFieldValue(ctx, countId));
    *count = block != nullptr ? (stated < allocated ? stated : allocated) : 0;
    return reinterpret_cast<const Row*>(block);
}

// Whether a stored face (32 characters, terminated unless it fills them) equals
// `face` exactly.
bool SameFace(const WCHAR (&stored)[32], const WCHAR* face) {
    for (int n = 0; n < 32; ++n) {
        if (stored[n] != face[n]) return false;
        if (face[n] == 0) return true;
    }
    return face[32] == 0;
}

}  // namespace

int GetDeviceFontCount(const SettingsContext* ctx) {
    DWORD devices = 0, options = 0;
    ListRows<FontListEntry>(ctx, kId_qdmDeviceFontNum, kId_qdmDeviceFont, &devices);
    ListRows<FontListEntry>(ctx, kId_qdmOptionFontNum, kId_qdmOptionFont, &options);
    return static_cast<int>(devices + options);
}

const WCHAR* GetDeviceFontName(const SettingsContext* ctx, int index) {
    if (index < 0) return u"";
    DWORD devices = 0, options = 0;
    const FontListEntry* device = ListRows<FontListEntry>(ctx, kId_qdmDeviceFontNum, kId_qdmDeviceFont, &devices);
    const FontListEntry* option = ListRows<FontListEntry>(ctx, kId_qdmOptionFontNum, kId_qdmOptionFont, &options);
    const auto i = static_cast<DWORD>(index);
    if (i < devices) return device[i].name;
    if (i - devices < options) return option[i - devices].name;
    return u"";
}

int SetFontSubstitutionTable(SettingsContext* ctx, int count, const FontSubstitutionRow* rows) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    // The record owns its table: it is freed here rather than kept aside, where no
    // one would free it. The stores still hold it; rows null loads it again.
    FreeFontList(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmFontTable)));
    SetFieldValue(ctx, kId_qdmFontTable, kNoFontList);
    SetFieldValue(ctx, kId_qdmFontTableNum, 0);
    if (rows == nullptr) return LoadFontSubstitutionTable(ctx->printer, ctx) != 0 ? 1 : 0;
    if (count <= 0) return 1;
    const DWORD handle = AllocateFontList(static_cast<DWORD>(count), sizeof(FontSubstitutionRow));
    BYTE* block = ResolveFontList(handle, nullptr);
    if (block == nullptr) return 0;
    std::memcpy(block, rows, static_cast<size_t>(count) * sizeof(FontSubstitutionRow));
    SetFieldValue(ctx, kId_qdmFontTable, handle);
    SetFieldValue(ctx, kId_qdmFontTableNum, static_cast<DWORD>(count));
    return 1;
}

const WCHAR* FindFontSubstitute(const SettingsContext* ctx, const WCHAR* face) {
    DWORD count = 0;
    const FontSubstitutionRow* rows = ListRows<FontSubstitutionRow>(ctx, kId_qdmFontTableNum, kId_qdmFontTable, &count);
    for (DWORD i = 0; face != nullptr && i < count; ++i)
        if (SameFace(rows[i].trueTypeFace, face)) return rows[i].deviceFont;
    return GetDeviceFontName(ctx, 0);
}
