// Option value listing: the offered values of a setting's option keyword row, as
// numbers (with the two-call protocol: capacity 0 for the count, then the array) or
// as keyword texts.

#include "core/options/option_listing.h"

#include <cstring>

#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/store/admin_locks.h"
#include "platform/heap.h"

namespace {

// The locked value that restricts `row`'s list, when a set lock of the row's setting
// names the value of one of its value rows.
bool FindLockedValue(const SettingsContext* ctx, const OptionKeyword* row, const OptionValue* values, int count,
                     int* locked) {
    const LockedOptionRow* locks = GetLockedOptionTable();
    const int lockCount = GetLockedOptionCount();
    for (int i = 0; i < lockCount; ++i) {
        // Lock rows with settingId 0 are passed over, so they cannot match a keyword row whose own
        // settingId is 0.
        if (locks[i].settingId == 0 || locks[i].settingId != row->settingId) continue;
        if (GetFieldValue(ctx, locks[i].lockBitId) == 0) continue;
        const DWORD value = static_cast<DWORD>(GetFieldValue(ctx, locks[i].lockedValueId));
        for (int v = 0; v < count; ++v) {
            // Both sides are cut to 32 bits before comparing. When no value row has the locked
            // value, the search goes on with the next lock row, and if none fits the list stays
            // unrestricted.
            if (static_cast<DWORD>(values[v].value) == value) {
                *locked = static_cast<int>(value);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Callers usually ask twice. With three offered values, capacity 0 sets *count to 3 and answers 1;
// a second call with capacity 3 copies them and answers 0. Since 0 also means that nothing is
// listed, *count tells the two cases apart.
int ListOptionValuesEx(SettingsContext* ctx, WORD id, int capacity, int* values, int* count, int leaveOutNoValue) {
    if (count != nullptr) *count = 0;
    const OptionKeyword* row = FindOptionKeywordForItem(ctx, id, kInterfaceCommand);
    const OptionValue* rows = nullptr;
    const int rowCount = GetOptionValueRows(row, &rows);
    if (rowCount == 0) return 0;

    // Sized for the full row count, which is enough because each row adds at most one entry and a
    // locked value adds just one.
    auto* work = static_cast<int*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(int) * rowCount));
    if (work == nullptr) return -1;
    int listed = 0;
    int locked = 0;
    if (FindLockedValue(ctx, row, rows, rowCount, &locked)) {
        // A locked value goes in directly: neither its row's condition nor leaveOutNoValue is
        // applied to it.
        work[listed++] = locked;
    } else {
        for (int i = 0; i < rowCount; ++i) {
            if (leaveOutNoValue && (rows[i].flags & kValueNoWrite) != 0) continue;
            if (IsOptionValueOffered(ctx, row, &rows[i])) work[listed++] = static_cast<int>(rows[i].value);
        }
    }
    int result = 0;
    if (listed > 0) {
        if (count != nullptr) *count = listed;
        // The copy is all or nothing, so a buffer that is too small is left untouched.
        if (values != nullptr && capacity >= listed) {
            std::memcpy(values, work, sizeof(int) * listed);
        } else {
            result = 1;
        }
    }
    GlobalFree(work);
    return result;
}

int ListOptionValues(SettingsContext* ctx, WORD id, int capacity, int* values, int* count) {
    return ListOptionValuesEx(ctx, id, capacity, values, count, 0);
}

int ListOptionValueTexts(SettingsContext* ctx, WORD id, DWORD capacity, char* buffer, DWORD* needed) {
    if (needed != nullptr) *needed = 0;
    const OptionKeyword* row = FindOptionKeywordForItem(ctx, id, kInterfaceCommand | kInterfacePrinterOption);
    const OptionValue* rows = nullptr;
    const int rowCount = GetOptionValueRows(row, &rows);
    DWORD size = 0;
    for (int i = 0; i < rowCount; ++i) {
        // This test must stay the same as the one in the copying loop below; if that loop accepted
        // a row not counted here, it would write past the work buffer.
        if (rows[i].keyword != nullptr && IsOptionValueOffered(ctx, row, &rows[i]))
            size += static_cast<DWORD>(std::strlen(rows[i].keyword)) + 1;
    }
    if (size == 0) return 0;
    // Room for the closing NUL, which the zeroed allocation supplies. Texts "ON" and "OFF" take 3
    // + 4 bytes, so the size becomes 8. An empty list has returned before this and gets no
    // terminator.
    ++size;
    auto* work = static_cast<char*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
    if (work == nullptr) return -1;
    char* at = work;
    for (int i = 0; i < rowCount; ++i) {
        if (rows[i].keyword == nullptr || !IsOptionValueOffered(ctx, row, &rows[i])) continue;
        const size_t length = std::strlen(rows[i].keyword) + 1;
        std::memcpy(at, rows[i].keyword, length);
        at += length;
    }
    // Set before the capacity test, so a caller answered with 1 knows what size to allocate.
    if (needed != nullptr) *needed = size;
    int result = 1;
    if (buffer != nullptr && capacity >= size) {
        std::memcpy(buffer, work, size);
        result = 0;
    }
    GlobalFree(work);
    return result;
}
