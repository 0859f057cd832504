// The interface library's merge of a caller's settings record: the core's merge with
// the private part at its fixed place, the application's quick requests applied to
// the record on the way in, the locks applied on every platform, and the user-code
// and job-control steps of this library.

#include "ui64/intake/devmode_intake.h"

#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/store/job_control.h"
#include "ui64/base/entry_switches.h"
#include "ui64/intake/quick_block.h"
#include "ui64/intake/user_code_side.h"

namespace {

int ApplyQuickBlockOfCopy(SettingsContext* ctx, BYTE* copy) {
    return IsCommonBlockEnabled() ? ApplyQuickRequests(ctx, copy) : 1;
}

void RunUserCodeAndJobControl(SettingsContext* ctx, DWORD mergeFlags) {
    SetUserCodeProviderModeGated(ctx);
    if (mergeFlags & kMergeWorkPrompt) ExportJobControlItems(ctx, kJobControlRecordItems);
}

void RestoreUserCode(SettingsContext* ctx) { RestoreUserCodeGated(ctx); }

constexpr MergeVariant kInterfaceMerge = {
    TRUE, TRUE, FALSE, &ApplyQuickBlockOfCopy, &RunUserCodeAndJobControl, &RestoreUserCode,
};

}  // namespace

bool IsCallerRecordTooShort(const DEVMODEW* record) {
    return record != nullptr && record->dmSize < kDevmodeHeaderSize;
}

int AdoptIncomingDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags) {
    return ApplyCallerDevmodeVariant(ctx, record, flags, kInterfaceMerge);
}
