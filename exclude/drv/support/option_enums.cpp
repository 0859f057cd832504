// The walks over a PickOne item's options: the option that carries a value, and the
// values or texts of the options the rules let through.

#include "exclude/drv/support/option_enums.h"

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "exclude/drv/support/offer_tests.h"

namespace {

// The PickOne item `item` with its node; false for any other item.
bool ReadPickOneItem(SettingsContext* ctx, ModelOffset item, ItemNode* node) {
    return ReadItemNode(ctx, item, node) && (node->uiType & ~kUiFlagBits) == kUiPickOne;
}

// Walks at most `limit` options of `node`: calls `visit(optionId)` until it answers
// false. False when an option record cannot be read.
template <typename Visit>
bool WalkOptions(SettingsContext* ctx, const ItemNode& node, int limit, Visit visit) {
    OptionEntry entry;
    ModelOffset at = PlainOffset(node.data);
    for (int i = 0; i < limit && at != 0; ++i, at = PlainOffset(entry.next)) {
        if (!ReadImageRecord(ctx->modelImage, at, &entry)) return false;
        if (!visit(static_cast<WORD>(entry.optionId))) break;
    }
    return true;
}

bool HasName(const ValueSymbolRow* row) { return row != nullptr && row->name != nullptr && row->name[0] != 0; }

// Enumerates the options of `setting`'s item that the flags let through; `take`
// writes one and answers false to fail the whole call. The count, or -1.
template <typename Take>
int EnumOptions(SettingsContext* ctx, WORD setting, DWORD flags, Take take) {
    if (ctx == nullptr) return -1;
    const ModelOffset item = GetItemNode(setting, ctx);
    ItemNode node;
    if (!ReadPickOneItem(ctx, item, &node)) return -1;
    int count = 0;
    bool failed = false;
    WalkOptions(ctx, node, GetItemOptionCount(setting, ctx), [&](WORD option) {
        if ((flags & 1) && (IsOptionDisabled(item, option, ctx) != 0 || IsOptionRestricted(item, option, ctx) != 0))
            return true;
        if (!take(option, count)) {
            failed = true;
            return false;
        }
        ++count;
        return true;
    });
    return failed || count == 0 ? -1 : count;
}

}  // namespace

WORD FindOptionByValue(SettingsContext* ctx, WORD setting, DWORD value) {
    if (ctx == nullptr) return 0;
    ItemNode node;
    if (!ReadPickOneItem(ctx, GetEffectiveItemNode(setting, ctx), &node)) return 0;
    WORD found = 0;
    WalkOptions(ctx, node, GetItemOptionCount(setting, ctx), [&](WORD option) {
        const ValueSymbolRow* row = FindValueSymbolByOption(setting, option);
        if (row == nullptr) return false;
        if (HasName(row) && row->fieldValue == value) {
            found = option;
            return false;
        }
        return true;
    });
    return found;
}

int EnumOptionValues(SettingsContext* ctx, WORD* values, WORD setting, DWORD flags) {
    return EnumOptions(ctx, setting, flags, [&](WORD option, int index) {
        const ValueSymbolRow* row = FindValueSymbolByOption(setting, option);
        if (!HasName(row)) return false;
        if (values != nullptr) values[index] = static_cast<WORD>(row->fieldValue);
        return true;
    });
}

int EnumOptionNames(SettingsContext* ctx, WCHAR* names, int width, WORD setting, DWORD flags) {
    return EnumOptions(ctx, setting, flags, [&](WORD option, int index) {
        if (names != nullptr && width > 0)
            LoadMessageText(ctx, option, names + static_cast<size_t>(index) * width, width, TRUE);
        return true;
    });
}

int EnumOptionValuesAll(SettingsContext* ctx, WORD* values, WORD setting) {
    return EnumOptionValues(ctx, values, setting, 0);
}

int EnumOptionNamesAll(SettingsContext* ctx, WCHAR* names, int width, WORD setting) {
    return EnumOptionNames(ctx, names, width, setting, 0);
}
