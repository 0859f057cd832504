// The rows of the preset list as the dialogs show them: each row's path, name and
// comment keys in the user settings INI, the texts of a list control's row, a name
// met twice, and the moves and deletions of rows.

#include "ui64/features/preset_rows.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "ui64/features/list_save_targets.h"
#include "ui64/features/preset_slots.h"

namespace {

// The three keys of a row: path, name, comment.
constexpr int kKeyKinds[] = {0, 1, 2};

}  // namespace

namespace qvexui {

void ReadPresetRowKey(SettingsContext* ctx, int row, int kind, WCHAR* text) {
    WCHAR key[kUserListKeyLength];
    ReadIniString(GetPrinterListSection(ctx), FormatPresetKey(key, row, kind), u"", text, kPresetTextLength,
                  GetUserIniPath(ctx));
}

void WritePresetRowKey(SettingsContext* ctx, int row, int kind, const WCHAR* text) {
    WCHAR key[kUserListKeyLength];
    WriteIniString(GetPrinterListSection(ctx), FormatPresetKey(key, row, kind), text, GetUserIniPath(ctx));
}

int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    if (ctx == nullptr || (which != 1 && which != 2)) return 0;
    // A row's text is its preset's key; a list drawn without texts names the preset
    // by its option (119 + n) or its number.
    WCHAR key[kUserListKeyLength + 8] = {};
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length > 10 && length < kUserListKeyLength)
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(key));
    if (std::u16string_view(key).substr(0, 10) == kPresetKeyBase) {
        ReadListEntry(ctx, key, which == 1 ? kNameSuffix : kCommentSuffix, buffer, kPresetTextLength);
        return buffer[0] != 0 ? 1 : 0;
    }
    LRESULT index = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (index >= static_cast<LRESULT>(kFirstPresetOption)) index -= kFirstPresetOption;
    if (index < 0 || index >= kPresetSlots) return 0;
    ReadPresetRowKey(ctx, static_cast<int>(index), which, buffer);
    return buffer[0] != 0 ? 1 : 0;
}

int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint) {
    if (ctx == nullptr || name == nullptr) return -1;
    auto same = [&](int index) {
        WCHAR text[kPresetTextLength];
        ReadPresetRowKey(ctx, index, 1, text);
        return std::u16string_view(text) == std::u16string_view(name);
    };
    const int count = GetPresetCount(ctx);
    if (hint >= 0 && hint < count && same(hint)) return hint;
    for (int i = 0; i < count; ++i)
        if (same(i)) return i;
    return -1;
}

int FindDuplicatePresetName(SettingsContext* ctx, HWND, int row) {
    if (ctx == nullptr) return -1;
    const int count = GetPresetCount(ctx);
    const int from = row >= 0 ? row : 1;
    if (from >= count) return -1;
    // Every name is read once: looking each row's name up again from the top read the
    // file a number of times that grew with the square of the list.
    std::vector<std::u16string> names(static_cast<size_t>(count));
    WCHAR name[kPresetTextLength];
    for (int i = 0; i < count; ++i) {
        ReadPresetRowKey(ctx, i, 1, name);
        names[static_cast<size_t>(i)] = name;
    }
    for (int i = from; i < count; ++i) {
        const std::u16string& mine = names[static_cast<size_t>(i)];
        if (!mine.empty())
            for (int j = 0; j < i; ++j)
                if (names[static_cast<size_t>(j)] == mine) return i;
        if (row >= 0) break;
    }
    return -1;
}

int PostDuplicatePresetName(SettingsContext* ctx, HWND dialog, int row) {
    const int found = FindDuplicatePresetName(ctx, dialog, row);
    if (found >= 0 && dialog != nullptr) PostMessageW(dialog, kMsgDuplicatePresetName, static_cast<WPARAM>(found), 0);
    return found;
}

void SwapPresetEntries(SettingsContext* ctx, HWND, int a, int b) {
    WCHAR first[kPresetTextLength], second[kPresetTextLength];
    for (int kind : kKeyKinds) {
        ReadPresetRowKey(ctx, a, kind, first);
        ReadPresetRowKey(ctx, b, kind, second);
        WritePresetRowKey(ctx, a, kind, second);
        WritePresetRowKey(ctx, b, kind, first);
    }
    UpdatePresetCache(ctx, nullptr, 3);
}

void ClearPresetEntryTexts(SettingsContext* ctx, HWND, int row) {
    WritePresetRowKey(ctx, row, 1, u"");
    WritePresetRowKey(ctx, row, 2, u"");
}

void DeleteLastPresetEntry(SettingsContext* ctx, HWND list, int row) {
    WritePresetRowKey(ctx, row, 0, u"");
    ClearPresetEntryTexts(ctx, list, row);
    const int count = GetPresetCount(ctx);
    if (count > 0) WriteIniInt(GetUserIniPath(ctx), GetPrinterListSection(ctx), count - 1, kPresetCountKey);
    UpdatePresetCache(ctx, nullptr, 3);
}

}  // namespace qvexui
