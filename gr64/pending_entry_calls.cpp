// Settings-intake lookups of the graphics library's entry that the command templates
// call, kept here until the library entry provides them.

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/settings_context.h"
#include "gr64/stream/command_templates.h"
#include "platform/winddi.h"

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

// UTF-16 text into the bytes the output side reads: units up to 0x80 as they stand,
// others as the system ANSI code page gives them.
DWORD ConvertToBytes(BYTE* output, LPCWSTR text, DWORD textBytes, DWORD /*mode*/) {
    if (output == nullptr || text == nullptr) return 0;
    DWORD written = 0;
    for (DWORD i = 0; i < textBytes / sizeof(WCHAR); ++i) {
        if (text[i] <= 0x80) {
            output[written++] = static_cast<BYTE>(text[i]);
            continue;
        }
        ULONG converted = 0;
        EngUnicodeToMultiByteN(reinterpret_cast<LPSTR>(output + written), 2, &converted,
                               &text[i], sizeof(WCHAR));
        written += converted;
    }
    return written;
}
