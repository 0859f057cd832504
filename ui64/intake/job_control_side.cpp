// Job control on the dialog side. The binding, the connection and the item moves are
// the core's; this file adds what only the dialogs and the install steps need,
// around the core's state of the context's connection.

#include "ui64/intake/job_control_side.h"

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/language_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "ui64/base/entry_switches.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/protected_values.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/intake/write_back.h"

namespace {

// Interface versions up to this one have no connection flags or properties.
constexpr WORD kLastVersionWithoutProperties = 516;
// The slot-5 request that shows the library's own dialog.
constexpr DWORD kShowDialogCode = 1;
// A slot the library left empty answers this instead of being called.
constexpr DWORD kMissingSlot = ERROR_INVALID_FUNCTION;

// The record slot 5 takes: its size, then the display language's primary and sub ids.
#pragma pack(push, 1)
struct JobControlLanguageRecord {
    DWORD size;
    WORD primary;
    WORD sub;
};
#pragma pack(pop)
// The record crosses into the library by address, so its layout is fixed: 4 + 2 + 2 = 8 bytes
// without padding.
static_assert(sizeof(JobControlLanguageRecord) == 8);
static_assert(offsetof(JobControlLanguageRecord, primary) == 4 && offsetof(JobControlLanguageRecord, sub) == 6);

// A non-null result guarantees both a connection and a slot table, so callers use s->table
// unchecked; each single slot can still be null and is tested before its call. The state belongs
// to ctx->working and is not to be freed.
JobControlState* OpenState(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    JobControlState* s = &ctx->working->jobControl;
    return s->connection != nullptr && s->table != nullptr ? s : nullptr;
}

// The comparison is strict: version 516 is refused, 517 is the first accepted.
JobControlState* OpenStateWithProperties(SettingsContext* ctx) {
    JobControlState* s = OpenState(ctx);
    return s != nullptr && s->version > kLastVersionWithoutProperties ? s : nullptr;
}

// Decides the storage form in TransferKindSetting: a kind not named here is written as ordinary
// printer data instead of being sealed.
bool IsSecretKind(DWORD kind) {
    return kind == kJobItem_JOBPassword || kind == kJobItem_StoredPassword || kind == kJobItem_AuthenticationPassword ||
           kind == kJobItem_AuthenticationNetworkKey;
}

// Whether kind `kind` keeps settings in printer data under their own names.
bool IsStoredKind(SettingsContext* ctx, DWORD kind) {
    // Both range tests rely on the kinds being numbered consecutively. The identity kinds refused
    // here reach the library through ExportJobControlItems after an install instead.
    if (kind == kJobItem_BillingCode || (kind >= kJobItem_ProductName && kind <= kJobItem_LanguageID)) return false;
    if (kind >= kJobItem_AuthenticationUserName && kind <= kJobItem_AuthenticationNetworkKey) return IsFeatureCompiledIn(ctx, kFeatureAuthentication) != 0;
    return true;
}

// Moves one setting of a kind between the context and printer data.
void TransferKindSetting(SettingsContext* ctx, DWORD kind, WORD id, bool store) {
    // Id 0 marks a place the kind does not use, and a setting without a descriptor is passed over
    // in the same way.
    FieldDescriptor* field = id != 0 ? FindFieldDescriptor(ctx, id) : nullptr;
    if (field == nullptr) return;
    if (!IsSecretKind(kind)) {
        if (store) WriteItemUnderAltName(ctx->printer, ctx, field);
        else ReadItemUnderAltName(ctx->printer, ctx, field);
        return;
    }
    // Storing and loading take the value name from the same lookup, so a sealed value is found
    // again under the name it was written with.
    const WCHAR* name = GetFieldName(ctx, id);
    if (name == nullptr) return;
    if (store) StoreSealedField(ctx->printer, ctx, field, name);
    else LoadSealedField(ctx->printer, ctx, field, name);
}

void TransferKinds(SettingsContext* ctx, DWORD mask, bool store) {
    if (ctx == nullptr) return;
    for (const JobControlItemRow& row : kJobControlItemTable) {
        if ((row.maskBit & mask) == 0 || !IsStoredKind(ctx, row.item)) continue;
        // A kind has up to two settings; both ids start at 0 so that one left unset is skipped by
        // TransferKindSetting.
        WORD first = 0, second = 0;
        GetJobControlKindSettings(row.item, &first, &second);
        TransferKindSetting(ctx, row.item, first, store);
        TransferKindSetting(ctx, row.item, second, store);
    }
}

}  // namespace

int DeleteJobControlValue(SettingsContext* ctx, DWORD kind) {
    JobControlState* s = OpenState(ctx);
    if (s == nullptr) return 0;
    // The library's own status is passed on, or ERROR_INVALID_FUNCTION (1) for an empty slot; the
    // 0 above means no connection was open.
    return static_cast<int>(s->table->drop != nullptr ? s->table->drop(s->connection, kind) : kMissingSlot);
}

DWORD OpenJobControlDialog(SettingsContext* ctx) {
    if (!IsCommonBlockEnabled()) return 0;
    JobControlState* s = OpenState(ctx);
    if (s == nullptr) return 0;
    if (s->table->dialog == nullptr) return kMissingSlot;
    JobControlLanguageRecord record{sizeof(JobControlLanguageRecord), 0, 0};
    // Only the low byte of the option value selects the language, so 0x0109 would look up 9. The
    // one call fills both ids: the primary is returned, the sub id is written through the pointer.
    record.primary = GetLanguageLangId(static_cast<WORD>(GetFieldOptionValueById(ctx, kId_qdmLanguageID) & 0xFF),
                                       &record.sub);
    return s->table->dialog(s->connection, kShowDialogCode, &record);
}

DWORD ChangeJobControlConnectionFlags(SettingsContext* ctx, DWORD setBits, DWORD clearBits) {
    JobControlState* s = OpenStateWithProperties(ctx);
    if (s == nullptr) return 0;
    return s->table->flags != nullptr ? s->table->flags(s->connection, setBits, clearBits) : kMissingSlot;
}

DWORD GetJobControlProperty(SettingsContext* ctx, DWORD property, DWORD* value) {
    // Cleared before any check, so each early return leaves the caller with 0 and not an old
    // value.
    if (value != nullptr) *value = 0;
    JobControlState* s = OpenStateWithProperties(ctx);
    if (s == nullptr) return 0;
    if (s->table->property == nullptr) return kMissingSlot;
    DWORD read = 0, size = 0;
    // The library writes into a local, and the caller's value is set only on status 0; whatever a
    // failed call left behind is not passed on.
    const DWORD status = s->table->property(s->connection, property, 1, 4, &read, sizeof(read), &size);
    if (status == 0 && value != nullptr) *value = read;
    return status;
}

int ReloadJobControlItems(SettingsContext* ctx, DWORD mask) {
    TransferKinds(ctx, mask, false);
    return 0;
}

int StoreJobControlItems(SettingsContext* ctx, DWORD mask) {
    TransferKinds(ctx, mask, true);
    return 0;
}

int ClearJobControlItems(SettingsContext* ctx, DWORD itemMask) {
    if (!IsCommonBlockEnabled() || ctx == nullptr) return 0;
    // Unlike TransferKinds this does not ask IsStoredKind, so a masked kind is cleared even if it
    // is not kept in printer data.
    for (const JobControlItemRow& row : kJobControlItemTable)
        if ((row.maskBit & itemMask) != 0) ClearJobControlKindItem(ctx, row.item);
    return 0;
}

int IsJobControlAvailable(SettingsContext* ctx) {
    if (!IsCommonBlockEnabled()) return 1;
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // Tested before binding so that a session already in use is not closed and unbound by the
    // trial below.
    if (OpenState(ctx) != nullptr) return 1;
    if (BindJobControlInterface(ctx) != 0) return 0;
    const bool opened = OpenJobControlConnection(ctx) == 0;
    // Runs after a failed open as well, and before the unbind, because closing needs the library
    // still bound. The outcome was saved in `opened` beforehand.
    CloseJobControlConnection(ctx);
    UnbindJobControlInterface(ctx);
    return opened ? 1 : 0;
}

int SyncJobControlAfterInstall(SettingsContext* ctx) {
    // With the switch off the check answers 1, so this branch is skipped. The flags are reset
    // before the server's user code is taken over; the identity kinds are exported in either case.
    if (IsJobControlAvailable(ctx) == 0) {
        ResetJobControlFlags(ctx);
        RestoreServerUserCode(ctx);
    }
    return static_cast<int>(ExportJobControlItems(ctx, kJobControlIdentityMask));
}

int RestoreServerUserCode(SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    // Only the low byte of qdmLogCodeUse counts: 0x0001 is on, 0x0100 is off.
    if (ReadServerUserCode(ctx) == 0 || (GetFieldValue(ctx, kId_qdmLogCodeUse) & 0xFF) == 0) return 1;
    FieldDescriptor* logCode = FindFieldDescriptor(ctx, kId_qdmLogCode);
    WCHAR code[32] = {};
    // An empty server code does not overwrite qdmUserCode; the export below then sends the code
    // the context already holds.
    if (logCode != nullptr && GetFieldText(ctx, logCode, code) != nullptr && code[0] != 0)
        SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmUserCode), code);
    ExportJobControlItems(ctx, kJobMask_UserCode);
    return 1;
}

int HasJobControlCardAuth(SettingsContext* ctx) {
    // The switch is tested first because OpenJobControl also answers 0 while it is off, which
    // would pass for a successful open below.
    if (!IsCommonBlockEnabled() || ctx == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return 0;
    int answer = 0;
    if (OpenJobControl(ctx) == 0) {
        if (JobControlState* s = OpenStateWithProperties(ctx))
            answer = (ReadJobControlConnectionState(s->table, s->connection) & kJobControlStateCardHeld) != 0 ? 1 : 0;
    }
    // Placed outside the branch so that it follows every open attempt, including one that failed
    // or met too old an interface version.
    CloseJobControl(ctx);
    return answer;
}
