// Labels of the rule statements and the references between them. A Judge, Item,
// Action, Transact, AlertAction or Alert statement carries a label number and
// optionally a label name ("12=PaperIsA4"); other statements name it by group and
// number ("Judge12") or by that name. The label lists belong to one parse tree, so
// two parses never see each other's names.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct ModelParseTree;
struct RuleGroupNode;

// The six rule groups, in the order of the tree's rule lists and label lists.
enum : int { kRuleJudge, kRuleItem, kRuleAction, kRuleTransact, kRuleAlertAction, kRuleAlert, kRuleGroups };

// Reference codes of the groups; a word that begins with no group prefix is a label
// name (0x70000). NULL has code 0.
enum : DWORD {
    kRefJudge = 0x10000,
    kRefItem = 0x20000,
    kRefAction = 0x30000,
    kRefTransact = 0x40000,
    kRefAlert = 0x50000,
    kRefAlertAction = 0x60000,
    kRefLabelName = 0x70000,
    kRefGroupBits = 0x70000,
};

// One label: the statement's label number and the length of its name, whose copy
// (with a zero behind it) follows the record, so that a description's labels fit
// in few blocks.
struct ModelLabel {
    ModelLabel* next;
    LONG number;
    DWORD length;
};

// The name of `label`.
inline const char* NameOfLabel(const ModelLabel* label) {
    return reinterpret_cast<const char*>(label + 1);
}

// The digits of `text` up to its end, a blank or an equals sign, as a decimal
// number; other bytes are skipped and a minus sign anywhere negates. Built in
// unsigned arithmetic that wraps: only the low 16 bits ever name a statement.
LONG ParseLabelNumber(const char* text);
// The same of the `length` bytes at `text`, which need no zero behind them.
LONG ParseLabelNumber(const char* text, size_t length);
// The text behind the first equals sign, or null when there is none.
const char* LabelNameOf(const char* text);

// Appends {name, number} to the tree's label list of `group`. 0 when memory runs out.
int AddLabel(ModelParseTree* tree, int group, const char* name, LONG number);
// The same of the `length` bytes at `name` (no zero among them).
int AddLabel(ModelParseTree* tree, int group, const char* name, size_t length, LONG number);
// Reads a statement's label token, the `length` bytes at `token` (a reader's token,
// which holds no zero), in one pass: its ParseLabelNumber into *number and, when it
// has an equals sign, its LabelNameOf into *name with that name's length. False,
// *name null, without one.
bool ReadLabelToken(const char* token, size_t length, LONG* number, const char** name, size_t* nameLength);
// Appends a Judge or rule group node to the tree's list of `group`.
void AppendRuleNode(ModelParseTree* tree, int group, RuleGroupNode* node);
// The low 16 bits of the number of the first label `name` of `group`; 0 when unknown.
WORD LookupLabel(const ModelParseTree* tree, const char* name, int group);
// The Judge whose label number the Judge label `name` has, or null.
RuleGroupNode* FindJudgeByLabel(const ModelParseTree* tree, const char* name);
// The same of the `length` bytes at `name`, whose HashNameBytes (name_index.h) is
// `hash`: a name looked up in the symbol tables first is hashed once.
RuleGroupNode* FindJudgeByLabelHash(const ModelParseTree* tree, const char* name, size_t length, ULONGLONG hash);

// The reference a record stores for `word` where a statement of `group` is expected:
// the whole code for a reference of that group, the label number for a known label
// name of that group, else 0. Only the low 16 bits count; 0 means no reference. A
// label name that no statement so far defines is noted in the tree for the reader to
// report (unresolved, unresolvedReferences).
DWORD ResolveRuleReference(ModelParseTree* tree, const char* word, int group);
// The same of the `length` bytes at `word` (no zero among them), which need no zero
// behind them: a record's field read where it stands in the statement.
DWORD ResolveRuleReference(ModelParseTree* tree, const char* word, size_t length, int group);

// Empties the tree's label lists before a parse of a description of `bytes` bytes,
// with room in the label indexes for as many labels as such a description holds.
void ResetRuleLabelLists(ModelParseTree* tree, DWORD bytes);
// Frees the tree's label lists after a parse.
void FreeRuleLabelLists(ModelParseTree* tree);
