// The helpers the driver interface's handlers share with its dispatch: whether a
// setting is judged available, asking a capability's own handler, the id bitmap's
// size, record version comparisons and the rollback copies of the settings.

#include "exclude/drv/support/handler_support.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/caps_table.h"

namespace {

// True when a control of `page` names an item of the model that belongs to `setting`.
bool PageHasItemOf(SettingsContext* ctx, const DialogPage* page, WORD setting) {
    for (SHORT c = 0; page->controls != nullptr && c < page->controlCount; ++c) {
        const ModelOffset node = FindItemNodeByKey(page->controls[c].symbolKey, ctx);
        ItemNode item{};
        if (node != 0 && ReadItemNode(ctx, node, &item) && item.settingId == setting) return true;
    }
    return false;
}

// True when a control of any page names an item of the model that belongs to `setting`.
bool AnyPageHasItemOf(SettingsContext* ctx, WORD setting) {
    const DialogPageTable* pages = ctx->dialogPages;
    for (int i = 0; pages != nullptr && i < pages->count; ++i)
        if (PageHasItemOf(ctx, &pages->pages[i], setting)) return true;
    return false;
}

}  // namespace

// True when the setting's item has a control on any page and is not disabled. As on
// a single page, a control naming an identity item of the setting counts: the basic
// page's colour list does, so a colour printer answers for colour.
bool IsSettingJudgedAvailable(SettingsContext* ctx, WORD setting) {
    ModelOffset node = GetItemNode(setting, ctx);
    ItemNode item{};
    if (node == 0 || !ReadItemNode(ctx, node, &item)) return false;
    if (FindControlByKey(ctx, nullptr, static_cast<WORD>(item.symbolKey)) == nullptr && !AnyPageHasItemOf(ctx, setting))
        return false;
    return IsOptionDisabled(node, 0, ctx) != 1;
}

// As IsSettingJudgedAvailable, with the control searched on page `dialogId` only. A
// page's control may name an item of its own that stands for the setting's (an
// identity item, as the print-quality page's toner saving controls do): such a
// control counts as the setting's. Whether the setting is disabled is still its own
// item's answer, so a program may change a value together with the switch that
// greys its control on the page.
bool IsSettingJudgedAvailableOnPage(SettingsContext* ctx, WORD setting, WORD dialogId) {
    ModelOffset node = GetItemNode(setting, ctx);
    ItemNode item{};
    if (node == 0 || !ReadItemNode(ctx, node, &item)) return false;
    DialogPage* page = FindDialogPage(ctx, dialogId);
    if (page == nullptr) return false;
    if (FindControlByKey(ctx, page, static_cast<WORD>(item.symbolKey)) == nullptr && !PageHasItemOf(ctx, page, setting))
        return false;
    return IsOptionDisabled(node, 0, ctx) != 1;
}

// 64 bytes from API version 6 on, else 32.
DWORD GetApiBitmapSize() { return GetCurrentApiVersion() >= 6 ? 64 : 32; }

// Capability `id` through its row's handler; 0, as the dispatch answers, for a row
// without one (only the unsupported rows) and an id no row has.
int AskCapability(SettingsContext* ctx, DWORD id) {
    const CapsRow* row = FindCapsRow(id);
    return row != nullptr && row->handler != nullptr ? row->handler(ctx, id, nullptr) : 0;
}

// 0 for version 0 or the row's, 1 lower, 2 higher.
int CompareGetRecordVersion(DWORD callerVersion, DWORD rowVersion) {
    if (callerVersion == 0 || callerVersion == rowVersion) return 0;
    return callerVersion < rowVersion ? 1 : 2;
}

// 0 not above the row's; above it 2 in mode 2, else 1.
int CompareSetRecordVersion(DWORD recordVersion, DWORD rowVersion, int mode) {
    if (recordVersion <= rowVersion) return 0;
    return mode == 2 ? 2 : 1;
}

namespace {
// A zero-filled block holding `size` bytes of `source`, or null.
BYTE* CopyBlock(const BYTE* source, UINT size) {
    if (source == nullptr) return nullptr;
    auto* copy = static_cast<BYTE*>(AllocZeroedBuffer(size));
    if (copy != nullptr) std::memcpy(copy, source, size);
    return copy;
}
}  // namespace

// A copy of the settings record part of the context's settings buffer, or null.
BYTE* CopySettingsRecord(const SettingsContext* ctx) { return CopyBlock(GetSettingsBuffer(ctx), GetDevmodeTotalSize()); }

// A copy of the context's work area, or null.
BYTE* CopyWorkArea(const SettingsContext* ctx) { return CopyBlock(GetWorkArea(ctx), GetWorkAreaSize()); }
