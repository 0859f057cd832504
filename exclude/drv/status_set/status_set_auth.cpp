// Set handlers of user authentication: the user name and password handed to the
// job-control library, and the authentication mode with its network key, whose two
// settings are saved to the printer data and put back when that save fails.

#include "exclude/drv/status_set/status_set_auth.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "core/store/job_control_item_names.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_job_control.h"
#include "platform/codepage.h"

namespace {

// Checks an authentication record against what the model offers before any setting is written, and
// answers 1 for taken or -1 for refused. SetAuthUser writes two texts to the settings and then has
// the job-control export pick them up. SetAuthKey turns one mode number into two settings, saves
// both, and only then writes and exports the key. Both handlers share the capability helper, and
// the inner get of the current mode puts the earlier API error back, so that question leaves no
// error behind.
constexpr int kExactVersionNeedingPassword = 12;
constexpr size_t kUserNameSize = sizeof(StatusAuthUserRecord::userName);
constexpr size_t kPasswordSize = sizeof(StatusAuthUserRecord::password);
constexpr size_t kNetworkKeySize = sizeof(StatusAuthKeyRecord::networkKey);
constexpr size_t kNetworkKeyChars = 32;

// Capability `id`'s answer when it is offered; 0 when it is not.
int OfferedCapability(SettingsContext* ctx, DWORD id) {
    // Only -1 becomes 0; another negative answer would pass through unchanged, so callers that use
    // the answer as a length test it with <= 0.
    const int answer = AskCapabilityKeepingError(ctx, id, nullptr);
    return answer == -1 ? 0 : answer;
}

// A text of at most `limit` characters of input kind `kind`, without double-byte
// characters. Characters it refuses store 11; `allowEmpty` decides the empty text.
bool PassesInputText(SettingsContext* ctx, const char* text, int kind, size_t limit, bool allowEmpty) {
    for (const char* at = text; *at != 0; ++at) {
        // The cast keeps bytes above 127 from turning negative where char is signed. As lead bytes
        // are refused here, the strlen below counts characters as well as bytes.
        const auto byte = static_cast<BYTE>(*at);
        if (IsDBCSLeadByte(byte) || IsAllowedInputChar(byte, kind) == 0) {
            SetApiLastError(ctx, kApiErrorBadCharacters);
            return false;
        }
    }
    const size_t length = std::strlen(text);
    // A wrong length stores no error, unlike a wrong character: with a limit of 8, nine accepted
    // letters answer false and leave the last error as it was.
    return (allowEmpty || length > 0) && length <= limit;
}


// The authentication mode as the status's own get reports it, asked as an outside
// program asks it; -1 when the get fails.
LONG CurrentAuthMode(SettingsContext* ctx) {
    StatusAuthUserRecord current{};
    current.version = 1;
    const KeptPrinterHandles kept(ctx);
    // The dispatched get may store an error of its own, so the value read here is written back
    // afterwards, except when it is -1.
    const int before = GetApiLastError(ctx);
    const int answer = DispatchStatusGet(ctx, kStatusAuthUser, &current, 1);
    if (before != -1) SetApiLastError(ctx, before);
    return answer == -1 ? -1 : static_cast<LONG>(current.mode);
}

// Saves setting `id` to the printer data; true when it was written.
bool SaveToPrinterData(SettingsContext* ctx, WORD id) {
    // A setting without a descriptor counts as not saved, so the caller takes its failure path.
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    return field != nullptr && SaveFieldToPrinterData(ctx->printer, ctx, field) != 0;
}

}  // namespace

int SetAuthUser(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (OfferedCapability(ctx, kCapsAuthModeCurrent) == 0) return -1;
    const int nameLimit = OfferedCapability(ctx, kCapsAuthUserLength);
    const int passwordLimit = OfferedCapability(ctx, kCapsAuthPasswordLength);
    // Must come before the casts to size_t below, where a negative limit would turn into a huge
    // one.
    if (nameLimit <= 0 || passwordLimit <= 0) return -1;

    char name[kUserNameSize + 1];
    char password[kPasswordSize + 1];
    CopyRecordText(record, offsetof(StatusAuthUserRecord, userName), kUserNameSize, name);
    CopyRecordText(record, offsetof(StatusAuthUserRecord, password), kPasswordSize, password);
    if (!PassesInputText(ctx, name, kInputIniText, static_cast<size_t>(nameLimit), false)) return -1;
    const LONG mode = CurrentAuthMode(ctx);
    // The test is for exactly this version, not for it and later ones. A failed get gives mode -1,
    // which does not match 2, so it does not refuse the record by itself.
    if (GetCurrentApiVersion() == kExactVersionNeedingPassword && mode == 2 && password[0] == 0) return -1;
    if (!PassesInputText(ctx, password, kInputText, static_cast<size_t>(passwordLimit), true)) return -1;

    // Both texts have passed by now, so a bad password cannot leave a new name behind. The exports
    // get only a mask bit, so the texts have to be in the settings first.
    WriteSettingText(ctx, kId_wdmAuthenticationUserName, name);
    WriteSettingText(ctx, kId_wdmAuthenticationPassword, password);
    ExportApiJobControlItem(ctx, kJobMask_AuthenticationUserName);
    ExportApiJobControlItem(ctx, kJobMask_AuthenticationPassword);
    return 1;
}

int SetAuthKey(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    const int offered = OfferedCapability(ctx, kCapsAuthMode);
    if (offered == 0) return -1;
    if (CheckAdministratorAccess() == 0) {
        SetApiLastError(ctx, kApiErrorNeedsAdministrator);
        return -1;
    }
    const DWORD mode = ReadLe32(record, offsetof(StatusAuthKeyRecord, mode));
    // Mode is unsigned, so a negative number from the caller is refused as above 2. Mode 2 also
    // needs a capability answer of at least 2: with an answer of 1, modes 0 and 1 remain.
    if (mode > 2 || (mode == 2 && offered < 2)) return -1;
    char key[kNetworkKeySize + 1];
    CopyRecordText(record, offsetof(StatusAuthKeyRecord, networkKey), kNetworkKeySize, key);
    // The key matters in mode 2 alone; in modes 0 and 1 its content is neither checked nor
    // written.
    if (mode == 2) {
        for (const char* at = key; *at != 0; ++at) {
            const auto byte = static_cast<BYTE>(*at);
            if (byte < 32 || byte > 126) {
                SetApiLastError(ctx, kApiErrorBadCharacters);
                return -1;
            }
        }
        if (std::strlen(key) > kNetworkKeyChars) return -1;
    }

    // Both old values are read before the first write, because putBack needs the pair. Mode 0 is
    // written as 0 and 0, mode 1 as 1 and 0, mode 2 as 1 and 1.
    const ULONGLONG oldMode = GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode);
    const ULONGLONG oldSecure = GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode);
    SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, mode != 0 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, mode == 2 ? 1 : 0);
    const auto putBack = [&] {
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode, oldMode);
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, oldSecure);
    };
    if (!SaveToPrinterData(ctx, kId_qdmPrnFuncAuthenticationMode)) {
        putBack();
        return -1;
    }
    if (!SaveToPrinterData(ctx, kId_qdmPrnFuncAuthenticationSecureMode)) {
        putBack();
        // The first setting already reached the printer data with its new value, and putBack
        // changes only the settings, so the old value has to be saved over it.
        SaveToPrinterData(ctx, kId_qdmPrnFuncAuthenticationMode);
        return -1;
    }
    if (mode == 2) {
        WriteSettingText(ctx, kId_wdmAuthenticationNetworkKey, key);
        ExportApiJobControlItem(ctx, kJobMask_AuthenticationNetworkKey);
    }
    return 1;
}
