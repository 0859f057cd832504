// Feature modules: the core's table of ten rows, each context's copy of it with the
// modules' private blocks, the command and event walks, and the ItemCommandTable that
// names the setting behind each item-changed command.

#include "core/settings/feature_modules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "core/settings/context_events.h"
#include "core/settings/core_variants.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"

namespace {

const FeatureModule* gTestTable = nullptr;
LONG gTestCount = 0;

// A run of item-changed commands whose codes and setting ids rise together.
struct ItemCommandRun {
    WORD firstCode;
    WORD firstId;
    int rows;
};

// Expands the runs into the table and its zero row; runs that do not add up to the
// stated row count, or codes that do not rise, stop the build.
template <size_t N>
consteval std::array<ItemCommandRow, N + 1> ExpandItemCommandRuns(std::initializer_list<ItemCommandRun> runs) {
    std::array<ItemCommandRow, N + 1> out{};
    size_t n = 0;
    for (const ItemCommandRun& run : runs) {
        for (int k = 0; k < run.rows; ++k) {
            if (n == N) throw "more item commands than the stated count";
            out[n] = ItemCommandRow{static_cast<WORD>(run.firstCode + k), static_cast<WORD>(run.firstId + k)};
            if (n > 0 && out[n].code <= out[n - 1].code) throw "item command codes must rise";
            ++n;
        }
    }
    if (n != N) throw "fewer item commands than the stated count";
    return out;
}

#define ITEM_COMMAND_RUN(code, id, rows) ItemCommandRun{code, id, rows},
constexpr auto kItemCommandTable = ExpandItemCommandRuns<kItemCommandCount>({
#include "core/settings/item_command_rows.inc"
});
#undef ITEM_COMMAND_RUN

// The context's own working record; null for the template's, which has no list.
WorkingRecord* OwnWorking(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    return ctx->working;
}

// Frees the private blocks and the row copy; the list stays, empty.
void EmptyList(FeatureModuleList* list) {
    if (list->rows != nullptr) {
        for (LONG i = 0; i < list->count; ++i)
            if (list->rows[i].privateData != nullptr) GlobalFree(list->rows[i].privateData);
        GlobalFree(list->rows);
    }
    list->rows = nullptr;
    list->count = 0;
}

// Copies `count` rows of `table` into `list` with their private blocks; on a failed
// allocation the list is left empty.
void FillList(FeatureModuleList* list, const FeatureModule* table, LONG count) {
    if (count <= 0) return;
    auto* rows = static_cast<FeatureModule*>(AllocZeroedBuffer(sizeof(FeatureModule) * count));
    if (rows == nullptr) return;
    std::memcpy(rows, table, sizeof(FeatureModule) * count);
    for (LONG i = 0; i < count; ++i) rows[i].privateData = nullptr;
    list->rows = rows;
    list->count = count;
    for (LONG i = 0; i < count; ++i) {
        if (rows[i].privateSize <= 0) continue;
        rows[i].privateData = AllocZeroedBuffer(static_cast<SIZE_T>(rows[i].privateSize));
        if (rows[i].privateData == nullptr) {
            EmptyList(list);
            return;
        }
    }
}

// The row `i` of the context's list as it stands now, copied, or false past the end.
bool RowAt(SettingsContext* ctx, LONG i, FeatureModule* row) {
    const WorkingRecord* w = OwnWorking(ctx);
    const FeatureModuleList* list = w != nullptr ? w->moduleList : nullptr;
    if (list == nullptr || list->rows == nullptr || i < 0 || i >= list->count) return false;
    *row = list->rows[i];
    return true;
}

}  // namespace

const FeatureModule* GetFeatureModuleTable(LONG* count) {
    // Each row is defined beside its module's handlers; they are constant-initialised,
    // so copying them here on first use is safe from any thread.
    static const FeatureModule kFeatureModuleTable[kFeatureModuleCount] = {
        kPresetsModuleRow,     // 0 presets
        kStampsModuleRow,      // 1 stamps and watermarks
        kCmmModuleRow,         // 2 colour-matching profiles
        kCustomSizeModuleRow,  // 3 custom paper size
        kChaptersModuleRow,    // 4 chapters and sheet media types
        kOptionListModuleRow,  // 5 installed-option list
        kFontSubstModuleRow,   // 6 font substitution
        kSummaryModuleRow,     // 7 settings summary
        kLocksModuleRow,       // 8 locked settings
        kAdvancedModuleRow,    // 9 advanced page
    };
    if (count != nullptr) *count = kFeatureModuleCount;
    return kFeatureModuleTable;
}

BOOL CreateContextModuleList(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    if (w == nullptr) return FALSE;
    w->chapters.rows = nullptr;
    w->chapters.rowsLoaded = 0;
    for (void*& slot : w->presetCache) slot = nullptr;
    w->moduleList = static_cast<FeatureModuleList*>(AllocZeroedBuffer(sizeof(FeatureModuleList)));
    if (w->moduleList == nullptr) return TRUE;
    LONG count = 0;
    const FeatureModule* table = CoreVariantsInUse().moduleTable(&count);
    if (gTestTable != nullptr) {
        table = gTestTable;
        count = gTestCount;
    }
    FillList(w->moduleList, table, count);
    DispatchContextEvent(ctx, kEventModuleListCreated, nullptr);
    return TRUE;
}

void DestroyModuleList(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    if (w == nullptr) return;
    if (w->chapters.rows != nullptr) {
        GlobalFree(w->chapters.rows);
        w->chapters.rows = nullptr;
    }
    for (void*& slot : w->presetCache) {
        if (slot != nullptr) GlobalFree(slot);
        slot = nullptr;
    }
    if (w->moduleList == nullptr) return;
    DispatchContextEvent(ctx, kEventModuleListFreeing, nullptr);
    EmptyList(w->moduleList);
    GlobalFree(w->moduleList);
    w->moduleList = nullptr;
}

void DispatchModuleCommand(SettingsContext* ctx, WORD code) {
    FeatureModule row;
    for (LONG i = 0; RowAt(ctx, i, &row); ++i)
        if (row.command != nullptr && row.command(ctx, code, row.privateData) != 0) return;
}

void DispatchContextEvent(SettingsContext* ctx, DWORD event, void* record) {
    // A load walk sends an event for each of hundreds of rows: only the two fields
    // the call takes are read from the row as the list stands now.
    for (LONG i = 0;; ++i) {
        const WorkingRecord* w = OwnWorking(ctx);
        const FeatureModuleList* list = w != nullptr ? w->moduleList : nullptr;
        if (list == nullptr || list->rows == nullptr || i >= list->count) return;
        const ModuleEventHandler handler = list->rows[i].event;
        void* const privateData = list->rows[i].privateData;
        if (handler != nullptr && handler(ctx, event, record, privateData) != 0) return;
    }
}

const ItemCommandRow* GetItemCommandTable() {
    return kItemCommandTable.data();
}

WORD FindItemCommandSetting(WORD code) {
    const ItemCommandRow* end = kItemCommandTable.data() + kItemCommandCount;
    const ItemCommandRow* row = std::lower_bound(kItemCommandTable.data(), end, code,
                                                 [](const ItemCommandRow& r, WORD c) { return r.code < c; });
    return row != end && row->code == code ? row->settingId : 0;
}

void QvexUseFeatureModuleTable(const FeatureModule* rows, LONG count) {
    gTestTable = rows;
    gTestCount = rows != nullptr ? count : 0;
}
