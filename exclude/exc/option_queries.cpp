// Option queries through a command-base handle: the values an option offers on the
// printer with its installed options, the current value of an option or a tray, and
// every stored watermark of one kind written as the command lines that would set it.
// None of them changes what the handle holds; the watermark list loads each
// watermark into the settings and puts the settings record and the watermark work
// settings back at the end.

#include "exclude/exc/option_queries.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/model/bypass_tray_values.h"
#include "core/options/option_convert.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/out_of_memory.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "core/store/user_lists.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/command_text.h"
#include "exclude/exc/command_values.h"
#include "exclude/exc/exc_handles.h"
#include "exclude/exc/text_buffer.h"
#include "platform/heap.h"

namespace {

constexpr DWORD kValueTextBytes = 1024;
// Rows whose kind selector has a bit here apply to both kinds.
constexpr DWORD kBothKinds = 0xF0;
constexpr DWORD kFixedLineFormat = 256;

// A printer with the bypass tray and no third tray keeps the bypass tray's paper and
// media in the third tray's stored values: the third tray's keywords have no value
// there, rather than the bypass tray's under the third tray's name.
bool IsBypassPaperInThirdTrayKeyword(SettingsContext* ctx, WORD setting) {
    return (setting == kId_qdmTray3Paper || setting == kId_qdmTray3Media) && ReadsStoredThirdTrayAsBypass(ctx);
}

bool RowAppliesTo(const WaterMarkKeyword& row, int kind) {
    return (row.kind & kBothKinds) != 0 || row.kind == static_cast<DWORD>(kind);
}

// A keyword row's item node and command texts, looked up once per listing: they come
// from the model alone, and a list of many stamps would otherwise walk the model's
// item chain twice per row and stamp.
struct WaterMarkRowNode {
    bool looked = false;
    ModelOffset node = 0;  // 0: the row writes nothing
    const char* prefix = nullptr;
    const char* suffix = nullptr;
};

// Writes one watermark's command lines; -1 when memory runs out. `nodes` has a place
// for each row of the keyword table.
int AppendWaterMark(TextBuffer* out, SettingsContext* ctx, int kind, std::vector<WaterMarkRowNode>& nodes) {
    const WaterMarkKeywordTable* table = GetWaterMarkKeywordTable();
    const LONG start = out->length;
    for (LONG i = 0; i < table->count; ++i) {
        const WaterMarkKeyword& row = table->rows[i];
        if (!RowAppliesTo(row, kind)) continue;
        DWORD option = 0;
        if (row.format == kFixedLineFormat) {
            LPCSTR keyword = GetWaterMarkKeywordName(static_cast<int>(row.id));
            LPCSTR value = GetWaterMarkKeywordName(static_cast<int>(row.id) + 1);
            if (keyword == nullptr || value == nullptr) continue;
            if (AppendCommandLine(out, keyword, value) != 0) return -1;
        } else {
            WaterMarkRowNode& found = nodes[static_cast<size_t>(i)];
            if (!found.looked) {
                found.looked = true;
                found.node = FindKeywordItemNode(ctx, row.id, 0);
                if (found.node != 0 && !ReadItemCommandTexts(ctx, found.node, &found.prefix, &found.suffix))
                    found.node = 0;
            }
            if (found.node == 0) continue;
            // String values bring their own double quotes.
            std::string head = found.prefix != nullptr ? found.prefix : "";
            if (!head.empty() && head.back() == '"') head.pop_back();
            const char* tail = found.suffix != nullptr ? found.suffix : "";
            if (tail[0] == '"') ++tail;
            option = GetFieldOptionValueById(ctx, static_cast<WORD>(row.id));
            char text[kValueTextBytes] = {};
            // Nothing of the row is written yet: a value without text just skips it.
            if (FormatItemNodeValue(ctx, found.node, row.id, row.format, option, sizeof text, text) == 0 || text[0] == 0)
                continue;
            if (AppendText(out, head.c_str()) != 0 || AppendText(out, text) != 0 || AppendText(out, tail) != 0)
                return -1;
        }
        // Without a page range the start and end page lines do not apply.
        if (row.skip != 0 && !(row.id == kId_wdmWmPage && option != 0)) i += static_cast<LONG>(row.skip);
    }
    return out->length > start ? AppendByte(out, 0) : 0;
}

// The bytes of the watermark work settings the list writes. Each stamp loads on top
// of what was there before, so the list puts them back as it found them: otherwise a
// setting one stored stamp does not carry would come from the last stamp a previous
// list loaded, and a list asked for its size and then filled would not fit.
struct HeldWorkSetting {
    BYTE* at;
    std::vector<BYTE> bytes;
};

std::vector<HeldWorkSetting> HoldWaterMarkWorkSettings(SettingsContext* ctx) {
    std::vector<HeldWorkSetting> held;
    const WaterMarkKeywordTable* table = GetWaterMarkKeywordTable();
    const UINT recordEnd = GetDevmodeTotalSize();
    for (LONG i = 0; i < table->count; ++i) {
        if (table->rows[i].format == kFixedLineFormat) continue;
        const FieldDescriptor* field = FindFieldDescriptor(ctx, static_cast<WORD>(table->rows[i].id));
        BYTE* at = field != nullptr ? GetFieldAddress(ctx, field) : nullptr;
        const size_t size = field != nullptr ? static_cast<size_t>(field->packed & 0xFFFFFF) : 0;
        // The record is put back whole; only what lies outside it is held here.
        if (at == nullptr || size == 0 || at < ctx->settings + recordEnd ||
            at + size > ctx->settings + GetSettingsBufferSize())
            continue;
        held.push_back({at, std::vector<BYTE>(at, at + size)});
    }
    return held;
}

}  // namespace

namespace {
int ExcGetPrinterOptionBody(ExcHandleValue value, const char* keyword, int capacity, char* buffer, int* needed) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) return -1;
    if (needed != nullptr) *needed = 0;
    if (keyword == nullptr || handle->ctx == nullptr) return 0;
    const OptionKeyword* row = FindOptionKeyword(handle->ctx, keyword, kInterfacePrinterOption);
    const OptionValue* values = nullptr;
    const int count = row != nullptr ? GetOptionValueRows(row, &values) : 0;
    TextBuffer list{};
    if (count == 0) return 0;
    if (InitTextBuffer(&list) != 0) return -1;
    int answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        if (!ServesKeyword(row, values[i], keyword) || values[i].keyword == nullptr) continue;
        if (!IsOptionValueAvailable(handle->ctx, row, &values[i])) continue;
        if (AppendText(&list, values[i].keyword) != 0 || AppendByte(&list, 0) != 0) answer = -1;
    }
    if (answer == 0 && list.length > 0 && AppendByte(&list, 0) != 0) answer = -1;
    if (answer == 0) answer = CopyResultText(list.data, list.length, capacity, buffer, needed);
    FreeTextBuffer(&list);
    return answer;
}
}  // namespace

QVEX_EXPORT int ExcGetPrinterOption(ExcHandleValue value, const char* keyword, int capacity, char* buffer,
                                    int* needed) {
    return AnswerOutOfMemory<int>(-1,
                                  [&] { return ExcGetPrinterOptionBody(value, keyword, capacity, buffer, needed); });
}

namespace {
int ExcGetPrinterValueBody(ExcHandleValue value, const char* keyword, int capacity, char* buffer, int* needed) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr) return -1;
    if (needed != nullptr) *needed = 0;
    if (keyword == nullptr || handle->ctx == nullptr) return 0;
    SettingsContext* ctx = handle->ctx;
    const OptionKeyword* row = FindOptionKeyword(ctx, keyword, kInterfacePrinterValue);
    if (row == nullptr || TestOptionConditionList(ctx, row->dependencies) == 0) return 0;
    const auto item = static_cast<WORD>(row->settingId);
    if (IsBypassPaperInThirdTrayKeyword(ctx, item)) return 0;
    char text[kValueTextBytes] = {};
    DWORD size;
    if ((row->flags & kKeywordFromModelItem) != 0)
        size = FormatNodeValue(ctx, row->settingId, row->secondKey, row->valueKind, GetFieldOptionValueById(ctx, item),
                               sizeof text, text);
    else
        size = FormatTableValue(nullptr, row, static_cast<ULONGLONG>(GetFieldValue(ctx, item)), sizeof text, text, 0);
    // A text longer than the work buffer was not written into it: no text.
    if (size > sizeof text) size = 0;
    return CopyResultText(text, static_cast<LONG>(size), capacity, buffer, needed);
}
}  // namespace

QVEX_EXPORT int ExcGetPrinterValue(ExcHandleValue value, const char* keyword, int capacity, char* buffer,
                                   int* needed) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcGetPrinterValueBody(value, keyword, capacity, buffer, needed); });
}

namespace {
int ExcGetWaterMarkListBody(ExcHandleValue value, int kind, int capacity, char* buffer, int* needed) {
    ExcHandle* handle = FindExcHandle(value);
    if (handle == nullptr || handle->ctx == nullptr) return -1;
    if (needed != nullptr) *needed = 0;
    SettingsContext* ctx = handle->ctx;
    auto* record = static_cast<BYTE*>(GlobalAlloc(GPTR, GetDevmodeTotalSize()));
    if (record == nullptr) return -1;
    std::memcpy(record, GetSettingsBuffer(ctx), GetDevmodeTotalSize());
    const std::vector<HeldWorkSetting> work = HoldWaterMarkWorkSettings(ctx);
    TextBuffer list{};
    int answer = InitTextBuffer(&list);
    // Each stamp load reads the user INI whole: the list finds its path and reads it
    // once. The count is bounded by the stamp list's limit.
    WCHAR path[MAX_PATH];
    wtext::CopyCut(path, MAX_PATH, GetUserIniPath(ctx));
    IniTextHold userIni(path);
    const int count = GetStampCount(ctx);
    std::vector<WaterMarkRowNode> nodes(static_cast<size_t>(GetWaterMarkKeywordTable()->count));
    for (int index = 0; index < count && answer == 0; ++index) {
        LoadStampFrom(ctx, index, path);
        const LONGLONG stored = GetFieldValue(ctx, kId_qdmWmKind);
        if ((kind == 0 && stored == kVal_WmKind_1) || (kind == 1 && stored == kVal_WmKind_2))
            answer = AppendWaterMark(&list, ctx, kind, nodes);
    }
    std::memcpy(GetSettingsBuffer(ctx), record, GetDevmodeTotalSize());
    for (const HeldWorkSetting& setting : work) std::memcpy(setting.at, setting.bytes.data(), setting.bytes.size());
    GlobalFree(record);
    if (answer == 0 && list.length > 0 && AppendByte(&list, 0) != 0) answer = -1;
    if (answer == 0) answer = CopyResultText(list.data, list.length, capacity, buffer, needed);
    FreeTextBuffer(&list);
    return answer < 0 ? -1 : answer;
}
}  // namespace

QVEX_EXPORT int ExcGetWaterMarkList(ExcHandleValue value, int kind, int capacity, char* buffer, int* needed) {
    return AnswerOutOfMemory<int>(-1, [&] { return ExcGetWaterMarkListBody(value, kind, capacity, buffer, needed); });
}
