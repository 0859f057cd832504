// The four list builders of the capability answers: the values a setting accepts
// (with the output-tray rule), their names matched through the model's codes, the
// enabled values, and their names through the setting's value map.

#include "exclude/drv/caps/caps_builders.h"


#include <cstring>

#include "core/model/node_queries.h"
#include "core/options/option_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/store/message_texts.h"
#include "exclude/drv/support/caps_support.h"
#include "platform/heap.h"

const OptionKeyText kOptionKeyTextTable[kOptionKeyTextCount + 1] = {
#define OPTION_KEY_TEXT(key, message) {key, message},
#include "exclude/drv/caps/option_key_texts.inc"
#undef OPTION_KEY_TEXT
    {0, 0},
};

namespace {

// The message that names a value the model gives no name.
constexpr UINT kUnknownValueMessage = 204;
// Characters read of that message.
constexpr int kUnknownValueLength = 1025;

// A zero-filled array of `count` elements of T from the global heap, or null.
template <typename T>
T* AllocArray(int count) {
    return count > 0 ? static_cast<T*>(AllocZeroedBuffer(sizeof(T) * static_cast<size_t>(count))) : nullptr;
}

// The message of option key `key` in the option key table, or 0.
WORD FindOptionKeyMessage(WORD key) {
    for (int i = 0; kOptionKeyTextTable[i].key != 0; ++i)
        if (kOptionKeyTextTable[i].key == key) return kOptionKeyTextTable[i].messageId;
    return 0;
}

// Writes message `id` as an ANSI entry of `width` bytes; false when it cannot be
// converted. The text is read into a buffer of `length` characters (at most
// kUnknownValueLength).
bool WriteMessageEntry(SettingsContext* ctx, char* entry, int width, UINT id, int length) {
    // The message is written terminated and read to its end only: the buffer needs
    // no fill, and a list's names take no block of the heap each.
    WCHAR text[kUnknownValueLength];
    LoadMessageText(ctx, id, text, length < kUnknownValueLength ? length : kUnknownValueLength, 1);
    return WriteAnsiEntry(entry, width, text);
}

// The output-tray list: a leading 0 and the trays other than 0 after it, or only the
// 0 while fewer than two such trays are offered. `counted` includes the leading 0.
int ListOutputTrays(SettingsContext* ctx, DWORD* values, int counted) {
    if (values != nullptr) values[0] = 0;
    int* work = AllocArray<int>(counted);
    if (work == nullptr) return counted;
    int listed = 0;
    ListOptionValues(ctx, kId_qdmOutputTrayID, counted, work, &listed);
    if (listed > counted - 1) listed = counted - 1;
    int count = counted;
    for (int i = 0; i < listed; ++i)
        if (work[i] == 0) --count;
    if (count <= 2) {
        GlobalFree(work);
        return 1;
    }
    if (values != nullptr) {
        int at = 1;
        for (int i = 0; i < listed; ++i)
            if (work[i] != 0) values[at++] = static_cast<DWORD>(work[i]);
    }
    GlobalFree(work);
    return count;
}

}  // namespace

int ListOptionCapsValues(SettingsContext* ctx, DWORD /*id*/, DWORD* values, WORD setting) {
    int count = 0;
    const int answer = ListOptionValues(ctx, setting, 0, nullptr, &count);
    if (setting == kId_qdmOutputTrayID) ++count;
    if (answer != 1 || count == 0) return answer == -1 ? -1 : 0;
    if (setting == kId_qdmOutputTrayID) return ListOutputTrays(ctx, values, count);
    if (values != nullptr) {
        int listed = 0;
        // The entries are the caller's 32-bit words; the listing writes signed ones of
        // the same width.
        if (ListOptionValues(ctx, setting, count, reinterpret_cast<int*>(values), &listed) == -1) return -1;
    }
    return count;
}

int ListOptionCapsNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, CodeListGetter codes,
                        NameListGetter texts) {
    const int n = ListOptionCapsValues(ctx, id, nullptr, setting);
    if (n <= 0) return -1;
    if (names == nullptr) return n;
    if (width < 1) return -1;
    DWORD* values = AllocArray<DWORD>(n);
    const int modelCount = WidenCodeList(ctx, id, nullptr, setting, codes);
    DWORD* modelCodes = AllocArray<DWORD>(modelCount);
    char* modelNames = AllocArray<char>(modelCount > 0 ? modelCount * width : 0);
    int answer = -1;
    if (values != nullptr && modelCodes != nullptr && modelNames != nullptr) {
        const int listed = ListOptionCapsValues(ctx, id, values, setting);
        const int coded = WidenCodeList(ctx, id, modelCodes, setting, codes);
        const int named = ConvertNameListToAnsi(ctx, id, modelNames, width, setting, texts);
        if (listed == n && coded != -1 && coded == named && coded <= modelCount) {
            answer = n;
            // The unknown value's text takes no value of the moment: each value the
            // model gives no name gets the entry the first one got.
            const char* unknown = nullptr;
            bool unknownWritten = false;
            for (int i = 0; i < n; ++i) {
                char* entry = names + static_cast<size_t>(i) * width;
                int at = 0;
                while (at < coded && modelCodes[at] != values[i]) ++at;
                if (at < coded) {
                    std::memcpy(entry, modelNames + static_cast<size_t>(at) * width, static_cast<size_t>(width));
                    continue;
                }
                if (unknown != nullptr) {
                    std::memcpy(entry, unknown, static_cast<size_t>(width));
                } else {
                    unknownWritten = WriteMessageEntry(ctx, entry, width, kUnknownValueMessage, kUnknownValueLength);
                    unknown = entry;
                }
                if (!unknownWritten) answer = -1;  // the other entries are still written
            }
        }
    }
    if (values != nullptr) GlobalFree(values);
    if (modelCodes != nullptr) GlobalFree(modelCodes);
    if (modelNames != nullptr) GlobalFree(modelNames);
    return answer;
}

int ListEnabledCapsValues(SettingsContext* ctx, DWORD /*id*/, DWORD* values, WORD setting) {
    return ListEnabledFieldValues(ctx, values, setting);
}

int ListValueMapNames(SettingsContext* ctx, DWORD id, char* names, WORD setting, int width, int mode, int named) {
    const int n = ListEnabledCapsValues(ctx, id, nullptr, setting);
    if (n <= 0) return -1;
    if (names == nullptr) return n;
    if (width < 1) return -1;
    DWORD* values = AllocArray<DWORD>(n);
    if (values == nullptr) return -1;
    int listed = ListEnabledCapsValues(ctx, id, values, setting);
    if (listed > n) listed = n;
    if (listed > named) listed = named;
    const FieldDescriptor* field = FindFieldDescriptor(ctx, setting);
    const ValueMapEntry* map = field != nullptr && field->side != nullptr ? field->side->valueMap : nullptr;
    int answer = n;
    for (int i = 0; i < listed && map != nullptr; ++i) {
        char* entry = names + static_cast<size_t>(i) * width;
        for (const ValueMapEntry* e = map; e->optionId != 0; ++e) {
            if (e->fieldValue != values[i] || e->optionId == 0xFFFF) continue;
            const WORD message = mode == 1 ? e->optionId : FindOptionKeyMessage(e->optionId);
            if (message == 0) continue;
            if (!WriteMessageEntry(ctx, entry, width, message, width)) answer = -1;
            if (mode == 1) break;
        }
    }
    GlobalFree(values);
    return answer;
}

int IsPrinterNeededForId(DWORD /*id*/) { return 1; }
