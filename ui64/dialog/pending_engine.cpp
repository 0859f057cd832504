// TEMPORARY: the preset list helpers of the preset dialogs, still to come with the
// preset module. Each definition does the least that keeps the engine correct and
// goes when its part is built.

#include <string_view>

#include "core/settings/companion_tables.h"
#include "core/store/preset_lists.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/features/preset_services.h"

namespace qvexui {

// --- Preset list helpers of the preset dialogs: the core's list, read as it is.
int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    const LRESULT index = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (index < 0 || index > 15) return 0;
    ReadPresetListText(ctx, static_cast<int>(index), which == 1 ? u"Name" : u"Comment", buffer, 1025);
    return buffer[0] != 0 ? 1 : 0;
}
int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint) {
    if (ctx == nullptr || name == nullptr) return -1;
    auto same = [&](int index) {
        WCHAR text[1025];
        ReadPresetListText(ctx, index, u"Name", text, 1025);
        return std::u16string_view(text) == std::u16string_view(name);
    };
    const int count = GetPresetCount(ctx);
    if (hint >= 0 && hint < count && same(hint)) return hint;
    for (int i = 0; i < count; ++i)
        if (same(i)) return i;
    return -1;
}
int PostDuplicatePresetName(SettingsContext* ctx, DialogPage* dialog, int) {
    const int count = GetPresetCount(ctx);
    for (int i = 1; i < count; ++i) {
        WCHAR name[1025];
        ReadPresetListText(ctx, i, u"Name", name, 1025);
        if (FindPresetIndexByName(ctx, name, -1) == i) continue;
        if (dialog != nullptr && dialog->window != nullptr) PostMessageW(dialog->window, 0x8004, static_cast<WPARAM>(i), 0);
        return i;
    }
    return -1;
}

}  // namespace qvexui
