// Neutral stand-ins for the parts the computed condition items call but that are not
// built yet.

#include "core/model/computed_items_pending.h"

#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"

namespace {

// One entry of the chapter array as the chapters module keeps it.
struct ChapterRowView {
    WORD page;
    WORD tray;
    BYTE kind;
    BYTE print;
    WCHAR pageRange[16];
};
static_assert(sizeof(ChapterRowView) == 38);

}  // namespace

int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->chapterRows == nullptr) return 0;
    const auto* row = static_cast<const ChapterRowView*>(ctx->working->chapterRows);
    if (row->page == 0) return 0;
    *kind = row->kind;
    *page = row->page;
    return 1;
}
