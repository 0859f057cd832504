// The helpers the driver interface's handlers share with its dispatch: whether a
// setting is judged available, asking a capability's own handler, the id bitmap's
// size, record version comparisons and the rollback copies of the settings.

#include "exclude/drv/support/handler_support.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "exclude/drv/dispatch/handler_table.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/caps_table.h"

namespace {

// The keys a control may carry to name an item of one setting, found once per
// availability check rather than by resolving the key of every control on every page.
struct SettingKeys {
    SHORT keys[32];
    int count;  // -1: more keys than fit, every control is resolved instead

    SettingKeys(const SettingsContext* ctx, WORD setting)
        : count(CollectKeysOfSetting(ctx, setting, keys, static_cast<int>(sizeof keys / sizeof keys[0]))) {}
};

// True when a control of `page` names an item of the model that belongs to `setting`.
bool PageHasItemOf(SettingsContext* ctx, const DialogPage* page, WORD setting, const SettingKeys& named) {
    for (SHORT c = 0; page->controls != nullptr && c < page->controlCount; ++c) {
        const SHORT key = page->controls[c].symbolKey;
        if (named.count >= 0) {
            for (int k = 0; k < named.count; ++k)
                if (named.keys[k] == key) return true;
            continue;
        }
        const ModelOffset node = FindItemNodeByKey(key, ctx);
        ItemNode item{};
        if (node != 0 && ReadItemNode(ctx, node, &item) && item.settingId == setting) return true;
    }
    return false;
}

// True when a control of any page names an item of the model that belongs to `setting`.
bool AnyPageHasItemOf(SettingsContext* ctx, WORD setting) {
    const DialogPageTable* pages = ctx->dialogPages;
    if (pages == nullptr || pages->count <= 0) return false;
    const SettingKeys named(ctx, setting);
    for (int i = 0; i < pages->count; ++i)
        if (PageHasItemOf(ctx, &pages->pages[i], setting, named)) return true;
    return false;
}

// What a PageControlScope remembers: per setting and item key, whether a control of
// the pages stands for it, for one context with one image and one page table; and
// the keys the pages' controls carry, gathered in one walk of the pages on first use,
// so that each setting asked is not a walk of every control of every page.
struct PageControlMemo {
    const SettingsContext* ctx;
    const ModelImage* image;
    const DialogPageTable* pages;
    std::unordered_map<DWORD, bool> answers;  // setting << 16 | item key
    bool keysGathered;
    unsigned char controlKeys[65536 / 8];  // bit per key a control of the pages carries, zero at the start
};

thread_local PageControlMemo* activeMemo = nullptr;

bool MemoHasControlKey(PageControlMemo* memo, WORD key) {
    if (!memo->keysGathered) {
        const DialogPageTable* pages = memo->pages;
        for (int i = 0; pages != nullptr && i < pages->count; ++i) {
            const DialogPage& page = pages->pages[i];
            for (SHORT c = 0; page.controls != nullptr && c < page.controlCount; ++c) {
                const auto carried = static_cast<WORD>(page.controls[c].symbolKey);
                memo->controlKeys[carried >> 3] |= static_cast<unsigned char>(1u << (carried & 7));
            }
        }
        memo->keysGathered = true;
    }
    return (memo->controlKeys[key >> 3] >> (key & 7) & 1) != 0;
}

// AnyControlStandsFor's answer from the memo's keys: a control carrying the item's
// key, or one of the keys that name an item of the setting.
bool MemoControlStandsFor(PageControlMemo* memo, SettingsContext* ctx, WORD setting, WORD itemKey) {
    if (MemoHasControlKey(memo, itemKey)) return true;
    if (memo->pages == nullptr || memo->pages->count <= 0) return false;
    const SettingKeys named(ctx, setting);
    if (named.count < 0) return AnyPageHasItemOf(ctx, setting);
    for (int k = 0; k < named.count; ++k)
        if (MemoHasControlKey(memo, static_cast<WORD>(named.keys[k]))) return true;
    return false;
}

// True when a control of any page carries the item's key or names an item of `setting`.
bool AnyControlStandsFor(SettingsContext* ctx, WORD setting, WORD itemKey) {
    PageControlMemo* memo = activeMemo;
    const bool usable =
        memo != nullptr && memo->ctx == ctx && memo->image == ctx->modelImage && memo->pages == ctx->dialogPages;
    const DWORD key = static_cast<DWORD>(setting) << 16 | itemKey;
    if (usable) {
        auto found = memo->answers.find(key);
        if (found != memo->answers.end()) return found->second;
    }
    if (!usable) return FindControlByKey(ctx, nullptr, itemKey) != nullptr || AnyPageHasItemOf(ctx, setting);
    const bool stands = MemoControlStandsFor(memo, ctx, setting, itemKey);
    memo->answers.emplace(key, stands);
    return stands;
}

}  // namespace

PageControlScope::PageControlScope(const SettingsContext* ctx) : active_(activeMemo == nullptr && ctx != nullptr) {
    if (active_) activeMemo = new (std::nothrow) PageControlMemo{ctx, ctx->modelImage, ctx->dialogPages, {}, false, {}};
    active_ = active_ && activeMemo != nullptr;
}

PageControlScope::~PageControlScope() {
    if (!active_) return;
    delete activeMemo;
    activeMemo = nullptr;
}

// True when the setting's item has a control on any page and is not disabled. As on
// a single page, a control naming an identity item of the setting counts: the basic
// page's colour list does, so a colour printer answers for colour.
bool IsSettingJudgedAvailable(SettingsContext* ctx, WORD setting) {
    ModelOffset node = GetItemNode(setting, ctx);
    ItemNode item{};
    if (node == 0 || !ReadItemNode(ctx, node, &item)) return false;
    if (!AnyControlStandsFor(ctx, setting, static_cast<WORD>(item.symbolKey))) return false;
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
    if (FindControlByKey(ctx, page, static_cast<WORD>(item.symbolKey)) == nullptr &&
        !PageHasItemOf(ctx, page, setting, SettingKeys(ctx, setting)))
        return false;
    return IsOptionDisabled(node, 0, ctx) != 1;
}

// 64 bytes from API version 6 on, else 32.
DWORD GetApiBitmapSize() { return GetCurrentApiVersion() >= 6 ? 64 : 32; }

// Capability `id` through its row's handler; 0, as the dispatch answers, for a row
// without one (only the unsupported rows) and an id no row has.
int AskCapability(SettingsContext* ctx, DWORD id) {
    const CapsRow* row = FindCapsRow(id);
    const CapsHandler handler = CapsRowHandler(row);
    return handler != nullptr ? handler(ctx, id, nullptr) : 0;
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
