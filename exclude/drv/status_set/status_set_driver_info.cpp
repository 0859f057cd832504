// Set handler of the driver-information status: by sub-id the user code (kept by the
// job-control library or, where the library already holds one, in the printer data),
// the stamp to edit, the companion-program mode and the tracking ID. Sub-ids the
// interface does not know, or not yet at the version in force, change nothing.

#include "exclude/drv/status_set/status_set_driver_info.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/status_set/status_set_watermark.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/offer_tests.h"

namespace {

using Rec = StatusDriverInfoRecord;
constexpr size_t kLongTextOffset = offsetof(Rec, longText);
constexpr size_t kValueOffset = 24;
constexpr int kUserCodeChars = 8;
constexpr size_t kTrackIdChars = 20;
constexpr DWORD kTextItem = 1;
constexpr DWORD kRegSz = 1;

enum : DWORD {
    kUserCode = 246,
    kStampToEdit = 247,
    kFirstReadOnly = 248,
    kLastReadOnly = 253,
    kCompanionMode = 254,
    kTrackingId = 256,
};

// The lowest API version at which a sub-id is served; 0 for one that is not listed.
int LowestVersion(DWORD subId) {
    if (subId == kUserCode) return 13;
    if (subId >= kStampToEdit && subId <= kCompanionMode) return 12;
    if (subId == kTrackingId) return 10;
    return 0;
}

// The user code of the record (offset 40): one to eight digits. A character other
// than a digit stores 11.
bool ReadUserCode(SettingsContext* ctx, const void* record, char* code) {
    const auto* text = static_cast<const char*>(record) + kLongTextOffset;
    int length = 0;
    while (length < kUserCodeChars && text[length] != 0) {
        if (text[length] < '0' || text[length] > '9') {
            SetApiLastError(ctx, kApiErrorBadCharacters);
            return false;
        }
        code[length] = text[length];
        ++length;
    }
    code[length] = 0;
    return length > 0 && text[length] == 0;
}

int SetUserCode(SettingsContext* ctx, const void* record) {
    if (IsDialogControlUsable(ctx, kIdd_DIALOG_INIT, kIdc_INIT_BUTTON_USERCODE, kOfferNotRestricted) == 0) return -1;
    if (CheckAdministratorAccess() == 0) {
        SetApiLastError(ctx, kApiErrorNeedsAdministrator);
        return -1;
    }
    char code[kUserCodeChars + 1];
    if (!ReadUserCode(ctx, record, code)) return -1;
    WriteSettingText(ctx, kId_qdmUserCode, code);

    WCHAR held[kUserCodeChars + 2] = {};
    if (GetJobControlItemForPrinter(ctx->printer, kJobItem_UserCode, kTextItem, held, kUserCodeChars + 2) != 0) {
        // The library already holds a code for the printer: the printer's own value
        // takes the new one.
        WCHAR wide[kUserCodeChars + 1] = {};
        const size_t length = std::strlen(code);
        for (size_t i = 0; i < length; ++i) wide[i] = static_cast<WCHAR>(code[i]);
        WritePrinterDataTyped(ctx->printer, wide, static_cast<DWORD>((length + 1) * sizeof(WCHAR)), kRegSz,
                              kJobControlUserCodeValue);
    } else {
        ExportApiJobControlItem(ctx, kJobMask_UserCode);
    }
    return 1;
}

int SetCompanionMode(SettingsContext* ctx, const void* record) {
    const DWORD mode = ReadLe32(record, kValueOffset);
    if (!ValuePasses(ctx, kId_qdmPageWeaver, mode)) return -1;
    SetFieldValue(ctx, kId_qdmPageWeaver, mode);
    return 1;
}

int SetTrackingId(SettingsContext* ctx, const void* record) {
    WriteRecordText(ctx, kId_qdmTrackID, record, kLongTextOffset, kTrackIdChars);
    return 1;
}

}  // namespace

int SetDriverInfo(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const DWORD subId = ReadLe32(record, offsetof(Rec, subId));
    const int lowest = LowestVersion(subId);
    if (lowest == 0 || GetCurrentApiVersion() < lowest) return 1;
    switch (subId) {
        case kUserCode:
            return SetUserCode(ctx, record);
        case kStampToEdit:
            return CopyStampToSlot(ctx, ReadLe32(record, kValueOffset)) ? 1 : -1;
        case kCompanionMode:
            return SetCompanionMode(ctx, record);
        case kTrackingId:
            return SetTrackingId(ctx, record);
        default:  // 248-253 are read only
            SetApiLastError(ctx, kApiErrorReadOnlyItem);
            return -1;
    }
}
