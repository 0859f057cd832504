// The snapshot stack of the working record, the descriptor table copy, and the
// model-variant, printer-information and default-face queries.

#include "core/settings/snapshot_stack.h"

#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/language_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"
#include "platform/modules.h"

namespace {

constexpr WORD kJapaneseLanguage = 0;
constexpr WCHAR kJapaneseFace[] = u"ＭＳ Ｐゴシック";
constexpr WCHAR kDefaultFace[] = u"Arial";

WorkingRecord* OwnWorking(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    return ctx->working;
}

// The stack and the settings it saves, or null when the context has either missing.
WorkingRecord* StackOf(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    if (w == nullptr || ctx->settings == nullptr || ctx->settings == GetSettingsContextTemplate().settings)
        return nullptr;
    for (BYTE* slot : w->snapshots.levels)
        if (slot == nullptr) return nullptr;
    return w;
}

// The font-table handle (qdmFontTable) that `buffer` holds.
DWORD FontTableIn(const SettingsContext* ctx, const BYTE* buffer) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmFontTable);
    if (field == nullptr) return kNoFontList;
    const BYTE* area = GetAreaStart(buffer, GetPackedArea(field->packed));
    return area != nullptr ? ReadLe32(area, field->offset) : kNoFontList;
}

// Whether the current settings or a level still on the stack name font list `handle`.
bool IsFontTableInUse(const SettingsContext* ctx, const WorkingRecord* w, DWORD handle) {
    if (FontTableIn(ctx, ctx->settings) == handle) return true;
    for (DWORD level = 0; level < w->snapshots.depth && level < kSnapshotLevels; ++level)
        if (FontTableIn(ctx, w->snapshots.levels[level]) == handle) return true;
    return false;
}

// Moves every level one place deeper, the deepest block coming round to level 0
// for the push to fill. The levels are blocks of their own, so a push or a pop moves
// their addresses rather than copying the settings from level to level; only the
// levels below the depth are ever read.
void ShiftLevelsDown(WorkingRecord* w) {
    BYTE* freed = w->snapshots.levels[kSnapshotLevels - 1];
    for (int level = kSnapshotLevels - 1; level > 0; --level) {
        w->snapshots.levels[level] = w->snapshots.levels[level - 1];
        w->snapshots.updateCopies[level] = w->snapshots.updateCopies[level - 1];
    }
    w->snapshots.levels[0] = freed;
}

// Moves every level one place up; the block of level 0, done with, goes deepest.
void ShiftLevelsUp(WorkingRecord* w) {
    BYTE* done = w->snapshots.levels[0];
    for (int level = 0; level + 1 < kSnapshotLevels; ++level) {
        w->snapshots.levels[level] = w->snapshots.levels[level + 1];
        w->snapshots.updateCopies[level] = w->snapshots.updateCopies[level + 1];
    }
    w->snapshots.levels[kSnapshotLevels - 1] = done;
}

}  // namespace

void PushSettingsSnapshot(SettingsContext* ctx) {
    WorkingRecord* w = StackOf(ctx);
    if (w == nullptr) return;
    ShiftLevelsDown(w);
    std::memcpy(w->snapshots.levels[0], ctx->settings, GetSettingsBufferSize());
    w->snapshots.updateCopies[0] = w->pendingUpdates;
    if (w->snapshots.depth < kSnapshotLevels) ++w->snapshots.depth;
    DispatchContextEvent(ctx, kEventSnapshotPushed, nullptr);
}

void PopSettingsSnapshot(SettingsContext* ctx, BOOL restore) {
    WorkingRecord* w = StackOf(ctx);
    // Restoring an unpushed slot would put zeros over the settings, the area start
    // words included, so an empty stack is left alone.
    if (w == nullptr || w->snapshots.depth == 0) return;
    // The font-table block to let go: with restore, the current settings' own block once
    // the tracked block comes back with the snapshot; without, the tracked block.
    DWORD release = kNoFontList;
    if (restore) {
        const DWORD tracked = w->trackedFontTable;
        if (tracked != kNoFontList && FontTableIn(ctx, w->snapshots.levels[0]) == tracked) {
            release = FontTableIn(ctx, ctx->settings);
            w->trackedFontTable = kNoFontList;
        }
        std::memcpy(ctx->settings, w->snapshots.levels[0], GetSettingsBufferSize());
        w->pendingUpdates = w->snapshots.updateCopies[0];
        w->settingsChanged = 0;
        if (ctx->catalogue != nullptr && ctx->catalogue->rows != nullptr)
            for (SHORT i = 0; i < ctx->catalogue->count; ++i) ctx->catalogue->rows[i].flags &= ~kWriteStateMask;
    } else {
        release = w->trackedFontTable;
        w->trackedFontTable = kNoFontList;
    }
    ShiftLevelsUp(w);
    --w->snapshots.depth;
    // A block the settings or a remaining level still name stays; they own it now.
    if (release != kNoFontList && !IsFontTableInUse(ctx, w, release)) FreeFontList(release);
    if (restore) DispatchContextEvent(ctx, kEventSnapshotRestored, nullptr);
}

FieldTableState* SaveFieldTableState(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return nullptr;
    auto* state = static_cast<FieldTableState*>(AllocZeroedBuffer(sizeof(FieldTableState)));
    if (state == nullptr) return nullptr;
    state->header = *ctx->catalogue;
    const SHORT count = ctx->catalogue->count;
    if (count <= 0 || ctx->catalogue->rows == nullptr) return state;
    state->rows = static_cast<FieldDescriptor*>(AllocZeroedBuffer(sizeof(FieldDescriptor) * count));
    if (state->rows != nullptr) std::memcpy(state->rows, ctx->catalogue->rows, sizeof(FieldDescriptor) * count);
    return state;
}

void RestoreFieldTableState(SettingsContext* ctx, FieldTableState* state) {
    if (state == nullptr) return;
    if (state->rows != nullptr) {
        FieldCatalogue* catalogue = ctx != nullptr ? ctx->catalogue : nullptr;
        if (catalogue != nullptr && catalogue->rows == state->header.rows && catalogue->count == state->header.count)
            std::memcpy(catalogue->rows, state->rows, sizeof(FieldDescriptor) * catalogue->count);
        GlobalFree(state->rows);
    }
    GlobalFree(state);
}

BOOL TestModelVariantFlag(const SettingsContext* ctx, DWORD mask) {
    const WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr && (w->modelVariant & mask) != 0 ? TRUE : FALSE;
}

BOOL IsPrnInfoFuncSupported(const SettingsContext* ctx, int n) {
    if (n < 0 || n > 31) return FALSE;
    return GetFieldValue(ctx, static_cast<WORD>(kId_wdmPrnInfoFuncSupport0 + n)) != 0 ? TRUE : FALSE;
}

WCHAR* GetDefaultFontFace(const SettingsContext* ctx, WCHAR* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return buffer;
    WCHAR path[MAX_PATH] = {};
    bool japanese = false;
    // The resource library the context has loaded; a context without one has no name.
    if (ctx != nullptr && ctx->resourceLibrary != nullptr) {
        // A cut path answers MAX_PATH and may lack its terminator: no name then.
        const DWORD length = GetModuleFileNameW(ctx->resourceLibrary, path, MAX_PATH);
        japanese = length > 0 && length < MAX_PATH && GetLanguageIdFromFileName(path) == kJapaneseLanguage;
    }
    const WCHAR* face = japanese ? kJapaneseFace : kDefaultFace;
    int n = 0;
    for (; n + 1 < capacity && face[n] != 0; ++n) buffer[n] = face[n];
    buffer[n] = 0;
    return buffer;
}
