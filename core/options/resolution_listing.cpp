// The walk over the resolution items of the model description: the horizontal
// resolution's list when it is a list of choices, else (for a free-number item that
// holds a value) the list of the combined resolution, else the model's default.

#include "core/options/resolution_listing.h"

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"

namespace {

// Model record entry of the default resolution in dpi.
constexpr int kDefaultResolutionSlot = 9;

// How the options of a list give their resolution.
enum class OptionMeaning { Dpi, Code };

// The entry of one resolution given by its dpi.
OfferedResolution ByDpi(DWORD dpi) {
    const auto value = static_cast<WORD>(dpi);
    return {FindResolutionCodeByDpi(value, value), value, value};
}

// The fallback: the model's default resolution, one entry.
int DefaultResolution(const SettingsContext* ctx, OfferedResolution* entries) {
    const DWORD dpi = ctx != nullptr && ctx->modelRecord != nullptr
                          ? static_cast<DWORD>(ctx->modelRecord->slots[kDefaultResolutionSlot].number)
                          : 600;
    entries[0] = ByDpi(dpi);
    return 1;
}

// The offered options of setting `id`'s choice list: the count written, 0 when the
// item is no choice list with options or an option has no valid symbol row, -1 when
// an option given as a code names no resolution. Disabled options are left out
// unless `listDisabled`.
int WalkChoiceList(SettingsContext* ctx, WORD id, OptionMeaning meaning, bool listDisabled,
                   OfferedResolution* entries) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return 0;
    const auto settingId = static_cast<WORD>(field->id);
    const ModelOffset item = FindItemNodeById(settingId, ctx);
    ItemNode node;
    if (!ReadItemNode(ctx, item, &node) || (node.uiType & ~kUiFlagBits) != kUiPickOne) return 0;
    const int options = GetItemOptionCount(settingId, ctx);
    ModelOffset at = PlainOffset(node.data);
    if (options < 1 || at == 0) return 0;
    int count = 0;
    OptionEntry entry;
    for (int i = 0; i < options && at != 0; ++i, at = PlainOffset(entry.next)) {
        if (!ReadImageRecord(ctx->modelImage, at, &entry)) break;
        const auto option = static_cast<WORD>(entry.optionId);
        const ValueSymbolRow* row = FindValueSymbolByOption(settingId, option);
        if (row == nullptr || row->kind == 0) return 0;
        if (!listDisabled && IsOptionDisabled(item, option, ctx) != 0) continue;
        if (count == kMaxOfferedResolutions) break;
        if (meaning == OptionMeaning::Dpi) {
            entries[count++] = ByDpi(row->fieldValue);
            continue;
        }
        const ResolutionRow* known = FindResolutionByCode(static_cast<WORD>(row->fieldValue));
        if (known == nullptr) return -1;
        entries[count++] = {known->code, known->xDpi, known->yDpi};
    }
    return count;
}

}  // namespace

int ListOfferedResolutions(SettingsContext* ctx, OfferedResolution* entries) {
    if (entries == nullptr) return 0;
    if (ctx == nullptr) return DefaultResolution(ctx, entries);
    AnswerEvent listDisabled{0};
    DispatchContextEvent(ctx, kEventResolutionListQuery, &listDisabled);
    const bool all = listDisabled.answer != 0;
    const WORD horizontalType = GetItemType(kId_qdmDstResolutionW, ctx);
    int count = 0;
    if (horizontalType == kUiPickOne) {
        count = WalkChoiceList(ctx, kId_qdmDstResolutionW, OptionMeaning::Dpi, all, entries);
    } else if (horizontalType == kUiNumeric) {
        const auto current = static_cast<WORD>(GetFieldValue(ctx, kId_qdmDstResolutionW));
        if (current != 0) {
            const WORD bothType = GetItemType(kId_qdmDstResolutionBoth, ctx);
            if (bothType == kUiPickOne) {
                count = WalkChoiceList(ctx, kId_qdmDstResolutionBoth, OptionMeaning::Code, all, entries);
            } else if (bothType == kUiNumeric) {
                entries[0] = ByDpi(current);
                count = 1;
            }
        }
    }
    return count > 0 ? count : DefaultResolution(ctx, entries);
}

int ListResolutionCodes(SettingsContext* ctx, WORD* codes) {
    if (ctx == nullptr) return -1;
    OfferedResolution entries[kMaxOfferedResolutions];
    const int count = ListOfferedResolutions(ctx, entries);
    if (codes != nullptr)
        for (int i = 0; i < count; ++i) codes[i] = entries[i].code;
    return count;
}
