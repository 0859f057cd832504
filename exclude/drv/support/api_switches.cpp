// The optional functions of the driver interface that a printer's driver INI
// switches on, the extended capabilities that depend on them and on the version in
// force, and the small fixed tables the capability and status handlers look up.

#include "exclude/drv/support/api_switches.h"

#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/exports/api_enable.h"
#include "exclude/drv/frame/api_frame.h"
#include "platform/profile.h"

namespace {

constexpr PaletteColor kPaletteColors[] = {
    {0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}, {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0},
};
static_assert(std::size(kPaletteColors) == kPaletteColorCount);

// Versions from which the extended capabilities 0x40000 and 0x50000 answer.
constexpr int kExtendedFunction4Version = 17;
constexpr int kHeaderFooterLockVersion = 18;

}  // namespace

const LONG kCaps30ValueList[kCaps30ValueCount] = {1, 2, 3, 128};

const LONG kTraySlotCodes[kTraySlotCount] = {
    1,   3,   2,   256, 261, 262, 263, 0,   0, 0, 0, 0, 0,   298, 295, 296,
    287, 288, 289, 290, 0,   0,   0,   0,   0, 11, 0, 4, 4, 286, 0,   0,
};

const PaletteColor* FindPaletteColor(DWORD key) {
    for (const PaletteColor& row : kPaletteColors)
        if (row.key == key) return &row;
    return nullptr;
}

int ReadApiFunctionSwitches(HANDLE printer, LPCWSTR section, LPCWSTR key) {
    WCHAR path[MAX_PATH];
    GetApiDriverIniPath(printer, path);
    if (path[0] == 0) return 0;
    return static_cast<int>(GetPrivateProfileIntW(section, key, 0, path));
}

namespace {
// The scope that keeps the switch word for this thread's record build, if any.
thread_local FunctionSwitchScope* activeSwitches = nullptr;
}  // namespace

FunctionSwitchScope::FunctionSwitchScope() : active_(activeSwitches == nullptr) {
    if (active_) activeSwitches = this;
}

FunctionSwitchScope::~FunctionSwitchScope() {
    if (active_) activeSwitches = nullptr;
}

int IsApiFunctionSwitchOn(SettingsContext* ctx, DWORD mask) {
    if (ctx == nullptr) return 0;
    FunctionSwitchScope* scope = activeSwitches;
    DWORD word;
    if (scope != nullptr && scope->read_ && scope->printer_ == ctx->printer) {
        word = scope->word_;
    } else {
        word = static_cast<DWORD>(ReadApiFunctionSwitches(ctx->printer, kApiIniSection, kApiIniFunctionKey));
        if (scope != nullptr) {
            scope->printer_ = ctx->printer;
            scope->read_ = true;
            scope->word_ = word;
        }
    }
    return (word & mask) != 0 ? 1 : 0;
}

int IsApiFunction1On(SettingsContext* ctx) { return IsApiFunctionSwitchOn(ctx, kApiFunction1); }
int IsApiFunction2On(SettingsContext* ctx) { return IsApiFunctionSwitchOn(ctx, kApiFunction2); }
int IsApiFunction3On(SettingsContext* ctx) { return IsApiFunctionSwitchOn(ctx, kApiFunction3); }

int CapsMachineTypeColor(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return static_cast<int>(GetFieldValue(ctx, kId_qdmMachineTypeColor));
}

int CapsExtendedFunction4(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return GetCurrentApiVersion() >= kExtendedFunction4Version && IsApiFunctionSwitchOn(ctx, kApiFunctionExtended4)
               ? 1
               : 0;
}

int CapsHeaderFooterLock(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (GetCurrentApiVersion() < kHeaderFooterLockVersion || !IsFeatureCompiledIn(ctx, kFeatureAdminLocks))
        return 0;
    return IsHeaderFooterLocked(ctx) ? 1 : 0;
}
