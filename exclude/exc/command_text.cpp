// The command base as text: the handle's items written back as command lines, the
// forced-feed line that follows the finishing edge, the change list (the lines whose
// value is not what the caller said) and the merge of the effective values into the
// caller's base.

#include "exclude/exc/command_text.h"

#include <cstring>

#include "core/model/finisher_rules.h"
#include "core/model/model_image_access.h"
#include "core/options/option_convert.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/command_grammar.h"
#include "exclude/exc/command_items.h"
#include "exclude/exc/text_buffer.h"
#include "platform/heap.h"

namespace {

constexpr const char* kLineStart = "@PJL SET ";
constexpr const char* kEquals = " = ";
constexpr const char* kLineEnd = " \r\n";
constexpr const char* kForceFeedKeyword = "FORCEFEED";
// Room for a value text a formatter writes (a quoted setting text included).
constexpr DWORD kValueTextBytes = 1024;

// Drops what was appended since `length`.
void TakeBack(TextBuffer* buffer, LONG length) {
    buffer->length = length;
    if (buffer->data != nullptr) buffer->data[length] = 0;
}

OptionHandleItems HandleItems(const ExcHandle* handle) { return {handle->itemSet, handle->itemValues}; }

// The model line of a row read from its item node: prefix, value text, suffix. -1 when
// memory runs out; nothing is written without a node.
int AppendModelLine(TextBuffer* buffer, ExcHandle* handle, const OptionKeyword* row, DWORD value) {
    SettingsContext* ctx = handle->ctx;
    const ModelOffset node = FindKeywordItemNode(ctx, row->settingId, row->secondKey);
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    if (node == 0 || !ReadItemCommandTexts(ctx, node, &prefix, &suffix)) return 0;
    char text[kValueTextBytes] = {};
    FormatNodeValue(ctx, row->settingId, row->secondKey, row->valueKind, value, sizeof text, text);
    if (AppendText(buffer, prefix != nullptr ? prefix : "") != 0 || AppendText(buffer, text) != 0 ||
        AppendText(buffer, suffix != nullptr ? suffix : "") != 0)
        return -1;
    return 0;
}

// A list or on/off row: "@PJL SET keyword = value \r\n", taken back whole when the
// keyword or the value has no text. The rows carry no further command lines.
int FormatListLine(TextBuffer* buffer, ExcHandle* handle, const OptionKeyword* row, DWORD value) {
    if ((row->flags & kKeywordFromModelItem) != 0) return AppendModelLine(buffer, handle, row, value);
    const OptionHandleItems items = HandleItems(handle);
    char keyword[kValueTextBytes] = {};
    if (row->keyword != nullptr) {
        std::strncpy(keyword, row->keyword, sizeof keyword - 1);
    } else if (FormatTableListValue(&items, row, value, sizeof keyword, keyword, 1) == 0) {
        return 0;
    }
    char text[kValueTextBytes] = {};
    if (keyword[0] == 0 || FormatTableListValue(&items, row, value, sizeof text, text, 0) == 0 || text[0] == 0) return 0;
    const LONG start = buffer->length;
    if (AppendCommandLine(buffer, keyword, text) != 0) {
        TakeBack(buffer, start);
        return -1;
    }
    return 0;
}

// A numeric or text row, taken back when the value gives no text.
int FormatValueLine(TextBuffer* buffer, ExcHandle* handle, const OptionKeyword* row, DWORD value) {
    if ((row->flags & kKeywordFromModelItem) != 0) return AppendModelLine(buffer, handle, row, value);
    const OptionHandleItems items = HandleItems(handle);
    char text[kValueTextBytes] = {};
    if (row->keyword == nullptr || FormatTableValue(&items, row, value, sizeof text, text, 0) == 0) return 0;
    const LONG start = buffer->length;
    if (AppendCommandLine(buffer, row->keyword, text) != 0) {
        TakeBack(buffer, start);
        return -1;
    }
    return 0;
}

// The value `line` gives `keyword` when its first line names it; null otherwise.
const char* UpdateValueFor(const char* line, const char* keyword, char* value) {
    if (line == nullptr) return nullptr;
    char lineKeyword[kCommandTokenMax + 1];
    if (ParseCommandLine(line, lineKeyword, value) <= 0 || std::strcmp(lineKeyword, keyword) != 0) return nullptr;
    return value;
}

// Replaces a text of the handle by the buffer's content with its NUL; an empty buffer
// leaves none. -1 when the copy cannot be had (the old text stays).
int ReplaceHandleText(char** text, LONG* length, const TextBuffer* buffer) {
    if (buffer->length == 0) {
        if (*text != nullptr) GlobalFree(*text);
        *text = nullptr;
        *length = 0;
        return 0;
    }
    auto* copy = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(buffer->length) + 1));
    if (copy == nullptr) return -1;
    std::memcpy(copy, buffer->data, static_cast<size_t>(buffer->length));
    if (*text != nullptr) GlobalFree(*text);
    *text = copy;
    *length = buffer->length + 1;
    return 0;
}

}  // namespace

int AppendCommandLine(TextBuffer* buffer, const char* keyword, const char* value) {
    if (AppendText(buffer, kLineStart) != 0 || AppendText(buffer, keyword) != 0 || AppendText(buffer, kEquals) != 0 ||
        AppendText(buffer, value) != 0 || AppendText(buffer, kLineEnd) != 0)
        return -1;
    return 0;
}

bool ReadItemCommandTexts(const SettingsContext* ctx, ModelOffset node, const char** prefix, const char** suffix) {
    ItemNode item;
    if (!ReadItemNode(ctx, node, &item)) return false;
    const auto strings = ImageRecord<ItemCommandStrings>(ctx->modelImage, PlainOffset(item.commands));
    *prefix = ImageText(ctx->modelImage, strings.first);
    *suffix = ImageText(ctx->modelImage, strings.second);
    return true;
}

int ForceFeedIndex(const ExcHandle* handle) {
    const DWORD edge = GetFinisherEdgeKind(handle->ctx);
    return edge == 1 ? 0 : edge == 2 ? 1 : 2;
}

int FormatHandleItems(TextBuffer* buffer, ExcHandle* handle) {
    SettingsContext* ctx = handle->ctx;
    const OptionKeywordTable* table = GetOptionKeywordTable(ctx);
    bool written[kOptionKeywordCount] = {};
    for (DWORD item = 1; item <= static_cast<DWORD>(kCommandItemCount); ++item) {
        if (handle->itemSet[item] == 0) continue;
        const OptionKeyword* row = FindOptionKeywordById(ctx, item, kInterfaceCommand);
        DWORD value = handle->itemValues[item];
        if (row == nullptr) {
            // An item written through another item's row (sorting as the collate line).
            const auto mapped = static_cast<DWORD>(MapOptionKey(static_cast<LONG>(item)));
            if (mapped == 0) continue;
            row = FindOptionKeywordById(ctx, mapped, kInterfaceCommand);
            if (row == nullptr) continue;
            value = IsHandleItemHeld(handle, mapped) ? handle->itemValues[mapped]
                                                     : static_cast<DWORD>(GetFieldValue(ctx, static_cast<WORD>(mapped)));
        }
        const auto index = static_cast<size_t>(row - table->rows);
        if (index < kOptionKeywordCount) {
            if (written[index]) continue;
            written[index] = true;
        }
        const bool listed = (row->valueKind & (kValueKindList | kValueKindBoolean)) != 0;
        if ((listed ? FormatListLine(buffer, handle, row, value) : FormatValueLine(buffer, handle, row, value)) != 0)
            return -1;
    }
    return 0;
}

int ApplyForceFeedLine(TextBuffer* buffer, ExcHandle* handle, const char* updateLine, int append) {
    if (!IsHandleItemHeld(handle, kId_qdmFuncSelectPunch) && !IsHandleItemHeld(handle, kId_qdmFuncSelectStaple))
        return 1;
    char baseValue[kCommandTokenMax + 1];
    if (handle->baseText == nullptr || FindCommandValue(handle->baseText, kForceFeedKeyword, baseValue) == 0) return 1;
    char updateValue[kCommandTokenMax + 1];
    if (UpdateValueFor(updateLine, kForceFeedKeyword, updateValue) != nullptr) {
        // The feed follows the finishing and cannot be chosen: the base's value stays
        // and is reported, once.
        char held[kCommandTokenMax + 1];
        const bool listed = buffer->data != nullptr && FindCommandValue(buffer->data, kForceFeedKeyword, held) != 0 &&
                            std::strcmp(held, baseValue) == 0;
        if (std::strcmp(updateValue, baseValue) != 0 && !listed)
            AppendCommandLine(buffer, kForceFeedKeyword, baseValue);
        return 0;
    }
    const char* text = kForceFeedTexts[ForceFeedIndex(handle)];
    if (append != 0) AppendCommandLine(buffer, kForceFeedKeyword, text);
    return 1;
}

int DiffCommandText(TextBuffer* buffer, const char* base, const char* newText, const char* updateLine) {
    char keyword[kCommandTokenMax + 1], value[kCommandTokenMax + 1];
    char baseValue[kCommandTokenMax + 1], updateValue[kCommandTokenMax + 1];
    for (const char* p = newText; p != nullptr;) {
        const int length = ParseCommandLine(p, keyword, value);
        if (length <= 0) break;
        p += length;
        // A keyword the base does not give a value is never reported.
        if (base == nullptr || FindCommandValue(base, keyword, baseValue) == 0 || baseValue[0] == 0) continue;
        const char* asked = UpdateValueFor(updateLine, keyword, updateValue);
        const bool differs = std::strcmp(value, baseValue) != 0;
        const bool report = differs ? !(asked != nullptr && std::strcmp(asked, value) == 0)
                                    : asked != nullptr && std::strcmp(asked, value) != 0;
        if (report && AppendCommandLine(buffer, keyword, value) != 0) return -1;
    }
    return 0;
}

int MergeCommandText(TextBuffer* buffer, ExcHandle* handle, const char* base, const char* newText,
                     const char* updateLine) {
    char keyword[kCommandTokenMax + 1], value[kCommandTokenMax + 1];
    char merged[kCommandTokenMax + 1], updateValue[kCommandTokenMax + 1];
    for (const char* p = base; p != nullptr;) {
        const int length = ParseCommandLine(p, keyword, value);
        if (length <= 0) break;
        p += length;
        const char* text = nullptr;
        if (newText != nullptr && FindCommandValue(newText, keyword, merged) != 0) {
            text = merged;
        } else if (updateLine != nullptr && FindOptionKeyword(handle->ctx, keyword, kInterfaceCommand) != nullptr) {
            text = UpdateValueFor(updateLine, keyword, updateValue);
            if (text == nullptr) text = value;
        }
        if (text != nullptr && AppendCommandLine(buffer, keyword, text) != 0) return -1;
    }
    return 0;
}

int BuildChangeList(ExcHandle* handle, const char* updateLine, int lineKind) {
    SettingsContext* ctx = handle->ctx;
    if (lineKind != kLinePunchHole) {
        RecomputeDerivedSettings(ctx);
        if (lineKind == kLinePunch && IsHandleItemHeld(handle, kPunchHoleItem)) {
            // A punch value of another hole kind than the handle's goes back to the
            // handle's kind, with punching off.
            const auto punch = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmPunchType));
            if (HoleKindOfPunch(handle, punch) != handle->itemValues[kPunchHoleItem]) {
                SetFieldValue(ctx, kId_qdmPunchType, CombinePunchValue(handle, punch));
                SetFieldValue(ctx, kId_qdmFuncSelectPunch, 0);
            }
        }
        RefreshHandleItems(handle, 1);
    }
    TextBuffer newText{}, changes{}, merged{};
    int answer = -1;
    if (InitTextBuffer(&newText) == 0 && InitTextBuffer(&changes) == 0 && FormatHandleItems(&newText, handle) == 0) {
        ApplyForceFeedLine(&newText, handle, updateLine, 1);
        int forceFeed = 1;
        if (DiffCommandText(&changes, handle->baseText, newText.data, updateLine) == 0) {
            forceFeed = ApplyForceFeedLine(&changes, handle, updateLine, 0);
            if (changes.length > 0)
                answer = ReplaceHandleText(&handle->changeList, &handle->changeLength, &changes) == 0 ? 1 : -1;
            else
                answer = 0;
        }
        // A forced-feed update changes nothing: the base stays as it was.
        if (answer != -1 && forceFeed != 0) {
            if (InitTextBuffer(&merged) != 0 ||
                MergeCommandText(&merged, handle, handle->baseText, newText.data, updateLine) != 0 ||
                ReplaceHandleText(&handle->baseText, &handle->baseLength, &merged) != 0)
                answer = -1;
        }
    }
    FreeTextBuffer(&newText);
    FreeTextBuffer(&changes);
    FreeTextBuffer(&merged);
    return answer;
}
