// Message texts of the model's resource library. The library is a separate file
// beside the driver, named by the model description and the settings language; a
// few strings are templates that this file completes with the current settings.

#include "core/store/message_texts.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/core_variants.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/units.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_versions.h"
#include "core/store/paths.h"
#include "core/store/user_paper_rows.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/resources.h"

namespace {

constexpr MessageValueRow kMessageValueTable[] = {
#define MESSAGE_VALUE(stringId, settingId, kind) {stringId, settingId, 0, kind},
#include "core/store/message_values.inc"
#undef MESSAGE_VALUE
    {0, 0, 0, 0},
};
static_assert(std::size(kMessageValueTable) == kMessageValueCount + 1);

// String ids of the user paper sizes and the custom sizes.
enum : UINT {
    kStringUserSizeFirst = 109,
    kStringUserSizeLast = 118,
    kStringCustomPaper = 752,
    kStringCustomPrint = 753,
    kStringCustomPaperList = 13379,
    kStringCustomPrintList = 13383,
    kStringLengthRangeMetric = 13273,
    kStringLengthRangeInch = 13274,
};

// Unit names are loaded into at most this many characters.
constexpr int kUnitNameLength = 16;

FormatArg Number(LONGLONG value) { return {value, nullptr}; }
FormatArg Text(const WCHAR* value) { return {0, value}; }

// Appends `text` to the text in `buffer`, as much as fits with the terminator.
void AppendCut(WCHAR* buffer, int size, const WCHAR* text) {
    int used = wtext::Length(buffer);
    if (used < size) wtext::CopyCut(buffer + used, size - used, text);
}

void AppendChar(WCHAR* buffer, int size, int* used, WCHAR c) {
    if (*used + 1 < size) {
        buffer[(*used)++] = c;
        buffer[*used] = 0;
    }
}

int IsUserSizeString(UINT id) {
    return id >= kStringUserSizeFirst && id <= kStringUserSizeLast ? 1 : 0;
}

// Loads the name of the display unit into `buffer`, at most kUnitNameLength
// characters with the terminator, without completion.
void LoadUnitName(SettingsContext* ctx, WCHAR* buffer, int size) {
    UINT id = IsMetricDisplayUnit(ctx) ? kStringMetricUnit : kStringInchUnit;
    LoadMessageText(ctx, id, buffer, size < kUnitNameLength ? size : kUnitNameLength, FALSE);
}

// Kind 2: a user paper size by its row, or the settings record's custom paper or
// print size behind the loaded text, followed by its dimensions and unit.
void AppendPaperSize(SettingsContext* ctx, UINT id, WCHAR* buffer, int size) {
    LONG width = 0, length = 0;
    if (IsUserSizeString(id)) {
        PaperRow row;
        if (!ReadPaperRow(ctx, static_cast<int>(id - kStringUserSizeFirst), &row)) return;
        width = row.width;
        length = row.length;
        LONG maximum = 0, minimum = 0;
        if (LookupCustomSizeLimits(ctx, row.tray, row.orientation, &maximum, &minimum, kCustomSizeWidth)) {
            if (width > maximum) width = maximum;
            else if (width < minimum) width = minimum;
        }
        if (LookupCustomSizeLimits(ctx, row.tray, row.orientation, &maximum, &minimum, kCustomSizeLength)) {
            if (length > maximum) length = maximum;
            else if (length < minimum) length = minimum;
        }
        // The row's name is 64 bytes of ANSI that need not be terminated.
        char name[sizeof(row.userName) + 1] = {};
        for (size_t i = 0; i < sizeof(row.userName); ++i) name[i] = row.userName[i];
        WCHAR wide[64];
        AnsiToWide(wide, name, static_cast<int>(std::size(wide)));
        wtext::CopyCut(buffer, size, wide);
        width = GetFieldInDisplayUnits(ctx, 0, width);
        length = GetFieldInDisplayUnits(ctx, 0, length);
    } else if (id == kStringCustomPaper || id == kStringCustomPaperList) {
        width = GetFieldInDisplayUnits(ctx, kId_qdmPaperFreeSizeWidth, 0);
        length = GetFieldInDisplayUnits(ctx, kId_qdmPaperFreeSizeLength, 0);
    } else {
        width = GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeWidth, 0);
        length = GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeLength, 0);
    }
    WCHAR text[64];
    if (IsMetricDisplayUnit(ctx))
        FormatText(text, static_cast<int>(std::size(text)), u"(%ld.%01d x %ld.%01d",
                   {Number(width / 10), Number(width % 10), Number(length / 10), Number(length % 10)});
    else
        FormatText(text, static_cast<int>(std::size(text)), u"(%ld.%02d x %ld.%02d",
                   {Number(width / 100), Number(width % 100), Number(length / 100), Number(length % 100)});
    AppendCut(buffer, size, text);
    int used = wtext::Length(buffer);
    if (used + 1 < size) LoadUnitName(ctx, buffer + used, size - used);
    AppendCut(buffer, size, u")");
    if (UsesDecimalComma(ctx)) ConvertToDecimalComma(buffer);
}

// Kind 5: the loaded text is a template with two text arguments, the minimum and
// the maximum of the side the string names, in the open size dialog.
void FillSizeRange(SettingsContext* ctx, UINT id, WCHAR* buffer, int size) {
    auto* format = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(size) * sizeof(WCHAR)));
    if (format == nullptr) return;
    wtext::CopyCut(format, size, buffer);
    int metric = IsMetricDisplayUnit(ctx);
    const WORD dialog = ctx->currentDialogId;
    if (dialog != kIdd_DIALOG_FREESIZE && dialog != kIdd_DIALOG_FREESIZE_INPUT) {
        const WCHAR* zero = metric ? u"0" : u"0.00";
        FormatText(buffer, size, format, {Text(zero), Text(zero)});
        GlobalFree(format);
        return;
    }
    int side = id == kStringLengthRangeMetric || id == kStringLengthRangeInch ? kCustomSizeLength : kCustomSizeWidth;
    // The range the size field keeps to: a paper source without limits of its own
    // (the bypass tray) takes the field's own range, which the field enforces, rather
    // than an empty one.
    LONG maximum = 0, minimum = 0;
    GetSizeDialogRangeInDisplayUnits(ctx, dialog, side, &minimum, &maximum);
    WCHAR maximumText[32], minimumText[32];
    DWORD scale = metric ? 10 : 100;
    FormatFixedPoint(maximumText, 32, scale, maximum, ctx);
    FormatFixedPoint(minimumText, 32, scale, minimum, ctx);
    if (metric) {
        // A whole number of millimetres is shown without its ".0".
        for (WCHAR* text : {maximumText, minimumText}) {
            int length = wtext::Length(text);
            if (length >= 2 && text[length - 1] == u'0') text[length - 2] = 0;
        }
    }
    FormatText(buffer, size, format, {Text(minimumText), Text(maximumText)});
    GlobalFree(format);
}

// Kind 6: the custom media name replaces the text, cut to the buffer without
// splitting a double-byte character; only where custom media are kept.
void ReplaceByCustomMedia(SettingsContext* ctx, const MessageValueRow* row, WCHAR* buffer, int size) {
    if (!IsFeatureCompiledIn(ctx, kFeatureCustomMedia) || !IsBuildSwitchOn(kSwitchCustomMedia) || !TestModelVariantFlag(ctx, 1)) return;
    FieldDescriptor* field = FindFieldDescriptor(ctx, row->settingId);
    const auto* name = reinterpret_cast<const BYTE*>(GetFieldValue(ctx, row->settingId));
    if (field == nullptr || name == nullptr) return;
    constexpr int kNameBytes = 257;
    auto* work = static_cast<char*>(AllocZeroedBuffer(kNameBytes + 1));
    if (work == nullptr) return;
    int length = 0;
    while (length < kNameBytes && name[length] != 0) ++length;
    int keep = 0;
    for (int i = 0; i < length && i < size - 1;) {
        BYTE c = name[i];
        int step = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (i + step > length || i + step > size - 1) break;
        i += step;
        keep = i;
    }
    for (int i = 0; i < keep; ++i) work[i] = static_cast<char>(name[i]);
    AnsiToWide(buffer, work, size);
    GlobalFree(work);
}

// The library strings read under MessageTextScopes of this thread, by string id
// (whole) or by string id and buffer size, with the library's file at the version
// the first scope that read them found. A later scope takes them while the file is
// at that version and the version had settled when it was found; else it reads the
// library afresh.
struct KeptLibraryTexts {
    std::u16string path;
    FileVersion version;
    bool trusted = false;
    std::unordered_map<ULONGLONG, std::u16string> texts;
};

thread_local KeptLibraryTexts keptTexts;

// One scope's use of the kept texts: the context it answers for and the library it
// has checked the texts against.
struct LibraryTextMemo {
    const SettingsContext* ctx;
    HMODULE library = nullptr;
    std::unordered_map<ULONGLONG, std::u16string>& texts;
};

thread_local LibraryTextMemo* activeTexts = nullptr;

// Makes the kept texts those of `library` as its file stands now: kept as they are
// when the file is at the version they were read from, else dropped.
void CheckKeptTexts(LibraryTextMemo* memo, HMODULE library) {
    memo->library = library;
    KeptLibraryTexts& kept = keptTexts;
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(library, path, MAX_PATH);
    const LONGLONG checkedAt = FileTimeNow();
    FileVersion version;
    const bool known = length != 0 && length < MAX_PATH && ReadFileVersionByName(path, &version);
    const std::u16string_view name(path, known ? length : 0);
    if (known && kept.trusted && kept.path == name && kept.version == version) return;
    kept.texts.clear();
    kept.trusted = false;
    try {
        kept.path.assign(name);
    } catch (const std::bad_alloc&) {
        return;
    }
    kept.version = version;
    kept.trusted = known && IsSettled(version, checkedAt);
}

// Characters of a string read whole for the memo: the libraries' strings are far
// shorter; one that fills the read is read for each buffer size instead.
constexpr int kWholeTextRead = 2048;

// LoadStringW of `library`, answered from the scope's memo when it has the string.
void LoadLibraryText(const SettingsContext* ctx, HMODULE library, UINT id, WCHAR* buffer, int size) {
    LibraryTextMemo* memo = activeTexts;
    if (memo == nullptr || memo->ctx != ctx) {
        LoadStringW(library, id, buffer, size);
        return;
    }
    if (memo->library != library) CheckKeptTexts(memo, library);
    // A string is read once whole (key size 0) and each buffer size takes its first
    // size - 1 characters, as LoadStringW cuts it; a string that may be longer than
    // the whole read is read for each buffer size.
    const ULONGLONG whole = static_cast<ULONGLONG>(id) << 32;
    const ULONGLONG key = whole | static_cast<DWORD>(size);
    auto put = [&](const std::u16string& text) {
        const size_t length = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size) - 1;
        for (size_t i = 0; i < length; ++i) buffer[i] = text[i];
        buffer[length] = 0;
    };
    if (auto found = memo->texts.find(whole); found != memo->texts.end()) return put(found->second);
    if (auto found = memo->texts.find(key); found != memo->texts.end()) return put(found->second);
    WCHAR read[kWholeTextRead];
    const int copied = LoadStringW(library, id, read, kWholeTextRead);
    const size_t length = copied > 0 ? static_cast<size_t>(copied) : 0;
    try {
        if (length < static_cast<size_t>(kWholeTextRead) - 1) {
            put(memo->texts.emplace(whole, std::u16string(read, length)).first->second);
            return;
        }
    } catch (const std::bad_alloc&) {
        // Without room for the memo the next load reads the library again.
    }
    const int cut = LoadStringW(library, id, buffer, size);
    try {
        memo->texts.emplace(key, std::u16string(buffer, cut > 0 ? static_cast<size_t>(cut) : 0));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

MessageTextScope::MessageTextScope(const SettingsContext* ctx) : active_(activeTexts == nullptr && ctx != nullptr) {
    if (active_) activeTexts = new (std::nothrow) LibraryTextMemo{ctx, nullptr, keptTexts.texts};
    active_ = active_ && activeTexts != nullptr;
}

MessageTextScope::~MessageTextScope() {
    if (!active_) return;
    delete activeTexts;
    activeTexts = nullptr;
}

void FormatText(WCHAR* buffer, int size, const WCHAR* format, const FormatArg* args, int count) {
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = 0;
    if (format == nullptr) return;
    int used = 0;
    const FormatArg* next = args;
    const FormatArg* end = args != nullptr && count > 0 ? args + count : args;
    for (const WCHAR* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            AppendChar(buffer, size, &used, *p);
            continue;
        }
        const WCHAR* start = p++;
        if (*p == u'%') {
            AppendChar(buffer, size, &used, u'%');
            continue;
        }
        bool zeroPad = *p == u'0';
        // A template's long digit run must not overflow the width; padding stops at
        // the end of the buffer anyway.
        int width = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p)
            if (width < 100000) width = width * 10 + (*p - u'0');
        if (*p == u'l') ++p;
        WCHAR conversion = *p;
        if (conversion != u'd' && conversion != u'u' && conversion != u's') {
            for (const WCHAR* q = start; q <= p && *q != 0; ++q) AppendChar(buffer, size, &used, *q);
            if (*p == 0) break;
            continue;
        }
        const FormatArg* arg = next != end ? next++ : nullptr;
        if (conversion == u's') {
            if (arg != nullptr && arg->text != nullptr)
                for (const WCHAR* q = arg->text; *q != 0; ++q) AppendChar(buffer, size, &used, *q);
            continue;
        }
        if (arg == nullptr || arg->text != nullptr) continue;
        LONGLONG value = conversion == u'u' ? static_cast<LONGLONG>(static_cast<DWORD>(arg->number))
                                            : static_cast<LONGLONG>(static_cast<LONG>(arg->number));
        WCHAR digits[24];
        const int digitCount =
            wtext::FormatDecimal(digits, 24, value < 0 ? 0 - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value));
        if (value < 0) AppendChar(buffer, size, &used, u'-');
        for (int pad = digitCount; pad < width && used + 1 < size; ++pad)
            AppendChar(buffer, size, &used, zeroPad ? u'0' : u' ');
        for (int i = 0; i < digitCount; ++i) AppendChar(buffer, size, &used, digits[i]);
    }
}

const MessageValueRow* GetMessageValueTable() {
    return kMessageValueTable;
}

namespace {
// Which low twelve bits the table's string ids end in: every text loaded asks for its
// row, and most have none, which this answers without a walk of the table.
constexpr std::array<BYTE, 512> MessageIdEndings() {
    std::array<BYTE, 512> bits{};
    for (const MessageValueRow& row : kMessageValueTable) {
        const UINT low = row.stringId & 4095u;
        bits[low / 8] = static_cast<BYTE>(bits[low / 8] | (1u << (low % 8)));
    }
    return bits;
}
constexpr std::array<BYTE, 512> kMessageIdEndings = MessageIdEndings();
}  // namespace

const MessageValueRow* FindMessageValueRow(UINT id) {
    if (id == 0) return nullptr;
    const UINT low = id & 4095u;
    if ((kMessageIdEndings[low / 8] & (1u << (low % 8))) == 0) return nullptr;
    for (const MessageValueRow* row = kMessageValueTable; row->stringId != 0; ++row)
        if (row->stringId == id) return row;
    return nullptr;
}

HMODULE LoadResourceLibrary(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    // Every message text asks for the library: a load that failed is not tried
    // again, each try costs the driver's folder and a search of the disk.
    if (ctx->resourceLibrary == nullptr) {
        const DWORD language = 1 + static_cast<WORD>(GetFieldValue(ctx, kId_qdmLanguageID));
        if (ctx->failedLibraryLanguage == language) return nullptr;
        const WCHAR* path = BuildResourceLibraryPath(ctx);
        if (path != nullptr && path[0] != 0) ctx->resourceLibrary = LoadLibraryW(path);
        ctx->failedLibraryLanguage = ctx->resourceLibrary == nullptr ? language : 0;
    }
    return ctx->resourceLibrary;
}

void FreeContextLibraries(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    if (ctx->resourceLibrary != nullptr) FreeLibrary(ctx->resourceLibrary);
    if (ctx->secondModule != nullptr) FreeLibrary(ctx->secondModule);
    ctx->resourceLibrary = nullptr;
    ctx->secondModule = nullptr;
    ctx->failedLibraryLanguage = 0;
}

void LoadMessageText(SettingsContext* ctx, UINT id, WCHAR* buffer, int size, BOOL complete) {
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = 0;
    HMODULE library = LoadResourceLibrary(ctx);
    // Without the library the core leaves the text empty; a library that asks for
    // it completes the empty text, so a named tray still shows ":" and its name.
    if (library == nullptr && !CoreVariantsInUse().completeWithoutLibrary) return;
    if (library != nullptr) LoadLibraryText(ctx, library, id, buffer, size);
    if (complete) AppendMessageValues(ctx, id, buffer, size);
}

void AppendMessageValues(SettingsContext* ctx, UINT id, WCHAR* buffer, int size) {
    if (ctx == nullptr || buffer == nullptr || size <= 0) return;
    const MessageValueRow* row = FindMessageValueRow(id);
    if (row == nullptr) return;
    switch (row->kind) {
    case kMessageTrayName: {
        FieldDescriptor* field = FindFieldDescriptor(ctx, row->settingId);
        WCHAR name[64] = {};
        if (field == nullptr || GetFieldText(ctx, field, name) == nullptr) name[0] = 0;
        // A tray the user gave no name keeps its text as it is, without a bare colon.
        if (name[0] != 0) {
            AppendCut(buffer, size, u":");
            AppendCut(buffer, size, name);
        }
        break;
    }
    case kMessagePaperSize:
        AppendPaperSize(ctx, id, buffer, size);
        break;
    case kMessageUnitName:
        LoadUnitName(ctx, buffer, size);
        break;
    case kMessageModuleText: {
        MessageTextEvent event{id, buffer, static_cast<ULONGLONG>(size)};
        DispatchContextEvent(ctx, kEventMessageTextLoaded, &event);
        break;
    }
    case kMessageSizeRange:
        FillSizeRange(ctx, id, buffer, size);
        break;
    case kMessageCustomMedia:
        ReplaceByCustomMedia(ctx, row, buffer, size);
        break;
    default:
        break;
    }
}

WCHAR* FormatFixedPoint(WCHAR* buffer, int size, DWORD scale, LONG value, const SettingsContext* ctx) {
    if (buffer == nullptr || size <= 0) return buffer;
    // The sign is written in front of the magnitude whether or not the signed-format
    // switch asks for it: the remainder of a negative value printed unsigned would
    // otherwise show a wrong number.
    bool negative = value < 0;
    LONGLONG magnitude = negative ? -static_cast<LONGLONG>(value) : value;
    int decimals = 0;
    for (DWORD s = scale; s > 1; s /= 10) ++decimals;
    static const WCHAR* const kFormats[] = {u"%ld.%01u", u"%ld.%02u", u"%ld.%03u", u"%ld.%04u"};
    static const LONGLONG kDivisors[] = {10, 100, 1000, 10000};
    WCHAR text[32];
    if (decimals >= 1 && decimals <= 4) {
        LONGLONG divisor = kDivisors[decimals - 1];
        FormatText(text, 32, kFormats[decimals - 1], {Number(magnitude / divisor), Number(magnitude % divisor)});
    } else {
        FormatText(text, 32, u"%ld", {Number(magnitude)});
    }
    if (ctx != nullptr && UsesDecimalComma(ctx)) ConvertToDecimalComma(text);
    buffer[0] = 0;
    if (negative) AppendCut(buffer, size, u"-");
    AppendCut(buffer, size, text);
    return buffer;
}

WCHAR* ConvertToDecimalComma(WCHAR* text) {
    if (text == nullptr) return text;
    for (int i = wtext::Length(text) - 1; i >= 0 && text[i] != u'('; --i)
        if (text[i] == u'.') text[i] = u',';
    return text;
}

int OpenBitmapFile(LPCWSTR path, HANDLE* file) {
    if (file != nullptr) *file = INVALID_HANDLE_VALUE;
    if (path == nullptr || file == nullptr) return 0;
    // The path is opened as the UTF-16 text it is: a name outside the ANSI code
    // page would not survive a conversion.
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BYTE size[4] = {};
    DWORD read = 0;
    if (SetFilePointer(handle, 14, nullptr, FILE_BEGIN) == 14 && ReadFile(handle, size, 4, &read, nullptr) &&
        read == 4 && (size[0] | size[1] << 8 | size[2] << 16 | static_cast<DWORD>(size[3]) << 24) == 40) {
        *file = handle;
        return 1;
    }
    CloseHandle(handle);
    return 0;
}
