// The parse tree the model description's statements build: items with their options,
// values, paper data and command texts, the rule and command lists, and a few
// file-wide values. Its records have the image's layouts with addresses in their
// reference fields; the image builder compiles the tree into the model image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/first_entry_index.h"
#include "core/model/model_image.h"
#include "core/model/model_reader.h"
#include "core/model/node_arena.h"
#include "platform/wintypes.h"

// A Judge or a rule group: one node per Judge, Item, Action, Transact, AlertAction
// or Alert statement, in the tree's list of its kind. The entries of a group keep
// the image's layouts (OptionRule, ActionEntry, TransactRule, AlertActionRule,
// AlertRule), chained through their next fields by address; their reference fields
// hold the ResolveRuleReference value of the word that named the statement (group
// code and label number, or the number alone; only the low 16 bits count, 0 none).
struct RuleGroupNode {
    RuleGroupNode* next;
    LONG label;        // label number of the statement
    LONG programSize;  // Judge: bytes of the program, end element included; else 0
    ModelRef first;    // Judge: the ConditionProgram; else the group's first entry.
                       // The image builder keeps the encoded reference here.
};
static_assert(sizeof(RuleGroupNode) == 24 && offsetof(RuleGroupNode, programSize) == 12 &&
              offsetof(RuleGroupNode, first) == 16);
using JudgeNode = RuleGroupNode;

// A CommandString statement: a numbered ANSI command text.
struct CommandStringNode {
    CommandStringNode* next;
    LONG number;
    LONG length;  // bytes of the decoded text with its NUL; zero bytes of the text
                  // itself (a <00> in the description) are counted too
    char* text;
};
static_assert(sizeof(CommandStringNode) == 24 && offsetof(CommandStringNode, text) == 16);

struct ModelLabel;

// What the reader found wrong in a description, by kind, for the model check: a
// statement it dropped, a rule naming a label that no statement before it defines,
// and a list item whose default names none of its options (or that has none), which
// leaves the job without the item's command.
enum ModelFindingKind : int {
    kFindingDroppedStatement,
    kFindingForwardReference,
    kFindingDefaultWithoutOption,
    kModelFindingKinds
};
// Each kind keeps its count and its first few reports ("FILE line N: ..."), however
// many there are; the debug output is cut short sooner.
constexpr int kKeptModelFindings = 3;
struct ModelFindings {
    DWORD count[kModelFindingKinds];
    char first[kModelFindingKinds][kKeptModelFindings][256];
};

// The root of one parse.
//
// Besides the item records, the tree holds:
// - commandStrings: the CommandString nodes in statement order;
// - ruleLists: the RuleGroupNodes of the six rule groups (kRuleJudge ... kRuleAlert);
// - exclusiveList: the ItemConstraintRecords of all Exclusive statements in file
//   order, chained by address in their next fields; their reference fields hold
//   reference values as the group entries do;
// - the command groups in the header's five slots: CommandGroups whose condition
//   field holds the Judge reference value and whose lists are chains of command
//   entries by address; a StringType entry holds the command-string number in its
//   length field, a nested entry the address of its CommandGroup;
// - the label lists of this parse (rule_labels.h).
// What the parse keeps of an item key's later items (those after its first): one more
// than their highest variant (0: none yet), and the first item of that variant.
struct ItemKeyNote {
    ItemNode* item;
    DWORD variantAbove;
};

struct ModelParseTree {
    ModelImageHeader* header;  // reference fields hold addresses while parsing
    // Every record and text the tree holds but the header, freed with the tree.
    NodeArena nodes;
    char* openItemName;        // the item opened by the last OpenUI, without its asterisk
    char* openNameBuffer;      // holds openItemName; kept from item to item
    DWORD openNameCapacity;
    DWORD openNameLength;
    // While an item is open: the first item of its key, which statements inside it
    // change (inside a variant, the base item whose options it shares), and the first
    // item of its key and variant. No item is added while one is open, so they hold
    // until it closes.
    ItemNode* openItem;
    ItemNode* openItemVariant;
    // The option list appended to last: the item it was appended through, the list's
    // first option then, its last option, and which option ids it holds (one bit for
    // each value of an id's low byte). An append to the same item and list goes to
    // the last option at once and looks for an earlier option of its id only when
    // the id's bit is set; any other append walks the list as far as an option of its
    // id, or to its end, where it starts these anew.
    ItemNode* optionItem;
    ModelRef optionHead;
    OptionEntry* lastOption;
    ULONGLONG optionIds[4];
    // The option an append met last in the list that begins at optionMetHead: the one
    // that held its id, or the one it added. A list's ids are each held once, so the
    // search for an id may begin anywhere; it begins after this one, since a variant
    // names its base item's options, and a statement again those of its list, mostly
    // in their order.
    ModelRef optionMetHead;
    OptionEntry* optionMet;
    CommandStringNode* commandStrings;
    RuleGroupNode* ruleLists[6];  // Judge, Item, Action, Transact, AlertAction, Alert
    ItemConstraintRecord* exclusiveList;
    // Tails of the lists, so appending stays cheap.
    ItemNode* lastItem;
    CommandStringNode* lastCommandString;
    RuleGroupNode* lastRule[6];
    ItemConstraintRecord* lastExclusive;
    // Label lists of the six groups, in statement order, with the first label of
    // each name per group, and the first Judge of each label number.
    ModelLabel* labels[6];
    ModelLabel* lastLabel[6];
    FirstEntryIndex labelIndex[6];
    // The labels and their names, freed with the lists at the end of the parse: a
    // parse makes hundreds of them and keeps none.
    NodeArena labelArena;
    FirstEntryIndex judgeIndex;
    // The first item of each symbol key, and of each key and variant, so that finding
    // an item does not walk the list. The first item of a key stands for its key and
    // variant too: only a later item of another variant is filed under its key and
    // variant. The keys are few and looked up for every item, the variants may be
    // many, so each has an index of its own and the keys' stays in the cache. Every
    // lookup walks the list instead when an index it needs could not be kept (memory
    // ran out).
    FirstEntryIndex itemIndex;
    FirstEntryIndex variantIndex;
    // The last item whose key and variant are filed (null: none yet). A later item is
    // filed only when a lookup needs it: an item whose variant is neither its key's
    // first item's nor at or below the variant of any later item of the key before it
    // (the key's note keeps the highest) has no earlier item of its key and variant,
    // so appending it looks nothing up.
    ItemNode* variantsFiledThrough;
    // The notes of the item index's keys, by their number in its filing order.
    ItemKeyNote* itemKeyNotes;
    DWORD itemKeyNoteRoom;
    // Statements the reader could not read or the dispatcher refused; a description
    // that drops none is read whole. The line the first one ends on, 0 for none.
    DWORD droppedStatements;
    DWORD firstDroppedLine;
    // Why the handler refused the statement just dispatched, in words, when it says
    // (a Judge whose condition cannot be used); the reader reports it with the file
    // and line and empties it. The first such report is kept for the tools.
    char refusal[192];
    char firstReport[512];
    DWORD reports;  // refusals reported so far; a flood of them is cut short
    // A label name the statement just dispatched gave where a rule reference belongs,
    // which no statement before it defines: the reference stays empty, so that the
    // rule it would have brought is silently missing. The reader reports the first
    // such name of each statement with the file and line; the count is the whole
    // description's.
    char unresolved[64];
    DWORD unresolvedReferences;
    // Why the statement just dispatched, though taken, loses what it says (a list
    // item whose default names no option); reported as the refusal is. Whether the
    // open item has had a Default statement.
    char notice[160];
    bool openItemDefaulted;
    ModelFindings findings;
};

// Addresses in reference fields while parsing.
template <typename T>
T* RefPointer(ModelRef ref) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(ref));
}
inline ModelRef PointerRef(const void* pointer) {
    return static_cast<ModelRef>(reinterpret_cast<uintptr_t>(pointer));
}

// An empty tree, or null when memory runs out.
ModelParseTree* CreateModelParseTree();
// Frees the tree and every record and text it holds; null does nothing.
void FreeModelParseTree(ModelParseTree* tree);
// Hands one statement to its handler: STATEMENT_OK when accepted, else
// STATEMENT_SYNTAX_ERROR. The answer never stops a parse.
int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* statement);

// Appends an item to the tree's list and enters it in the item index; answers in
// *first the first item with its symbol key and in *firstVariant the first with its
// key and sharing key (either may be the item itself).
void AppendItemNode(ModelParseTree* tree, ItemNode* node, ItemNode** first, ItemNode** firstVariant);
// The first item with symbol key `key`, or the first with key and sharing key; the
// latter first files the items whose key and variant wait to be filed.
ItemNode* FindItemNode(WORD key, const ModelParseTree* tree);
ItemNode* FindItemNodeVariant(WORD key, WORD variant, ModelParseTree* tree);
// The option with id `optionId` in the chain starting at `first`, or null.
OptionEntry* FindOption(WORD optionId, OptionEntry* first);
// Appends `option` to the item's option list, or releases it when the list already
// holds an option with its id.
void AppendOption(ModelParseTree* tree, ItemNode* item, OptionEntry* option);
