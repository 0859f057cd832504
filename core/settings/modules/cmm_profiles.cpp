// Colour-matching profile module (row 2 of the feature-module table). The list lives
// in the user INI: counts in the language section, one "ColorMatching<n><language>"
// section per entry with its name and profile path. Entries travel between the INI
// and the add-profile dialog's name and path items, which is how the dialogs show and
// edit them; deleting an entry moves the later ones down through those items.

#include "core/settings/modules/cmm_profiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_variants.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/model_tables.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"

namespace {

// The four colour-matching settings, in the order of the remembered bytes and flag bits
// and of commands 114-117 and 118-121.
constexpr WORD kCmmSettings[4] = {kId_qdmColorMatchingMode, kId_wdmColorMatchingText, kId_wdmColorMatchingLine,
                                  kId_wdmColorMatchingImage};

constexpr int kDefaultCmmDefault = 4;
constexpr int kDefaultCmmMax = 16;

// Message texts 565-580 are the names of stored profiles 0-15.
constexpr DWORD kFirstProfileNameText = 565;
constexpr DWORD kLastProfileNameText = 580;

// Sheet flag of the dialogs of the user-settings sheet.
constexpr DWORD kDialogUserSettingsSheet = 0x20;

// Condition items of the module.
enum : WORD {
    kItemBuiltInSelected = kId_wdmJudgeHookUcf20,
    kItemListFull = kId_wdmJudgeHookUcf21,
    kItemPathAcceptable = kId_wdmJudgeHookUcf22,
};
// The path item is read into a buffer of this many characters for the file check.
constexpr int kPathCheckLength = 521;

// Which of the two transfer items.
enum class CmmItem { Name, Path };

// The transfer items and the keys of a profile section they are stored under.
struct TransferItem {
    CmmItem item;
    LPCWSTR key;
};
constexpr TransferItem kTransferItems[] = {{CmmItem::Name, kKeyProfileName}, {CmmItem::Path, kKeyProfilePath}};

LPCWSTR LanguageSection(SettingsContext* ctx) { return StoreSettingsLanguageCode(ctx); }

int ReadCmmInt(SettingsContext* ctx, LPCWSTR key, int defaultValue) {
    if (ctx == nullptr) return defaultValue;
    return ReadIniInt(LanguageSection(ctx), key, defaultValue, GetUserIniPath(ctx));
}

DialogControlRow* ItemControl(SettingsContext* ctx, CmmItem item) {
    DialogPage* page = FindDialogPage(ctx, kIdd_CMMADDPROFILE);
    if (page == nullptr) return nullptr;
    return FindControlById(ctx, page, item == CmmItem::Name ? kIdc_CMM_EDIT_NAME : kIdc_CMM_EDIT_FILE);
}

// The setting of a transfer item: the control's bound setting, or with `byItemId` the
// setting the control's symbol key names (which needs no dialog engine).
FieldDescriptor* ItemField(SettingsContext* ctx, CmmItem item, bool byItemId) {
    if (!byItemId) return GetControlBoundField(ItemControl(ctx, item));
    const SymbolRow* symbol =
        FindSymbolByName(item == CmmItem::Name ? "QPD_IDC_CMM_EDIT_NAME" : "QPD_IDC_CMM_EDIT_FILE");
    return symbol != nullptr ? FindFieldBySymbolKey(ctx, static_cast<WORD>(symbol->symbolKey)) : nullptr;
}

// The item's text, cut to the transfer length. A text field is read whole (its
// reader wants at least its byte size in characters) and cut afterwards.
std::u16string ReadItemText(SettingsContext* ctx, FieldDescriptor* field, size_t limit) {
    if (field == nullptr) return {};
    std::vector<WCHAR> buffer(std::max<size_t>(GetPackedSize(field->packed) + 1, limit + 1), 0);
    if (GetFieldText(ctx, field, buffer.data()) == nullptr) return {};
    std::u16string text(buffer.data());
    if (text.size() > limit) text.resize(limit);
    return text;
}

void LoadProfileInto(SettingsContext* ctx, int index, bool byItemId) {
    if (ctx == nullptr) return;
    if (index >= GetCmmCount(ctx)) index = 0;
    WCHAR section[64];
    FormatCmmSection(ctx, section, 64, index);
    LPCWSTR ini = GetUserIniPath(ctx);
    for (const auto& entry : kTransferItems) {
        if (!byItemId && ItemControl(ctx, entry.item) == nullptr) continue;
        WCHAR transfer[kCmmTransferLength + 1] = {};
        if (index >= 0) ReadIniString(section, entry.key, u"", transfer, kCmmTransferLength + 1, ini);
        FieldDescriptor* field = ItemField(ctx, entry.item, byItemId);
        if (field != nullptr) SetFieldText(ctx, field, transfer);
    }
}

// The setting in force: qdmColorMatchingMode while qdmAdjustMode is 0, else the one
// qdmAdjustObject chooses. With `strict`, an object outside 0-2 gives no setting
// (0); otherwise it counts as the image setting.
int SettingInForce(SettingsContext* ctx, bool strict) {
    if (GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_Overall) return 0;
    const ULONGLONG object = GetFieldValue(ctx, kId_qdmAdjustObject);
    if (object <= 2) return static_cast<int>(object) + 1;
    return strict ? -1 : 3;
}

void AddProfile(SettingsContext* ctx) {
    const int count = GetCmmCount(ctx);
    if (count >= GetCmmMax(ctx)) return;
    SetCmmCount(ctx, count + 1);
    StoreCmmProfile(ctx, count);
}

void DeleteSelectedProfile(SettingsContext* ctx) {
    const int selected = GetSelectedCmmProfileIndex(ctx);
    DeleteCmmProfile(ctx, selected);
    if (selected >= GetCmmCount(ctx)) CoreVariantsInUse().selectCmmProfile(ctx, -1);
    RememberCmmSelection(ctx);
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
}

void LoadProfileInForce(SettingsContext* ctx) {
    const ULONGLONG mode = GetFieldValue(ctx, kId_qdmAdjustMode);
    if (!IsValueInFieldDomain(kId_qdmAdjustMode, static_cast<LONG>(mode))) return;
    const int setting = SettingInForce(ctx, false);
    const int index = GetCmmProfileIndexOfItem(ctx, kCmmSettings[setting]);
    if (index >= 0) LoadCmmProfileByItemId(ctx, index);
}

int CmmCommand(SettingsContext* ctx, WORD code, void*) {
    switch (code) {
    case kCommandAddColourProfile:
        AddProfile(ctx);
        return 1;
    case kCommandDeleteColourProfile:
        DeleteSelectedProfile(ctx);
        return 1;
    case kCommandStoreSelectedProfile:
        StoreCmmProfile(ctx, GetSelectedCmmProfileIndex(ctx));
        return 1;
    case kCommandSendStoreSelected:
        DispatchModuleCommand(ctx, kCommandStoreSelectedProfile);
        return 1;
    case kCommandSendAddProfile:
        DispatchModuleCommand(ctx, kCommandAddColourProfile);
        CoreVariantsInUse().selectCmmProfile(ctx, GetCmmCount(ctx) - 1);
        return 1;
    case kCommandLoadProfileInForce:
        LoadProfileInForce(ctx);
        return 1;
    default:
        break;
    }
    if (code >= kCommandLoadProfileFirst && code < kCommandLoadProfileFirst + 4) {
        LoadCmmProfileByItemId(ctx, GetCmmProfileIndexOfItem(ctx, kCmmSettings[code - kCommandLoadProfileFirst]));
        return 1;
    }
    if (code >= kCommandStoreProfileFirst && code < kCommandStoreProfileFirst + 4) {
        StoreCmmProfile(ctx, GetCmmProfileIndexOfItem(ctx, kCmmSettings[code - kCommandStoreProfileFirst]));
        return 1;
    }
    return 0;
}

// Event 15: the printer-interface library copies a printer's INI values into another
// INI file; the profile counts go with them. The target's count becomes the number of
// built-in profiles unless it has one and the caller asks to keep it.
int CopyCmmCounts(SettingsContext* ctx, const IniCopyEvent* copy) {
    LPCWSTR section = LanguageSection(ctx);
    if (section == nullptr || section[0] == 0) return 0;
    const int max = ReadIniInt(section, kKeyCmmMax, 0, copy->sourcePath);
    WriteIniInt(copy->targetPath, section, max, kKeyCmmMax);
    const int builtIn = ReadIniInt(section, kKeyCmmDefault, 0, copy->sourcePath);
    WriteIniInt(copy->targetPath, section, builtIn, kKeyCmmDefault);
    if (copy->keep == 0 || ReadIniInt(section, kKeyCmmCount, -1, copy->targetPath) == -1)
        WriteIniInt(copy->targetPath, section, builtIn, kKeyCmmCount);
    return 1;
}

// Event 16: message texts 565-580 show the names of the stored profiles. The name is
// copied within the capacity the record gives, never past it.
int NameProfileInText(SettingsContext* ctx, MessageTextEvent* text) {
    if (text->stringId < kFirstProfileNameText || text->stringId > kLastProfileNameText) return 0;
    LoadCmmProfileByItemId(ctx, static_cast<int>(text->stringId - kFirstProfileNameText));
    if (text->text != nullptr && text->capacity > 0) {
        const std::u16string name = ReadItemText(ctx, ItemField(ctx, CmmItem::Name, true), kCmmTransferLength);
        wtext::CopyCut(text->text, static_cast<int>(std::min<ULONGLONG>(text->capacity, 0x7FFFFFFF)), name.c_str());
    }
    return 1;
}

// Event 56: the toner-save density pictures take an overlay by the density chosen.
void AnswerDensityOverlay(SettingsContext* ctx, PictureOverlayEvent* overlay) {
    const auto* control = static_cast<const DialogControlRow*>(overlay->control);
    if (control == nullptr || control->controlId != kIdc_DENSITY_BMP_SAMPLE) return;
    WORD id = 0;
    switch (overlay->pictureId) {
    case 6990: id = kId_qdmTonerSaveDensityImage; break;
    case 6982: id = kId_qdmTonerSaveDensityText; break;
    case 7668: id = kId_qdmTonerSaveDensityLine; break;
    default: return;
    }
    switch (GetFieldOptionValueById(ctx, id)) {
    case 0: overlay->answer = 25; break;
    case 1: overlay->answer = 13; break;
    case 2: overlay->answer = 0; break;
    default: break;
    }
}

int CmmEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    switch (event) {
    case kEventIniValuesCopied:
        return record != nullptr ? CopyCmmCounts(ctx, static_cast<IniCopyEvent*>(record)) : 0;
    case kEventMessageTextLoaded:
        return record != nullptr ? NameProfileInText(ctx, static_cast<MessageTextEvent*>(record)) : 0;
    case kEventColourProfilesChanged:
        RepairCmmReferences(ctx);
        return 1;
    case kEventPictureOverlayQuery:
        if (record != nullptr) AnswerDensityOverlay(ctx, static_cast<PictureOverlayEvent*>(record));
        return 1;
    case kEventControlQuery:
        // No slider of the colour dialogs runs reversed: the density sliders go from
        // lighter at the left to darker at the right, as the colour balance sliders go
        // from less to more, so that "-" and "+" sit on the same sides everywhere.
        return 1;
    default:
        return 0;
    }
}

}  // namespace

FieldDescriptor* FindProfilePathField(SettingsContext* ctx) {
    return ctx != nullptr ? ItemField(ctx, CmmItem::Path, true) : nullptr;
}

constinit const FeatureModule kCmmModuleRow = {0, nullptr, CmmCommand, ModuleDialogNotAnswered, CmmEvent};

int GetCmmCount(SettingsContext* ctx) {
    return ReadCmmInt(ctx, kKeyCmmCount, 0);
}

void SetCmmCount(SettingsContext* ctx, int count) {
    if (ctx == nullptr) return;
    WriteIniInt(GetUserIniPath(ctx), LanguageSection(ctx), count, kKeyCmmCount);
}

int GetCmmDefault(SettingsContext* ctx) {
    return ReadCmmInt(ctx, kKeyCmmDefault, kDefaultCmmDefault);
}

int GetCmmMax(SettingsContext* ctx) {
    return ReadCmmInt(ctx, kKeyCmmMax, kDefaultCmmMax);
}

WCHAR* FormatCmmSection(SettingsContext* ctx, WCHAR* buffer, int capacity, int index) {
    if (buffer == nullptr || capacity <= 0) return buffer;
    const std::string number = std::to_string(index);
    std::u16string name = u"ColorMatching";
    name.append(number.begin(), number.end());
    LPCWSTR language = ctx != nullptr ? LanguageSection(ctx) : nullptr;
    if (language != nullptr) name += language;
    wtext::CopyCut(buffer, capacity, name.c_str());
    return buffer;
}

void LoadCmmProfile(SettingsContext* ctx, int index) {
    LoadProfileInto(ctx, index, false);
}

void LoadCmmProfileByItemId(SettingsContext* ctx, int index) {
    LoadProfileInto(ctx, index, true);
}

void StoreCmmProfile(SettingsContext* ctx, int index) {
    if (ctx == nullptr || index < 0 || index >= GetCmmCount(ctx)) return;
    WCHAR section[64];
    FormatCmmSection(ctx, section, 64, index);
    LPCWSTR ini = GetUserIniPath(ctx);
    for (const auto& entry : kTransferItems) {
        FieldDescriptor* field = ItemField(ctx, entry.item, false);
        if (field == nullptr) continue;
        const std::u16string transfer = ReadItemText(ctx, field, kCmmTransferLength);
        WriteIniString(section, entry.key, transfer.c_str(), ini);
    }
}

void DeleteCmmProfile(SettingsContext* ctx, int index) {
    const int count = GetCmmCount(ctx);
    if (ctx == nullptr || index < 0 || index >= count) return;
    for (int k = index + 1; k < count; ++k) {
        LoadCmmProfile(ctx, k);
        StoreCmmProfile(ctx, k - 1);
    }
    SetCmmCount(ctx, count - 1);
}

int GetCmmProfileIndex(SettingsContext* ctx, DWORD value) {
    if (value < kCmmReferenceBase) return -1;
    const DWORD index = value - kCmmReferenceBase;
    return index < static_cast<DWORD>(std::max(GetCmmCount(ctx), 0)) ? static_cast<int>(index) : -1;
}

int GetCmmProfileIndexOfItem(SettingsContext* ctx, WORD id) {
    return GetCmmProfileIndex(ctx, static_cast<DWORD>(GetFieldValue(ctx, id)));
}

int GetSelectedCmmProfileIndex(SettingsContext* ctx) {
    DialogPage* page = FindDialogPage(ctx, kIdd_DIALOG_USER_ICMMODE);
    FieldDescriptor* field =
        page != nullptr ? GetControlBoundField(FindControlById(ctx, page, kIdc_USER_QUALITY_CHOICE_ICMMODE)) : nullptr;
    if (field == nullptr) return -1;
    return GetCmmProfileIndex(ctx, static_cast<DWORD>(ReadFieldValue(ctx, field)));
}

void SelectCmmProfile(SettingsContext* /*ctx*/, int /*index*/) {}

bool IsCmmProfileFileAcceptable(const WCHAR* /*path*/) {
    return true;
}

void RememberCmmSelection(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    const int setting = SettingInForce(ctx, true);
    if (setting < 0) return;
    ctx->working->rememberedColour[setting] = static_cast<BYTE>(GetFieldValue(ctx, kCmmSettings[setting]));
    ctx->working->rememberedColourFlags |= 1u << setting;
}

void RestoreCmmSelection(SettingsContext* ctx, void* dialog) {
    auto* page = static_cast<DialogPage*>(dialog);
    if (ctx == nullptr || ctx->working == nullptr || page == nullptr || (page->flags & kDialogUserSettingsSheet) == 0)
        return;
    for (int i = 0; i < 4; ++i)
        if (ctx->working->rememberedColourFlags & (1u << i))
            SetFieldValue(ctx, kCmmSettings[i], ctx->working->rememberedColour[i]);
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
    const LONG active = GetActiveUserMacroIndex(ctx);
    if (active >= 0) SaveQualityList(ctx, active);
    SubDialogEvent closed{dialog, static_cast<ULONGLONG>(static_cast<LONGLONG>(active >= 0 ? active : -1))};
    DispatchContextEvent(ctx, kEventSubDialogClosed, &closed);
}

void ForgetCmmSelection(SettingsContext* ctx, void* dialog) {
    auto* page = static_cast<DialogPage*>(dialog);
    if (ctx == nullptr || ctx->working == nullptr || page == nullptr || (page->flags & kDialogUserSettingsSheet) == 0)
        return;
    ctx->working->rememberedColourFlags = 0;
}

void RepairCmmReferences(SettingsContext* ctx) {
    const LONG active = GetActiveUserMacroIndex(ctx);
    if (active < 0) return;
    DWORD current[4], fromList[4];
    for (int i = 0; i < 4; ++i) current[i] = static_cast<DWORD>(GetFieldValue(ctx, kCmmSettings[i]));
    // The companion file is read into the settings only to learn its four values.
    // The import takes quality-list members alone, and the colour-matching settings
    // are none; they are lent the mark for this read, which the restored descriptor
    // rows take back (no mark is lent when the rows could not be saved).
    PushSettingsSnapshot(ctx);
    FieldTableState* flags = SaveFieldTableState(ctx);
    if (flags != nullptr && flags->rows != nullptr)
        for (WORD id : kCmmSettings)
            if (FieldDescriptor* field = FindFieldDescriptor(ctx, id); field != nullptr) field->flags |= kGroupQuality;
    LoadQualityCompanion(ctx, active);
    for (int i = 0; i < 4; ++i) fromList[i] = static_cast<DWORD>(GetFieldValue(ctx, kCmmSettings[i]));
    PopSettingsSnapshot(ctx, TRUE);
    RestoreFieldTableState(ctx, flags);
    const DWORD count = static_cast<DWORD>(std::max(GetCmmCount(ctx), 0));
    for (int i = 0; i < 4; ++i)
        if (current[i] >= kCmmReferenceBase && current[i] - kCmmReferenceBase >= count)
            SetFieldValue(ctx, kCmmSettings[i], fromList[i]);
}

DWORD EvalCmmConditionItem(SettingsContext* ctx, WORD id) {
    switch (id) {
    case kItemBuiltInSelected:
        return GetSelectedCmmProfileIndex(ctx) < GetCmmDefault(ctx) ? 1 : 0;
    case kItemListFull:
        return GetCmmCount(ctx) >= GetCmmMax(ctx) ? 1 : 0;
    case kItemPathAcceptable: {
        DialogControlRow* control = ItemControl(ctx, CmmItem::Path);
        if (control == nullptr) return 0;
        const std::u16string path = ReadItemText(ctx, GetControlBoundField(control), kPathCheckLength - 1);
        return CoreVariantsInUse().isCmmProfileFileAcceptable(path.c_str()) ? 1 : 0;
    }
    default:
        return 0;
    }
}
