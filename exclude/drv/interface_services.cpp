// The settings services the capability and status handlers share: whether a
// setting, option or dialog control may be offered, the walks over a PickOne item's
// options, the colour profiles asked of the chapters module's data requests, and the
// fix-ups that Enable and the status changes run.

#include "exclude/drv/interface_services.h"

#include "core/model/model_image_access.h"
#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"
#include "exclude/drv/caps_handlers.h"
#include "exclude/drv/caps_table.h"
#include "exclude/drv/load_share_table.h"
#include "exclude/drv/status_paper_units.h"
#include "exclude/drv/status_table.h"
#include "platform/devmode.h"

namespace {

// Page flag bits under which a page's control speaks for its setting.
constexpr DWORD kPageOffersControlItems = 0x1 | 0x20;
constexpr int kApiStampSlot = 256;
constexpr int kStampValueChars = 260;
constexpr DWORD kShiftMarginCaps = 34;
constexpr WORD kStatusShiftMargin = 14;
constexpr WORD kStatusMargin = 15;

// The settings ClearMarginFunctions zeroes after the shift direction, in order.
constexpr WORD kMarginFunctionIds[] = {
    kId_qdmShiftMarginX,         kId_qdmShiftMarginY,   kId_qdmMarginOdd,          kId_qdmMarginEven,
    kId_qdmHFFuncSelectDate,     kId_qdmHFFuncSelectPage, kId_qdmHFFuncSelectString, kId_qdmFunc2SelectEdgeCorner,
    kId_qdmFuncSelectCrops,      kId_qdmFuncSelectCropsFirst, kId_qdmCreepMarginInside, kId_qdmCreepMarginOutside,
};

// The model option of each qdmLoadShare value.
struct LoadShareOption {
    DWORD value;
    DWORD option;
};
constexpr LoadShareOption kLoadShareOptions[] = {{0, 2669}, {1, 2670}, {2, 2671}, {16, 2672}, {17, 2673}, {18, 2674}};

// The control that shows `setting` through its field-item link, and its page; null
// when the link, the page or the control is missing.
DialogControlRow* LinkedControl(SettingsContext* ctx, WORD setting, DialogPage** page) {
    const FieldItemLink* link = FindFieldItemLink(setting);
    if (link == nullptr || link->groupId == 0 || link->itemId == 0) return nullptr;
    DialogPage* found = FindDialogPage(ctx, static_cast<WORD>(link->groupId));
    if (found == nullptr) return nullptr;
    if (page != nullptr) *page = found;
    return FindControlById(ctx, found, static_cast<WORD>(link->itemId));
}

// The PickOne item `item` with its node; false for any other item.
bool ReadPickOneItem(SettingsContext* ctx, ModelOffset item, ItemNode* node) {
    return ReadItemNode(ctx, item, node) && (node->uiType & ~kUiFlagBits) == kUiPickOne;
}

// Walks at most `limit` options of `node`: calls `visit(optionId)` until it answers
// false. False when an option record cannot be read.
template <typename Visit>
bool WalkOptions(SettingsContext* ctx, const ItemNode& node, int limit, Visit visit) {
    OptionEntry entry;
    ModelOffset at = PlainOffset(node.data);
    for (int i = 0; i < limit && at != 0; ++i, at = PlainOffset(entry.next)) {
        if (!ReadImageRecord(ctx->modelImage, at, &entry)) return false;
        if (!visit(static_cast<WORD>(entry.optionId))) break;
    }
    return true;
}

bool HasName(const ValueSymbolRow* row) { return row != nullptr && row->name != nullptr && row->name[0] != 0; }

// Enumerates the options of `setting`'s item that the flags let through; `take`
// writes one and answers false to fail the whole call. The count, or -1.
template <typename Take>
int EnumOptions(SettingsContext* ctx, WORD setting, DWORD flags, Take take) {
    if (ctx == nullptr) return -1;
    const ModelOffset item = GetItemNode(setting, ctx);
    ItemNode node;
    if (!ReadPickOneItem(ctx, item, &node)) return -1;
    int count = 0;
    bool failed = false;
    WalkOptions(ctx, node, GetItemOptionCount(setting, ctx), [&](WORD option) {
        if ((flags & 1) && (IsOptionDisabled(item, option, ctx) != 0 || IsOptionRestricted(item, option, ctx) != 0))
            return true;
        if (!take(option, count)) {
            failed = true;
            return false;
        }
        ++count;
        return true;
    });
    return failed || count == 0 ? -1 : count;
}

}  // namespace

ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx) {
    DialogPage* page = nullptr;
    if (DialogControlRow* control = LinkedControl(ctx, setting, &page)) {
        const ModelOffset node = GetItemNodeByKey(control->symbolKey, ctx);
        if (node != 0 && (page->flags & kPageOffersControlItems) != 0 &&
            IsSettingItemDisabled(ctx, static_cast<SHORT>(page->symbolKey)) == 0)
            return node;
    }
    return GetItemNode(setting, ctx);
}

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
    if ((flags & kOfferNotRestricted) && IsOptionRestrictedByKey(control->symbolKey, 0, ctx) != 0) return 0;
    return 1;
}

bool IsTerminalServicesContext(SettingsContext* ctx) {
    return ctx != nullptr && !IsWin9xPlatform() && GetTSEFlag(ctx) != 0;
}

bool IsTerminalServicesNonAdmin(SettingsContext* ctx) {
    return IsTerminalServicesContext(ctx) && GetAdminFlag(ctx) == 0;
}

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
    return ReadIniString(section, key, u"", value, kStampValueChars, GetUserIniPath(ctx)) > 0;
}

int SelectsAlertMessage(SettingsContext* ctx, WORD setting, DWORD messageId, DWORD value, int mode) {
    if (ctx == nullptr) return 0;
    ULONGLONG remembered = 0;
    if (mode == 1) {
        remembered = GetFieldValue(ctx, setting);
        SetFieldValue(ctx, setting, value);
    }
    const ModelOffset item = GetItemNode(setting, ctx);
    if (item == 0) return 0;
    // The key the first holding alert shows is taken from the item's own alert list.
    const WORD alert = GetActiveAlertId(item, ctx);
    if (alert == 0) return 0;
    const MessageDefRow* message = FindMessageDef(ctx, alert);
    if (message == nullptr || message->textStringId != messageId) return 0;
    if (mode == 1) SetFieldValue(ctx, setting, remembered);
    return 1;
}

WORD FindOptionByValue(SettingsContext* ctx, WORD setting, DWORD value) {
    if (ctx == nullptr) return 0;
    ItemNode node;
    if (!ReadPickOneItem(ctx, GetEffectiveItemNode(setting, ctx), &node)) return 0;
    WORD found = 0;
    WalkOptions(ctx, node, GetItemOptionCount(setting, ctx), [&](WORD option) {
        const ValueSymbolRow* row = FindValueSymbolByOption(setting, option);
        if (row == nullptr) return false;
        if (HasName(row) && row->fieldValue == value) {
            found = option;
            return false;
        }
        return true;
    });
    return found;
}

int EnumOptionValues(SettingsContext* ctx, WORD* values, WORD setting, DWORD flags) {
    return EnumOptions(ctx, setting, flags, [&](WORD option, int index) {
        const ValueSymbolRow* row = FindValueSymbolByOption(setting, option);
        if (!HasName(row)) return false;
        if (values != nullptr) values[index] = static_cast<WORD>(row->fieldValue);
        return true;
    });
}

int EnumOptionNames(SettingsContext* ctx, WCHAR* names, int width, WORD setting, DWORD flags) {
    return EnumOptions(ctx, setting, flags, [&](WORD option, int index) {
        if (names != nullptr && width > 0)
            LoadMessageText(ctx, option, names + static_cast<size_t>(index) * width, width, TRUE);
        return true;
    });
}

int EnumOptionValuesAll(SettingsContext* ctx, WORD* values, WORD setting) {
    return EnumOptionValues(ctx, values, setting, 0);
}

int EnumOptionNamesAll(SettingsContext* ctx, WCHAR* names, int width, WORD setting) {
    return EnumOptionNames(ctx, names, width, setting, 0);
}

int GetColorProfileCount(SettingsContext* ctx) {
    ModuleDataRequest request{};
    if (HandleModuleDataRequest(ctx, 0, &request) != 1) return 0;
    return static_cast<int>(request.value[0]);
}

int LoadColorProfile(SettingsContext* ctx, int index, WCHAR* name) {
    ModuleDataRequest request{};
    request.value[0] = index;
    request.first = name;
    request.capacity = name != nullptr ? kColorProfileNameChars : 0;
    return HandleModuleDataRequest(ctx, 1, &request) == 1 ? 1 : 0;
}

void ResetShiftWhenUnsupported(SettingsContext* ctx) {
    if (ctx == nullptr || CapsShiftMargin(ctx, kShiftMarginCaps, nullptr) != 0) return;
    for (WORD id : {kId_qdmShiftDir, kId_qdmShiftMarginX})
        SetFieldOptionValue(ctx, FindFieldDescriptor(ctx, id), static_cast<DWORD>(GetItemDefault(id, ctx)));
}

void ClearMarginFunctions(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    SetFieldOptionValue(ctx, FindFieldDescriptor(ctx, kId_qdmShiftDir),
                        static_cast<DWORD>(GetItemDefault(kId_qdmShiftDir, ctx)));
    for (WORD id : kMarginFunctionIds) SetFieldValue(ctx, id, 0);
}

bool NeedsMarginRecheck(SettingsContext* ctx, DWORD statusId) {
    return (statusId == kStatusShiftMargin || statusId == kStatusMargin) &&
           GetFieldValue(ctx, kId_qdmFuncSelectMargin) != 0;
}

void ClearMarginsIfSwitchedOff(SettingsContext* ctx) {
    if (ctx != nullptr && GetFieldValue(ctx, kId_qdmFuncSelectMargin) == 0) ClearMarginFunctions(ctx);
}

void SetOsKindByPlatform(SettingsContext* ctx) {
    SetOSKind(ctx, IsNt5OrLater() ? 2 : 1);
}

void RunModeForwarder(SettingsContext* ctx, WORD code) {
    if (code == 1)
        RecomputePaperLayout(ctx, 1);
    else
        DispatchModuleCommand(ctx, code);
}

void ApplyRecordPaperSize(SettingsContext* ctx, const void* record) {
    if (ctx == nullptr || record == nullptr) return;
    // A size beyond the public fields' range was left out of them on purpose: its
    // low 16 bits would name another paper.
    if (GetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver) == 1 || ReadLe32(record, 8) > 32760 ||
        ReadLe32(record, 12) > 32760)
        return;
    SetFieldValue(ctx, kId_dmPaperSize, ReadLe32(record, 4));
    SetFieldValue(ctx, kId_dmPaperWidth, static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, ReadLe16(record, 8))));
    SetFieldValue(ctx, kId_dmPaperLength, static_cast<WORD>(DisplayUnitsToPublicPaper(ctx, ReadLe16(record, 12))));
    const auto fields = static_cast<DWORD>(GetFieldValue(ctx, kId_dmFields));
    SetFieldValue(ctx, kId_dmFields, (fields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<DWORD>(DM_PAPERSIZE));
}

int SaveActionSetting(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath) {
    if (ctx == nullptr || field == nullptr) return 0;
    const LPCWSTR name = field->valueName;
    const ULONGLONG packed = field->packed;
    field->valueName = u"qdmAction";
    field->packed = MakePackedWord(GetPackedSize(packed), 5, GetPackedArea(packed));
    const int result = SaveField(ctx->printer, ctx, field, iniPath);
    field->valueName = name;
    field->packed = packed;
    return result;
}

void BindFieldControlNode(WORD setting, SettingsContext* ctx) {
    // The template's pages are shared by every context and never written.
    if (ctx == nullptr || ctx->dialogPages == GetSettingsContextTemplate().dialogPages) return;
    if (DialogControlRow* control = LinkedControl(ctx, setting, nullptr))
        SetControlSlot(control, kControlItemNodeOffset, GetItemNodeByKey(control->symbolKey, ctx));
}

void FillLoadShareAvailability(SettingsContext* ctx) {
    for (LoadShareRow& row : gLoadShareTable) {
        for (const LoadShareOption& map : kLoadShareOptions) {
            if (map.value != row.settingValue) continue;
            if (IsOptionUnavailable(kId_qdmLoadShare, map.option, ctx) == 0) row.available = 1;
        }
    }
}
