// The capability handlers of colour, quality and the printer's own functions: colour
// and colour-matching lists (asked with the adjustment mode off), toner saving, job
// types, emulations, authentication, load sharing and the version-bound switches.

#include "exclude/drv/caps/caps_function_handlers.h"

#include <cstring>
#include <vector>

#include "core/model/node_queries.h"
#include "core/options/capability_getters.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "core/store/registry_data.h"
#include "exclude/drv/caps/caps_builders.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/color_profiles.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/load_share_table.h"

namespace {
// qdmMachineTypeColor of a colour printer, and the locked colour value that keeps
// colour printing possible.
constexpr ULONGLONG kColourMachine = 1;
constexpr ULONGLONG kColourLockedToColour = 2;
// Last error of a capability that does not apply to the model.
constexpr int kErrNotForModel = 3;
constexpr int kNameWidth = 64;
// OS kinds without colour matching.
constexpr DWORD kOsKindsWithoutMatching = 1;
constexpr int kDriverInfoVersion = 10;
constexpr int kTrayInfoVersion = 13;
constexpr int kPageSeparationVersion = 15;
constexpr DWORD kPageSeparationSwitch = 0x200;

bool ColourMatchingOffered(SettingsContext* ctx) {
    const int answer = AskCapsThroughDispatch(ctx, kCapsColorMatching, nullptr);
    return answer != 0 && answer != -1;
}

}  // namespace

int CapsColor(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (GetFieldValue(ctx, kId_qdmMachineTypeColor) != kColourMachine) return 0;
    if (IsColorLocked(ctx) == 0) return 1;
    const ULONGLONG locked = GetFieldValue(ctx, kId_wdmLock008Info);
    if (IsBuildSwitchOn(kSwitchColorIsQdmColor)) return locked == 1 ? 0 : 1;
    return locked == kColourLockedToColour ? 1 : 0;
}

int CapsColorList(SettingsContext* ctx, DWORD id, void* data) {
    if (CapsColor(ctx, kCapsColor, nullptr) == 0) return 0;
    return ListOptionCapsValues(ctx, id, CapsEntries(data), kId_dmColor);
}

int CapsColorModeList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    int count = 0;
    {
        AdjustModeOff adjust(ctx);
        count = ListEnabledFieldValues(ctx, CapsEntries(data), kId_qdmColorMode);
    }
    if (count <= 0) return 0;
    if (IsApiFunctionSwitchOn(ctx, kApiFunction2) != 0) PutCapsEntry(data, count++, 255);
    return count;
}

int CapsTonerSave(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsSettingJudgedAvailableOnPage(ctx, kId_qdmFuncSelectTonerSave, kIdd_PRINTQUALITY)) return 1;
    if (IsSettingJudgedAvailableOnPage(ctx, kId_qdmFuncSelectTonerSave, kIdd_DIALOG_USER_OTHERS)) return 2;
    return 0;
}

int CapsTonerSaveList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int page = CapsTonerSave(ctx, kCapsTonerSave, nullptr);
    if (page == 0) return 0;
    if (IsSettingJudgedAvailableOnPage(ctx, kId_qdmTonerSave, page == 1 ? kIdd_PRINTQUALITY : kIdd_DIALOG_USER_OTHERS))
        return ListEnabledFieldValues(ctx, CapsEntries(data), kId_qdmTonerSave);
    PutCapsEntry(data, 0, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmTonerSave)));
    return 1;
}

int CapsColorMatching(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (GetOSKind(ctx) <= kOsKindsWithoutMatching) return 0;
    return IsPresent(ctx, kId_qdmColorMatching);
}

int CapsIcmIntentNames(SettingsContext* ctx, DWORD id, void* data) {
    if (!ColourMatchingOffered(ctx)) return 0;
    const int count = ListValueMapNames(ctx, id, static_cast<char*>(data), kId_qdmICMIntent, kNameWidth, 1);
    return count == -1 ? 0 : count;
}

// The enabled colour-matching values before the first profile slot: the model lists
// its profile slots after the engine's own choices, and the stored profiles follow
// those choices by their count, so a slot is never offered for itself. Empty when the
// setting has no enabled value.
std::vector<DWORD> BuiltInMatchingModes(SettingsContext* ctx) {
    AdjustModeOff adjust(ctx);
    const int n = ListEnabledFieldValues(ctx, nullptr, kId_qdmColorMatchingMode);
    if (n <= 0) return {};
    std::vector<DWORD> values(static_cast<size_t>(n));
    const int listed = ListEnabledFieldValues(ctx, values.data(), kId_qdmColorMatchingMode);
    size_t builtIn = 0;
    while (builtIn < values.size() && static_cast<int>(builtIn) < listed && values[builtIn] < kVal_ColorMatchingMode_Profile1)
        ++builtIn;
    values.resize(builtIn);
    return values;
}

int CapsColorMatchingModeList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const std::vector<DWORD> modes = BuiltInMatchingModes(ctx);
    const int count = static_cast<int>(modes.size());
    for (int i = 0; i < count; ++i) PutCapsEntry(data, i, modes[static_cast<size_t>(i)]);
    const int profiles = GetColorProfileCount(ctx);
    for (int i = 0; i < profiles; ++i) PutCapsEntry(data, count + i, kVal_ColorMatchingMode_Profile1 + static_cast<DWORD>(i));
    return count + (profiles > 0 ? profiles : 0);
}

int CapsColorMatchingModeNames(SettingsContext* ctx, DWORD id, void* data) {
    const int count = static_cast<int>(BuiltInMatchingModes(ctx).size());
    if (data != nullptr && count > 0) {
        // The built-in choices lead the enabled values. Only their names are kept: the
        // profile slots after them are named below from the stored profiles, and
        // naming a slot through its message text would load that profile for nothing.
        AdjustModeOff adjust(ctx);
        const int all = ListValueMapNames(ctx, id, nullptr, kId_qdmColorMatchingMode, kNameWidth, 1);
        if (all >= count) {
            std::vector<char> names(static_cast<size_t>(all) * kNameWidth, 0);
            if (ListValueMapNames(ctx, id, names.data(), kId_qdmColorMatchingMode, kNameWidth, 1, count) >= count)
                std::memcpy(data, names.data(), static_cast<size_t>(count) * kNameWidth);
        }
    }
    const int profiles = GetColorProfileCount(ctx);
    if (data != nullptr) {
        for (int i = 0; i < profiles; ++i) {
            WCHAR name[kColorProfileNameChars + 1] = {};
            char* entry = static_cast<char*>(data) + static_cast<size_t>(count + i) * kNameWidth;
            // A profile that cannot be loaded leaves its entry unwritten.
            if (LoadColorProfile(ctx, i, name) == 1) WriteAnsiEntry(entry, kNameWidth, name);
        }
    }
    return count + (profiles > 0 ? profiles : 0);
}

int CapsPrintMethodList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    // The job types that need a companion program follow whether it is installed now.
    SetPWInstalled(ctx, IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) != 0 ? 1 : 0);
    SetPLInstalled(ctx, IsCompanionProgramInstalled(kCompanionPreview, ctx) != 0 ? 1 : 0);
    return ListEnabledFieldValues(ctx, CapsEntries(data), kId_qdmPrnMethod);
}

int CapsEmulationList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    if (ctx != nullptr && ctx->modelRecord != nullptr &&
        ctx->modelRecord->slots[kSlotDriverType].number == kVal_DriverType_1) {
        SetApiLastError(ctx, kErrNotForModel);
        return -1;
    }
    return ListEnabledFieldValues(ctx, CapsEntries(data), kId_qdmEmulation);
}

int CapsActionMerge(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) != 0 ? 1 : 0;
}

int CapsHardDisk(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return GetFieldValue(ctx, kId_qdmOutputOptionTypeHDD) != 0 ? 1 : 0;
}

int CapsApiSwitch4(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return IsApiFunctionSwitchOn(ctx, kApiFunction3);
}

int CapsApiVersionFlag(SettingsContext* /*ctx*/, DWORD id, void* /*data*/) {
    return GetCurrentApiVersion() >= (id == kCapsDriverInfo ? kDriverInfoVersion : kTrayInfoVersion) ? 1 : 0;
}

int CapsPageSeparation(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return GetCurrentApiVersion() >= kPageSeparationVersion && IsApiFunctionSwitchOn(ctx, kPageSeparationSwitch) != 0
               ? 1
               : 0;
}

int CapsAuthMode(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsEnabled(ctx, kId_qdmPrnFuncAuthenticationMode) == 0) return 0;
    const DialogPage* page = FindDialogPage(ctx, kIdd_ADVANCED);
    if (page != nullptr && IsOptionDisabledByKey(static_cast<SHORT>(page->symbolKey), 0, ctx) != 1 &&
        IsEnabled(ctx, kId_qdmPrnFuncAuthenticationSecureMode) != 0)
        return 2;
    return 1;
}

int CapsAuthModeCurrent(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (IsEnabled(ctx, kId_qdmPrnFuncAuthenticationMode) == 0) return 0;
    return static_cast<int>(GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode));
}

int CapsAuthModeList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    if (IsEnabled(ctx, kId_qdmPrnFuncAuthenticationMode) == 0) return 0;
    PutCapsEntry(data, 0, 0);
    PutCapsEntry(data, 1, 1);
    if (CapsAuthMode(ctx, kCapsAuthMode, nullptr) != 2) return 2;
    PutCapsEntry(data, 2, 2);
    return 3;
}

int CapsLoadShareList(SettingsContext* /*ctx*/, DWORD /*id*/, void* data) {
    int count = 0;
    for (const LoadShareRow& row : gLoadShareTable)
        if (row.available != 0) PutCapsEntry(data, count++, row.interfaceValue);
    return count;
}
