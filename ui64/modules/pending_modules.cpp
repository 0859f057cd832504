// TEMPORARY: the interface library's module rows and module services still to come.
// A row here has no handler of its own, so the core's row answers for it; each
// definition goes when its module's file is built.

#include "core/settings/modules/chapters_module.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/module_services.h"


// --- Colour profiles, user quality settings and custom paper size.
constinit const FeatureModule kUiCmmModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
constinit const FeatureModule kUiCustomSizeModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
// The core's answers: no list selection, every profile file accepted.
void SelectInterfaceCmmProfile(SettingsContext*, int) {}
bool IsInterfaceCmmProfileFileAcceptable(const WCHAR*) { return true; }

// --- Chapters and installed options: no rule and no tray row yet.
constinit const FeatureModule kUiChaptersModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
constinit const FeatureModule kUiOptionListModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
const OptionListRule* GetOptionListRuleTable(int) {
    static constexpr OptionListRule kEnd{};
    return &kEnd;
}
const OptionListRule* FindOptionListRule(WORD, int) { return nullptr; }
const TrayBitRow* FindTrayBitRow(DWORD) {
    static constexpr TrayBitRow kEnd{};
    return &kEnd;
}

// --- Settings summary and locked settings: the status fields stay as they are.
constinit const FeatureModule kUiSummaryModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
constinit const FeatureModule kUiLocksModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
void BuildSettingsSummary(SettingsContext*, HWND, int) {}

// --- Advanced module and entry checks.
constinit const FeatureModule kUiAdvancedModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
