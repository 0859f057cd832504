// Node queries of the compiled model description: items by setting id and symbol
// key, their types, options and defaults, constraint records and the evaluation of
// their rules, transact chains, the paper sizes and printable areas of the paper
// item, and the model's font lists. Every read goes through the image's bounds;
// chain walks stop after as many steps as the image could hold records, so a chain
// that turns back on itself ends.

#include "core/model/node_queries.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/model/model_image_cache.h"
#include "core/model/value_check.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/font_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// The first item of the chain that `matches`; 0 when none, when a record cannot be
// read or when the context has no image.
template <typename Match>
ModelOffset FindItemNodeWhere(const SettingsContext* ctx, Match matches) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr) return 0;
    // The walk reads each record into this one node, which the predicate sees by reference. A
    // caller that needs the record itself has to read it again from the returned offset.
    ItemNode node;
    return FindInImageChain(image, PlainOffset(image->header.firstItem), &node, PlainNext<ItemNode>, matches);
}

// A setting written for a moment and put back: the write leaves no trace in the
// field's write state, the settings-changed flag or the PendingUpdateWord.
class TemporaryFieldValue {
public:
    TemporaryFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value) : ctx_(ctx) {
        // With no descriptor or no working settings nothing is written, and the destructor then
        // has nothing to undo. The value and the three marks are all saved before the write,
        // because afterwards they could already show its effect.
        field_ = FindFieldDescriptor(ctx, id);
        if (field_ == nullptr || ctx->working == nullptr) return;
        old_ = ReadFieldValue(ctx, field_);
        flags_ = field_->flags;
        changed_ = ctx->working->settingsChanged;
        pending_ = ctx->working->pendingUpdates;
        WriteFieldValue(ctx, field_, value);
    }
    ~TemporaryFieldValue() {
        if (field_ == nullptr || ctx_->working == nullptr) return;
        // The value goes back first and the marks after it: this write passes through
        // WriteFieldValue as well, so marks restored earlier could be changed again by it.
        WriteFieldValue(ctx_, field_, old_);
        field_->flags = flags_;
        ctx_->working->settingsChanged = changed_;
        ctx_->working->pendingUpdates = pending_;
    }
    // A copy would restore the same field twice, the second time over whatever had been written
    // since the first.
    TemporaryFieldValue(const TemporaryFieldValue&) = delete;
    TemporaryFieldValue& operator=(const TemporaryFieldValue&) = delete;

private:
    SettingsContext* ctx_;
    FieldDescriptor* field_ = nullptr;
    ULONGLONG old_ = 0;
    ULONGLONG flags_ = 0;
    DWORD changed_ = 0;
    DWORD pending_ = 0;
};

// True when one of the requested item-level rules of the item holds.
bool ItemRulesHold(const ItemNode& node, DWORD checks, SettingsContext* ctx) {
    // Option 0 asks for the rule of the item as a whole. The disable rule is evaluated first, and
    // the restrict rule is skipped once that holds.
    const ModelOffset record = PlainOffset(node.constraint);
    if ((checks & kCheckDisable) && EvaluateDisableRule(record, 0, ctx) != 0) return true;
    if ((checks & kCheckRestrict) && EvaluateRestrictRule(record, 0, ctx) != 0) return true;
    return false;
}

// The paper item's first paper option with option id `option` (any option for 0
// is not asked), or 0; the item must hold paper options.
ModelOffset FindPaperOption(SettingsContext* ctx, DWORD option, PaperOptionEntry* entry) {
    ItemNode node;
    ModelOffset item = FindItemNodeById(kId_dmPaperSize, ctx);
    // FindItemOption accepts several option layouts, but the record found is read below as a
    // PaperOptionEntry, so another layout has to be refused here.
    if (!ReadItemNode(ctx, item, &node) || ItemDataLayout(node.uiType) != kItemDataPaperOptions) return 0;
    ModelOffset found = FindItemOption(ctx, item, option);
    if (found != 0) ReadImageRecord(ContextImage(ctx), found, entry);
    return found;
}

// Converts the ANSI text at `ref` into `out` (at most `units` - 1 characters and a
// zero); an empty text when there is none.
void CopyImageName(const ModelImage* image, ModelRef ref, WCHAR* out, int units) {
    out[0] = 0;
    const char* text = ImageText(image, ref);
    if (text == nullptr) return;
    // The text may lack its closing zero, so the length is sought only up to the end of the image
    // and never beyond 255 bytes, which is also what `wide` can take.
    const size_t room = image->header.totalSize - PlainOffset(ref);
    const size_t length = strnlen(text, room < 255 ? room : 255);
    WCHAR wide[256];
    // An empty text is not converted, because MultiByteToWideChar fails on a length of 0.
    // Converting into `wide` first lets a long name be cut, where a direct conversion into a short
    // `out` would fail: with `units` 32, a 40-character name keeps 31 characters and gets its zero
    // at out[31].
    int made = length == 0 ? 0
                           : MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide, 255);
    if (made < 0) made = 0;
    if (made > units - 1) made = units - 1;
    std::memcpy(out, wide, made * sizeof(WCHAR));
    out[made] = 0;
}

// A font table of the header (array of row references) as FontListEntry rows.
BYTE* CopyFontTable(SettingsContext* ctx, ModelRef table, DWORD rows, DWORD* count) {
    *count = 0;
    const ModelImage* image = ContextImage(ctx);
    // The row count comes from the image, so it is held to the number of 8-byte references the
    // image has room for. This also bounds the allocation below.
    if (image == nullptr || PlainOffset(table) == 0 || rows == 0 || rows > ImageStepLimit(image, 8)) return nullptr;
    // The block passes to the caller, who gives it back with FreeGlobalBlock.
    auto* block = static_cast<FontListEntry*>(GlobalAlloc(GPTR, rows * sizeof(FontListEntry)));
    if (block == nullptr) return nullptr;
    for (DWORD i = 0; i < rows; ++i) {
        // The table holds references, not rows: reference 3 lies 24 bytes into it and leads to the
        // FontListRow elsewhere in the image.
        ModelRef rowRef = ImageRecord<ModelRef>(image, PlainOffset(table) + i * 8);
        FontListRow row = ImageRecord<FontListRow>(image, PlainOffset(rowRef));
        FontListEntry entry{};
        entry.fontId = row.fontId;
        CopyImageName(image, row.name, entry.name, 32);
        std::memcpy(&block[i], &entry, sizeof(entry));
    }
    *count = rows;
    return reinterpret_cast<BYTE*>(block);
}

// Converts a 1/1200-inch length to tenths of a millimetre, rounded up.
LONG ToTenthMm(ULONGLONG value) {
    // Only the low 32 bits of the field value take part in the conversion.
    return static_cast<LONG>(InternalToDisplayUnits(kUnitMetric, static_cast<DWORD>(value), 1200));
}

void PutSize(LONG* size, LONG width, LONG length, bool swap) {
    // Callers expect the width in size[0] and the length in size[1]. With `swap`, a page of 2100
    // by 2970 is reported as 2970 by 2100.
    size[0] = swap ? length : width;
    size[1] = swap ? width : length;
}

bool IsLandscape(const SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_dmOrientation) == kVal_LANDSCAPE;
}

// The stored user size of row `slot` in wdmFreeSizeWidth/Length, in tenths of a mm.
void LoadedUserSize(SettingsContext* ctx, int slot, LONG* size, bool swap) {
    // The load has to come first, because the two fields read next are where it leaves the row's
    // size. Nothing here puts their former contents back.
    LoadUserSizeOfSlot(ctx, slot);
    PutSize(size, ToTenthMm(GetFieldValue(ctx, kId_wdmFreeSizeWidth)), ToTenthMm(GetFieldValue(ctx, kId_wdmFreeSizeLength)),
            swap);
}

// The size of paper row `slot` after filling it, in tenths of a mm.
void FilledRowSize(SettingsContext* ctx, int slot, LONG* size, bool swap) {
    // The row must be filled before its size is asked for, or the size would be the one the row
    // held earlier.
    FillCustomSizePaperRow(ctx, slot);
    DWORD width = 0, length = 0;
    GetPaperRowSize(ctx, slot, &width, &length);
    PutSize(size, ToTenthMm(width), ToTenthMm(length), swap);
}

}  // namespace

const ModelImage* ContextImage(const SettingsContext* ctx) {
    // Accepting a null context here spares the queries that reach the context only through this
    // function a check of their own.
    return ctx != nullptr ? ctx->modelImage : nullptr;
}

bool ReadItemNode(const SettingsContext* ctx, ModelOffset item, ItemNode* node) {
    // Callers pass a finder's answer straight in and take false to mean that there is no such
    // item, so they must not use the node after a false.
    return ReadImageRecord(ContextImage(ctx), item, node);
}

// Tries the quickest source first: the header's index for ids that have a slot there, then the
// sorted id list of a listed image, then a walk of the chain. When several items share an id, the
// list and the walk both give the one that comes first in the chain.
ModelOffset FindItemNodeById(WORD id, const SettingsContext* ctx) {
    const ModelImage* image = ContextImage(ctx);
    if (id == 0 || image == nullptr) return 0;
    // For an id with a slot the index has the last word: a 0 from it is returned without looking
    // at the chain.
    if (ItemIndexSlot(&image->header, id) != nullptr) return FindImageItem(image, id);
    // A listed image's chain is read once for all such questions: a walk for each
    // was a large part of a settings merge, which asks for every setting.
    const ItemKeyPairRows* rows = ListedImageKeyPairRows(image);
    // Two cases still need the walk: an image that is not listed, and a list given up because the
    // image has too many items.
    if (rows == nullptr || rows->walks)
        return FindItemNodeWhere(ctx, [id](const ItemNode& node) { return node.settingId == id; });
    // The rows are sorted by id with chain order kept among equals, so the lower bound is the
    // first item. Ids 7, 3, 7 at offsets 100, 200, 300 are kept as 3@200, 7@100, 7@300, and a
    // search for 7 answers 100.
    auto at = std::lower_bound(rows->ids.begin(), rows->ids.end(), id,
                               [](const ItemIdRow& row, WORD wanted) { return row.id < wanted; });
    return at != rows->ids.end() && at->id == id ? at->at : 0;
}

ModelOffset GetItemNode(WORD id, SettingsContext* ctx) {
    // Ordinary ids get their first item with no rule evaluated; only the two free-size settings
    // choose among several items by their disable rules.
    if (id != kId_qdmPaperFreeSizeWidth && id != kId_qdmPaperFreeSizeLength) return FindItemNodeById(id, ctx);
    // The disable rules have to be evaluated while this field reads 1. The former value returns
    // when the function is left, after the item has been selected.
    TemporaryFieldValue freeSizeInput(ctx, kId_wdmInputFreeSizeType, 1);
    return SelectItemNode(id, ctx, kCheckDisable);
}

// Prefers the setting's first item and looks further only when one of the requested rules holds
// for it. If A is disabled, B is enabled with sharingKey 5 and C is enabled with sharingKey 0, the
// answer is C. The sharingKey is not asked of the first item, and 0 comes back when no item
// qualifies.
ModelOffset SelectItemNode(WORD id, SettingsContext* ctx, DWORD checks) {
    ModelOffset item = FindItemNodeById(id, ctx);
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return 0;
    if ((checks & (kCheckDisable | kCheckRestrict)) == 0 || !ItemRulesHold(node, checks, ctx)) return item;
    return FindItemNodeWhere(ctx, [id, checks, ctx](const ItemNode& other) {
        return other.settingId == id && other.sharingKey == 0 && !ItemRulesHold(other, checks, ctx);
    });
}

ModelOffset GetItemNodeOfFieldIndex(SettingsContext* ctx, int row) {
    // The row number is checked against the catalogue before it is used as an index; a row outside
    // it answers 0, just as a setting without an item does.
    if (ctx == nullptr || ctx->catalogue == nullptr || row < 0 || row >= ctx->catalogue->count) return 0;
    return GetItemNode(static_cast<WORD>(ctx->catalogue->rows[row].id), ctx);
}

ModelOffset FindItemNodeByKey(SHORT key, const SettingsContext* ctx) {
    // Each call walks the chain from its start. Where many keys are to be resolved,
    // ItemKeyPairIndex avoids the repeated walks.
    return FindItemNodeWhere(ctx, [&](const ItemNode& node) { return node.symbolKey == key; });
}

// Gathers the distinct keys of the setting's items into `keys`, then drops those that resolve to
// another setting. Returns the number kept, or -1 when there are more distinct keys than `room`;
// `keys` then holds unchecked candidates and must not be used.
int CollectKeysOfSetting(const SettingsContext* ctx, WORD id, SHORT* keys, int room) {
    // The walk reaches every item FindItemNodeByKey could answer (it stops where that
    // walk would stop), so a key no item of the setting carries never resolves to one.
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr) return 0;
    // A listed image answers from its list, and kNotListedImage is the one result that leads on to
    // the walk.
    const int listed = ListedImageKeysOfSetting(image, id, keys, room);
    if (listed != kNotListedImage) return listed;
    int candidates = 0;
    bool overflow = false;
    ItemNode node;
    FindInImageChain(image, PlainOffset(image->header.firstItem), &node, PlainNext<ItemNode>, [&](const ItemNode& item) {
        if (item.settingId != id) return false;
        for (int i = 0; i < candidates; ++i)
            if (keys[i] == item.symbolKey) return false;
        // Returning true stops the walk, so the overflow is noticed at the first key that does not
        // fit and nothing is written past `room`.
        if (candidates == room) return overflow = true;
        keys[candidates++] = item.symbolKey;
        return false;
    });
    if (overflow) return -1;
    // A key counts when its first item is the setting's.
    int kept = 0;
    // Filtering in place works because `kept` never passes `i`. Suppose the chain holds key 5 of
    // setting 10, then keys 5 and 8 of setting 20: for setting 20 the candidates are 5 and 8, but
    // key 5 resolves to setting 10, so only 8 stays and the result is 1.
    for (int i = 0; i < candidates; ++i) {
        ItemNode first{};
        if (ReadItemNode(ctx, FindItemNodeByKey(keys[i], ctx), &first) && first.settingId == id) keys[kept++] = keys[i];
    }
    return kept;
}

ModelOffset FindItemNodeByKeyPair(const SettingsContext* ctx, SHORT key, SHORT secondKey) {
    return FindItemNodeWhere(ctx, [&](const ItemNode& node) {
        // An item with kUiIdentity matches whatever second key is asked for. If it stands before
        // an item whose sharingKey fits exactly, it is still the one returned.
        return node.symbolKey == key && ((node.uiType & kUiIdentity) || node.sharingKey == secondKey);
    });
}

// Builds two sorted lists in one pass, one by symbol key and one by setting id, so that later
// lookups need no walk. A null image leaves both lists empty with `walks` false, and lookups in
// them then find nothing.
void ReadItemKeyPairRows(const ModelImage* image, ItemKeyPairRows* rows) {
    constexpr size_t kMostKeptItems = 65536;
    rows->walks = false;
    rows->rows.clear();
    rows->ids.clear();
    if (image == nullptr) return;
    DWORD limit = ImageStepLimit(image, sizeof(ItemNode));
    ItemNode node;
    rows->rows.reserve(1024);  // more than a description's items, as a rule
    rows->ids.reserve(1024);
    // The step limit ends a chain that turns back on itself. Items met again are listed again, but
    // behind their first entry, so lookups still find the first.
    for (DWORD at = PlainOffset(image->header.firstItem); at != 0 && limit-- > 0; at = PlainNext(node)) {
        if (!ReadImageRecord(image, at, &node)) break;
        // The test comes before the insertion, so 65536 items are still listed and the next one
        // gives the list up. Both lists are emptied, because a partial list would report later
        // items as missing; `walks` sends lookups to the chain instead.
        if (rows->rows.size() == kMostKeptItems) {
            rows->walks = true;
            rows->rows.clear();
            rows->ids.clear();
            return;
        }
        rows->rows.push_back(ItemKeyPairRow{node.symbolKey, node.sharingKey, (node.uiType & kUiIdentity) != 0, at});
        rows->ids.push_back(ItemIdRow{node.settingId, at});
    }
    // The sort must be stable: lookups take the first match among equal keys, and only chain order
    // among them gives the same item as a walk.
    std::stable_sort(rows->rows.begin(), rows->rows.end(),
                     [](const ItemKeyPairRow& a, const ItemKeyPairRow& b) { return a.key < b.key; });
    std::stable_sort(rows->ids.begin(), rows->ids.end(), [](const ItemIdRow& a, const ItemIdRow& b) { return a.id < b.id; });
}

ModelOffset ItemKeyPairIndex::Find(const SettingsContext* ctx, SHORT key, SHORT secondKey) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr) return 0;
    // The image is recognised by its address, and the rows are fetched again only when that
    // differs from the last call's. `rows_` points either at the shared list of a listed image or
    // at `own_`, which is refilled for each new unlisted image.
    if (image != image_) {
        image_ = image;
        rows_ = ListedImageKeyPairRows(image);
        if (rows_ == nullptr) {
            ReadItemKeyPairRows(image, &own_);
            rows_ = &own_;
        }
    }
    if (rows_->walks) return FindItemNodeByKeyPair(ctx, key, secondKey);
    auto at = std::lower_bound(rows_->rows.begin(), rows_->rows.end(), key,
                               [](const ItemKeyPairRow& row, SHORT wanted) { return row.key < wanted; });
    // Rows of equal key stand in chain order, so the first one that is an identity item or carries
    // the second key is the item FindItemNodeByKeyPair would return.
    for (; at != rows_->rows.end() && at->key == key; ++at)
        if (at->identity || at->secondKey == secondKey) return at->at;
    return 0;
}

ModelOffset GetItemNodeByKey(SHORT key, const SettingsContext* ctx) {
    return FindItemNodeByKey(key, ctx);
}

ModelOffset FindSettingItemNode(const SettingsContext* ctx, SHORT key) {
    return FindItemNodeByKey(key, ctx);
}

WORD GetItemTypeWord(WORD id, const SettingsContext* ctx) {
    ItemNode node;
    // The word still carries its flag bits; GetItemType strips them. A missing item gives 0 from
    // both.
    return ReadItemNode(ctx, FindItemNodeById(id, ctx), &node) ? node.uiType : 0;
}

WORD GetItemType(WORD id, const SettingsContext* ctx) {
    return GetItemTypeWord(id, ctx) & ~kUiFlagBits;
}

ModelOffset GetItemData(WORD id, const SettingsContext* ctx, SHORT* defaultIndex) {
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(id, ctx), &node)) return 0;
    // The index is written only for types with the lowest bit set. In other cases the caller's
    // variable keeps its value, so it should be initialised before the call.
    if (defaultIndex != nullptr && (node.uiType & 1)) *defaultIndex = node.defaultIndex;
    return PlainOffset(node.data);
}

int GetItemOptionCount(WORD id, const SettingsContext* ctx) {
    ItemNode node;
    // A missing item gives -1, which callers can tell from the 0 of an item whose type has no
    // options.
    if (!ReadItemNode(ctx, FindItemNodeById(id, ctx), &node)) return -1;
    const int layout = ItemDataLayout(node.uiType);
    if (layout == kItemDataNone || layout == kItemDataBoolean || layout == kItemDataNumeric ||
        layout == kItemDataString)
        return 0;
    const ModelImage* image = ContextImage(ctx);
    int count = 0;
    OptionEntry option;
    // The predicate counts and declines every record, so the search runs through the whole chain,
    // within the image's step limit.
    FindInImageChain(image, PlainOffset(node.data), &option, PlainNext<OptionEntry>, [&count](const OptionEntry&) {
        ++count;
        return false;
    });
    return count;
}

// The low byte of the type word decides how the item's data is read. The result 0 is ambiguous: it
// can be a real default, or mean a missing item, absent data or a type not handled here.
LONG GetItemDefault(WORD id, const SettingsContext* ctx) {
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(id, ctx), &node) || node.data == 0) return 0;
    const ModelImage* image = ContextImage(ctx);
    const ModelOffset data = PlainOffset(node.data);
    switch (node.uiType & 0xFF) {
        case 1: {
            OptionEntry option;
            ModelOffset at = data;
            // Default index 2 in a chain of options 10, 11, 12 gives 12. A negative index matches
            // nothing, since counting starts at 0, and an index past the end of the chain gives 0.
            for (SHORT i = 0; at != 0; ++i, at = PlainOffset(option.next)) {
                if (!ReadImageRecord(image, at, &option)) return 0;
                if (i == node.defaultIndex) return static_cast<LONG>(option.optionId & 0xFFFF);
                // Stops before the SHORT counter would pass its largest value and go negative,
                // where it could match a negative default index. It also ends a circular chain, as
                // this loop has no step limit of its own.
                if (i == SHRT_MAX) break;
            }
            return 0;
        }
        case 4: return static_cast<LONG>(ImageRecord<BooleanItemValue>(image, data).defaultValue);
        case 8: return ImageRecord<NumericItemValue>(image, data).defaultValue;
        case 0x10: return ImageRecord<StringItemValue>(image, data).defaultOption;
        default: return 0;
    }
}

ModelOffset NextPickListOption(const SettingsContext* ctx, ModelOffset item, ModelOffset option) {
    ItemNode node;
    // Only types 1 and 2 are stepped through. Whether `option` belongs to this item is not
    // checked, so the caller must pass one taken from its chain.
    if (!ReadItemNode(ctx, item, &node) || ((node.uiType & 0xFF) != 1 && (node.uiType & 0xFF) != 2)) return 0;
    OptionEntry entry;
    return ReadImageRecord(ContextImage(ctx), option, &entry) ? PlainOffset(entry.next) : 0;
}

ModelOffset FindItemOption(const SettingsContext* ctx, ModelOffset item, DWORD option) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return 0;
    const int layout = ItemDataLayout(node.uiType);
    // For other layouts the data is not a chain of options, and reading it as OptionEntry records
    // would follow meaningless links.
    if (layout != kItemDataOptions && layout != kItemDataPaperOptions && layout != kItemDataSlotOptions &&
        layout != kItemDataFontOptions)
        return 0;
    OptionEntry entry;
    return FindInImageChain(ContextImage(ctx), PlainOffset(node.data), &entry, PlainNext<OptionEntry>,
                            [option](const OptionEntry& e) { return e.optionId == option; });
}

LPCWSTR GetUiResourceDllName(const SettingsContext* ctx) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr || image->header.uiResDllName == 0) return nullptr;
    return ImageWideText(image, image->header.uiResDllName);
}

ModelOffset FindItemConstraintById(WORD id, const SettingsContext* ctx) {
    ItemNode node;
    return ReadItemNode(ctx, FindItemNodeById(id, ctx), &node) ? PlainOffset(node.constraint) : 0;
}

ModelOffset FindItemConstraintByKey(SHORT key, const SettingsContext* ctx) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr) return 0;
    ItemConstraintRecord record;
    // This searches the constraint chain that starts in the header, so the answer does not depend
    // on any item being found for the key.
    return FindInImageChain(image, PlainOffset(image->header.firstConstraint), &record,
                            PlainNext<ItemConstraintRecord>,
                            [key](const ItemConstraintRecord& r) { return r.symbolKey == key; });
}

ModelOffset FindOptionRule(const SettingsContext* ctx, ModelOffset constraint, DWORD option) {
    const ModelImage* image = ContextImage(ctx);
    ItemConstraintRecord record;
    if (!ReadImageRecord(image, constraint, &record)) return 0;
    OptionRule rule;
    // Links between rules are decoded with RuleOffset and RuleNext, not the Plain pair used for
    // items and options. Only the low word of the rule's option id is compared, but with the full
    // `option`: rule 5 fits option 5 and not 0x10005.
    return FindInImageChain(image, RuleOffset(record.optionRules), &rule, RuleNext<OptionRule>,
                            [option](const OptionRule& r) { return static_cast<WORD>(r.optionId) == option; });
}

// Option 0 runs the record's own program, any other option the program of its rule. An unreadable
// record or an option without a rule counts as not disabled.
DWORD EvaluateDisableRule(ModelOffset constraint, DWORD option, SettingsContext* ctx) {
    ItemConstraintRecord record;
    if (!ReadImageRecord(ContextImage(ctx), constraint, &record)) return 0;
    if (option == 0) return EvaluateCondition(record.disableProgram, ctx);
    ModelOffset rule = FindOptionRule(ctx, constraint, option);
    if (rule == 0) return 0;
    return EvaluateCondition(ImageRecord<OptionRule>(ContextImage(ctx), rule).disableProgram, ctx);
}

// Chooses between record and rule as EvaluateDisableRule does, but runs the restrict program of
// the one chosen.
DWORD EvaluateRestrictRule(ModelOffset constraint, DWORD option, SettingsContext* ctx) {
    ItemConstraintRecord record;
    if (!ReadImageRecord(ContextImage(ctx), constraint, &record)) return 0;
    if (option == 0) return EvaluateCondition(record.restrictProgram, ctx);
    ModelOffset rule = FindOptionRule(ctx, constraint, option);
    if (rule == 0) return 0;
    return EvaluateCondition(ImageRecord<OptionRule>(ContextImage(ctx), rule).restrictProgram, ctx);
}

DWORD IsOptionDisabled(ModelOffset item, DWORD option, SettingsContext* ctx) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return 0;
    return EvaluateDisableRule(PlainOffset(node.constraint), option, ctx);
}

DWORD IsOptionRestricted(ModelOffset item, DWORD option, SettingsContext* ctx) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node)) return 0;
    return EvaluateRestrictRule(PlainOffset(node.constraint), option, ctx);
}

LONG IsOptionDisabledByKey(SHORT key, DWORD option, SettingsContext* ctx) {
    ModelOffset record = FindItemConstraintByKey(key, ctx);
    // The -1 keeps a key without a constraint record apart from a rule that was evaluated and does
    // not hold, which gives 0.
    return record == 0 ? -1 : static_cast<LONG>(EvaluateDisableRule(record, option, ctx));
}

LONG IsOptionRestrictedByKey(SHORT key, DWORD option, SettingsContext* ctx) {
    ModelOffset record = FindItemConstraintByKey(key, ctx);
    return record == 0 ? -1 : static_cast<LONG>(EvaluateRestrictRule(record, option, ctx));
}

LONG IsOptionUnavailable(WORD id, DWORD option, SettingsContext* ctx) {
    ModelOffset record = FindItemConstraintById(id, ctx);
    if (record == 0) return -1;
    // A missing rule means unavailable here, while IsOptionDisabled answers 0 for the same option.
    // The two functions are therefore not interchangeable.
    if (option != 0 && FindOptionRule(ctx, record, option) == 0) return 1;
    return static_cast<LONG>(EvaluateDisableRule(record, option, ctx));
}

DWORD IsSettingItemDisabled(SettingsContext* ctx, SHORT key) {
    // Key 0 is answered as not disabled before any search, so an item that carries key 0 is never
    // consulted.
    if (key == 0) return 0;
    ModelOffset item = FindItemNodeByKey(key, ctx);
    return item == 0 ? 0 : IsOptionDisabled(item, 0, ctx);
}

WORD GetActiveAlertId(ModelOffset item, SettingsContext* ctx) {
    ItemNode node;
    ItemConstraintRecord record;
    const ModelImage* image = ContextImage(ctx);
    if (!ReadItemNode(ctx, item, &node) || !ReadImageRecord(image, PlainOffset(node.constraint), &record)) return 0;
    AlertRule alert;
    // The first alert whose condition holds wins and later ones are not evaluated. The search
    // leaves that record in `alert`, which is where the message key is then taken from.
    const ModelOffset active = FindInImageChain(image, RuleOffset(record.alerts), &alert, RuleNext<AlertRule>,
                                                [ctx](const AlertRule& a) { return EvaluateCondition(a.condition, ctx) != 0; });
    return active != 0 ? alert.messageKey : 0;
}

WORD RunItemTransact(ModelOffset item, SettingsContext* ctx) {
    ItemNode node;
    ItemConstraintRecord record;
    if (!ReadItemNode(ctx, item, &node) || !ReadImageRecord(ContextImage(ctx), PlainOffset(node.constraint), &record))
        return 0;
    return RunTransactChain(record.transact, ctx);
}

WORD RunItemTransactByKey(SHORT key, DWORD /*unused*/, SettingsContext* ctx) {
    ItemConstraintRecord record;
    // The record is reached through the constraint chain by key, whereas RunItemTransact reaches
    // it through an item's node.
    if (!ReadImageRecord(ContextImage(ctx), FindItemConstraintByKey(key, ctx), &record)) return 0;
    return RunTransactChain(record.transact, ctx);
}

namespace {

// The core's action: a setting action writes its value.
void WriteActionValue(SettingsContext* ctx, const ActionEntry& action) {
    // Actions of other kinds write nothing. Kind 1 does not get this far, since
    // RunTransactChainWith ends the chain on it before calling `apply`.
    if (action.kind == 0) SetFieldFromModelValue(ctx, action.target, static_cast<DWORD>(action.value));
}

}  // namespace

WORD RunTransactChain(ModelRef first, SettingsContext* ctx) {
    return RunTransactChainWith(first, ctx, WriteActionValue);
}

// Runs the rules in chain order, handing the actions of each rule that holds to `apply` as it
// goes, so a later condition already sees what earlier actions wrote. Returns the target of the
// action that ended the chain, or 0 when it ran to its end. With a null `apply` the walk still
// looks for that ending action but applies nothing.
WORD RunTransactChainWith(ModelRef first, SettingsContext* ctx, TransactActionFn apply) {
    const ModelImage* image = ContextImage(ctx);
    ModelRef previous = 0;
    bool previousHeld = false;
    TransactRule rule;
    ActionEntry action;
    // An action of kind 1 ends the chain with its target, the dialog to show.
    const auto ends = [&](const ActionEntry& a) {
        if (a.kind == 1) return true;
        if (apply != nullptr) apply(ctx, a);
        return false;
    };
    const ModelOffset ended = FindInImageChain(image, RuleOffset(first), &rule, RuleNext<TransactRule>,
                                               [&](const TransactRule& r) {
        bool held;
        // A rule without a condition holds unconditionally. This test must precede the comparison
        // with `previous`, which also starts at 0 and would otherwise skip such a rule at the head
        // of the chain.
        if (r.condition == 0) held = true;
        // A rule that repeats the previous rule's condition is not asked again while
        // that condition was false: no action has run since.
        else if (r.condition == previous && !previousHeld) held = false;
        else held = EvaluateCondition(r.condition, ctx) != 0;
        // The condition is remembered even when it is 0, so an unconditional rule in between makes
        // the next one evaluate afresh. With condition C on three rules in a row, a false C is
        // evaluated once; a true C is evaluated again for the next rule, as the actions may have
        // changed its outcome.
        previous = r.condition;
        previousHeld = held;
        // The inner search succeeds only on an action of kind 1, and this also stops the outer
        // one. `action` then still holds that record for the return below.
        return held && FindInImageChain(image, RuleOffset(r.action), &action, RuleNext<ActionEntry>, ends) != 0;
    });
    return ended != 0 ? action.target : 0;
}

int GetPaperPrintableArea(SettingsContext* ctx, LONG* rectangle, LONG* size, DWORD option) {
    PaperOptionEntry paper;
    if (FindPaperOption(ctx, option, &paper) == 0) return 0;
    const ModelImage* image = ContextImage(ctx);
    const DWORD resolution = GetFieldOptionValueById(ctx, kId_qdmDstResolutionW);
    const DWORD orientation = GetFieldOptionValueById(ctx, kId_dmOrientation);
    // The first pass wants an entry for the current orientation, the second takes one for any.
    // Since a fitting entry of the current orientation would have ended the first pass, the second
    // finds only the other orientation, and its values are turned.
    for (int pass = 0; pass < 2; ++pass) {
        PageValueEntry entry;
        const auto applies = [&](const PageValueEntry& e) {
            if (e.resolution != resolution || (pass == 0 && e.orientation != orientation)) return false;
            // An entry may depend on one more setting, named by symbol key. A key of 0 means no
            // such condition; a key without a field rules the entry out.
            if (e.furtherKey == 0) return true;
            const FieldDescriptor* further = FindFieldBySymbolKey(ctx, static_cast<WORD>(e.furtherKey));
            return further != nullptr && GetFieldOptionValue(ctx, further) == static_cast<WORD>(e.furtherOption);
        };
        if (FindInImageChain(image, PlainOffset(paper.pageValues), &entry, PlainNext<PageValueEntry>, applies) != 0) {
            if (pass == 0) {
                // The entry gives origin and extent, the caller gets edges. Left 50, top 60, width
                // 4000 and length 6000 become 50, 60, 4050, 6060.
                rectangle[0] = entry.left;
                rectangle[1] = entry.top;
                rectangle[2] = entry.left + entry.printableWidth;
                rectangle[3] = entry.top + entry.printableLength;
                PutSize(size, entry.paperWidth, entry.paperLength, false);
            } else {
                // Horizontal and vertical values change places: the same numbers as in the first
                // pass would give 60, 50, 6060, 4050, and the paper size is swapped to match.
                rectangle[0] = entry.top;
                rectangle[1] = entry.left;
                rectangle[2] = entry.top + entry.printableLength;
                rectangle[3] = entry.left + entry.printableWidth;
                PutSize(size, entry.paperWidth, entry.paperLength, true);
            }
            return 1;
        }
    }
    return 0;
}

int GetPaperSizeOfSetting(SettingsContext* ctx, LONG* size, WORD id) {
    PaperOptionEntry paper;
    // Setting 0 stands for the document's paper size. For another setting its option is still
    // looked up among the options of the paper item.
    const DWORD option = GetFieldOptionValueById(ctx, id == 0 ? static_cast<WORD>(kId_dmPaperSize) : id);
    if (option == 0 || FindPaperOption(ctx, option, &paper) == 0) return 0;
    PutSize(size, paper.paperWidth, paper.paperLength, IsLandscape(ctx));
    return 1;
}

int GetCurrentPaperSize(SettingsContext* ctx, LONG* size) {
    // A model without a paper item gives 0 even for a custom size, and `size` is then left
    // untouched.
    if (FindItemNodeById(kId_dmPaperSize, ctx) == 0) return 0;
    const DWORD code = static_cast<DWORD>(GetFieldValue(ctx, kId_dmPaperSize));
    if (IsCustomPaperCode(code, ctx)) return GetUserPaperSize(ctx, size, code, 1);
    return GetPaperSizeOfSetting(ctx, size, 0);
}

int GetOutputPaperSize(SettingsContext* ctx, LONG* size) {
    const DWORD code = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    if (code == kVal_SAME) return GetCurrentPaperSize(ctx, size);
    if (IsCustomPaperCode(code, ctx)) return GetUserPaperSize(ctx, size, code, 0);
    // GetCurrentPaperSize reads the paper code from the settings, so the output size is put there
    // while it runs. The document's own code returns on leaving, after the result has been worked
    // out.
    TemporaryFieldValue document(ctx, kId_dmPaperSize, code);
    return GetCurrentPaperSize(ctx, size);
}

// With `current` 0 the size is that of the code's row and ignores orientation. Otherwise it
// describes the document's paper, taken from the row or from dmPaperWidth and dmPaperLength as the
// settings decide; the row sizes are turned for landscape, the two direct values are not. The
// result is 1 on every path.
int GetUserPaperSize(SettingsContext* ctx, LONG* size, DWORD code, int current) {
    if (!current) {
        const int slot = GetSlotOfPaperCode(ctx, code);
        if (code == kVal_CUSTOM) FilledRowSize(ctx, slot, size, false);
        else LoadedUserSize(ctx, slot, size, false);
        return 1;
    }
    if ((GetFieldValue(ctx, kId_dmFields) & 2) && GetFieldValue(ctx, kId_dmPaperSize) != 256) {
        const int slot = GetSlotOfPaperCode(ctx, code);
        FillCustomSizePaperRow(ctx, slot);
        LoadedUserSize(ctx, slot, size, IsLandscape(ctx));
    } else if (GetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver) == 1) {
        FilledRowSize(ctx, GetSlotOfPaperCode(ctx, code), size, IsLandscape(ctx));
    } else {
        // Already tenths of a millimetre in the settings record.
        PutSize(size, static_cast<LONG>(static_cast<SHORT>(GetFieldValue(ctx, kId_dmPaperWidth))),
                static_cast<LONG>(static_cast<SHORT>(GetFieldValue(ctx, kId_dmPaperLength))), false);
    }
    return 1;
}

int GetUserSizeByCode(SettingsContext* ctx, LONG* size, DWORD code) {
    if (code == kVal_CUSTOM) {
        // CUSTOM has no stored size to load here, so callers get 0 by 0 together with a successful
        // result and must be ready for it.
        PutSize(size, 0, 0, false);
        return 1;
    }
    LoadedUserSize(ctx, GetSlotOfPaperCode(ctx, code), size, false);
    return 1;
}

int GetBodyPrintCustomSize(SettingsContext* ctx, LONG* size) {
    const DWORD code = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmBodyPrint));
    // For a code that is not custom the result is 0 and `size` keeps what it held.
    return IsCustomPaperCode(code, ctx) ? GetUserSizeByCode(ctx, size, code) : 0;
}

int GetBindFinishCustomSize(SettingsContext* ctx, LONG* size) {
    const DWORD code = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPfectBindFinSize));
    return IsCustomPaperCode(code, ctx) ? GetUserSizeByCode(ctx, size, code) : 0;
}

// Returns the field value of the first paper in chain order that fits in either orientation, not
// the closest one, or 0 when none does.
DWORD FindPaperBySize(SettingsContext* ctx, LONG width, LONG length, int tolerant) {
    const LONG t = tolerant ? 17 : 0;
    ItemNode node;
    if (!ReadItemNode(ctx, FindItemNodeById(kId_dmPaperSize, ctx), &node) ||
        ItemDataLayout(node.uiType) != kItemDataPaperOptions)
        return 0;
    const FieldDescriptor* paperField = FindFieldDescriptor(ctx, kId_dmPaperSize);
    auto within = [t](LONG value, LONG base) {
        // The tolerance goes upward only: for a base of 2100 a tolerant search accepts 2100 to
        // 2117, but neither 2099 nor 2118. The 64-bit sum keeps a base near the LONG limit from
        // overflowing.
        return static_cast<LONGLONG>(value) >= base && static_cast<LONGLONG>(value) <= static_cast<LONGLONG>(base) + t;
    };
    PaperOptionEntry paper;
    DWORD code = 0;
    const auto fits = [&](const PaperOptionEntry& p) {
        const LONG w = p.paperWidth, l = p.paperLength;
        if (!(within(width, w) && within(length, l)) && !(within(width, l) && within(length, w))) return false;
        code = MapOptionToFieldValue(ctx, paperField, static_cast<DWORD>(p.head.optionId));
        // A paper of the right size is passed over when its code is not an allowed output size, is
        // 256 or lies from 384 to 393. The walk then goes on to the next paper.
        return IsFieldValueAllowed(kId_qdmOutPaperSize, code, ctx) == 1 && code != 256 && !(code >= 384 && code <= 393);
    };
    const auto next = [](const PaperOptionEntry& p) { return PlainOffset(p.head.next); };
    // `code` may still hold a paper that fitted and was then refused, so the result of the search
    // decides whether it counts.
    return FindInImageChain(ContextImage(ctx), PlainOffset(node.data), &paper, next, fits) != 0 ? code : 0;
}

LONG GetAdjustValueTenthMm(SettingsContext* ctx, int kind) {
    // `kind` runs from 1 to 7 and the ids are not consecutive: kind 6 is 709 and kind 7 is 711, so
    // the id cannot be computed from the kind.
    static const WORD kAdjustIds[7] = {704, 705, 706, 707, 708, 709, 711};
    if (kind < 1 || kind > 7) return 0;
    const auto v = static_cast<LONG>(GetFieldValue(ctx, kAdjustIds[kind - 1]));
    // The converted value is only a start. It is moved away from zero until converting it back
    // reaches `v`, so the result never stands for less adjustment than the setting holds. The INT
    // limits end the loops before the counter could overflow.
    LONG n = DotsToTenthMm(v, 1200);
    if (v >= 0) {
        while (TenthMmToDots(n, 1200) < v && n < INT_MAX) ++n;
    } else {
        while (TenthMmToDots(n, 1200) > v && n > INT_MIN) --n;
    }
    return n;
}

LONG GetLengthFieldTenthMm(SettingsContext* ctx, WORD id) {
    return ToTenthMm(GetFieldValue(ctx, id));
}

namespace {

// A copy of one of the model's font tables, with its row count in *count.
BYTE* CopyModelFontTable(SettingsContext* ctx, ModelRef ModelImageHeader::*table, DWORD ModelImageHeader::*rowCount,
                         DWORD* count) {
    const ModelImage* image = ContextImage(ctx);
    DWORD rows = 0;
    // The member pointers pick which table and count of the header are used. Without an image the
    // block is null and the count 0.
    BYTE* block =
        image == nullptr ? nullptr : CopyFontTable(ctx, image->header.*table, image->header.*rowCount, &rows);
    if (count != nullptr) *count = rows;
    return block;
}

}  // namespace

BYTE* GetDeviceFontList(SettingsContext* ctx, DWORD* count) {
    return CopyModelFontTable(ctx, &ModelImageHeader::deviceFonts, &ModelImageHeader::deviceFontCount, count);
}

BYTE* GetFontCartridgeList(SettingsContext* ctx, DWORD* count) {
    return CopyModelFontTable(ctx, &ModelImageHeader::fontCartridge, &ModelImageHeader::fontCartridgeCount, count);
}

BYTE* GetFontSubstitutionDefaults(SettingsContext* ctx, DWORD* count) {
    const ModelImage* image = ContextImage(ctx);
    ItemNode node;
    // The whole type word is compared, flag bits included, so a font table item that carries a
    // flag is not taken.
    const ModelOffset table = FindItemNodeWhere(ctx, [](const ItemNode& n) { return n.uiType == kUiFontTbl; });
    if (!ReadImageRecord(image, table, &node)) return nullptr;
    // The first option that names any fonts holds the defaults.
    FontTableOptionEntry option;
    const auto next = [](const FontTableOptionEntry& o) { return PlainOffset(o.head.next); };
    if (FindInImageChain(image, PlainOffset(node.data), &option, next,
                         [](const FontTableOptionEntry& o) { return o.count != 0; }) == 0)
        return nullptr;
    // Each row needs two references of 8 bytes, hence the limit by 16. A negative count is refused
    // first, as it would turn into a huge one when cast.
    if (option.count < 0 || static_cast<DWORD>(option.count) > ImageStepLimit(image, 16)) return nullptr;
    const auto n = static_cast<DWORD>(option.count);
    auto* rows = static_cast<FontSubstitutionRow*>(GlobalAlloc(GPTR, n * sizeof(FontSubstitutionRow)));
    if (rows == nullptr) return nullptr;
    for (DWORD i = 0; i < n; ++i) {
        FontSubstitutionRow row{};
        // The two name arrays run in parallel: entry i of one belongs to entry i of the other, so
        // for row 2 both references lie 16 bytes in.
        CopyImageName(image, ImageRecord<ModelRef>(image, PlainOffset(option.faceNames) + i * 8), row.trueTypeFace, 32);
        CopyImageName(image, ImageRecord<ModelRef>(image, PlainOffset(option.fontNames) + i * 8), row.deviceFont, 32);
        std::memcpy(&rows[i], &row, sizeof(row));
    }
    // The count is set on success only, so callers have to go by the returned pointer.
    if (count != nullptr) *count = n;
    return reinterpret_cast<BYTE*>(rows);
}

void FreeGlobalBlock(void* block) {
    if (block != nullptr) GlobalFree(block);
}

int IsFieldNodeUsable(SettingsContext* ctx, WORD id) {
    ItemNode node;
    return ReadItemNode(ctx, FindItemNodeById(id, ctx), &node) && (node.uiType & kUiTypeUnknown) == 0;
}

// Null `values` makes this a pure count, which tells the caller how much room a second call needs,
// as no size is passed in. It never returns 0: an item that is not a pick-one, has no options or
// has none enabled gives -1.
int ListEnabledFieldValues(SettingsContext* ctx, DWORD* values, WORD id) {
    ModelOffset item = FindItemNodeById(id, ctx);
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node) || (node.uiType & ~kUiFlagBits) != kUiPickOne) return -1;
    const int options = GetItemOptionCount(id, ctx);
    if (options < 1) return -1;
    const ModelImage* image = ContextImage(ctx);
    int count = 0;
    OptionEntry entry;
    ModelOffset at = PlainOffset(node.data);
    for (int i = 0; i < options && at != 0; ++i, at = PlainOffset(entry.next)) {
        if (!ReadImageRecord(image, at, &entry)) break;
        const auto option = static_cast<WORD>(entry.optionId);
        const ValueSymbolRow* row = FindValueSymbolByOption(id, option);
        // One option without a usable symbol row voids the whole list, even if that option is
        // disabled, because this test comes before the disable rule. Values already written are
        // then to be ignored.
        if (row == nullptr || row->kind == 0) return -1;
        if (IsOptionDisabled(item, option, ctx) != 0) continue;
        if (values != nullptr) values[count] = row->fieldValue;
        ++count;
    }
    return count == 0 ? -1 : count;
}

int GetItemSizeRangeInDisplayUnits(SettingsContext* ctx, ModelOffset item, LONG* minimum, LONG* maximum) {
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node) || ItemDataLayout(node.uiType) != kItemDataNumeric) return 0;
    NumericItemValue range;
    if (!ReadImageRecord(ContextImage(ctx), PlainOffset(node.data), &range)) return 0;
    // Conversion to display units may round outside the range, so each limit is converted back and
    // moved one step inward if it falls outside. If a minimum of 100 showed as 21 and 21 came back
    // as 99, the limit reported would be 22.
    LONG low = GetFieldInDisplayUnits(ctx, 0, range.minimum);
    if (SetFieldFromDisplayUnits(ctx, 0, low) < range.minimum) ++low;
    LONG high = GetFieldInDisplayUnits(ctx, 0, range.maximum);
    if (SetFieldFromDisplayUnits(ctx, 0, high) > range.maximum) --high;
    if (minimum != nullptr) *minimum = low;
    if (maximum != nullptr) *maximum = high;
    return 1;
}
