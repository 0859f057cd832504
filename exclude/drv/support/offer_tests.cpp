// Whether the driver interface may offer a setting, option or dialog control, and the
// session, macro, stamp-slot and alert tests the capability and status handlers share.

#include "exclude/drv/support/offer_tests.h"

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"

namespace {

// Page flag bits under which a page's control speaks for its setting.
constexpr DWORD kPageOffersControlItems = 0x1 | 0x20;
constexpr int kApiStampSlot = 256;
constexpr int kStampValueChars = 260;

}  // namespace

// Follows the setting's field-item link to its page, then to the control on it. `page` may be
// null; otherwise it is written once the page is found, so it can be set even when the control
// lookup then answers null.
DialogControlRow* FindLinkedControl(SettingsContext* ctx, WORD setting, DialogPage** page) {
    const FieldItemLink* link = FindFieldItemLink(setting);
    // A group or item id of 0 counts as no link at all and is not looked up.
    if (link == nullptr || link->groupId == 0 || link->itemId == 0) return nullptr;
    DialogPage* found = FindDialogPage(ctx, static_cast<WORD>(link->groupId));
    if (found == nullptr) return nullptr;
    if (page != nullptr) *page = found;
    return FindControlById(ctx, found, static_cast<WORD>(link->itemId));
}

ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx) {
    DialogPage* page = nullptr;
    if (DialogControlRow* control = FindLinkedControl(ctx, setting, &page)) {
        const ModelOffset node = GetItemNodeByKey(control->symbolKey, ctx);
        // The control's node wins only when it exists, its page carries at least one of the two
        // flag bits and the page's own item is not disabled. Page flags 0x20 pass the bit test,
        // 0x2 alone do not. A failed test falls through to the setting's own node.
        if (node != 0 && (page->flags & kPageOffersControlItems) != 0 &&
            IsSettingItemDisabled(ctx, static_cast<SHORT>(page->symbolKey)) == 0)
            return node;
    }
    return GetItemNode(setting, ctx);
}

// With flags 0 the answer rests on the two node tests and `option` plays no part. The rules run
// against the effective node, so the item of a linked control can decide for the setting.
int IsSettingSelectable(SettingsContext* ctx, WORD setting, DWORD option, DWORD flags) {
    if (ctx == nullptr || !IsFieldNodeUsable(ctx, setting)) return 0;
    const ModelOffset node = GetEffectiveItemNode(setting, ctx);
    if (node == 0) return 0;
    if ((flags & kOfferNotDisabled) && IsOptionDisabled(node, option, ctx) != 0) return 0;
    if ((flags & kOfferNotRestricted) && IsOptionRestricted(node, option, ctx) != 0) return 0;
    return 1;
}

int IsDialogControlUsable(SettingsContext* ctx, WORD dialogId, WORD controlId, DWORD flags) {
    DialogPage* page = FindDialogPage(ctx, dialogId);
    DialogControlRow* control = page != nullptr ? FindControlById(ctx, page, controlId) : nullptr;
    if (control == nullptr || control->symbolKey == 0) return 0;
    // A key without a constraint record has no disabling rule; for the restriction
    // rule the same answer counts as restricted.
    if ((flags & kOfferNotDisabled) && IsOptionDisabledByKey(control->symbolKey, 0, ctx) == 1) return 0;
    // Here any nonzero answer refuses the control, while the disabling rule above refuses on
    // exactly 1.
    if ((flags & kOfferNotRestricted) && IsOptionRestrictedByKey(control->symbolKey, 0, ctx) != 0) return 0;
    return 1;
}

// The platform test comes before the flag is read, so on Win9x the answer is false whatever the
// flag holds. A null context also ends here, which keeps IsTerminalServicesNonAdmin from reading
// the administrator flag through it.
bool IsTerminalServicesContext(SettingsContext* ctx) {
    return ctx != nullptr && !IsWin9xPlatform() && GetTSEFlag(ctx) != 0;
}

bool IsTerminalServicesNonAdmin(SettingsContext* ctx) {
    return IsTerminalServicesContext(ctx) && GetAdminFlag(ctx) == 0;
}

// The number alone is not enough: 160 left in qdmUserPrintMacro while qdmUseUserMacro is 0 answers
// false.
bool IsUserMacro160(SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_qdmUseUserMacro) != 0 && GetFieldValue(ctx, kId_qdmUserPrintMacro) == 160;
}

bool HasApiStampSlot(SettingsContext* ctx) {
    if (ctx == nullptr) return false;
    LPCWSTR key = GetFieldName(ctx, kId_qdmWmKind);
    if (key == nullptr) return false;
    WCHAR section[kEntrySectionLength];
    FormatStampSection(section, kApiStampSlot, ctx);
    WCHAR value[kStampValueChars];
    // The slot counts as filled when the entry named after qdmWmKind, in the section of stamp 256
    // in the user INI file, reads back at least one character.
    return ReadIniString(section, key, u"", value, kStampValueChars, GetUserIniPath(ctx)) > 0;
}

int SelectsAlertMessage(SettingsContext* ctx, WORD setting, DWORD messageId, DWORD value, int mode) {
    if (ctx == nullptr) return 0;
    ULONGLONG remembered = 0;
    // The tried value has to be in the setting before the alert lookup, which works on the
    // context. Any mode other than 1 tests the setting as it stands and ignores `value`.
    if (mode == 1) {
        remembered = GetFieldValue(ctx, setting);
        SetFieldValue(ctx, setting, value);
    }
    const ModelOffset item = GetItemNode(setting, ctx);
    if (item == 0) return 0;
    // The key the first holding alert shows is taken from the item's own alert list.
    const WORD alert = GetActiveAlertId(item, ctx);
    if (alert == 0) return 0;
    // An alert id is not a text id: it leads to a message row, and that row's text id is what is
    // compared with `messageId`.
    const MessageDefRow* message = FindMessageDef(ctx, alert);
    if (message == nullptr || message->textStringId != messageId) return 0;
    if (mode == 1) SetFieldValue(ctx, setting, remembered);
    return 1;
}
