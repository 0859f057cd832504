// Option keyword vocabulary: the keywords and value names that outside programs use
// in "@PJL SET " command texts, each bound to a setting, with the conditions under
// which a keyword or value is offered and the settings that choosing a value writes;
// beside it the settings every command base carries, the key-to-keyword map and the
// keyword rows of the watermark list. One constant table, shared by every library.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// One term of a condition or assignment chain.
//
// As a condition a term holds when its setting has its value. The link joins it to
// the next term:
//   0  or:  the term is an alternative of its group, or the last term of a chain;
//   2  and: the term and the next one form one alternative (both must hold);
//   1  the term closes its group; the groups of a chain must all hold.
// Written out, "a | b & c ; d" is a:0 b:2 c:1 d:0 and reads (a or (b and c)) and d.
// Walking it: a true term with link 2 goes on to the next; any other true term
// satisfies its group (skip to after the group's closer; none left: true). A false
// term skips the rest of its alternative; if that alternative's last term closes the
// group (or nothing follows), the chain is false, else the next alternative is tried.
// An empty chain holds.
//
// As an assignment (set) list every term writes its value into its setting; links
// are 0 and carry no meaning.
struct ConditionTerm {
    const ConditionTerm* next;
    DWORD link;
    DWORD settingId;
    DWORD value;
};
static_assert(sizeof(ConditionTerm) == 24);
static_assert(offsetof(ConditionTerm, link) == 8 && offsetof(ConditionTerm, settingId) == 12);
static_assert(offsetof(ConditionTerm, value) == 16);

enum : DWORD {
    kConditionOr = 0,
    kConditionCloseGroup = 1,
    kConditionAnd = 2,
};

// Further command lines written after a value's line; no row of this table has any.
struct ExtraCommand {
    const ExtraCommand* next;
    LPCSTR valueText;
    LPCSTR keyword;
};

// One value a keyword accepts.
struct OptionValue {
    ULONGLONG flags;                     // kValue... bits
    LONGLONG value;                      // the setting value
    LPCSTR keyword;                      // the value's name
    LPCSTR optionKeyword;                // keyword of a keyword-less row; none here
    const ConditionTerm* assignments;    // settings written with this value, or null
    const ConditionTerm* condition;      // when the value is offered, or null
    const ExtraCommand* extraCommands;   // null in every row
};
static_assert(sizeof(OptionValue) == 56);
static_assert(offsetof(OptionValue, value) == 8 && offsetof(OptionValue, keyword) == 16);
static_assert(offsetof(OptionValue, optionKeyword) == 24 && offsetof(OptionValue, assignments) == 32);
static_assert(offsetof(OptionValue, condition) == 40 && offsetof(OptionValue, extraCommands) == 48);

enum : ULONGLONG {
    // Choosing the value writes only its assignments, not the keyword's setting
    // (the "OFF" of a function: it stands for any value while the function is off).
    kValueNoWrite = 0x1,
    // A second code for a value name another row offers: never listed plainly,
    // available only through its condition.
    kValueAlias = 0x10,
    // Never offered through the condition test.
    kValueNeverOffered = 0x100,
};

struct OptionValueList {
    LONG count;
    const OptionValue* rows;
};
static_assert(sizeof(OptionValueList) == 16 && offsetof(OptionValueList, rows) == 8);

// Limits of a numeric keyword, the factor num/den from setting units to text units,
// and the condition under which its range is listed.
struct NumericRange {
    DWORD maximum;
    DWORD minimum;
    DWORD num;
    DWORD den;
    const ConditionTerm* condition;
};
static_assert(sizeof(NumericRange) == 24 && offsetof(NumericRange, condition) == 16);

// The values of a keyword: a value list for list and on/off kinds, a numeric range
// (or none) for the number kind.
union OptionValueSource {
    const OptionValueList* list;
    const NumericRange* range;
};

// One keyword row.
struct OptionKeyword {
    ULONGLONG settingId;                // 0 for FORCEFEED; 746 and 747 are pseudo items
    ULONGLONG secondKey;                // 0 in every row; passed along in item lookups
    ULONGLONG flags;                    // kKeyword... bits
    ULONGLONG interfaceMask;            // kInterface... bits of the operations that may use it
    ULONGLONG valueKind;                // kValueKind...
    LPCSTR keyword;
    const ConditionTerm* dependencies;  // settings that must hold for the keyword to apply
    OptionValueSource values;
    const ConditionTerm* condition;     // whether the model offers the keyword at all
};
static_assert(sizeof(OptionKeyword) == 72);
static_assert(offsetof(OptionKeyword, secondKey) == 8 && offsetof(OptionKeyword, flags) == 16);
static_assert(offsetof(OptionKeyword, interfaceMask) == 24 && offsetof(OptionKeyword, valueKind) == 32);
static_assert(offsetof(OptionKeyword, keyword) == 40 && offsetof(OptionKeyword, dependencies) == 48);
static_assert(offsetof(OptionKeyword, values) == 56 && offsetof(OptionKeyword, condition) == 64);

enum : ULONGLONG {
    kKeywordFromValueList = 0x1,  // values from the row's value list
    kKeywordFromModelItem = 0x2,  // values from the model description's item
    kKeywordTrialTest = 0x8,      // a value is tried on a copy of the settings (no row has it)
    kKeywordForceFeed = 0x100,
    kKeywordPunch = 0x200,
    kKeywordPunchHole = 0x400,
    kKeywordBinding = 0x800,
    kKeywordBooklet = 0x1000,
    kKeywordPseudo = 0x10000,     // handled by its own code, told by the bits 0x100-0x1000
};

enum : ULONGLONG {
    kInterfaceCommand = 0x1,        // the command-text operations
    kInterfacePrinterOption = 0x2,  // the option query; also the command base
    kInterfacePrinterValue = 0x4,   // the printer value query
};

enum : ULONGLONG {
    kValueKindList = 0x1,
    kValueKindBoolean = 0x4,
    kValueKindNumber = 0x8,
    kValueKindText = 0x10,
};

// Header of the keyword table. It holds the 53 rows it has, so no reader walks
// past them whether it takes the stored or the reduced count.
struct OptionKeywordTable {
    LONG count;
    const OptionKeyword* rows;
};
static_assert(sizeof(OptionKeywordTable) == 16 && offsetof(OptionKeywordTable, rows) == 8);

constexpr int kOptionKeywordCount = 53;

// The settings a command base must carry.
struct RequiredOptionItems {
    LONG count;
    const LONG* items;
};

// The on/off setting that belongs to a keyword's setting.
struct OptionKeyValue {
    LONG key;
    LONG value;
};
struct OptionKeyValueTable {
    LONG count;
    const OptionKeyValue* rows;
};

// One row of the watermark list: which watermarks it applies to (0 text, 1 image,
// 0x10 both), how many following rows to leave out after it (unless it is wdmWmPage
// with a non-zero value), the value format (1, 4, 8, 16, or 256 for the fixed
// keyword pair of names `id` and `id` + 1) and the setting id or name index.
struct WaterMarkKeyword {
    DWORD kind;
    DWORD skip;
    DWORD format;
    DWORD id;
};
static_assert(sizeof(WaterMarkKeyword) == 16);
struct WaterMarkKeywordTable {
    LONG count;
    const WaterMarkKeyword* rows;
};

// Accessors. The context is not used.
const OptionKeywordTable* GetOptionKeywordTable(const SettingsContext* ctx);
const RequiredOptionItems* GetRequiredOptionItems();
const OptionKeyValueTable* GetOptionKeyValueTable();
const WaterMarkKeywordTable* GetWaterMarkKeywordTable();
// "WMKORDER" for 0, "PAPER" for 1, null for any other index.
LPCSTR GetWaterMarkKeywordName(int index);

// Row counts that readers take while the reduced-count build switch is on.
int GetReducedOptionCount(const SettingsContext* ctx);
// The row count of the value list whose rows begin at `rows`; 0 for rows that are
// not the start of one of the table's lists.
int GetReducedValueCount(const OptionValue* rows);
int GetReducedRequiredItemCount();
int GetReducedKeyValueCount();
int GetReducedWaterMarkRowCount();

// Plain table walks without interface mask or conditions: the index of the first row
// with the keyword (case-sensitive) or with the setting, or -1.
int FindOptionKeywordIndex(LPCSTR keyword);
int FindOptionKeywordIndexBySetting(ULONGLONG settingId);
