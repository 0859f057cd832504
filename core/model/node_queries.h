// Node queries: how the rest of the driver reaches a context's compiled model
// description. Items, options, constraint records and rules are named by their
// offset in the context's image (0 = none), never by address, since the image is
// position-independent and its records may sit off their natural alignment.
#pragma once

#include <vector>

#include "core/model/model_image.h"
#include "platform/wintypes.h"

struct SettingsContext;

// A record of the context's image, by its offset from the image's start; 0 = none.
using ModelOffset = DWORD;

// Check bits of SelectItemNode.
enum : DWORD { kCheckDisable = 1, kCheckRestrict = 2 };

struct ModelImage;

// The context's compiled model image; null without a context or an image.
const ModelImage* ContextImage(const SettingsContext* ctx);

// The item node at `item`, or false with a zeroed node.
bool ReadItemNode(const SettingsContext* ctx, ModelOffset item, ItemNode* node);

// The item of setting `id`: its header index slot for ids 1-719, 10001-10442 and
// 720-1630, the first node of the chain with that setting id for the others; 0 for
// id 0, no image or no item.
ModelOffset FindItemNodeById(WORD id, const SettingsContext* ctx);
// The item to use for a setting: FindItemNodeById, except for the free-size width and
// length, whose item is chosen by the disable rule while wdmInputFreeSizeType is 1
// for the moment (put back afterwards).
ModelOffset GetItemNode(WORD id, SettingsContext* ctx);
// The item of the setting when none of the requested item-level rules (kCheckDisable,
// kCheckRestrict) holds for it; else the first base item of the setting for which
// none holds; 0 when there is none.
ModelOffset SelectItemNode(WORD id, SettingsContext* ctx, DWORD checks);
// GetItemNode of the setting of catalogue row `row`.
ModelOffset GetItemNodeOfFieldIndex(SettingsContext* ctx, int row);
// The first item of the chain (of any kind) with symbol key `key`; 0 when none.
ModelOffset FindItemNodeByKey(SHORT key, const SettingsContext* ctx);
// The symbol keys that FindItemNodeByKey resolves to an item of setting `id`, into
// `keys` (room for `room`): one walk of the chain for the setting's own keys, and a
// FindItemNodeByKey for each. Answers their count, or -1 when the setting's items
// carry more than `room` distinct keys (nothing usable is in `keys` then).
int CollectKeysOfSetting(const SettingsContext* ctx, WORD id, SHORT* keys, int room);
// The first item node whose symbol key is `key` and whose second key is
// `secondKey`, or which has the Identity type (then only `key` is compared); 0 when
// none or the context has no model image.
ModelOffset FindItemNodeByKeyPair(const SettingsContext* ctx, SHORT key, SHORT secondKey);
// One item of an image's item chain as FindItemNodeByKeyPair's question sees it.
struct ItemKeyPairRow {
    SHORT key;
    SHORT secondKey;
    bool identity;
    ModelOffset at;
};
// An image's item chain for FindItemNodeByKeyPair's question: the rows by key, then
// in the walk's order (its first match wins), or `walks` for a chain longer than any
// description's (one that turns back on itself runs to the step bound), whose
// questions take the walk.
// The same chain for FindItemNodeById's question about a setting the header does
// not index: each item's setting, by setting, then in the walk's order.
struct ItemIdRow {
    WORD id;
    ModelOffset at;
};
struct ItemKeyPairRows {
    bool walks = false;
    std::vector<ItemKeyPairRow> rows;
    std::vector<ItemIdRow> ids;
};
// Reads `image`'s chain into `rows` (replacing what it held) as the walk
// FindItemNodeWhere makes, to the same end (the chain's end, a record that cannot be
// read, or the step bound).
void ReadItemKeyPairRows(const ModelImage* image, ItemKeyPairRows* rows);
// The item chain of one model image read once, for callers that ask
// FindItemNodeByKeyPair's question many times (a command expansion asks it for
// every setting it writes): each answer is the one the walk of the chain gives. An
// image of the list is read once for all indexes, and kept with it.
class ItemKeyPairIndex {
public:
    // FindItemNodeByKeyPair(ctx, key, secondKey). The chain is read on the first
    // question and again whenever the context's image is another one.
    ModelOffset Find(const SettingsContext* ctx, SHORT key, SHORT secondKey);

private:
    const ModelImage* image_ = nullptr;
    const ItemKeyPairRows* rows_ = nullptr;  // the list's, or own_
    ItemKeyPairRows own_;                    // for an image the list does not hold
};
ModelOffset GetItemNodeByKey(SHORT key, const SettingsContext* ctx);
ModelOffset FindSettingItemNode(const SettingsContext* ctx, SHORT key);

// The item's UI type word without the Identity and TypeUnknown bits; 0 without item.
WORD GetItemType(WORD id, const SettingsContext* ctx);
// The full UI type word; 0 without item.
WORD GetItemTypeWord(WORD id, const SettingsContext* ctx);
// The item's data offset (first option or value record), 0 when none. When the item
// exists and its type word has bit 0, *defaultIndex gets the default option index;
// otherwise it is left unchanged.
ModelOffset GetItemData(WORD id, const SettingsContext* ctx, SHORT* defaultIndex = nullptr);
// Options in the item's chain; 0 for Boolean, Numeric and String; -1 without item.
int GetItemOptionCount(WORD id, const SettingsContext* ctx);
// The item's default: the option id at the default index (lists), or the Boolean,
// Numeric or String default; 0 otherwise.
LONG GetItemDefault(WORD id, const SettingsContext* ctx);
// The option after `option` of a list item (type word low byte 1 or 2); 0 otherwise.
ModelOffset NextPickListOption(const SettingsContext* ctx, ModelOffset item, ModelOffset option);
// The option of `item`'s list with option id `option`, or 0.
ModelOffset FindItemOption(const SettingsContext* ctx, ModelOffset item, DWORD option);
// The model description's "UIResDLLName" text (UTF-16), or null.
LPCWSTR GetUiResourceDllName(const SettingsContext* ctx);

// The constraint record of the setting's item, or 0.
ModelOffset FindItemConstraintById(WORD id, const SettingsContext* ctx);
// The first constraint record of the image's chain with symbol key `key`, or 0.
ModelOffset FindItemConstraintByKey(SHORT key, const SettingsContext* ctx);
// The OptionRule (rule-section offset) of option id `option` in the record's Item
// group, or 0.
ModelOffset FindOptionRule(const SettingsContext* ctx, ModelOffset constraint, DWORD option);

// The rules of an item (option 0) or of one of its options; an absent program, record
// or OptionRule gives 0.
DWORD EvaluateDisableRule(ModelOffset constraint, DWORD option, SettingsContext* ctx);
DWORD EvaluateRestrictRule(ModelOffset constraint, DWORD option, SettingsContext* ctx);
DWORD IsOptionDisabled(ModelOffset item, DWORD option, SettingsContext* ctx);
DWORD IsOptionRestricted(ModelOffset item, DWORD option, SettingsContext* ctx);
// As above, by symbol key; -1 when the key has no constraint record.
LONG IsOptionDisabledByKey(SHORT key, DWORD option, SettingsContext* ctx);
LONG IsOptionRestrictedByKey(SHORT key, DWORD option, SettingsContext* ctx);
// -1 without constraint record; else the disable program of the item (option 0) or
// of the option, and 1 for an option without OptionRule.
LONG IsOptionUnavailable(WORD id, DWORD option, SettingsContext* ctx);
// The item-level disable rule of the item with symbol key `key`; 0 for key 0 or no item.
DWORD IsSettingItemDisabled(SettingsContext* ctx, SHORT key);
// The message key of the item's first alert whose condition holds; 0 when none.
WORD GetActiveAlertId(ModelOffset item, SettingsContext* ctx);
// Runs the item's (the key's record's) first Transact group; 0, or the dialog id met.
WORD RunItemTransact(ModelOffset item, SettingsContext* ctx);
WORD RunItemTransactByKey(SHORT key, DWORD unused, SettingsContext* ctx);
// Runs a TransactRule chain (encoded reference of its first rule): each rule whose
// condition holds sets its settings; a dialog action ends the run with its dialog id.
// A rule that shares the previous rule's program is skipped while that was false.
WORD RunTransactChain(ModelRef first, SettingsContext* ctx);
// What a library does with one action of a holding transact rule that opens no dialog.
using TransactActionFn = void (*)(SettingsContext* ctx, const ActionEntry& action);
// RunTransactChain with `apply` for the actions that open no dialog.
WORD RunTransactChainWith(ModelRef first, SettingsContext* ctx, TransactActionFn apply);

// Paper. Sizes are tenths of a millimetre; out sizes are {width, length}.
// The printable area {left, top, right, bottom} and paper size of paper option
// `option` at the current resolution and orientation; transposed from an entry of
// the other orientation when none matches. 1, or 0 when there is no entry.
int GetPaperPrintableArea(SettingsContext* ctx, LONG* rectangle, LONG* size, DWORD option);
// The size of the paper option setting `id` (0: dmPaperSize) holds, swapped for
// landscape. 1, or 0 without paper item or option.
int GetPaperSizeOfSetting(SettingsContext* ctx, LONG* size, WORD id);
// The size of the document paper (user paper codes through their rows).
int GetCurrentPaperSize(SettingsContext* ctx, LONG* size);
// The size of the output paper qdmOutPaperSize.
int GetOutputPaperSize(SettingsContext* ctx, LONG* size);
// The size of user paper code `code`; with `current` the document's own. Always 1.
int GetUserPaperSize(SettingsContext* ctx, LONG* size, DWORD code, int current);
// The stored user size that paper code `code` names; code 448 gives 0 x 0.
int GetUserSizeByCode(SettingsContext* ctx, LONG* size, DWORD code);
// The user size of qdmBodyPrint / qdmPfectBindFinSize when it holds a user paper
// code: 1; else 0.
int GetBodyPrintCustomSize(SettingsContext* ctx, LONG* size);
int GetBindFinishCustomSize(SettingsContext* ctx, LONG* size);
// The paper code of the first standard paper option of size width x length (either
// way round; with `tolerant` the size may exceed the option's by up to 1.7 mm) that
// the output paper accepts; 0 when none.
DWORD FindPaperBySize(SettingsContext* ctx, LONG width, LONG length, int tolerant);
// Adjustment length `kind` (1-7) in tenths of a millimetre, covering the stored
// length; 0 for other kinds.
LONG GetAdjustValueTenthMm(SettingsContext* ctx, int kind);
// The setting's 1/1200-inch value in tenths of a millimetre (rounded up).
LONG GetLengthFieldTenthMm(SettingsContext* ctx, WORD id);

// Font lists, each a new block of the global heap freed with FreeGlobalBlock, or
// null. The rows are FontListEntry (device fonts, cartridges) and FontSubstitutionRow.
BYTE* GetDeviceFontList(SettingsContext* ctx, DWORD* count);
BYTE* GetFontCartridgeList(SettingsContext* ctx, DWORD* count);
// The first FontTbl item's first option with rows; *count left alone when null.
BYTE* GetFontSubstitutionDefaults(SettingsContext* ctx, DWORD* count);
void FreeGlobalBlock(void* block);

// Field helpers over the model.
// 1 when the setting has an item whose type word is not marked TypeUnknown.
int IsFieldNodeUsable(SettingsContext* ctx, WORD id);
// The field values of the PickOne options of setting `id` that their rules do not
// disable, in list order, into `values` when given; the count, or -1 when it is 0,
// the item is no PickOne list with options, or an option has no usable value row.
int ListEnabledFieldValues(SettingsContext* ctx, DWORD* values, WORD id);
// The Numeric item's range in display units, rounded inward. 1, or 0 when the item
// has no numeric record.
int GetItemSizeRangeInDisplayUnits(SettingsContext* ctx, ModelOffset item, LONG* minimum, LONG* maximum);
