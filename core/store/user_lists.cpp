// Stamps and user paper sizes: numbered sections of the user INI per display
// language, moved in and out by the settings-file engine with the transfer flag that
// picks the entry's fields, and the paper rows that summarise the user sizes. The
// engine reads and writes the section named after the printer, so each transfer
// points that name at the entry's section and puts it back afterwards.

#include "core/store/user_lists.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/model/bypass_tray_values.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/ini_text.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_paper_rows.h"

namespace {

// A size stored before the bypass tray had a source value of its own names it as the
// third tray.
void ReadStoredSizeTray(SettingsContext* ctx, WORD id) {
    const auto tray = static_cast<DWORD>(GetFieldValue(ctx, id));
    const DWORD read = ReadStoredPaperSource(ctx, tray);
    if (read != tray) SetFieldValue(ctx, id, read);
}

// kId_wdmFreeSizeName: 938-942: name, width, length, tray, orientation
// kId_wdmSrcFreeSizeName: 943-947

// Bit 0 of the core's constant switch word would bar non-administrators on a
// terminal server from storing stamps; it is off in this driver.
constexpr DWORD kCoreSwitchWord = 0;
// Message texts of the user sizes' display names: 109 for size 0 to 118 for size 9.
constexpr UINT kStringUserSizeFirst = 109;
// ANSI texts of a paper row: 63 characters and a terminator.
constexpr int kRowAnsiLength = 63;

bool HasContext(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->settings != nullptr;
}

WCHAR* FormatEntrySection(WCHAR* buffer, const WCHAR* base, int index, SettingsContext* ctx) {
    if (buffer == nullptr) return buffer;
    WCHAR number[13];
    wtext::FormatSignedDecimal(number, 13, index);
    wtext::Copy(buffer, kEntrySectionLength, base);
    wtext::Append(buffer, kEntrySectionLength, number);
    wtext::Append(buffer, kEntrySectionLength, GetLanguageSection(ctx));
    return buffer;
}

// Loads (or with `save` exports) the entry section with `flags` on the user INI; the
// settings-file engine's answer.
int TransferEntry(SettingsContext* ctx, const WCHAR* section, DWORD flags, bool save, LPCWSTR userIni = nullptr) {
    WCHAR ini[MAX_PATH];
    wtext::CopyCut(ini, MAX_PATH, userIni != nullptr ? userIni : GetUserIniPath(ctx));
    ListSectionSwap entry(ctx, section);
    if (save) return ExportSettingsFile(ctx->printer, ini, flags, ctx);
    return LoadSettingsFile(ctx->printer, ini, flags, ctx);
}

void ClearSizeFields(SettingsContext* ctx, WORD first) {
    for (WORD id = first; id < first + 5; ++id) SetFieldValue(ctx, id, 0);
}

bool IsSizeRow(int row) { return row >= 0 && row < kFreeSizeSlotCount; }

// The size fields from `first` (name, width, length, tray, orientation) into the
// user-size paper row `row`, with the display names of the row's message text.
void StoreSizeFieldsInRow(SettingsContext* ctx, int row, WORD first) {
    if (!HasContext(ctx) || !IsSizeRow(row)) return;
    PaperRow paper{};
    ReadPaperRow(ctx, row, &paper);
    WCHAR wide[1025] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, first), wide);
    std::memset(paper.userName, 0, sizeof(paper.userName));
    WideToAnsi(paper.userName, wide, kRowAnsiLength);
    paper.width = static_cast<LONG>(GetFieldOptionValueById(ctx, static_cast<WORD>(first + 1)));
    paper.length = static_cast<LONG>(GetFieldOptionValueById(ctx, static_cast<WORD>(first + 2)));
    paper.tray = static_cast<SHORT>(GetFieldValue(ctx, static_cast<WORD>(first + 3)));
    paper.orientation = static_cast<SHORT>(GetFieldValue(ctx, static_cast<WORD>(first + 4)));
    // The display text is completed from the row itself: store the row first.
    std::memcpy(ctx->working->paperRows[row], &paper, sizeof(paper));
    WCHAR display[256] = {};
    LoadMessageText(ctx, kStringUserSizeFirst + static_cast<UINT>(row), display, static_cast<int>(std::size(display)),
                    TRUE);
    std::memset(paper.displayName, 0, sizeof(paper.displayName));
    std::memset(paper.secondDisplayName, 0, sizeof(paper.secondDisplayName));
    WideToAnsi(reinterpret_cast<char*>(paper.displayName), display, kRowAnsiLength);
    WideToAnsi(reinterpret_cast<char*>(paper.secondDisplayName), display, kRowAnsiLength);
    std::memcpy(ctx->working->paperRows[row], &paper, sizeof(paper));
}

// Paper row `row` into the size fields from `first`.
void CopyRowToSizeFields(SettingsContext* ctx, int row, WORD first) {
    PaperRow paper;
    if (!HasContext(ctx) || !IsSizeRow(row) || !ReadPaperRow(ctx, row, &paper)) return;
    char name[sizeof(paper.userName) + 1] = {};
    std::memcpy(name, paper.userName, sizeof(paper.userName));
    WCHAR wide[sizeof(paper.userName) + 1] = {};
    AnsiToWide(wide, name, static_cast<int>(std::size(wide)));
    SetFieldText(ctx, FindFieldDescriptor(ctx, first), wide);
    SetFieldOptionValueById(ctx, static_cast<WORD>(first + 1), static_cast<DWORD>(paper.width));
    SetFieldOptionValueById(ctx, static_cast<WORD>(first + 2), static_cast<DWORD>(paper.length));
    SetFieldValue(ctx, static_cast<WORD>(first + 3), static_cast<ULONGLONG>(static_cast<LONG>(paper.tray)));
    SetFieldValue(ctx, static_cast<WORD>(first + 4), static_cast<ULONGLONG>(static_cast<LONG>(paper.orientation)));
}

// The size work fields' width, length, tray and orientation into slot `index`.
void CopyWorkFieldsToSlot(SettingsContext* ctx, int index) {
    if (!IsSizeRow(index)) return;
    const FreeSizeSlotFields& slot = GetFreeSizeSlotFieldTable()[index];
    SetFieldValue(ctx, slot.width, GetFieldValue(ctx, kId_wdmFreeSizeName + 1));
    SetFieldValue(ctx, slot.length, GetFieldValue(ctx, kId_wdmFreeSizeName + 2));
    SetFieldValue(ctx, slot.tray, GetFieldValue(ctx, kId_wdmFreeSizeName + 3));
    SetFieldValue(ctx, slot.orientation, GetFieldValue(ctx, kId_wdmFreeSizeName + 4));
}

}  // namespace

ListSectionSwap::ListSectionSwap(SettingsContext* ctx, const WCHAR* section) : ctx_(ctx) {
    // Copied first: the name may live in the working record's own buffers.
    WCHAR wanted[MAX_PATH];
    wtext::CopyCut(wanted, MAX_PATH, section);
    wtext::CopyCut(saved_, MAX_PATH, GetPrinterSectionName(ctx));
    wtext::CopyCut(ctx->working->printerName, MAX_PATH, wanted);
}

ListSectionSwap::~ListSectionSwap() { wtext::CopyCut(ctx_->working->printerName, MAX_PATH, saved_); }

LPCWSTR GetLanguageSection(SettingsContext* ctx) {
    return StoreSettingsLanguageCode(ctx);
}

int ReadStoredEntryCount(LPCWSTR ini, LPCWSTR section, LPCWSTR countKey, int most) {
    if (ini == nullptr || section == nullptr || countKey == nullptr || most <= 0) return 0;
    return std::clamp(ReadIniInt(section, countKey, 0, ini), 0, most);
}

int GetStampCount(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    // A negative count of an edited file holds no stamps; a count past the list's
    // limit names entries no stamp can have.
    return ReadStoredEntryCount(GetUserIniPath(ctx), GetLanguageSection(ctx), kStampCountKey, kMaxStampCount);
}

int SetStampCount(SettingsContext* ctx, int count) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    return WriteIniInt(GetUserIniPath(ctx), GetLanguageSection(ctx), count, kStampCountKey) ? 1 : 0;
}

WCHAR* FormatStampSection(WCHAR* buffer, int index, SettingsContext* ctx) {
    return FormatEntrySection(buffer, kStampSectionBase, index, ctx);
}

WCHAR* FormatFreeSizeSection(WCHAR* buffer, int index, SettingsContext* ctx) {
    return FormatEntrySection(buffer, kFreeSizeSectionBase, index, ctx);
}

void LoadStamp(SettingsContext* ctx, int index) {
    LoadStampFrom(ctx, index, nullptr);
}

void LoadStampFrom(SettingsContext* ctx, int index, LPCWSTR userIni) {
    if (!HasContext(ctx)) return;
    WCHAR section[kEntrySectionLength];
    TransferEntry(ctx, FormatStampSection(section, index, ctx), kQstStamp, false, userIni);
    SetFieldOptionValueById(ctx, kId_qdmWmID, static_cast<DWORD>(index));
}

int SaveStamp(SettingsContext* ctx, int index) {
    if (!HasContext(ctx)) return 0;
    if ((kCoreSwitchWord & 1) != 0 && GetFieldValue(ctx, kId_qdmTSE) != 0 && GetFieldValue(ctx, kId_qdmAdmin) == 0) return 1;
    DWORD countError = ERROR_SUCCESS;
    if (index != kScratchStampIndex && index >= GetStampCount(ctx)) {
        SetLastError(ERROR_SUCCESS);
        if (!SetStampCount(ctx, index + 1))
            countError = GetLastError() != ERROR_SUCCESS ? GetLastError() : static_cast<DWORD>(ERROR_ACCESS_DENIED);
    }
    SetFieldOptionValueById(ctx, kId_qdmWmID, static_cast<DWORD>(index));
    WCHAR section[kEntrySectionLength];
    const int exported = TransferEntry(ctx, FormatStampSection(section, index, ctx), kQstStamp, true);
    // A cached preset may have taken the stamp's former values.
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    // The export sets the last file status of its own write; a count that could not
    // be written fails the save too.
    if (countError != ERROR_SUCCESS) {
        SetLastFileStatus(ctx, static_cast<LONG>(countError));
        return 0;
    }
    return exported != 0 ? 1 : 0;
}

void ReloadCurrentStamp(SettingsContext* ctx) {
    if (!HasContext(ctx) || GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) == 0) return;
    if (!IsValueInFieldDomain(kId_qdmWmKind, static_cast<LONG>(GetFieldOptionValueById(ctx, kId_qdmWmKind)))) return;
    LoadStamp(ctx, static_cast<int>(GetFieldOptionValueById(ctx, kId_qdmWmID)));
}

void LoadFreeSize(SettingsContext* ctx, int index) {
    if (!HasContext(ctx)) return;
    ClearSizeFields(ctx, kId_wdmFreeSizeName);
    WCHAR section[kEntrySectionLength];
    TransferEntry(ctx, FormatFreeSizeSection(section, index, ctx), kQstUserPaperSize, false);
    ReadStoredSizeTray(ctx, kId_wdmFreeSizeTray);
    CopyWorkFieldsToSlot(ctx, index);
}

void SaveFreeSize(SettingsContext* ctx, int index) {
    if (!HasContext(ctx)) return;
    WCHAR section[kEntrySectionLength];
    TransferEntry(ctx, FormatFreeSizeSection(section, index, ctx), kQstUserPaperSize, true);
    CopyWorkFieldsToSlot(ctx, index);
}

void LoadSourceFreeSize(SettingsContext* ctx, int index) {
    if (!HasContext(ctx)) return;
    ClearSizeFields(ctx, kId_wdmSrcFreeSizeName);
    WCHAR section[kEntrySectionLength];
    TransferEntry(ctx, FormatFreeSizeSection(section, index, ctx), kQstSourcePaperSize, false);
    ReadStoredSizeTray(ctx, kId_wdmSrcFreeSizeTray);
}

void LoadAllFreeSizes(SettingsContext* ctx) {
    if (!HasContext(ctx) || (GetUpdateFlags(ctx) & kUpdateCustomSizesLoaded) != 0) return;
    // Every size is a section of the user's INI, which each load would read whole:
    // it is read once for all of them (the loads only read it).
    IniTextHold userIni(GetUserIniPath(ctx));
    PushSettingsSnapshot(ctx);
    for (int n = 0; n < kFreeSizeSlotCount; ++n) {
        LoadFreeSize(ctx, n);
        StoreFreeSizeFieldsInPaperRow(ctx, n);
    }
    PopSettingsSnapshot(ctx, TRUE);
    for (int n = 0; n < kFreeSizeSlotCount; ++n) CopyPaperRowToFreeSizeSlot(ctx, n);
    AddUpdateFlags(ctx, kUpdateCustomSizesLoaded);
}

void StoreFreeSizeFieldsInPaperRow(SettingsContext* ctx, int row) {
    StoreSizeFieldsInRow(ctx, row, kId_wdmFreeSizeName);
}

void StoreSourceSizeFieldsInPaperRow(SettingsContext* ctx, int row) {
    StoreSizeFieldsInRow(ctx, row, kId_wdmSrcFreeSizeName);
}

void CopyPaperRowToFreeSizeFields(SettingsContext* ctx, int row) {
    CopyRowToSizeFields(ctx, row, kId_wdmFreeSizeName);
}

void CopyPaperRowToSourceSizeFields(SettingsContext* ctx, int row) {
    CopyRowToSizeFields(ctx, row, kId_wdmSrcFreeSizeName);
}

void CopyPaperRowToFreeSizeSlot(SettingsContext* ctx, int row) {
    PaperRow paper;
    if (!HasContext(ctx) || !IsSizeRow(row) || !ReadPaperRow(ctx, row, &paper)) return;
    const FreeSizeSlotFields& slot = GetFreeSizeSlotFieldTable()[row];
    SetFieldValue(ctx, slot.width, static_cast<ULONGLONG>(paper.width));
    SetFieldValue(ctx, slot.length, static_cast<ULONGLONG>(paper.length));
    SetFieldValue(ctx, slot.tray, static_cast<ULONGLONG>(static_cast<LONG>(paper.tray)));
    SetFieldValue(ctx, slot.orientation, static_cast<ULONGLONG>(static_cast<LONG>(paper.orientation)));
}
