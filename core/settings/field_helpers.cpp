// Field helpers shared by the settings model, the persistence, the dialogs and the
// interface for other programs.

#include "core/settings/field_helpers.h"

#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/codepage.h"

namespace {

// The first option id of the user macros in the model description.
constexpr DWORD kFirstUserMacroOption = 135;

// Windows charset -> driver charset code, searched in this order.
struct CharsetCode {
    UINT charset;
    DWORD code;
};
// The search takes the first row whose charset matches. Charsets 130 and 129 share code 13, so a
// code cannot always be turned back into one charset. Charset 0 is a real entry with code 2, and
// no row has code 0, which leaves 0 free to mean "no code".
constexpr CharsetCode kCharsetMap[] = {
    {128, 1}, {0, 2},   {238, 3},  {161, 4},  {204, 5},  {162, 6},  {186, 7},
    {134, 8}, {136, 9}, {177, 10}, {178, 11}, {222, 12}, {130, 13}, {129, 13},
};
static_assert(std::size(kCharsetMap) == 14);

// Lookups go by setting id and stop at the first match, so each setting should have one row here.
// The ids are narrowed to SHORT inside braces, so a constant that does not fit stops the build.
constexpr FieldItemLink kFieldItemLinks[] = {
    {kId_dmDefaultSource, kIdd_BASIC, kIdc_BASIC_CHOICE_SOURCE},
    {kId_qdmMediaType, kIdd_BASIC, kIdc_BASIC_CHOICE_MEDIATYPE},
    {kId_qdmOutputTrayID, kIdd_BASIC, kIdc_BASIC_CHOICE_OUTPUTTRAY},
    {kId_dmPaperSize, kIdd_BASIC, kIdc_PRESET_CHOICE_PAPERSIZE},
    {kId_qdmOutPaperSize, kIdd_BASIC, kIdc_BASIC_CHOICE_PRINTSIZE},
    {kId_qdmPrnMethod, kIdd_BASIC, kIdc_BASIC_CHOICE_PRINT_TYPE},
    {kId_qdmFuncSelectCover, kIdd_CVRMARK, kIdc_CVRMARK_CHOICE_COVER},
    {kId_qdmFuncSelectMark, kIdd_CVRMARK, kIdc_CVRMARK_CHOICE_MARK},
    {kId_qdmAdjustMode, kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_CHOICE_2633},
    {kId_qdmAdjustObject, kIdd_DIALOG_USER_BALANCE, kIdc_USER_BALANCE_CHOICE_2635},
    {kId_qdmPresetNo, kIdd_PRESET, kIdc_PRESET_ICONLIST},
};
static_assert(std::size(kFieldItemLinks) == 11);

// Only membership counts here; the order of the entries has no effect on the answer.
constexpr WORD kOptionOverrideSettings[] = {
    kId_dmDefaultSource,      kId_qdmMPInputTray,         kId_qdmCoverInputTray,        kId_qdmBackCoverInputTray,
    kId_qdmPaperFreeSizeTray, kId_qdmPrintFreeSizeTray,   kId_qdmReverseCoverInputTray, kId_wdmFreeSizeTray,
    kId_wdmSrcFreeSizeTray,   kId_wdmChapterUseTray1,     kId_wdmChapterUseTray2,       kId_wdmChapterUseTray3,
    kId_wdmChapterTray,       kId_wdmChapterUseTray4,     kId_wdmChapterUseTray5,       kId_wdmChapterUseTray6,
    kId_wdmChapterUseTray7,   kId_wdmChapterUseTray8,     kId_wdmFreeSize1Tray,         kId_wdmFreeSize2Tray,
    kId_wdmFreeSize3Tray,     kId_wdmFreeSize4Tray,       kId_wdmFreeSize5Tray,         kId_wdmFreeSize6Tray,
    kId_wdmFreeSize7Tray,     kId_wdmFreeSize8Tray,       kId_wdmFreeSize9Tray,         kId_wdmFreeSize10Tray,
    kId_qdmCoverDefTray,      kId_qdmMPDefTray,           kId_qdmChapterDefTray1,       kId_qdmChapterDefTray2,
    kId_qdmChapterDefTray3,   kId_qdmReverseCoverDefTray,
};
static_assert(std::size(kOptionOverrideSettings) == 34);

int IsBitSet(const SettingsContext* ctx, WORD id) { return GetFieldValue(ctx, id) != 0 ? 1 : 0; }

// Answers the working record only when it belongs to this context. A context that still points at
// the template's record counts as having none, as does a null context, so the getters below fall
// back to 0.
const WorkingRecord* OwnWorking(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    return ctx->working;
}

}  // namespace

// Both ends of the range count: languages 2, 15 and 21 give 1, while 1, 16 and 20 give 0.
int UsesDecimalComma(const SettingsContext* ctx) {
    const ULONGLONG language = GetFieldValue(ctx, kId_qdmLanguageID);
    return (language >= 2 && language <= 15) || language == 21 ? 1 : 0;
}

LONG GetActiveWatermarkId(const SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 ? static_cast<LONG>(GetFieldValue(ctx, kId_qdmWmID)) : -1;
}

// The switch must be exactly 1; any other non-zero value also gives -1. The macro setting is first
// turned into its option id, and the index is counted from there: option 135 gives 0, option 138
// gives 3.
LONG GetActiveUserMacroIndex(const SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmUseUserMacro) != 1) return -1;
    return static_cast<LONG>(GetFieldOptionValueById(ctx, kId_qdmUserPrintMacro) - kFirstUserMacroOption);
}

int IsInchRegion(const SettingsContext* ctx) {
    // Reduced to exactly 0 or 1 here because the inversion below computes 1 - inch.
    const int inch = GetFieldValue(ctx, kId_qdmDriverType) != 0 && GetFieldValue(ctx, kId_qdmLocaleID) != 0 ? 1 : 0;
    return GetFieldValue(ctx, kId_qdmHiddenFunc16) == 1 ? 1 - inch : inch;
}

namespace {
// The hidden functions the driver reads; the other rows of the three groups of 32 are
// reserved.
constexpr WORD kReadHiddenFunctions[] = {
    kId_qdmHiddenFunc4,  kId_qdmHiddenFunc5,  kId_qdmHiddenFunc13,  kId_qdmHiddenFunc14,
    kId_qdmHiddenFunc15, kId_qdmHiddenFunc16, kId_qdmHiddenFunc18,  kId_qdmHiddenFunc26,
    kId_qdmHiddenFunc30, kId_qdmHidden2Func3, kId_qdmHidden2Func4,  kId_qdmHidden2Func5,
    kId_qdmHidden2Func7, kId_qdmHidden2Func9, kId_qdmHidden2Func11, kId_qdmHidden2Func24};
static_assert(std::size(kReadHiddenFunctions) == 16);
// The range tests in IsReservedHiddenFunction rely on each group filling 32 consecutive ids;
// renumbering that breaks this stops the build.
static_assert(kId_qdmHiddenFunc31 - kId_qdmHiddenFunc0 == 31 && kId_qdmHidden2Func31 - kId_qdmHidden2Func0 == 31 &&
              kId_qdmHidden3Func31 - kId_qdmHidden3Func0 == 31);
}  // namespace

// Ids outside the three groups answer false, as do the listed ones that are read. A hidden
// function that gains a reader must be added to kReadHiddenFunctions, or it is still reported as
// reserved.
bool IsReservedHiddenFunction(WORD setting) {
    const bool hidden = (setting >= kId_qdmHiddenFunc0 && setting <= kId_qdmHiddenFunc31) ||
                        (setting >= kId_qdmHidden2Func0 && setting <= kId_qdmHidden2Func31) ||
                        (setting >= kId_qdmHidden3Func0 && setting <= kId_qdmHidden3Func31);
    if (!hidden) return false;
    for (const WORD read : kReadHiddenFunctions)
        if (read == setting) return false;
    return true;
}

DWORD GetSystemCharsetCode() {
    CHARSETINFO info{};
    // With TCI_SRCCODEPAGE the API expects the code page number itself in the pointer argument, so
    // this value is a number in pointer form and must not be dereferenced. Code page 1252, for
    // example, yields charset 0 and so code 2.
    auto* codePage = reinterpret_cast<DWORD*>(static_cast<uintptr_t>(GetACP()));
    if (!TranslateCharsetInfo(codePage, &info, TCI_SRCCODEPAGE)) return 0;
    for (const CharsetCode& row : kCharsetMap)
        if (row.charset == info.ciCharset) return row.code;
    return 0;
}

// When the system charset has no code, 0 is stored and replaces the earlier value.
void SetFieldToSystemCharset(SettingsContext* ctx, WORD id) {
    SetFieldValue(ctx, id, GetSystemCharsetCode());
}

// The flags are independent: 3 sets both settings, 0 changes nothing.
void SetAuthCharsetsFromSystem(SettingsContext* ctx, DWORD flags) {
    if (flags & 1) SetFieldToSystemCharset(ctx, kId_qdmAuthUserNameCharSet);
    if (flags & 2) SetFieldToSystemCharset(ctx, kId_qdmAuthPasswordCharSet);
}

const FieldItemLink* GetFieldItemLinkTable() {
    return kFieldItemLinks;
}

int GetFieldItemLinkCount() {
    return static_cast<int>(std::size(kFieldItemLinks));
}

// The id column is signed, so it is cast back to WORD; otherwise an id above 32767 would compare
// as negative and never match. The returned row lies in the constant table and must not be freed.
const FieldItemLink* FindFieldItemLink(WORD id) {
    for (const FieldItemLink& row : kFieldItemLinks)
        if (static_cast<WORD>(row.settingId) == id) return &row;
    return nullptr;
}

int IsAllowedInputChar(WORD character, int kind) {
    if (kind != kInputIniText && kind != kInputText) return 0;
    // Backspace lies below 0x20, so it has to be accepted before the range test.
    if (character == 8) return 1;
    const bool wide = IsBuildSwitchOn(kSwitchWideTextInput) != 0;
    // The upper limit is 0x7E normally and 0xFF with the wide-input switch on, which also lets
    // 0x7F through.
    if (character < 0x20 || character > (wide ? 0xFF : 0x7E)) return 0;
    // INI text always refuses the double quote, but refuses the colon only while the wide-input
    // switch is off.
    if (kind == kInputIniText && (character == u'"' || (!wide && character == u':'))) return 0;
    return 1;
}

int IsAnyLockSet(const SettingsContext* ctx) {
    // Walks the ids from the first bit of the Lock000 group to the last of Lock001, so it depends
    // on these settings being numbered together. A setting numbered between them would count as a
    // lock too.
    for (WORD id = kId_qdmLock000InfoBitDefault; id <= kId_qdmLock001InfoBit7; ++id)
        if (IsBitSet(ctx, id)) return 1;
    return 0;
}

int IsDefaultLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitDefault); }
int IsTrayLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitTray); }
int IsMediaLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitMedia); }
int IsNupKindLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitNupKind); }
int IsNupKindAllLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitNupKindAll); }
int IsDuplexLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitDuplex); }
int IsPrintTypeLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitPrintType); }
int IsResolutionLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock000InfoBitResolution); }
int IsColorLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock001InfoBitColor); }
int IsHeaderFooterLocked(const SettingsContext* ctx) { return IsBitSet(ctx, kId_qdmLock001InfoBitHeaderFooter); }

int IsOptionOverrideSetting(WORD id) {
    for (WORD listed : kOptionOverrideSettings)
        if (listed == id) return 1;
    return 0;
}

// 0 is also the answer when the context has no working record of its own.
DWORD GetSignedFormatSwitch(const SettingsContext* ctx) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->signedFormatSwitch : 0;
}

// The status is dropped without notice when the context still uses the template's record, since
// writing there would change what the template holds. The test is spelled out because OwnWorking
// answers a const pointer.
void SetLastFileStatus(SettingsContext* ctx, LONG status) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working) return;
    ctx->working->lastFileStatus = status;
}

// A 0 means either success or that the context has no record of its own to hold a status.
LONG GetLastFileStatus(const SettingsContext* ctx) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->lastFileStatus : 0;
}
