// The custom paper sizes on the dialog side. The dialog edits the paper rows of the
// ten user sizes in the working record; they are reset from the driver's defaults,
// stored into the user INI's size sections through the size work fields, and the
// default sizes of a driver package are read from its own sections.

#include "ui64/features/custom_size_table.h"


#include <cstring>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/ini_text.h"
#include "core/store/message_texts.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/profile.h"
#include "ui64/intake/settings_file_import.h"

namespace qvexui {

namespace {

// Message texts of the user sizes' names: 109 for slot 0 onwards.
constexpr UINT kFirstSizeNameMessage = 109;
// ANSI names of a paper row: 63 characters and a terminator.
constexpr int kRowNameLength = 63;

bool HasSettings(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr && ctx->settings != nullptr;
}

// The key of setting `id` in a size section: its catalogue name, else `fallback`.
const WCHAR* SizeKey(SettingsContext* ctx, WORD id, const WCHAR* fallback) {
    const WCHAR* name = GetFieldName(ctx, id);
    return name != nullptr && name[0] != 0 ? name : fallback;
}

}  // namespace

void BuildCustomSizeTable(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return;
    WCHAR ini[MAX_PATH];
    wtext::CopyCut(ini, MAX_PATH, GetDriverIniPath(ctx));
    const WCHAR* widthKey = SizeKey(ctx, kId_wdmFreeSizeName + 1, u"wdmFreeSizeWidth");
    const WCHAR* lengthKey = SizeKey(ctx, kId_wdmFreeSizeName + 2, u"wdmFreeSizeLength");
    const WCHAR* trayKey = SizeKey(ctx, kId_wdmFreeSizeName + 3, u"wdmFreeSizeTray");
    const WCHAR* orientKey = SizeKey(ctx, kId_wdmFreeSizeName + 4, u"wdmFreeSizeOrient");
    // The forty keys are read as of one look at the file, not one look per key;
    // what a write batch of this thread keeps for the file is written first.
    FlushIniWriteBatch(ini);
    const QvexProfileReadHold hold(ini);
    const int slots = GetFreeSizeSlotCount();
    for (int i = 0; i < slots && i < kFreeSizeSlotCount; ++i) {
        PaperRow row{};
        WCHAR text[256] = {};
        LoadMessageText(ctx, kFirstSizeNameMessage + static_cast<UINT>(i), text, 256, FALSE);
        WideToAnsi(reinterpret_cast<char*>(row.displayName), text, kRowNameLength);
        WideToAnsi(row.userName, text, kRowNameLength);
        LoadMessageText(ctx, kFirstSizeNameMessage + static_cast<UINT>(i), text, 256, TRUE);
        WideToAnsi(reinterpret_cast<char*>(row.secondDisplayName), text, kRowNameLength);
        WCHAR section[kEntrySectionLength];
        FormatFreeSizeSection(section, i, ctx);
        row.width = ReadIniInt(section, widthKey, kDefaultFreeSizeWidth, ini);
        row.length = ReadIniInt(section, lengthKey, kDefaultFreeSizeLength, ini);
        row.tray = static_cast<SHORT>(ReadIniInt(section, trayKey, kVal_SOURCE4, ini));
        row.orientation = static_cast<SHORT>(ReadIniInt(section, orientKey, kVal_FreeSizeOrient_1, ini));
        std::memcpy(ctx->working->paperRows[i], &row, sizeof(row));
    }
}

int StoreCustomSizeTable(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return 0;
    PushSettingsSnapshot(ctx);
    const int slots = GetFreeSizeSlotCount();
    for (int i = 0; i < slots && i < kFreeSizeSlotCount; ++i) {
        CopyPaperRowToFreeSizeFields(ctx, i);
        SaveFreeSize(ctx, i);
    }
    PopSettingsSnapshot(ctx, TRUE);
    return 1;
}

void RewriteAllCustomSizes(SettingsContext* ctx) {
    if (!HasSettings(ctx)) return;
    // Each size is its own section of the user INI: the ten saves are kept and
    // written in one rewrite, since no read of a size needs another size's save.
    IniWriteBatch batch(ctx, GetUserIniPath(ctx));
    PushSettingsSnapshot(ctx);
    const int slots = GetFreeSizeSlotCount();
    for (int i = 0; i < slots && i < kFreeSizeSlotCount; ++i) {
        LoadFreeSize(ctx, i);
        SaveFreeSize(ctx, i);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

int ReadPackageFreeSizeCount(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    const int count = ReadIniInt(GetLanguageSection(ctx), kFreeSizeCountKey, 0, GetDriverIniPath(ctx));
    return count == kPackageFreeSizeCount ? count : 0;
}

void WriteFreeSizeCount(SettingsContext* ctx, int count) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WCHAR text[16];
    wtext::FormatSignedDecimal(text, 16, count);
    WriteIniString(GetLanguageSection(ctx), kFreeSizeCountKey, text, GetUserIniPath(ctx));
}

void ImportCustomSizeSection(SettingsContext* ctx, const WCHAR* section) {
    if (!HasSettings(ctx) || section == nullptr) return;
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmFreeSizeName), u"");
    SetFieldValue(ctx, kId_wdmFreeSizeName + 1, 0);
    SetFieldValue(ctx, kId_wdmFreeSizeName + 2, 0);
    WCHAR ini[MAX_PATH];
    wtext::CopyCut(ini, MAX_PATH, GetDriverIniPath(ctx));
    ListSectionSwap swap(ctx, section);
    ImportSettingsFile(ctx->printer, ini, kQstUserPaperSize, ctx);
}

void LoadPackageCustomSize(SettingsContext* ctx, int index) {
    if (!HasSettings(ctx)) return;
    WCHAR section[kEntrySectionLength];
    ImportCustomSizeSection(ctx, FormatFreeSizeSection(section, index, ctx));
}

}  // namespace qvexui
