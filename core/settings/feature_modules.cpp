// Feature-module lists of settings contexts.

#include "core/settings/feature_modules.h"

#include "core/settings/settings_context.h"
#include "platform/heap.h"

// Until the module table arrives a context gets no list, so events reach no module.
BOOL CreateContextModuleList(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return FALSE;
    ctx->working->chapterRows = nullptr;
    ctx->working->chapterRowsLoaded = 0;
    ctx->working->moduleList = nullptr;
    return TRUE;
}

void DestroyModuleList(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WorkingRecord* w = ctx->working;
    if (w->chapterRows != nullptr) {
        GlobalFree(w->chapterRows);
        w->chapterRows = nullptr;
    }
    for (void*& slot : w->presetCache) {
        if (slot != nullptr) GlobalFree(slot);
        slot = nullptr;
    }
}
