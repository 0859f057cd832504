// The interface library's side of the resource strings: the common resource
// library, kept in the context beside the model's resource library, and the name
// the completion of loaded strings has here. The completion rules themselves are
// the core's (its MessageValueTable); the interface library's table of core
// variants has them run on the empty text when the resource library is missing.

#include "ui64/messages/resource_strings.h"

#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/modules.h"
#include "ui64/base/interface_paths.h"

HMODULE GetCommonResourceModule(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    // A failed load leaves no handle, so the next call tries again.
    if (ctx->secondModule == nullptr) {
        WCHAR path[MAX_PATH] = {};
        if (BuildCommonResourcePath(ctx, path, MAX_PATH)) ctx->secondModule = LoadLibraryW(path);
    }
    return ctx->secondModule;
}

void AppendStringSuffix(SettingsContext* ctx, UINT id, WCHAR* text, int capacity) {
    AppendMessageValues(ctx, id, text, capacity);
}
