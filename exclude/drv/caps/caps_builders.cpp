// The four list builders of the capability answers: the values a setting's status
// takes (with the output-tray rule), their names matched through the model's codes, the
// enabled values, and their names through the setting's value map.

#include "exclude/drv/caps/caps_builders.h"


#include <cstring>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/options/option_engine.h"
#include "core/options/option_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/option_keywords.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/store/message_texts.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/option_enums.h"
#include "platform/devmode.h"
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

// The model's own codes of `setting`, the codes the names of its values are matched
// through: the paper-source item's, the output paper's item's, or a list item's.
int ModelCodes(SettingsContext* ctx, WORD* codes, WORD setting) {
    if (setting == kId_dmDefaultSource) return ListPaperSourceCodes(ctx, codes);
    if (setting == kId_qdmOutPaperSize) return ListPaperSizeCodes(ctx, codes, setting);
    return EnumOptionValuesAll(ctx, codes, setting);
}

// The settings whose status sets them with a function switch, and that status.
struct SwitchedSetting {
    WORD setting;
    DWORD status;
};
constexpr SwitchedSetting kSwitchedSettings[] = {{kId_qdmStapleType, kStatusStaple},
                                                 {kId_qdmPunchType, kStatusPunch},
                                                 {kId_qdmFoldType, kStatusFold},
                                                 {kId_qdmNUPType, kStatusNup},
                                                 {kId_qdmDuplexType, kStatusDuplex}};

// The function switch the status of `setting` turns on with it, or 0.
WORD SwitchOf(WORD setting) {
    for (const SwitchedSetting& row : kSwitchedSettings)
        if (row.setting == setting) return GetFunctionSwitch(row.status);
    return 0;
}

// Whether the setting's status takes `value` with the settings as they are: the model
// accepts it, and an output paper other than the document's own is one that may be
// chosen without a question.
bool TakenAsTheSettingsAre(SettingsContext* ctx, WORD setting, DWORD value) {
    if (IsFieldValueAllowed(setting, value, ctx) != kAnswerAllowed) return false;
    if (setting == kId_qdmOutPaperSize && value != kVal_SAME)
        return GetFieldValueState(FindFieldDescriptor(ctx, setting), setting, value, ctx) == kAnswerAllowed;
    return true;
}

// Switches the function of `setting` on as its status does, on the record the caller
// has saved: the switch and the switch's rules; true when the function stays on and
// the model's rules accept it on with the settings as they then are (where they do
// not, the status's merge turns it off again).
bool SwitchFunctionOn(SettingsContext* ctx, WORD setting, WORD sw) {
    auto* record = reinterpret_cast<DEVMODEW*>(ctx->settings);
    SetFieldValue(ctx, sw, 1);
    if (setting == kId_qdmDuplexType) WriteDevmodeDuplex(record, ctx);
    RunTransactsForSetting(ctx, sw);
    WriteDevmodeDuplex(record, ctx);
    return GetFieldValue(ctx, sw) != 0 && IsFieldValueAllowed(sw, 1, ctx) == kAnswerAllowed;
}

// Keeps of the `count` values at `values` those the setting's status takes, each once,
// in their order, and answers how many. A switched function that is off is switched
// on once for the whole list, as its status switches it (the switch and its rules),
// with the setting's value as it stands, and each value is judged by the model's
// rules in that state: the rules the status's merge enforces, which keep the function
// on only where they accept it and the value only where they accept the value.
// Trying each value on a copy of the record, with a merge of the whole record each
// time, cost the all-capabilities record four fifths of its work; the round trip
// checks, on each printer with each set of units, that the lists hold exactly the
// values the statuses take.
int KeepTakenValues(SettingsContext* ctx, WORD setting, int* values, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<DWORD>(values[i]);
        bool seen = false;
        for (int j = 0; j < kept && !seen; ++j) seen = static_cast<DWORD>(values[j]) == value;
        if (!seen && TakenAsTheSettingsAre(ctx, setting, value)) values[kept++] = values[i];
    }
    const WORD sw = SwitchOf(setting);
    if (kept == 0 || sw == 0 || GetFieldValue(ctx, sw) != 0) return kept;
    SettingsRecordCopy copy(ctx);  // the record goes back as it was at the scope's end
    if (!copy.Held() || !SwitchFunctionOn(ctx, setting, sw)) return 0;
    int stay = 0;
    for (int i = 0; i < kept; ++i) {
        if (IsFieldValueAllowed(setting, static_cast<DWORD>(values[i]), ctx) == kAnswerAllowed)
            values[stay++] = values[i];
    }
    return stay;
}

// Whether the command base's vocabulary has a word for `value` of `setting`, offered
// on this printer or not: where it has one, its conditions (a unit installed) decide
// whether the value is offered; where it has none, the model alone decides.
bool VocabularyNames(SettingsContext* ctx, WORD setting, DWORD value) {
    const OptionKeyword* row = FindOptionKeywordForItem(ctx, setting, kInterfaceCommand);
    if (row == nullptr || !(row->flags & kKeywordFromValueList) || row->values.list == nullptr) return false;
    const OptionValueList& list = *row->values.list;
    for (LONG i = 0; i < list.count; ++i)
        if (static_cast<DWORD>(list.rows[i].value) == value) return true;
    return false;
}

// How a list of taken values failed.
constexpr int kListingFailed = -1, kNoMemory = -2;

// The values a program may set for `setting`, each once: the values the command
// base's vocabulary offers, in its order, then the model's own values the vocabulary
// has no word for (the bypass tray), each kept only when the setting's status takes it. The
// count, kListingFailed when the vocabulary cannot be listed, kNoMemory when the work
// arrays cannot be had (nothing written).
int ListTakenValues(SettingsContext* ctx, WORD setting, DWORD* values) {
    int offered = 0;
    const int answer = ListOptionValues(ctx, setting, 0, nullptr, &offered);
    if (answer == -1) return kListingFailed;
    if (answer != 1) offered = 0;
    const int modelCount = ModelCodes(ctx, nullptr, setting);
    const int room = offered + (modelCount > 0 ? modelCount : 0);
    if (room == 0) return 0;
    int* candidates = AllocArray<int>(room);
    WORD* model = modelCount > 0 ? AllocArray<WORD>(modelCount) : nullptr;
    if (candidates == nullptr || (modelCount > 0 && model == nullptr)) {
        if (candidates != nullptr) GlobalFree(candidates);
        if (model != nullptr) GlobalFree(model);
        return kNoMemory;
    }
    int listed = 0;
    int count = 0;
    const bool ok = offered == 0 || ListOptionValues(ctx, setting, offered, candidates, &listed) != -1;
    if (ok) {
        if (listed > offered) listed = offered;
        const int coded = modelCount > 0 ? ModelCodes(ctx, model, setting) : 0;
        for (int i = 0; i < coded && i < modelCount; ++i)
            if (!VocabularyNames(ctx, setting, model[i])) candidates[listed++] = model[i];
        count = KeepTakenValues(ctx, setting, candidates, listed);
        if (values != nullptr)
            for (int i = 0; i < count; ++i) values[i] = static_cast<DWORD>(candidates[i]);
    }
    GlobalFree(candidates);
    if (model != nullptr) GlobalFree(model);
    return ok ? count : kListingFailed;
}

}  // namespace

bool IsCapsValueTaken(SettingsContext* ctx, WORD setting, DWORD value) {
    int one = static_cast<int>(value);
    return KeepTakenValues(ctx, setting, &one, 1) == 1;
}

int ListOptionCapsValues(SettingsContext* ctx, DWORD /*id*/, DWORD* values, WORD setting) {
    // The output-tray list leads with a 0, and is only that 0 while fewer than two
    // trays may be set, or when the trays cannot be listed for want of memory.
    const bool trays = setting == kId_qdmOutputTrayID;
    const int count = ListTakenValues(ctx, setting, values != nullptr && trays ? values + 1 : values);
    if (!trays) return count < 0 ? -1 : count;
    if (count == kListingFailed) return -1;
    if (values != nullptr) values[0] = 0;
    return count < 2 ? 1 : count + 1;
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
        // Mode 1 names the value by its option's text; mode 0 by the key table's
        // message for its option (the last such entry), and where the table has no
        // row for it by the option's own text, so that no value goes without a name.
        WORD own = 0, keyed = 0;
        for (const ValueMapEntry* e = map; e->optionId != 0; ++e) {
            if (e->fieldValue != values[i] || e->optionId == 0xFFFF) continue;
            if (own == 0) own = e->optionId;
            if (mode == 1) break;
            if (const WORD message = FindOptionKeyMessage(e->optionId); message != 0) keyed = message;
        }
        const WORD message = keyed != 0 ? keyed : own;
        if (message != 0 && !WriteMessageEntry(ctx, entry, width, message, width)) answer = -1;
    }
    GlobalFree(values);
    return answer;
}

int IsPrinterNeededForId(DWORD /*id*/) { return 1; }
