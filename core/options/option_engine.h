// Option keyword engine: the lookups, condition tests and value tests over the option
// keyword vocabulary that translate between "@PJL SET" keywords and settings. The
// core, the printer-interface library and the interface for other programs all call
// it, so it lives in the core with the table it reads.
#pragma once

#include "core/model/node_queries.h"
#include "core/settings/option_keywords.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The setting that says whether the model supports installed-option setting `id`
// (10014-10045, 10046-10077, 10078-10109, 10290-10321, 10322-10353 map onto 246-277,
// 278-309, 310-341, 414-445, 481-512); 0 for an id in no range.
WORD MapModelSupportId(WORD id);

// 1 when the condition chain holds on the current settings (an empty chain holds),
// else 0. The chain's encoding is described with ConditionTerm.
int TestOptionConditionList(const SettingsContext* ctx, const ConditionTerm* terms);
// The same walk on the model-support settings: each term's setting goes through
// MapModelSupportId first, and a term outside the ranges counts as absent.
int TestModelSupportList(const SettingsContext* ctx, const ConditionTerm* terms);

// The first row with the keyword text (or, for a keyword-less list or on/off row, a
// value row naming it), answered only when it serves `mode` and, for rows that serve
// the option query (0x2), its model condition holds; a later row with the same
// keyword is never tried. Null otherwise.
const OptionKeyword* FindOptionKeyword(const SettingsContext* ctx, LPCSTR keyword, ULONGLONG mode);
// The first row of setting `item` when it serves `mode`; no model condition.
const OptionKeyword* FindOptionKeywordById(const SettingsContext* ctx, ULONGLONG item, ULONGLONG mode);
// As FindOptionKeywordById for item 0 never matching, with the model condition of
// FindOptionKeyword.
const OptionKeyword* FindOptionKeywordForItem(const SettingsContext* ctx, ULONGLONG item, ULONGLONG mode);
// The item written through another item's row (qdmFuncSelectSort -> qdmSortType), or 0.
LONG MapOptionKey(LONG item);

// The row's value rows and their count (the reduced count); 0 and null without a
// value list.
int GetOptionValueRows(const OptionKeyword* row, const OptionValue** values);

// The model item node of setting `item` for the keyword lookups: among the nodes of
// the item the first of variant `variant` with an option command, else the last of
// that variant, else the first of the item; 0 when none.
ModelOffset FindKeywordItemNode(const SettingsContext* ctx, ULONGLONG item, ULONGLONG variant);

// Among the value rows with text `value` (and, for a keyword-less row, name
// `keyword`) the first whose condition holds, else the first of them; null when no
// row has the text.
const OptionValue* FindValueRowByText(const SettingsContext* ctx, const OptionKeyword* row, LPCSTR keyword,
                                      LPCSTR value);

// Whether the option query offers a value: never a row marked never-offered or an
// alias without a condition; otherwise its condition.
int IsOptionValueAvailable(const SettingsContext* ctx, const OptionKeyword* row, const OptionValue* value);
// Whether the value listing offers a value: its condition alone (aliases and
// never-offered rows included), then the administrator's N-up kind lock.
int IsOptionValueOffered(const SettingsContext* ctx, const OptionKeyword* row, const OptionValue* value);
