// The installed-options rule table: for each optional unit, the setting that says it
// is installed, what it locks, requires and changes when switched on or off, and the
// tray rows the settings summary lists.
#pragma once

#include "core/settings/option_keywords.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct TrayBitRow;

// One effect of an installed-options rule: setting := value (option values) while
// the condition, when given, holds. Lists end at setting 0.
struct OptionEffect {
    SHORT setting;
    LONG value;
    const ConditionTerm* condition;
};
static_assert(sizeof(OptionEffect) == 16);
static_assert(offsetof(OptionEffect, value) == 4 && offsetof(OptionEffect, condition) == 8);

// One requirement: while the rule's unit is installed, the unit of row `key` is one
// of those that must be. Lists end at setting 0.
struct OptionRequirement {
    SHORT setting;
    WORD key;
    const ConditionTerm* condition;
};
static_assert(sizeof(OptionRequirement) == 16);
static_assert(offsetof(OptionRequirement, key) == 2 && offsetof(OptionRequirement, condition) == 8);

// One row of the installed-options rule table; the table ends with key 0.
struct OptionListRule {
    WORD key;             // option id of the unit (the string id of its name)
    SHORT setting;        // setting that says the unit is installed
    LONG value;           // its value when installed
    SHORT secondSetting;  // 0 or a second setting that must also hold
    LONG secondValue;
    const OptionEffect* lock;
    const OptionRequirement* required;
    const OptionEffect* onEffects;
    const OptionEffect* offEffects;
    DWORD traysFlag;    // non-zero: the tray list is rebuilt after a change
    DWORD repaintFlag;  // non-zero: the check list is repainted after a change
};
static_assert(sizeof(OptionListRule) == 56);
static_assert(offsetof(OptionListRule, secondSetting) == 8 && offsetof(OptionListRule, secondValue) == 12 &&
              offsetof(OptionListRule, lock) == 16 && offsetof(OptionListRule, required) == 24 &&
              offsetof(OptionListRule, onEffects) == 32 && offsetof(OptionListRule, offEffects) == 40 &&
              offsetof(OptionListRule, traysFlag) == 48 && offsetof(OptionListRule, repaintFlag) == 52);

// The installed-options rule table (one table serves every model).
const OptionListRule* GetOptionListRuleTable(int model);
// The row with `key`, or null.
const OptionListRule* FindOptionListRule(WORD key, int model);
// True when the unit of `rule` is installed: its setting, and its second setting when
// it has one, hold the row's option values.
bool IsOptionUnitInstalled(SettingsContext* ctx, const OptionListRule* rule);
// The tray-bit row of tray option `trayOption`, or the table's end row (option 0).
const TrayBitRow* FindTrayBitRow(DWORD trayOption);
