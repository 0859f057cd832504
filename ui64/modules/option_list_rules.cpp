// The installed-options rule table: which setting says each optional unit is
// installed, which units it needs and which it switches on or off. The rows are data
// (option_list_rules.tsv, turned into option_list_rules.inc by
// make_option_list_rules.py); one table serves every model.

#include "ui64/modules/option_list_rules.h"

#include <iterator>

#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"

namespace {

#include "ui64/modules/option_list_rules.inc"

static_assert(std::size(kOptionListRules) == kOptionListRuleCount + 1);

}  // namespace

const OptionListRule* GetOptionListRuleTable(int) { return kOptionListRules; }

const OptionListRule* FindOptionListRule(WORD key, int model) {
    for (const OptionListRule* row = GetOptionListRuleTable(model); row->key != 0; ++row)
        if (row->key == key) return row;
    return nullptr;
}

bool IsOptionUnitInstalled(SettingsContext* ctx, const OptionListRule* rule) {
    if (GetFieldOptionValueById(ctx, static_cast<WORD>(rule->setting)) != static_cast<DWORD>(rule->value)) return false;
    return rule->secondSetting == 0 ||
           GetFieldOptionValueById(ctx, static_cast<WORD>(rule->secondSetting)) == static_cast<DWORD>(rule->secondValue);
}

const TrayBitRow* FindTrayBitRow(DWORD trayOption) {
    const TrayBitRow* row = GetTrayBitTable();
    while (row->optionId != 0 && row->optionId != trayOption) ++row;
    return row;
}
