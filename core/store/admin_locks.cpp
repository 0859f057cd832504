// Administrator locks: the table of settings whose offered values shrink to a
// locked value, the lock-default image in printer data, and the locked values that
// override what a caller's settings record brings. The locks are applied in a fixed
// order and stop at the first stored value that is missing, so that an
// inconsistent store is reported instead of half-hidden.

#include "core/store/admin_locks.h"

#include <iterator>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/registry_data.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// Maps administrator locks to named printer-data values and the settings they fill, and copies the
// values across. ApplyLockedValues tests the locks one by one and hands the list of a set lock to
// ApplyValues, which writes numbers directly and passes texts through a shared scratch buffer to
// StoreLockedText. GetLockDataValues gives out the same lists by group number. The lock-default
// image is separate: it is loaded and saved as one block and takes no part in applying the values.
constexpr LockedOptionRow kLockedOptionTable[] = {
#define LOCKED_OPTION(setting, lockBit, lockedValue) {setting, lockBit, lockedValue, 0},
#include "core/store/locked_options.inc"
#undef LOCKED_OPTION
};
// The rows come from the included list while the count is a constant in the header; a row added on
// one side alone stops the build.
static_assert(std::size(kLockedOptionTable) == kLockedOptionCount);

// Bytes of the text buffer and of a Lock*Data text value.
constexpr DWORD kTextBufferBytes = 520;
constexpr DWORD kLockTextBytes = 260;

constexpr LockDataValue kTrayValues[] = {{u"LockTrayData", kId_dmDefaultSource, 0, false}};
constexpr LockDataValue kMediaValues[] = {{u"LockMediaData", kId_qdmMediaType, 0, false}};
// The one row with a second setting: the number read goes into qdmPrnMethod and then also into
// qdmLockPrnMethod.
constexpr LockDataValue kPrintTypeValues[] = {{u"LockPrnMethodData", kId_qdmPrnMethod, kId_qdmLockPrnMethod, false}};
// Build switch 19 is off, so the locked colour goes into dmColor, not qdmColor.
constexpr LockDataValue kColorValues[] = {{u"LockColorData", kId_dmColor, 0, false}};
constexpr LockDataValue kNupValues[] = {{u"LockNUPPOSTKindData", kId_qdmNUPPOSTKind, 0, false},
                                    {u"LockNUPTypeData", kId_qdmNUPType, 0, false}};
constexpr LockDataValue kDuplexValues[] = {{u"LockDuplexTypeData", kId_qdmDuplexType, 0, false}};
// Rows are read from top to bottom, and a row that cannot be read leaves the ones above it already
// applied. The two rows marked true are read as UTF-16 text, the rest as 32-bit numbers.
constexpr LockDataValue kHeaderFooterValues[] = {
    {u"LockHFChoiceDateData", kId_qdmHFFuncSelectDate, 0, false},
    {u"LockHFChoiceDatePosData", kId_qdmHFDatePosi, 0, false},
    {u"LockHFChoiceDateFormData", kId_qdmHFDateForm, 0, false},
    {u"LockHFChoicePageData", kId_qdmHFFuncSelectPage, 0, false},
    {u"LockHFChoicePageFormData", kId_qdmHFPageForm, 0, false},
    {u"LockHFChoiceStrData", kId_qdmHFFuncSelectString, 0, false},
    {u"LockHFChoiceStrPosData", kId_qdmHFStrPosi, 0, false},
    {u"LockHFChoiceStrFormData", kId_qdmHFStrForm, 0, false},
    {u"LockHFChoiceStrStringData", kId_qdmHFString, 0, true},
    {u"LockHFChoiceFontData", kId_wdmHFFont, 0, false},
    {u"LockHFChoiceFontDataName", kId_qdmHFFontName, 0, true},
    {u"LockHFChoiceSizeData", kId_qdmHFFontPoint, 0, false},
};
static_assert(std::size(kHeaderFooterValues) == 12);

// Stores an ANSI text into a text setting, cut to the field's width less its
// terminator without splitting a double-byte character.
void StoreLockedText(SettingsContext* ctx, WORD id, char* text) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return;
    DWORD width = GetPackedSize(field->packed);
    DWORD keep = 0;
    // The width test keeps width - 1 from wrapping round for a zero-size field. With width 4 and
    // the bytes A, B, lead, trail, the pair would end at 4, past the limit of 3, so AB is kept.
    for (DWORD i = 0; text[i] != 0 && width > 0;) {
        // A lead byte directly before the terminator counts as one byte; a step of two would jump
        // over the terminator.
        DWORD step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] != 0 ? 2 : 1;
        if (i + step > width - 1) break;
        i += step;
        keep = i;
    }
    text[keep] = 0;
    WriteFieldText(ctx, field, text);
}

// Reads each value and writes it into its settings; false at the first value that
// cannot be read.
template <size_t N>
bool ApplyValues(HANDLE printer, SettingsContext* ctx, const LockDataValue (&values)[N], BYTE* buffer) {
    for (const LockDataValue& value : values) {
        // Cleared for each value, so that a short text does not keep the tail of a longer one read
        // before it.
        for (DWORD i = 0; i < kTextBufferBytes; ++i) buffer[i] = 0;
        if (value.text) {
            // The zeroed half behind the value terminates it.
            if (!ReadPrinterDataValue(printer, buffer, kLockTextBytes, value.name)) return false;
            char ansi[kLockTextBytes];
            WideToAnsi(ansi, reinterpret_cast<const WCHAR*>(buffer), static_cast<int>(kLockTextBytes));
            ansi[kLockTextBytes - 1] = 0;
            StoreLockedText(ctx, value.field, ansi);
        } else {
            DWORD number = 0;
            if (!ReadPrinterDataValue(printer, &number, sizeof(number), value.name)) return false;
            SetFieldValue(ctx, value.field, number);
            if (value.secondField != 0) SetFieldValue(ctx, value.secondField, number);
        }
    }
    return true;
}

}  // namespace

const LockDataValue* GetLockDataValues(int group, int* count) {
    struct Group {
        const LockDataValue* values;
        int count;
    };
    // The group number is the index, so the entries must stay in the order of LockDataGroup: 4 is
    // kLockGroupNup and gives two values. Resolution has no group because its locked value comes
    // from a setting, not from printer data.
    static constexpr Group kGroups[kLockGroupCount] = {
        {kTrayValues, static_cast<int>(std::size(kTrayValues))},
        {kMediaValues, static_cast<int>(std::size(kMediaValues))},
        {kPrintTypeValues, static_cast<int>(std::size(kPrintTypeValues))},
        {kColorValues, static_cast<int>(std::size(kColorValues))},
        {kNupValues, static_cast<int>(std::size(kNupValues))},
        {kDuplexValues, static_cast<int>(std::size(kDuplexValues))},
        {kHeaderFooterValues, static_cast<int>(std::size(kHeaderFooterValues))},
    };
    if (group < 0 || group >= kLockGroupCount) {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    if (count != nullptr) *count = kGroups[group].count;
    return kGroups[group].values;
}

const LockedOptionRow* GetLockedOptionTable() {
    return kLockedOptionTable;
}

int GetLockedOptionCount() {
    return kLockedOptionCount;
}

int LoadLockDefaultData(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->lockDefaults == nullptr) return 0;
    return ReadPrinterDataValue(printer, ctx->working->lockDefaults, GetSettingsBufferSize(), kLockDefaultDataValue);
}

int SaveLockDefaultData(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->lockDefaults == nullptr) return 0;
    // Size and value name match LoadLockDefaultData, so what is written here can be read back
    // whole.
    return WritePrinterDataBinary(printer, ctx->working->lockDefaults, GetSettingsBufferSize(), kLockDefaultDataValue);
}

int ApplyLockedValues(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    // Allocated before any setting is touched, so running out of memory changes nothing.
    auto* buffer = static_cast<BYTE*>(AllocZeroedBuffer(kTextBufferBytes));
    if (buffer == nullptr) return 0;
    // Once this turns false, every later lock is skipped but control still reaches the GlobalFree;
    // nothing already written is rolled back.
    bool applied = true;
    if (applied && IsTrayLocked(ctx)) applied = ApplyValues(printer, ctx, kTrayValues, buffer);
    if (applied && IsMediaLocked(ctx)) applied = ApplyValues(printer, ctx, kMediaValues, buffer);
    if (applied && IsPrintTypeLocked(ctx)) applied = ApplyValues(printer, ctx, kPrintTypeValues, buffer);
    if (applied && IsColorLocked(ctx)) applied = ApplyValues(printer, ctx, kColorValues, buffer);
    if (applied && IsNupKindLocked(ctx)) {
        // Written before the values are read, so it stays 1 even when one of them is unreadable.
        SetFieldValue(ctx, kId_qdmFuncSelectNup, 1);
        applied = ApplyValues(printer, ctx, kNupValues, buffer);
    }
    if (applied && IsDuplexLocked(ctx)) {
        SetFieldValue(ctx, kId_qdmFuncSelectDuplex, 1);
        applied = ApplyValues(printer, ctx, kDuplexValues, buffer);
    }
    // Copied from one setting to another without printer data, so this lock cannot end the run.
    if (applied && IsResolutionLocked(ctx))
        SetFieldValue(ctx, kId_qdmDstResolutionBoth, GetFieldValue(ctx, kId_qdmLockDstResolutionBoth));
    if (applied && IsHeaderFooterLocked(ctx)) {
        SetFieldValue(ctx, kId_qdmFuncSelectMargin, 1);
        applied = ApplyValues(printer, ctx, kHeaderFooterValues, buffer);
    }
    GlobalFree(buffer);
    if (!applied) return 0;
    // Reached also when no lock is set, since applied then stays true.
    DispatchModuleCommand(ctx, kCommandCaptureLockInfo);
    return 1;
}
