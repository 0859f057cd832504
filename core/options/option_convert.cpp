// Option value conversions through the keyword table's value rows and through the
// model description's item nodes. Arithmetic on numbers is unsigned 32-bit, as the
// command texts have always been computed.

#include "core/options/option_convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_types.h"
#include "platform/codepage.h"

namespace {

// This code is compared with a field descriptor's valueKind, which is separate from the kValueKind
// codes that choose a conversion branch below.
constexpr ULONGLONG kConversionDots1200 = 2;  // lengths held in 1/1200 inch

// Answers the size needed including the terminator, even when nothing was copied, so a caller can
// ask with a null destination first. "A4" answers 3; with capacity 2 the buffer stays untouched
// and the answer is still 3. Empty text answers 0, which callers cannot tell from a failed
// conversion.
DWORD PutText(const std::string& text, DWORD capacity, char* destination) {
    if (text.empty()) return 0;
    const DWORD size = static_cast<DWORD>(text.size()) + 1;
    if (destination != nullptr && capacity >= size) std::memcpy(destination, text.c_str(), size);
    return size;
}

DWORD PutText(LPCSTR text, DWORD capacity, char* destination) {
    // A std::string must not be built from a null pointer, so a missing text becomes the answer 0
    // here.
    return text != nullptr ? PutText(std::string(text), capacity, destination) : 0;
}

// The item node's data record of type T, when the node has one of that layout.
template <typename T>
bool ReadNodeData(const SettingsContext* ctx, ModelOffset node, int layout, T* record) {
    ItemNode item;
    // The layout is checked before the data is read, because the same offset leads to differently
    // shaped records depending on the item's type.
    if (!ReadItemNode(ctx, node, &item) || ItemDataLayout(item.uiType) != layout) return false;
    return ReadImageRecord(ctx->modelImage, PlainOffset(item.data), record);
}

// The name of a list option: its command text in the model description.
LPCSTR OptionName(const SettingsContext* ctx, const OptionEntry& option) {
    return ImageText(ctx->modelImage, option.command);
}

// Parsing multiplies by den and divides by num, and formatting does the reverse. For lengths, the
// 1200 units per inch and the resolution join the fraction; otherwise resolution is 1 and is not
// used.
struct NumericFactor {
    DWORD num;
    DWORD den;
    bool dots;       // conversion code of lengths in 1/1200 inch
    DWORD resolution;
};

bool ReadNumericFactor(const SettingsContext* ctx, ModelOffset node, ULONGLONG item, NumericFactor* factor) {
    NumericItemValue numeric;
    if (!ReadNodeData(ctx, node, kItemDataNumeric, &numeric)) return false;
    factor->num = static_cast<DWORD>(static_cast<LONG>(numeric.parameter[4]));
    factor->den = static_cast<DWORD>(static_cast<LONG>(numeric.parameter[5]));
    FieldDescriptor* field = nullptr;
    // Only the descriptor is wanted here, not the value. It starts as null, so a setting for which
    // none is delivered counts as a plain number.
    GetFieldValue(ctx, static_cast<WORD>(item), &field);
    factor->dots = field != nullptr && field->valueKind == kConversionDots1200;
    // The resolution comes from the current settings, so the same length converts differently once
    // qdmDstResolutionW changes.
    factor->resolution = factor->dots ? static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW)) : 1;
    return true;
}

// The divisors of the two directions. A zero one comes from a damaged description
// (or a product that wraps to 0 in 32 bits); such a number converts to nothing
// rather than dividing by zero. Any other factor of 0 converts as usual, and the
// result of 0 then becomes 1.
DWORD ParseDivisor(const NumericFactor& f) { return f.dots ? f.num * f.resolution : f.num; }
DWORD FormatDivisor(const NumericFactor& f) { return f.dots ? f.den * 1200u : f.den; }

// The conflict test of a handle: an item the handle holds with another value.
bool Conflicts(const OptionHandleItems* handle, const ConditionTerm* terms) {
    // Without a handle, or with one lacking either array, nothing can conflict.
    if (handle == nullptr || handle->isSet == nullptr || handle->values == nullptr) return false;
    for (const ConditionTerm* term = terms; term != nullptr; term = term->next) {
        // The bound keeps a term's setting id from indexing past the handle's arrays. Items the
        // handle has not set never conflict: a term asking for value 9 fails only if that item is
        // set and holds something else.
        if (term->settingId < kOptionHandleItemCount && handle->isSet[term->settingId] != 0 &&
            handle->values[term->settingId] != term->value)
            return true;
    }
    return false;
}

}  // namespace

// Turns a command text into a setting value through the item node. The answer 0 stands for a real
// zero or false as well as for a missing node, null text, an unknown name or an unreadable record.
DWORD ParseNodeValue(SettingsContext* ctx, ULONGLONG item, ULONGLONG variant, ULONGLONG kind, LPCSTR text) {
    const ModelOffset node = FindKeywordItemNode(ctx, item, variant);
    if (node == 0 || text == nullptr) return 0;
    switch (kind) {
        case kValueKindList: {
            ItemNode itemNode;
            if (!ReadItemNode(ctx, node, &itemNode) || (itemNode.uiType & 3) == 0) return 0;
            // The first option whose command text matches exactly, including case, wins. An
            // unreadable entry ends the walk, since its link cannot be followed either.
            for (ModelOffset at = PlainOffset(itemNode.data); at != 0; at = NextPickListOption(ctx, node, at)) {
                OptionEntry option;
                if (!ReadImageRecord(ctx->modelImage, at, &option)) break;
                LPCSTR name = OptionName(ctx, option);
                if (name != nullptr && std::strcmp(name, text) == 0) return static_cast<DWORD>(option.optionId);
            }
            return 0;
        }
        case kValueKindBoolean: {
            BooleanItemValue boolean;
            if (!ReadNodeData(ctx, node, kItemDataBoolean, &boolean)) return 0;
            LPCSTR trueText = ImageText(ctx->modelImage, boolean.trueCommand);
            // Any text other than the true command gives 0, whether it is the false command or
            // something unknown.
            return trueText != nullptr && std::strcmp(trueText, text) == 0 ? 1 : 0;
        }
        case kValueKindNumber: {
            DWORD v = static_cast<DWORD>(std::atol(text));
            NumericFactor f;
            // Without a numeric record the number passes through unchanged, whereas
            // FormatItemNodeValue writes "0" in that case.
            if (v == 0 || !ReadNumericFactor(ctx, node, item, &f)) return v;
            const DWORD divisor = ParseDivisor(f);
            if (divisor == 0) return 0;
            // Multiplying first keeps the precision. With num 1, den 1 and resolution 600, "300"
            // becomes 300 * 1200 / 600 = 600. The product wraps once v * den exceeds 3579139.
            v = f.dots ? v * f.den * 1200u / divisor : v * f.den / divisor;
            // A nonzero number must not round down to zero: with num 10 and den 1, "3" gives 3 /
            // 10 = 0 and is raised to 1.
            return v == 0 ? 1 : v;
        }
        default: return 0;
    }
}

DWORD FormatNodeValue(SettingsContext* ctx, ULONGLONG item, ULONGLONG variant, ULONGLONG kind, ULONGLONG value,
                      DWORD capacity, char* destination) {
    return FormatItemNodeValue(ctx, FindKeywordItemNode(ctx, item, variant), item, kind, value, capacity, destination);
}

// The reverse of ParseNodeValue for a node already found, with quoted text as an additional kind.
// The answer is PutText's size, or 0 when there is nothing to write.
DWORD FormatItemNodeValue(SettingsContext* ctx, ModelOffset node, ULONGLONG item, ULONGLONG kind, ULONGLONG value,
                          DWORD capacity, char* destination) {
    if (node == 0) return 0;
    switch (kind) {
        case kValueKindList: {
            // Only the low 16 bits select the option, so 0x10009 looks up option 9.
            const ModelOffset option = FindItemOption(ctx, node, static_cast<DWORD>(value & 0xFFFF));
            OptionEntry entry;
            if (option == 0 || !ReadImageRecord(ctx->modelImage, option, &entry)) return 0;
            return PutText(OptionName(ctx, entry), capacity, destination);
        }
        case kValueKindBoolean: {
            BooleanItemValue boolean;
            if (!ReadNodeData(ctx, node, kItemDataBoolean, &boolean)) return 0;
            return PutText(ImageText(ctx->modelImage, value != 0 ? boolean.trueCommand : boolean.falseCommand),
                           capacity, destination);
        }
        case kValueKindNumber: {
            DWORD v = static_cast<DWORD>(value);
            NumericFactor f;
            if (v != 0 && ReadNumericFactor(ctx, node, item, &f)) {
                const DWORD divisor = FormatDivisor(f);
                if (divisor == 0) return 0;
                // Undoes the parse: with num 1, den 1 and resolution 600, 600 becomes 600 * 600 /
                // 1200 = 300. This product also wraps at 32 bits.
                v = f.dots ? v * f.num * f.resolution / divisor : v * f.num / divisor;
                if (v == 0) v = 1;
            } else if (v != 0) {
                v = 0;  // without a numeric record the text is "0"
            }
            return PutText(std::to_string(v), capacity, destination);
        }
        case kValueKindText: {
            FieldDescriptor* field = nullptr;
            // For text the `value` argument is ignored; the setting's own value is the address of
            // its characters.
            const ULONGLONG address = GetFieldValue(ctx, static_cast<WORD>(item), &field);
            if (field == nullptr || address == 0) return 0;
            const UINT type = GetPackedType(field->packed);
            // The size is in bytes, hence size / 2 wide characters below. It bounds both scans, so
            // a field filled to its end needs no terminator.
            const UINT size = GetPackedSize(field->packed);
            std::string text;
            if (type == kTypeWideText || type == kTypeIniWide13) {
                const auto* wide = reinterpret_cast<const WCHAR*>(address);
                int length = 0;
                while (static_cast<UINT>(length) < size / 2 && wide[length] != 0) ++length;
                if (length > 0) {
                    // The first call measures and the second converts. Passing an explicit length
                    // leaves the terminator out of the count, so the string gets no stray zero
                    // before the closing quote.
                    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
                    text.resize(bytes > 0 ? bytes : 0);
                    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, text.data(), bytes, nullptr, nullptr);
                }
            } else {
                const auto* bytes = reinterpret_cast<const char*>(address);
                text.assign(bytes, strnlen(bytes, size));
            }
            // Tested before quoting, so an empty field answers 0 instead of yielding a bare pair
            // of quotes.
            if (text.empty()) return 0;
            return PutText("\"" + text + "\"", capacity, destination);
        }
        default: return 0;
    }
}

LONG ParseTableValue(const OptionKeyword* row, LPCSTR text) {
    if (row == nullptr || text == nullptr) return 0;
    if (row->valueKind == kValueKindNumber) {
        // The range is consulted only when the row's flag says so; otherwise the number is taken
        // as it stands.
        const NumericRange* range = (row->flags & kKeywordFromValueList) != 0 ? row->values.range : nullptr;
        const DWORD v = static_cast<DWORD>(std::atol(text));
        if (range == nullptr) return static_cast<LONG>(v);
        // Unlike the node conversion, a small result may become 0: with num 100 and den 1, "50"
        // gives 0.
        return range->num != 0 ? static_cast<LONG>(v * range->den / range->num) : 0;
    }
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    for (int i = 0; i < count; ++i) {
        if (values[i].keyword != nullptr && std::strcmp(values[i].keyword, text) == 0)
            return static_cast<LONG>(values[i].value);
    }
    return 0;
}

DWORD FormatTableValue(const OptionHandleItems* handle, const OptionKeyword* row, ULONGLONG value, DWORD capacity,
                       char* destination, int wantKeyword) {
    if (row == nullptr) return 0;
    if (row->valueKind != kValueKindNumber)
        return FormatTableListValue(handle, row, value, capacity, destination, wantKeyword);
    // List rows make this same test inside FormatTableListValue, so it is needed here only for
    // numbers.
    if (Conflicts(handle, row->dependencies)) return 0;
    const NumericRange* range = (row->flags & kKeywordFromValueList) != 0 ? row->values.range : nullptr;
    DWORD v = static_cast<DWORD>(value);
    // Zero skips the scaling and is written as "0" even when den is 0.
    if (range != nullptr && v != 0) {
        if (range->den == 0) return 0;
        v = v * range->num / range->den;
    }
    return PutText(std::to_string(v), capacity, destination);
}

DWORD FormatTableListValue(const OptionHandleItems* handle, const OptionKeyword* row, ULONGLONG value,
                           DWORD capacity, char* destination, int wantKeyword) {
    if (row == nullptr || Conflicts(handle, row->dependencies)) return 0;
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    for (int i = 0; i < count; ++i) {
        // A row flagged kValueNoWrite matches whatever the value is, so it can win over an exact
        // match that comes after it. Row order therefore matters.
        const bool matches = static_cast<DWORD>(values[i].value) == static_cast<DWORD>(value) ||
                             (values[i].flags & kValueNoWrite) != 0;
        // A conflicting row is passed over, not treated as failure, so several rows may share a
        // value and be told apart by their assignments.
        if (!matches || Conflicts(handle, values[i].assignments)) continue;
        // The first fitting row decides: if its chosen text is null or empty the answer is 0, and
        // later rows are not tried.
        return PutText(wantKeyword ? values[i].optionKeyword : values[i].keyword, capacity, destination);
    }
    return 0;
}
