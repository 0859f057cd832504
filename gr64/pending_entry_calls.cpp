// Settings-intake lookups of the graphics library's entry that the command templates
// call, kept here until the library entry provides them.

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/settings_context.h"
#include "gr64/stream/command_templates.h"

ModelOffset FindItemNodeByKeyPair(const SettingsContext* ctx, SHORT key, SHORT secondKey) {
    if (ctx == nullptr || ctx->modelImage == nullptr) return 0;
    const ModelImage* image = ctx->modelImage;
    ModelRef first;
    std::memcpy(&first, &image->header.firstItem, sizeof first);
    DWORD offset = PlainOffset(first);
    for (DWORD steps = 0; offset != 0 && steps <= image->header.totalSize / sizeof(ItemNode); ++steps) {
        ItemNode node;
        if (!ReadImageRecord(image, offset, &node)) return 0;
        if (static_cast<WORD>(node.symbolKey) == static_cast<WORD>(key) &&
            ((node.uiType & kUiIdentity) || static_cast<WORD>(node.sharingKey) == static_cast<WORD>(secondKey)))
            return offset;
        offset = PlainOffset(node.next);
    }
    return 0;
}
