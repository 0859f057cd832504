// Value handlers of the command templates, for settings whose command needs more than
// a table lookup (date and time, lengths in dots, names, paths, chapters, option
// texts), and the lines the library composes itself (device fonts, font
// substitution, chapter keywords).

#include "gr64/stream/command_values.h"

#include <cstdio>
#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "gr64/stream/colour_matching_files.h"
#include "gr64/stream/command_templates.h"
#include "gr64/stream/option_text_table.h"
#include "platform/winddi.h"

namespace {

// Bytes of a path or file name as ANSI (the system's path limit).
constexpr int kPathBytes = 260;
// Characters of a font name in the font lists.
constexpr int kFontNameChars = 32;

// Writes a wide value (at most `maxBytes` as ANSI) with the node's command, when not empty.
void EmitWideValue(CommandOutput* out, const SettingCommand* s, const WCHAR* text, int maxBytes) {
    if (text == nullptr || text[0] == 0) return;
    char ansi[kPathBytes + 8] = {};
    WideToAnsi(ansi, text, maxBytes < kPathBytes ? maxBytes : kPathBytes);
    if (ansi[0] != 0) EmitCommand(out, s, ansi, true);
}

// "%04d/%02d/%02d" of the date, or "%02d:%02d:%02d" of the time, into `text` (16 bytes).
void FormatDateOrTime(char* text, const ENG_TIME_FIELDS& time, bool date) {
    if (date)
        std::snprintf(text, 16, "%04d/%02d/%02d", time.usYear % 10000, time.usMonth % 100, time.usDay % 100);
    else
        std::snprintf(text, 16, "%02d:%02d:%02d", time.usHour % 100, time.usMinute % 100, time.usSecond % 100);
}

// Kind 1: a DATE line of its own, then the command with the quoted time. The clock is
// read once, so the date and the time always belong together.
int HandleDateTime(CommandOutput* out, SettingCommand* s) {
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    char text[16];
    FormatDateOrTime(text, now, true);
    AppendLiteral(out, "@PJL SET DATE = \"");
    AppendLiteral(out, text);
    AppendLiteral(out, "\" \r\n");
    char quoted[20];
    FormatDateOrTime(text, now, false);
    std::snprintf(quoted, sizeof quoted, "\"%s\"", text);
    EmitCommand(out, s, quoted, false);
    return 1;
}

// Kinds 2, 9 and 10: a length in 1/1200 inch scaled by the node's factors, in dots at
// the destination resolution; negated for the shift directions that point back.
int HandleLength(CommandOutput* out, SettingCommand* s) {
    NumericItemValue data;
    if (!ReadImageRecord(s->ctx->modelImage, PlainOffset(s->node.data), &data)) return 1;
    const auto multiplier = static_cast<WORD>(data.parameter[4]);
    const auto divisor = static_cast<WORD>(data.parameter[5]);
    if (divisor == 0) return 1;
    const auto resolution = static_cast<LONGLONG>(GetFieldValue(s->ctx, kId_qdmDstResolutionW));
    LONGLONG n = static_cast<LONGLONG>(static_cast<LONG>(s->value)) * multiplier * resolution /
                 (static_cast<LONGLONG>(divisor) * 1200);
    auto result = static_cast<LONG>(n);
    static const ULONGLONG kBackX[] = {2, 4};
    static const ULONGLONG kBackY[] = {3, 4};
    if ((s->field->valueKind == 9 && IsSettingValueIn(s->ctx, kId_qdmShiftDir, kBackX, 2)) ||
        (s->field->valueKind == 10 && IsSettingValueIn(s->ctx, kId_qdmShiftDir, kBackY, 2)))
        result = static_cast<LONG>(0u - static_cast<DWORD>(result));
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(result));
    EmitCommand(out, s, text, false);
    return 1;
}

// Kind 3: the driver name on a line of its own, then the command with the printer name.
int HandleNames(CommandOutput* out, SettingCommand* s) {
    LPCWSTR driver = GetDriverSectionName(s->ctx);
    if (driver != nullptr && driver[0] != 0) {
        AppendLiteral(out, "@PJL SET QVEXDRIVERNAME = ");
        CopyWideAsQuotedAnsi(out, driver, kPathBytes);
        AppendLiteral(out, " \r\n");
    }
    LPCWSTR printer = GetPrinterSectionName(s->ctx);
    if (printer != nullptr && printer[0] != 0) {
        char quoted[kPathBytes + 3] = {};
        CommandOutput name{quoted, kPathBytes + 2, 0};
        CopyWideAsQuotedAnsi(&name, printer, kPathBytes);
        EmitCommand(out, s, quoted, false);
    }
    return 1;
}

// Kind 5: the user INI path.
int HandleUserIni(CommandOutput* out, SettingCommand* s) {
    EmitWideValue(out, s, GetUserIniPath(s->ctx), kPathBytes);
    return 1;
}

// Reads printer-data value `name` (at most 260 characters) and writes it; with
// `asLibrary` the last three bytes become "DLL".
void EmitPrinterDataName(CommandOutput* out, SettingCommand* s, LPCWSTR name, bool asLibrary) {
    WCHAR wide[kPathBytes + 1] = {};
    if (!ReadPrinterDataValue(s->ctx->printer, wide, kPathBytes * sizeof(WCHAR), name) || wide[0] == 0) return;
    char ansi[kPathBytes + 1] = {};
    WideToAnsi(ansi, wide, kPathBytes);
    const size_t n = strnlen(ansi, kPathBytes);
    if (n == 0) return;
    if (asLibrary && n > 3) std::memcpy(ansi + n - 3, "DLL", 3);
    EmitCommand(out, s, ansi, true);
}

// Kind 6: the log file's name. (The help file's name would put the wrong file into the
// log-file command.)
int HandleLogFile(CommandOutput* out, SettingCommand* s) {
    EmitPrinterDataName(out, s, u"LogFileName", false);
    return 1;
}

// Kind 7: the help file's name with its extension turned into the library's.
int HandleDriverFile(CommandOutput* out, SettingCommand* s) {
    EmitPrinterDataName(out, s, kHelpFileNameValue, true);
    return 1;
}

// Kind 8: the setting's ANSI text without hyphens and parentheses.
int HandleFilteredText(CommandOutput* out, SettingCommand* s) {
    const BYTE* value = GetFieldAddress(s->ctx, s->field);
    if (value == nullptr) return 1;
    const UINT size = GetPackedSize(s->field->packed);
    char text[1024] = {};
    size_t n = 0;
    for (UINT i = 0; i < size && value[i] != 0 && n + 1 < sizeof text; ++i)
        if (value[i] != '-' && value[i] != '(' && value[i] != ')') text[n++] = static_cast<char>(value[i]);
    if (n != 0) EmitCommand(out, s, text, true);
    return 1;
}

// Kind 12: the driver directory.
int HandleDriverDirectory(CommandOutput* out, SettingCommand* s) {
    EmitWideValue(out, s, GetDriverDirectory(s->ctx), kPathBytes);
    return 1;
}

// Kind 13: the option's text, or the resource string of its escape text row. The
// string is loaded into a buffer of its own: the process-wide row is not written.
int HandleOptionText(CommandOutput* out, SettingCommand* s) {
    const char* text = nullptr;
    const ModelOffset option = FindNodeOption(s, static_cast<DWORD>(s->value), &text);
    if (option == 0) return 1;
    auto entry = ImageRecord<OptionEntry>(s->ctx->modelImage, option);
    WORD stringId = 0;
    if (!FindOptionTextRow(static_cast<WORD>(entry.optionId), &stringId)) {
        EmitCommand(out, s, text, false);
        return 1;
    }
    WCHAR wide[kEscapeTextUnits] = {};
    LoadMessageText(s->ctx, stringId, wide, kEscapeTextUnits, FALSE);
    char ansi[2 * kEscapeTextUnits + 2] = {};
    WideToAnsi(ansi, wide, 2 * kEscapeTextUnits);
    EmitCommand(out, s, ansi, true);
    return 1;
}

// One tray of the chapter tray list, with the print value that goes with it.
struct ChapterTray {
    WORD tray;
    BYTE print;
};

// The 1-based position of `tray` in the list, or one past the list.
int TrayPosition(const ChapterTray* trays, int count, WORD tray) {
    for (int i = 0; i < count; ++i)
        if (trays[i].tray == tray) return i + 1;
    return count + 1;
}

void WriteNumberLine(CommandOutput* out, const char* keyword, int number, LONGLONG value) {
    char key[48], text[24];
    MakeNumberedKey(key, keyword, number);
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    WritePjlSetLine(out, key, text, false);
}

// The CHAPTERPAGETRAY line of row `row`, naming the tray list's line of its tray.
void WritePageTrayLine(CommandOutput* out, int row, int position) {
    char key[48], value[48];
    MakeNumberedKey(key, "CHAPTERPAGETRAY", row);
    MakeNumberedKey(value, "CHAPTERPRINTTRAY", position);
    WritePjlSetLine(out, key, value, false);
}

// Kind 11: the chapter switch, then the tray list and a line group per chapter row.
int HandleChapters(CommandOutput* out, SettingCommand* s) {
    SettingsContext* ctx = s->ctx;
    auto data = ImageRecord<BooleanItemValue>(ctx->modelImage, PlainOffset(s->node.data));
    if (const char* text = ImageText(ctx->modelImage, s->value != 0 ? data.trueCommand : data.falseCommand))
        EmitCommand(out, s, text, false);
    const auto count = static_cast<LONG>(GetFieldValue(ctx, kId_wdmChapterNum));
    const auto trayMax = static_cast<LONG>(GetFieldValue(ctx, kId_wdmChapterTrayMax));
    if (s->value == 0 || count <= 0 || trayMax <= 0) return 1;
    const int limit = trayMax < 256 ? static_cast<int>(trayMax) : 256;
    ChapterTray trays[256] = {};
    int trayCount = 0;
    for (int r = 0; r < count; ++r) {
        const ChapterRow* row = GetChapterRow(ctx, r);
        if (row == nullptr) break;
        if (row->kind != 0 && row->kind != 3) continue;
        const int at = TrayPosition(trays, trayCount, row->tray);
        if (at <= trayCount) {
            if (row->print != 0) trays[at - 1].print = row->print;
        } else if (trayCount < limit) {
            trays[trayCount++] = {row->tray, row->print};
        }
    }
    const bool duplex = GetFieldValue(ctx, kId_qdmFuncSelectDuplex) != 0;
    for (int k = 1; k <= trayCount; ++k) {
        char key[48];
        if (const char* text = GetOptionCommandText(ctx, kId_wdmChapterTray, trays[k - 1].tray)) {
            MakeNumberedKey(key, "CHAPTERPRINTTRAY", k);
            WritePjlSetLine(out, key, text, false);
        }
        MakeNumberedKey(key, "CHAPTERPRINTDUPLEX", k);
        WritePjlSetLine(out, key, duplex && trays[k - 1].print == 1 ? "ON" : "OFF", false);
    }
    for (int r = 1; r <= count; ++r) {
        const ChapterRow* row = GetChapterRow(ctx, r - 1);
        if (row == nullptr) break;
        if (row->kind != 3) WriteNumberLine(out, "CHAPTERPAGENUMBER", r, row->page);
        if (row->kind == 3) {
            // The range splits at its first hyphen; without one both ends are the number.
            WCHAR range[kChapterRangeLength + 1] = {};
            std::memcpy(range, row->pageRange, sizeof row->pageRange);
            LONGLONG start = 0, end = 0;
            int i = 0;
            for (; range[i] >= u'0' && range[i] <= u'9'; ++i) start = start * 10 + (range[i] - u'0');
            int j = 0;
            while (range[j] != 0 && range[j] != u'-') ++j;
            if (range[j] == u'-') {
                for (++j; range[j] >= u'0' && range[j] <= u'9'; ++j) end = end * 10 + (range[j] - u'0');
            } else {
                end = start;
            }
            WriteNumberLine(out, "CHAPTERPAGESTART", r, start);
            WriteNumberLine(out, "CHAPTERPAGEEND", r, end);
            WritePageTrayLine(out, r, TrayPosition(trays, trayCount, row->tray));
        } else if (row->kind == 0) {
            char key[48];
            MakeNumberedKey(key, "CHAPTERPAGE", r);
            WritePjlSetLine(out, key, row->print == 1 || row->print == 2 ? "COPY" : "BLANK", false);
            WritePageTrayLine(out, r, TrayPosition(trays, trayCount, row->tray));
        } else {
            char key[48];
            MakeNumberedKey(key, "CHAPTERPAGE", r);
            WritePjlSetLine(out, key, "BREAK", false);
        }
    }
    return 1;
}

using ValueHandler = int (*)(CommandOutput* out, SettingCommand* s);

// Handlers of the value-handler kinds 1-13; kind 4 has none.
const ValueHandler kValueHandlers[14] = {
    nullptr,          HandleDateTime,   HandleLength,          HandleNames,      nullptr,
    HandleUserIni,    HandleLogFile,    HandleDriverFile,      HandleFilteredText, HandleLength,
    HandleLength,     HandleChapters,   HandleDriverDirectory, HandleOptionText,
};

// Writes the closing of a composed list line: the last byte written (a "/" or the
// opening quote) becomes a quote, then " \r\n".
void CloseListLine(CommandOutput* out) {
    out->position -= 1;
    AppendLiteral(out, "\" \r\n");
}

}  // namespace

int RunValueHandler(CommandOutput* out, SettingCommand* s) {
    const ULONGLONG kind = s->field->valueKind;
    if (kind < 14 && kValueHandlers[kind] != nullptr) return kValueHandlers[kind](out, s);
    return SelectColourMatchingFile(out, s);
}

void WritePjlSetLine(CommandOutput* out, const char* key, const char* value, bool outside) {
    AppendLiteral(out, "@PJL SET ");
    AppendLiteral(out, key);
    AppendLiteral(out, " = ");
    if (outside)
        AppendValue(out, value);
    else
        AppendLiteral(out, value);
    AppendLiteral(out, " \r\n");
}

void MakeNumberedKey(char* key, const char* keyword, int number) {
    std::snprintf(key, 48, "%s%d", keyword, number);
}

bool IsSettingValueIn(SettingsContext* ctx, WORD id, const ULONGLONG* values, int count) {
    const ULONGLONG value = GetFieldValue(ctx, id);
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return true;
    return false;
}

const char* GetOptionCommandText(SettingsContext* ctx, WORD id, DWORD value) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    SettingCommand s{};
    s.ctx = ctx;
    s.item = GetItemNode(id, ctx);
    if (field == nullptr || s.item == 0 || !ReadItemNode(ctx, s.item, &s.node)) return nullptr;
    const WORD type = s.node.uiType & ~kUiFlagBits;
    if (type == kUiBoolean) {
        auto data = ImageRecord<BooleanItemValue>(ctx->modelImage, PlainOffset(s.node.data));
        return ImageText(ctx->modelImage, value != 0 ? data.trueCommand : data.falseCommand);
    }
    if (type != kUiPickOne) return nullptr;
    for (ModelOffset option = PlainOffset(s.node.data), steps = 0;
         option != 0 && steps <= ctx->modelImage->header.totalSize / sizeof(OptionEntry); ++steps) {
        OptionEntry entry;
        if (!ReadImageRecord(ctx->modelImage, option, &entry)) return nullptr;
        if (MapOptionToFieldValue(ctx, field, static_cast<DWORD>(entry.optionId)) == value)
            return ImageText(ctx->modelImage, entry.command);
        option = PlainOffset(entry.next);
    }
    return nullptr;
}

int WriteDeviceFontIdLine(CommandOutput* out, SettingsContext* ctx) {
    const auto declared = static_cast<LONG>(GetFieldValue(ctx, kId_qdmDeviceFontNum));
    DWORD rows = 0;
    const BYTE* list = ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDeviceFont)), &rows);
    if (declared <= 0 || list == nullptr) return 0;
    const DWORD count = static_cast<DWORD>(declared) < rows ? static_cast<DWORD>(declared) : rows;
    AppendLiteral(out, "@PJL SET DEVFONTID = \"");
    for (DWORD i = 0; i < count; ++i) {
        FontListEntry entry;
        std::memcpy(&entry, list + i * sizeof entry, sizeof entry);
        if (static_cast<WORD>(entry.fontId) == 0xFFFF) continue;
        entry.name[kFontNameChars - 1] = 0;
        char id[16];
        std::snprintf(id, sizeof id, "%u+", static_cast<unsigned>(static_cast<WORD>(entry.fontId)));
        AppendLiteral(out, id);
        AppendWideValue(out, entry.name, kFontNameChars);
        AppendLiteral(out, "/");
    }
    CloseListLine(out);
    return 0;
}

void WriteFontSubstitutionLine(CommandOutput* out, SettingsContext* ctx) {
    const auto declared = static_cast<LONG>(GetFieldValue(ctx, kId_qdmFontTableNum));
    DWORD rows = 0;
    const BYTE* list = ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmFontTable)), &rows);
    if (declared <= 0 || list == nullptr) return;
    const DWORD count = static_cast<DWORD>(declared) < rows ? static_cast<DWORD>(declared) : rows;
    AppendLiteral(out, "@PJL SET SUBFONTTABLE = \"");
    for (DWORD i = 0; i < count; ++i) {
        FontSubstitutionRow row;
        std::memcpy(&row, list + i * sizeof row, sizeof row);
        row.trueTypeFace[kFontNameChars - 1] = 0;
        row.deviceFont[kFontNameChars - 1] = 0;
        AppendWideValue(out, row.trueTypeFace, kFontNameChars);
        AppendLiteral(out, "+");
        AppendWideValue(out, row.deviceFont, kFontNameChars);
        AppendLiteral(out, "/");
    }
    CloseListLine(out);
}
