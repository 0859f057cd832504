// The user-defined custom media kept in printer data as one record: a count of the
// slots in use and a 268-byte entry (quota, character set, name) per slot of the
// custom media slot table.

#include "core/store/custom_media.h"

#include <cstring>

#include "core/settings/field_access.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"

namespace {

// One stored entry.
#pragma pack(push, 1)
struct CustomMediaEntry {
    DWORD quota;
    DWORD charSet;
    BYTE name[260];  // the 257 bytes of the name field, zero-padded
};
#pragma pack(pop)
static_assert(sizeof(CustomMediaEntry) == 268);
static_assert(offsetof(CustomMediaEntry, charSet) == 4 && offsetof(CustomMediaEntry, name) == 8);

constexpr DWORD kNameBytes = 257;

// The number of entries the record holds: wdmCustomMediaMaxNum, never more than
// the slot table has.
DWORD EntryCount(const SettingsContext* ctx) {
    // The comparison is unsigned, so a maximum stored beyond the table, even one that would read
    // as negative, is cut to kCustomMediaSlotCount. Save and load both size their buffers with
    // this number, which keeps the two record lengths equal.
    DWORD count = GetFieldOptionValueById(ctx, kId_wdmCustomMediaMaxNum);
    return count < static_cast<DWORD>(kCustomMediaSlotCount) ? count : static_cast<DWORD>(kCustomMediaSlotCount);
}

}  // namespace

void ResetCustomMediaData(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    SetFieldOptionValueById(ctx, kId_wdmCustomMediaDataNum, GetFieldOptionValueById(ctx, kId_wdmCustomMediaMaxNum));
    // The row whose slot number is 0 ends the table. The walk covers the whole table, not only the
    // first EntryCount rows, so slots above the maximum are reset too.
    for (const CustomMediaSlot* slot = GetCustomMediaSlotTable(); slot->slot != 0; ++slot) {
        SetFieldOptionValueById(ctx, slot->quotId, 1);
        SetFieldValue(ctx, slot->nameId, 0);
        SetFieldOptionValueById(ctx, slot->charSetId, 0);
    }
}

int SaveCustomMediaData(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    int result = 1;
    // The count is stored as a 2-byte value of its own, before the entries. A failed write only
    // lowers the result; the entries are still attempted.
    WORD used = static_cast<WORD>(GetFieldValue(ctx, kId_wdmCustomMediaDataNum));
    if (!WritePrinterDataBinary(printer, &used, sizeof(used), kCustomMediaDataNumValue)) result = 0;
    DWORD count = EntryCount(ctx);
    // The extra byte keeps the request above zero when the maximum is 0; it is not part of the
    // size written below.
    auto* entries = static_cast<CustomMediaEntry*>(AllocZeroedBuffer(count * sizeof(CustomMediaEntry) + 1));
    if (entries == nullptr) return 0;
    const CustomMediaSlot* slot = GetCustomMediaSlotTable();
    for (DWORD i = 0; i < count && slot->slot != 0; ++i, ++slot) {
        entries[i].quota = static_cast<DWORD>(GetFieldValue(ctx, slot->quotId));
        entries[i].charSet = static_cast<DWORD>(GetFieldValue(ctx, slot->charSetId));
        // A null name pointer leaves the entry's name as zeros, which loads back as an empty name.
        // The last 3 of the 260 bytes are never filled and stay zero from the allocation.
        if (const auto* name = reinterpret_cast<const BYTE*>(GetFieldValue(ctx, slot->nameId)))
            std::memcpy(entries[i].name, name, kNameBytes);
    }
    if (!WritePrinterDataBinary(printer, entries, count * static_cast<DWORD>(sizeof(CustomMediaEntry)),
                                kCustomMediaDataValue))
        result = 0;
    GlobalFree(entries);
    return result;
}

int LoadCustomMediaData(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    // The reset comes before the first read, so each later failure leaves the slots at their start
    // values instead of those of an earlier load.
    ResetCustomMediaData(ctx);
    WORD stored = 0;
    if (!ReadPrinterDataValue(printer, &stored, sizeof(stored), kCustomMediaDataNumValue) || stored == 0) return 0;
    DWORD count = EntryCount(ctx);
    if (count == 0) return 0;
    auto* entries = static_cast<CustomMediaEntry*>(AllocZeroedBuffer(count * sizeof(CustomMediaEntry)));
    if (entries == nullptr) return 0;
    int result = 0;
    if (ReadPrinterDataValue(printer, entries, count * static_cast<DWORD>(sizeof(CustomMediaEntry)),
                             kCustomMediaDataValue)) {
        // A stored count above the entries the record holds is cut to them.
        DWORD used = stored < count ? stored : count;
        // With a maximum of 10, a stored count of 12 gives 10 and a stored count of 4 gives 4. In
        // the second case slots 5 to 10 keep the values of the reset, because the loop stops at
        // the same number.
        SetFieldValue(ctx, kId_wdmCustomMediaDataNum, used);
        const CustomMediaSlot* slot = GetCustomMediaSlotTable();
        for (DWORD i = 0; i < used && slot->slot != 0; ++i, ++slot) {
            SetFieldOptionValueById(ctx, slot->quotId, entries[i].quota);
            SetFieldValue(ctx, slot->nameId, reinterpret_cast<ULONGLONG>(entries[i].name));
            SetFieldOptionValueById(ctx, slot->charSetId, entries[i].charSet);
        }
        result = 1;
    }
    GlobalFree(entries);
    return result;
}
