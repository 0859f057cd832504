// The walk through the command groups of the model image and the handlers by node
// type: list choices, on/off texts, numbers and texts. Value handlers and the lines
// the library composes live in command_values.cpp.

#include "gr64/stream/command_templates.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_types.h"
#include "core/store/paths.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/stream/command_values.h"

namespace {

// A text longer than this fails the expansion: a block length must stay an int.
constexpr LONGLONG kTextLimit = INT_MAX / 2;

void AppendBytes(CommandOutput* out, const char* text, LONGLONG n, bool filter) {
    if (text == nullptr) return;
    if (n < 0) n = static_cast<LONGLONG>(std::strlen(text));
    if (out->buffer != nullptr) {
        for (LONGLONG i = 0; i < n && out->position + i < out->capacity; ++i) {
            char c = text[i];
            if (filter && static_cast<unsigned char>(c) < 0x20) c = ' ';
            out->buffer[out->position + i] = c;
        }
    }
    out->position += n;
}

// The node's command texts (prefix, suffix), either may be null.
void CommandTexts(const SettingCommand* s, const char** prefix, const char** suffix) {
    const ModelImage* image = s->ctx->modelImage;
    auto strings = ImageRecord<ItemCommandStrings>(image, PlainOffset(s->node.commands));
    *prefix = ImageText(image, strings.first);
    *suffix = ImageText(image, strings.second);
}

int ExpandCommandList(CommandOutput* out, SettingsContext* ctx, ModelOffset list, int depth);

// Expands the first list when the group has no condition or it holds, else the second.
int ExpandGroupBranch(CommandOutput* out, SettingsContext* ctx, ModelOffset group, int depth) {
    if (depth > kCommandGroupDepthLimit) return -1;
    CommandGroup g;
    if (!ReadImageRecord(ctx->modelImage, group, &g)) return -1;
    const bool first = g.condition == 0 || EvaluateCondition(g.condition, ctx) != 0;
    const ModelOffset list = PlainOffset(first ? g.thenList : g.elseList);
    return list == 0 ? 0 : ExpandCommandList(out, ctx, list, depth + 1);
}

// Writes the option of a list setting whose id is the value; whether it had a text.
bool EmitListChoice(CommandOutput* out, const SettingCommand* s) {
    const char* text = nullptr;
    if (FindNodeOption(s, static_cast<DWORD>(s->value), &text) == 0 || text == nullptr) return false;
    EmitCommand(out, s, text, false);
    return true;
}

// Writes the on text for a non-zero value, the off text for zero.
void EmitOnOff(CommandOutput* out, const SettingCommand* s) {
    auto data = ImageRecord<BooleanItemValue>(s->ctx->modelImage, PlainOffset(s->node.data));
    const char* text = ImageText(s->ctx->modelImage, s->value != 0 ? data.trueCommand : data.falseCommand);
    if (text != nullptr) EmitCommand(out, s, text, false);
}

// Writes value x multiplier / divisor in decimal. Signed arithmetic: a negative value
// stays negative.
void EmitNumber(CommandOutput* out, const SettingCommand* s) {
    NumericItemValue data;
    if (!ReadImageRecord(s->ctx->modelImage, PlainOffset(s->node.data), &data)) return;
    const auto multiplier = static_cast<WORD>(data.parameter[4]);
    const auto divisor = static_cast<WORD>(data.parameter[5]);
    if (divisor == 0) return;
    const LONGLONG n = static_cast<LONGLONG>(static_cast<LONG>(s->value)) * multiplier / divisor;
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<LONG>(n)));
    EmitCommand(out, s, text, false);
}

// Writes a text setting: a missing text fails the expansion. The text is read at most
// to its field's size, since an 8-bit text may fill its field without a terminator.
int EmitText(CommandOutput* out, const SettingCommand* s) {
    const BYTE* value = GetFieldAddress(s->ctx, s->field);
    if (value == nullptr) return -1;
    const UINT size = GetPackedSize(s->field->packed);
    const ValueClass kind = GetValueTypeRow(GetPackedType(s->field->packed))->valueClass;
    if (kind == kValueWideText || kind == kValueIniWide) {
        std::vector<WCHAR> wide(size / 2 + 1, 0);
        std::memcpy(wide.data(), value, size / 2 * sizeof(WCHAR));
        std::vector<char> ansi(2 * wide.size() + 2, 0);
        WideToAnsi(ansi.data(), wide.data(), static_cast<int>(ansi.size()) - 1);
        EmitCommand(out, s, ansi.data(), true);
        return 0;
    }
    const size_t n = strnlen(reinterpret_cast<const char*>(value), size);
    if (n == 0) return 0;
    std::vector<char> ansi(reinterpret_cast<const char*>(value), reinterpret_cast<const char*>(value) + n);
    ansi.push_back(0);
    EmitCommand(out, s, ansi.data(), true);
    return 0;
}

// Expands a setting's command: its value handler, else its node type.
int ExpandSettingCommand(CommandOutput* out, SettingsContext* ctx, const CommandGroupTypeEntry& entry) {
    SettingCommand s{};
    s.ctx = ctx;
    s.field = FindFieldBySymbolKey(ctx, entry.symbolKey);
    const auto key = static_cast<SHORT>(entry.symbolKey);
    s.item = out->items != nullptr ? out->items->Find(ctx, key, entry.number) : FindItemNodeByKeyPair(ctx, key, entry.number);
    if (s.field == nullptr || s.item == 0 || !ReadItemNode(ctx, s.item, &s.node)) return -1;
    const UINT type = GetPackedType(s.field->packed);
    s.value = IsNumericValueType(type) ? GetFieldOptionValue(ctx, s.field) : ReadFieldValue(ctx, s.field);
    if (s.field->valueKind != 0) {
        const int handled = RunValueHandler(out, &s);
        if (handled != 0) return handled < 0 ? -1 : 0;
    }
    if (s.node.uiType & kUiTypeUnknown) return 0;
    switch (s.node.uiType & ~kUiIdentity) {
        case kUiPickOne:
        case kUiPickPage:
        case kUiPickSlot: EmitListChoice(out, &s); break;
        case kUiFontTbl:
            if (EmitListChoice(out, &s)) WriteFontSubstitutionLine(out, ctx);
            break;
        case kUiBoolean: EmitOnOff(out, &s); break;
        case kUiNumeric: EmitNumber(out, &s); break;
        case kUiString: return EmitText(out, &s);
        default: break;
    }
    return 0;
}

// Expands the entries of a list in order; the first failure stops it.
int ExpandCommandList(CommandOutput* out, SettingsContext* ctx, ModelOffset list, int depth) {
    const ModelImage* image = ctx->modelImage;
    int result = 0;
    // Each entry lies past the header; a chain that loops is cut by a bound on entries.
    for (DWORD offset = list, steps = 0; offset != 0; ++steps) {
        CommandEntryHead head;
        if (steps > image->header.totalSize / sizeof(CommandEntryHead) || !ReadImageRecord(image, offset, &head))
            return -1;
        switch (head.kind) {
            case kCommandGroupType:
                result = ExpandSettingCommand(out, ctx, ImageRecord<CommandGroupTypeEntry>(image, offset));
                break;
            case kCommandStringType: {
                auto entry = ImageRecord<CommandStringTypeEntry>(image, offset);
                const char* text = ImageText(image, entry.text);
                const ULONGLONG room = image->header.totalSize - PlainOffset(entry.text);
                if (entry.length > 1 && text != nullptr && entry.length <= room)
                    AppendLiteral(out, text, static_cast<LONGLONG>(entry.length - 1));
                result = 0;
                break;
            }
            case kCommandNested:
                result = ExpandGroupBranch(out, ctx, PlainOffset(ImageRecord<CommandNestedEntry>(image, offset).group),
                                           depth + 1);
                break;
            case kCommandFontType: result = WriteDeviceFontIdLine(out, ctx); break;
            default: return -1;
        }
        if (result < 0 || out->position > kTextLimit) return -1;
        offset = PlainOffset(head.next);
    }
    return result;
}

// Expands the group of one insertion point.
int ExpandInsertionPoint(SettingsContext* ctx, int slot, int capacity, char* buffer, int* length) {
    if (length != nullptr) *length = 0;
    // Without a model description there are no command groups: an empty text.
    ModelRef ref = 0;
    if (ctx != nullptr && ctx->modelImage != nullptr)
        std::memcpy(&ref, &ctx->modelImage->header.commandGroups[slot], sizeof ref);
    if (PlainOffset(ref) == 0) {
        if (buffer != nullptr && capacity > 0) buffer[0] = 0;
        return 0;
    }
    return ExpandCommandGroup(ctx, PlainOffset(ref), capacity, buffer, length);
}

}  // namespace

void AppendLiteral(CommandOutput* out, const char* text, LONGLONG n) {
    AppendBytes(out, text, n, false);
}

void AppendValue(CommandOutput* out, const char* text, LONGLONG n) {
    AppendBytes(out, text, n, true);
}

void AppendWideValue(CommandOutput* out, const WCHAR* text, int maxBytes) {
    if (text == nullptr || maxBytes <= 0) return;
    std::vector<char> ansi(maxBytes + 1, 0);
    WideToAnsi(ansi.data(), text, maxBytes);
    AppendValue(out, ansi.data(), static_cast<LONGLONG>(strnlen(ansi.data(), maxBytes)));
}

void CopyWideAsQuotedAnsi(CommandOutput* out, const WCHAR* text, int maxBytes) {
    std::vector<char> ansi(maxBytes + 1, 0);
    if (text != nullptr) WideToAnsi(ansi.data(), text, maxBytes);
    for (char& c : ansi)
        if (c == '"') c = '\'';
    AppendLiteral(out, "\"");
    AppendValue(out, ansi.data(), static_cast<LONGLONG>(strnlen(ansi.data(), maxBytes)));
    AppendLiteral(out, "\"");
}

void EmitCommand(CommandOutput* out, const SettingCommand* s, const char* value, bool outside) {
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    CommandTexts(s, &prefix, &suffix);
    AppendLiteral(out, prefix);
    AppendBytes(out, value, -1, outside);
    AppendLiteral(out, suffix);
}

ModelOffset FindNodeOption(const SettingCommand* s, DWORD option, const char** text) {
    *text = nullptr;
    const ModelImage* image = s->ctx->modelImage;
    const int layout = ItemDataLayout(s->node.uiType);
    if (layout != kItemDataOptions && layout != kItemDataPaperOptions && layout != kItemDataSlotOptions &&
        layout != kItemDataFontOptions)
        return 0;
    DWORD offset = PlainOffset(s->node.data);
    for (DWORD steps = 0; offset != 0 && steps <= image->header.totalSize / sizeof(OptionEntry); ++steps) {
        OptionEntry entry;
        if (!ReadImageRecord(image, offset, &entry)) return 0;
        if (static_cast<WORD>(entry.optionId) == static_cast<WORD>(option)) {
            *text = ImageText(image, entry.command);
            return offset;
        }
        offset = PlainOffset(entry.next);
    }
    return 0;
}

int ExpandCommandGroup(SettingsContext* ctx, ModelOffset group, int capacity, char* buffer, int* length) {
    const bool sizePass = capacity <= 0 || buffer == nullptr;
    // The colour-matching commands each name a file in the driver folder; the driver
    // stays as it is over one group.
    const DriverFolderScope driverFolder(ctx != nullptr ? ctx->printer : nullptr);
    ItemKeyPairIndex items;
    CommandOutput out{sizePass ? nullptr : buffer, sizePass ? 0 : capacity, 0, &items};
    const int result = ExpandGroupBranch(&out, ctx, group, 0);
    const LONGLONG written = sizePass ? out.position : (out.position < capacity ? out.position : capacity);
    if (!sizePass) buffer[written] = 0;
    if (length != nullptr) *length = result < 0 ? 0 : static_cast<int>(written);
    if (result < 0) return -1;
    if (sizePass) return written > 0 ? 1 : 0;
    return 0;
}

int ExpandJobStartCommands(SettingsContext* ctx, int capacity, char* buffer, int* length) {
    return ExpandInsertionPoint(ctx, kCommandJobStart, capacity, buffer, length);
}

int ExpandPageStartCommands(SettingsContext* ctx, int capacity, char* buffer, int* length) {
    return ExpandInsertionPoint(ctx, kCommandPageStart, capacity, buffer, length);
}

int ExpandPageEndCommands(SettingsContext* ctx, int capacity, char* buffer, int* length) {
    return ExpandInsertionPoint(ctx, kCommandPageEnd, capacity, buffer, length);
}
