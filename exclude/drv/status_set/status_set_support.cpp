// The shared steps of the status set handlers. A handler may write settings before
// it refuses (the dispatch rolls them back), but the trials and temporary changes
// made here for a check are undone here, so that a check leaves no trace.

#include "exclude/drv/status_set/status_set_support.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/settings/units.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/settings_fixups.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

constexpr int kExtendedLimitsVersion = 16;

DEVMODEW* PublicRecord(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(GetSettingsBuffer(ctx)); }

}  // namespace

KeptPrinterHandles::KeptPrinterHandles(SettingsContext* ctx)
    : ctx_(ctx), printer_(ctx != nullptr ? ctx->printer : nullptr), second_(ctx != nullptr ? ctx->secondHandle : nullptr) {}

KeptPrinterHandles::~KeptPrinterHandles() {
    if (ctx_ == nullptr) return;
    ctx_->printer = printer_;
    ctx_->secondHandle = second_;
}

bool ValuePasses(SettingsContext* ctx, WORD id, DWORD value) {
    const int answer = IsFieldValueAllowed(id, value, ctx);
    if (answer != kAnswerNotLinked) return answer == kAnswerAllowed;
    // A setting the catalogue keeps unlinked (its default is the driver's own) is
    // still described where the model names an item after it: the value is judged
    // against that item as the capability lists judge it, and without one it must be
    // one of the values the setting may take at all.
    if (GetItemNode(id, ctx) != 0) {
        const int state = ValueState(ctx, id, value);
        return state == kValueAllowed || state == kValueRestricted;
    }
    const int count = ListEnabledFieldValues(ctx, nullptr, id);
    if (count <= 0) return false;
    auto* values = static_cast<DWORD*>(AllocZeroedBuffer(sizeof(DWORD) * static_cast<size_t>(count)));
    if (values == nullptr) return false;
    const int listed = ListEnabledFieldValues(ctx, values, id);
    bool found = false;
    for (int i = 0; i < listed && i < count && !found; ++i) found = values[i] == value;
    GlobalFree(values);
    return found;
}

int ValueState(SettingsContext* ctx, WORD id, DWORD value) {
    return GetFieldValueState(FindFieldDescriptor(ctx, id), id, value, ctx);
}

int AskCapabilityKeepingError(SettingsContext* ctx, DWORD id, void* data) {
    const int before = GetApiLastError(ctx);
    // The nested query reopens and closes the printer; the handler goes on with the
    // handle it was given.
    const KeptPrinterHandles kept(ctx);
    const int answer = AskCapsThroughDispatch(ctx, id, data);
    // A capability that is not enabled at this version counts as not offered; the
    // code it left behind is not the handler's reason.
    if (answer == -1 && before != -1) SetApiLastError(ctx, before);
    return answer;
}

bool IsCapabilityOffered(SettingsContext* ctx, DWORD id) {
    const int answer = AskCapabilityKeepingError(ctx, id, nullptr);
    return answer != -1 && answer != 0;
}

bool CapabilityListHas(SettingsContext* ctx, DWORD id, DWORD value) {
    const int count = AskCapabilityKeepingError(ctx, id, nullptr);
    if (count <= 0) return false;
    auto* list = static_cast<DWORD*>(GlobalAlloc(GPTR, sizeof(DWORD) * static_cast<size_t>(count)));
    if (list == nullptr) {
        SetApiLastError(ctx, kSetErrorGeneral);
        return false;
    }
    const int listed = AskCapabilityKeepingError(ctx, id, list);
    bool found = false;
    for (int i = 0; i < listed && i < count; ++i) found = found || list[i] == value;
    GlobalFree(list);
    return found;
}

DWORD RecordVersion(const void* record) { return ReadLe32(record, offsetof(StatusValueRecord, version)); }

bool IsRecordVersionUsable(DWORD id, const void* record) {
    const RecordVersionRow* row = GetRecordVersionRow(id, RecordVersion(record));
    return row == nullptr || static_cast<int>(row->lowestApiVersion) <= GetCurrentApiVersion();
}

bool TrySwitchedValue(SettingsContext* ctx, DWORD id, WORD switchSetting, WORD valueSetting, DWORD value) {
    if (GetFieldValue(ctx, switchSetting) != 0) return true;
    BYTE* saved = CopySettingsForTrial(ctx);
    if (saved == nullptr) return false;
    SetFieldValue(ctx, switchSetting, 1);
    SetFieldValue(ctx, valueSetting, value);
    if (id == kStatusDuplex) WriteDevmodeDuplex(PublicRecord(ctx), ctx);
    RunTransactsForSetting(ctx, switchSetting);
    WriteDevmodeDuplex(PublicRecord(ctx), ctx);
    MergeSettingsRecord(ctx, nullptr);
    const bool stays = GetFieldValue(ctx, switchSetting) != 0 && ValuePasses(ctx, valueSetting, value);
    RestoreSettingsRecord(ctx, saved);
    return stays;
}

bool FitsCustomSizeLimits(SettingsContext* ctx, DWORD width, DWORD length) {
    if (width == 0 || length == 0) return false;
    // The limits are tenths of a millimetre; the record is in the display unit.
    if (GetCurrentApiVersion() < kExtendedLimitsVersion) {
        // The older limits are 16-bit words, and so is what they are compared with.
        WORD largest[2] = {0, 0};
        WORD smallest[2] = {0, 0};
        if (AskCapabilityKeepingError(ctx, kCapsCustomSizeMax, largest) == -1) return false;
        if (AskCapabilityKeepingError(ctx, kCapsCustomSizeMin, smallest) == -1) return false;
        const LONG w = DisplayUnitsToPublicPaper(ctx, static_cast<SHORT>(width & 0xFFFF));
        const LONG l = DisplayUnitsToPublicPaper(ctx, static_cast<SHORT>(length & 0xFFFF));
        return static_cast<SHORT>(smallest[0]) <= w && w <= static_cast<SHORT>(largest[0]) &&
               static_cast<SHORT>(smallest[1]) <= l && l <= static_cast<SHORT>(largest[1]);
    }
    LONG largest[2] = {0, 0};
    LONG smallest[2] = {0, 0};
    if (AskCapabilityKeepingError(ctx, kCapsCustomSizeMaxEx, largest) == -1) return false;
    if (AskCapabilityKeepingError(ctx, kCapsCustomSizeMinEx, smallest) == -1) return false;
    const LONG w = DisplayUnitsToPublicPaper(ctx, static_cast<LONG>(width));
    const LONG l = DisplayUnitsToPublicPaper(ctx, static_cast<LONG>(length));
    return smallest[0] <= w && w <= largest[0] && smallest[1] <= l && l <= largest[1];
}

bool SwitchedOff(SettingsContext* ctx, WORD switchSetting, const void* record, size_t offset) {
    if (ReadLe32(record, offset) != 0) return false;
    SetFieldValue(ctx, switchSetting, 0);
    return true;
}

DWORD TenthMmToInternal(DWORD tenthMm) { return DisplayToInternalUnits(kUnitMetric, tenthMm, kInternalDpi); }

BYTE* CopySettingsForTrial(SettingsContext* ctx) {
    BYTE* copy = CopySettingsRecord(ctx);
    if (copy == nullptr) SetApiLastError(ctx, kSetErrorGeneral);
    return copy;
}

void RestoreSettingsRecord(SettingsContext* ctx, BYTE* copy) {
    if (copy == nullptr) return;
    BYTE* buffer = GetSettingsBuffer(ctx);
    if (buffer != nullptr) std::memcpy(buffer, copy, GetDevmodeTotalSize());
    GlobalFree(copy);
}

void CopyRecordText(const void* record, size_t offset, size_t fieldSize, char* out) {
    const auto* field = static_cast<const char*>(record) + offset;
    size_t length = 0;
    while (length < fieldSize && field[length] != 0) ++length;
    std::memcpy(out, field, length);
    std::memset(out + length, 0, fieldSize + 1 - length);
}

void WriteRecordText(SettingsContext* ctx, WORD id, const void* record, size_t offset, size_t fieldSize) {
    char text[264];
    if (fieldSize + 1 > sizeof(text)) fieldSize = sizeof(text) - 1;
    CopyRecordText(record, offset, fieldSize, text);
    WriteFieldText(ctx, FindFieldDescriptor(ctx, id), text);
}

void WriteSettingText(SettingsContext* ctx, WORD id, const char* text) {
    WriteFieldText(ctx, FindFieldDescriptor(ctx, id), text);
}

void SaveToUserIni(SettingsContext* ctx, WORD setting, bool asAction) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, setting);
    LPCWSTR ini = GetUserIniPath(ctx);
    if (field == nullptr || ini == nullptr) return;
    if (asAction) {
        SaveActionSetting(ctx, field, ini);
    } else {
        SaveField(ctx->printer, ctx, field, ini);
    }
}
