// The shared pieces of the capability handlers: the row settings generated from
// caps_rows.tsv, the two ways of asking another capability, the ANSI names, the
// length units and the scopes that undo a query's temporary changes.

#include "exclude/drv/support/caps_support.h"

#include <cstring>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/dispatch/handler_table.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// Capability handlers use these helpers to learn which setting their row reads, to ask another
// capability and to shape an answer. A row is found by index in two contiguous id ranges, then by
// a search for extended ids. CallCapsHandler runs the row's handler at once, while
// AskCapsThroughDispatch passes the version gate first. The three scope classes save or change
// state in the constructor and undo it in the destructor, so an early return in a handler undoes
// it too.
struct CapsRowSetting {
    DWORD id;
    WORD setting;
};

#define CAPS_READS(id, setting) {id, setting},
const CapsRowSetting kCapsRowSettings[] = {
#include "exclude/drv/frame/caps_row_settings.inc"
};
#undef CAPS_READS
constexpr int kCapsRowSettingCount = sizeof(kCapsRowSettings) / sizeof(kCapsRowSettings[0]);
static_assert(kCapsRowSettingCount == 112, "caps_rows.tsv changed: run drv_tables.py and check the count");

// The table row of capability `id` by its place in the arrays, or null.
const CapsRow* RowOf(DWORD id) {
    // The low table starts at id 1, so id 1 is rows[0]. The lower bound keeps id 0 out, whose
    // unsigned id - 1 would wrap to a huge index.
    if (id >= 1 && id <= static_cast<DWORD>(kCapsTableLow.count)) return &kCapsTableLow.rows[id - 1];
    if (id >= kCapsTableHigh.firstId && id < kCapsTableHigh.firstId + static_cast<DWORD>(kCapsTableHigh.count))
        return &kCapsTableHigh.rows[id - kCapsTableHigh.firstId];
    return FindExtendedCapsRow(id);
}

}  // namespace

WORD GetCapsRowSetting(DWORD id) {
    for (const CapsRowSetting& row : kCapsRowSettings)
        if (row.id == id) return row.setting;
    return 0;
}

int GetCapsRowSettingCount() { return kCapsRowSettingCount; }

int CallCapsHandler(SettingsContext* ctx, DWORD id, void* data) {
    const CapsRow* row = RowOf(id);
    const CapsHandler handler = CapsRowHandler(row);
    return handler != nullptr ? handler(ctx, id, data) : 0;
}

int AskCapsThroughDispatch(SettingsContext* ctx, DWORD id, void* data) {
    // The gate comes first, so a disabled id answers 0 without its handler running.
    if (!IsApiIdEnabled(0, id)) return 0;
    return DispatchCapsQuery(ctx, id, data);
}

bool WriteAnsiEntry(char* entry, int width, const WCHAR* text) {
    if (entry == nullptr || width < 1) return false;
    // Clearing the whole entry is what terminates the name: the copy below takes at most width - 1
    // bytes.
    std::memset(entry, 0, static_cast<size_t>(width));
    if (text == nullptr || text[0] == 0) return true;
    size_t length = 0;
    while (text[length] != 0) ++length;
    // Three bytes cover a UTF-16 unit in every code page the system may use.
    std::string converted(length * 3 + 1, '\0');
    // Length -1 converts the terminator as well, and the loop below stops at that zero.
    const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, converted.data(), static_cast<int>(converted.size()),
                                            nullptr, nullptr);
    if (written <= 0) return false;
    // Cut before a double-byte character that would not fit whole.
    int at = 0;
    while (at < width - 1 && converted[static_cast<size_t>(at)] != 0) {
        // With width 4 and two double-byte characters, the first moves `at` to 2; the second would
        // reach 4, past the limit of 3, so only the first is copied.
        const int step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(converted[static_cast<size_t>(at)])) ? 2 : 1;
        if (at + step > width - 1) break;
        at += step;
    }
    std::memcpy(entry, converted.data(), static_cast<size_t>(at));
    return true;
}

LONG LengthInTenthMm(LONG dots) {
    // Negating in unsigned arithmetic gives 0x80000000 for the lowest LONG, where a signed
    // negation would overflow.
    const DWORD magnitude = dots < 0 ? 0u - static_cast<DWORD>(dots) : static_cast<DWORD>(dots);
    const auto shown = static_cast<LONG>(InternalToDisplayUnits(kUnitMetric, magnitude, kInternalDpi));
    return dots < 0 ? -shown : shown;
}

int AnswerSignedMagnitude(void* data, LONG value) {
    // 25 writes 1 and returns 25; -25 writes 0 and returns 25; 0 writes 0 and returns 0.
    if (data != nullptr) {
        const DWORD sign = value > 0 ? 1 : 0;
        std::memcpy(data, &sign, sizeof(sign));
    }
    return value < 0 ? -value : value;
}

int IsPresent(SettingsContext* ctx, WORD setting) { return IsFieldNodeUsable(ctx, setting) != 0 ? 1 : 0; }

int IsEnabled(SettingsContext* ctx, WORD setting) { return IsSettingSelectable(ctx, setting, 0, kOfferNotDisabled); }

// Only the per-object mode is switched. With another mode nothing is written, here or in the
// destructor.
AdjustModeOff::AdjustModeOff(SettingsContext* ctx)
    : ctx_(ctx), wasOn_(GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_PerObject) {
    if (wasOn_) SetFieldValue(ctx_, kId_qdmAdjustMode, kVal_AdjustMode_Overall);
}

AdjustModeOff::~AdjustModeOff() {
    if (wasOn_) SetFieldValue(ctx_, kId_qdmAdjustMode, kVal_AdjustMode_PerObject);
}

SettingsRecordCopy::SettingsRecordCopy(SettingsContext* ctx) : ctx_(ctx), copy_(CopySettingsRecord(ctx)) {}

SettingsRecordCopy::~SettingsRecordCopy() {
    if (copy_ == nullptr) return;
    BYTE* buffer = GetSettingsBuffer(ctx_);
    // CopySettingsRecord took GetDevmodeTotalSize() bytes, so the same span goes back and whatever
    // lies behind it in the buffer is left alone.
    if (buffer != nullptr) std::memcpy(buffer, copy_, GetDevmodeTotalSize());
    GlobalFree(copy_);
}

SettingsSnapshotScope::SettingsSnapshotScope(SettingsContext* ctx) : ctx_(ctx) { PushSettingsSnapshot(ctx_); }

// The pop must meet the push of its own constructor, so code inside the scope has to balance its
// own pushes and pops.
SettingsSnapshotScope::~SettingsSnapshotScope() { PopSettingsSnapshot(ctx_, TRUE); }
