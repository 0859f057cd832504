// Settings contexts: creation from the template in a fixed order of steps (tables,
// working record, feature modules, model image, settings record, stored settings,
// snapshot), release into the context cache, destruction, and the snapshot of the
// settings with its own font lists. A context that cannot be built completely is
// destroyed at once and never handed out.

#include "core/settings/settings_context.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_cache.h"
#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_variants.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/bidi_switches.h"
#include "core/store/font_lists.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/spooler.h"

int DevmodeConversionActive = 0;

namespace {

// The three font lists a settings buffer refers to by handle, with their row sizes.
struct FontListField {
    WORD countId;
    WORD listId;
    DWORD rowBytes;
};
constexpr FontListField kFontListFields[] = {
    {kId_qdmDeviceFontNum, kId_qdmDeviceFont, 68},
    {kId_qdmOptionFontNum, kId_qdmOptionFont, 68},
    {kId_qdmFontTableNum, kId_qdmFontTable, 128},
};

// Never written: contexts replace both before they write anything.
alignas(8) BYTE gTemplateSettings[kCurrentSettingsBufferSize];
WorkingRecord gTemplateWorking;

bool IsTemplateWorking(const WorkingRecord* w) { return w == &gTemplateWorking; }

// The context's own working record, null while it still names the template's.
WorkingRecord* OwnWorking(SettingsContext* ctx) {
    return ctx->working != nullptr && !IsTemplateWorking(ctx->working) ? ctx->working : nullptr;
}

// The context's own settings buffer, null while it has none or names the template's.
BYTE* OwnSettings(SettingsContext* ctx) {
    return ctx->settings != nullptr && ctx->settings != gTemplateSettings ? ctx->settings : nullptr;
}

void FreeBlock(void* block) {
    if (block != nullptr) GlobalFree(block);
}

// Writes every row of `catalogue` afresh from the constant catalogue, `sides` holding
// the rows' side blocks. Every byte of a row and of its side block is written, so the
// blocks need no zeroing first.
void FillCatalogue(FieldCatalogue* catalogue, DescriptorSideBlock* sides) {
    static_assert(sizeof(DescriptorSideBlock) == 2 * sizeof(void*), "a side block is written whole");
    const int count = kFieldCatalogue.count;
    for (int i = 0; i < count; ++i) BuildFieldDescriptor(&catalogue->rows[i], &kFieldCatalogue.rows[i], &sides[i]);
    catalogue->count = static_cast<SHORT>(count);
    catalogue->fromTable = true;
}

// The context's copy of the setting catalogue: `kept` (a copy a context being rebuilt
// handed on, whatever its rows now hold) written afresh, else new blocks.
BOOL CopyCatalogue(SettingsContext* ctx, FieldCatalogue* kept) {
    if (kept != nullptr) {
        ctx->catalogue = kept;
        FillCatalogue(kept, kept->rows[0].side);
        return TRUE;
    }
    auto* catalogue = static_cast<FieldCatalogue*>(AllocZeroedBuffer(sizeof(FieldCatalogue)));
    if (catalogue == nullptr) return FALSE;
    ctx->catalogue = catalogue;
    const int count = kFieldCatalogue.count;
    catalogue->rows = static_cast<FieldDescriptor*>(GlobalAlloc(GMEM_FIXED, count * sizeof(FieldDescriptor)));
    if (catalogue->rows == nullptr) return FALSE;
    // The side blocks of all rows lie in one block; row 0 names its start.
    auto* sides = static_cast<DescriptorSideBlock*>(GlobalAlloc(GMEM_FIXED, count * sizeof(DescriptorSideBlock)));
    if (sides == nullptr) {
        // The rows were never written: nothing names a side block yet.
        GlobalFree(catalogue->rows);
        catalogue->rows = nullptr;
        return FALSE;
    }
    FillCatalogue(catalogue, sides);
    return TRUE;
}

// A context's own dialog page table and every control list in it; the template's
// and null are left alone.
void FreeDialogPageTable(DialogPageTable* pages) {
    if (pages == nullptr || pages == GetSettingsContextTemplate().dialogPages) return;
    if (pages->pages != nullptr) {
        for (int i = 0; i < pages->count; ++i) FreeBlock(pages->pages[i].controls);
        GlobalFree(pages->pages);
    }
    FreeBlock(pages->fixUps);
    GlobalFree(pages);
}

void FreeCatalogueBlocks(FieldCatalogue* catalogue);

// What a context being rebuilt hands on to the next: its catalogue copy and its
// dialog page table, each written afresh by the build that takes it.
struct KeptBlocks {
    FieldCatalogue* catalogue = nullptr;
    DialogPageTable* pages = nullptr;
};

void FreeKeptBlocks(KeptBlocks* kept) {
    FreeCatalogueBlocks(kept->catalogue);
    FreeDialogPageTable(kept->pages);
    *kept = KeptBlocks{};
}

void FreeCatalogueBlocks(FieldCatalogue* catalogue) {
    if (catalogue == nullptr) return;
    if (catalogue->rows != nullptr) {
        FreeBlock(catalogue->rows[0].side);
        GlobalFree(catalogue->rows);
    }
    GlobalFree(catalogue);
}

// Frees everything the context owns, in the order the feature modules expect; with
// `kept`, hands the catalogue copy and the dialog page table over there instead.
void DestroyContext(SettingsContext* ctx, BOOL fullDestroy, KeptBlocks* kept);

// Frees the context's catalogue copy, or with `kept` hands it over there instead.
void FreeCatalogue(SettingsContext* ctx, FieldCatalogue** kept) {
    FieldCatalogue* catalogue = ctx->catalogue;
    ctx->catalogue = nullptr;
    if (kept != nullptr && catalogue != nullptr && catalogue->rows != nullptr && catalogue->count > 0) *kept = catalogue;
    else FreeCatalogueBlocks(catalogue);
}

}  // namespace

namespace {

// The setting id the SymbolTable gives for `key`, 0 none; indexed once per process.
WORD FieldOfSymbolKey(WORD key) {
    static const std::vector<WORD> fieldOfKey = [] {
        std::vector<WORD> index(0x10000, 0);
        for (int i = kSymbolTable.count - 1; i >= 0; --i)
            index[static_cast<WORD>(kSymbolTable.rows[i].symbolKey)] = static_cast<WORD>(kSymbolTable.rows[i].fieldId);
        return index;
    }();
    return fieldOfKey[key];
}

}  // namespace

BOOL CopyDialogPages(SettingsContext* ctx) {
    const DialogPageTable& source = kDialogPageTable;
    // A table a context being rebuilt handed on is written afresh in its own blocks.
    DialogPageTable* pages = ctx->dialogPages;
    const bool kept = pages != nullptr && pages != GetSettingsContextTemplate().dialogPages &&
                      pages->pages != nullptr && pages->count == source.count;
    if (kept) {
        FreeBlock(pages->fixUps);
        pages->fixUps = nullptr;
    } else {
        FreeDialogPageTable(pages);
        ctx->dialogPages = GetSettingsContextTemplate().dialogPages;
        pages = static_cast<DialogPageTable*>(AllocZeroedBuffer(sizeof(DialogPageTable)));
        if (pages == nullptr) return FALSE;
        ctx->dialogPages = pages;
        if (source.count <= 0) return TRUE;
        pages->pages = static_cast<DialogPage*>(AllocZeroedBuffer(source.count * sizeof(DialogPage)));
        if (pages->pages == nullptr) return FALSE;
        pages->count = source.count;
    }
    for (int i = 0; i < source.count; ++i) {
        DialogPage& page = pages->pages[i];
        const bool hasControls = source.pages[i].controlCount > 0 && source.pages[i].controls != nullptr;
        const size_t bytes = hasControls ? source.pages[i].controlCount * sizeof(DialogControlRow) : 0;
        DialogControlRow* controls = page.controls;
        if (controls != nullptr && (bytes == 0 || GlobalSize(controls) != bytes)) {
            GlobalFree(controls);
            controls = nullptr;
        }
        page = source.pages[i];
        page.controls = controls;
        if (bytes == 0) continue;
        // The rows are copied whole: the block needs no zeroing first.
        if (page.controls == nullptr) page.controls = static_cast<DialogControlRow*>(GlobalAlloc(GMEM_FIXED, bytes));
        if (page.controls == nullptr) return FALSE;
        std::memcpy(page.controls, source.pages[i].controls, bytes);
        // The constant rows carry no setting: each copy points at this context's
        // descriptor of the setting its key names, so readers work before binding.
        for (int c = 0; c < page.controlCount; ++c) {
            const WORD field = FieldOfSymbolKey(static_cast<WORD>(page.controls[c].symbolKey));
            SetControlBoundField(&page.controls[c], field != 0 ? FindFieldDescriptor(ctx, field) : nullptr);
        }
    }
    return TRUE;
}

namespace {

// Frees the context's dialog page table, or with `kept` hands it over there instead.
void FreeDialogPages(SettingsContext* ctx, DialogPageTable** kept) {
    DialogPageTable* pages = ctx->dialogPages;
    if (pages == nullptr || pages == GetSettingsContextTemplate().dialogPages) return;
    ctx->dialogPages = nullptr;
    if (kept != nullptr) *kept = pages;
    else FreeDialogPageTable(pages);
}

BOOL CopyModelRecord(SettingsContext* ctx) {
    auto* record = static_cast<ModelRecord*>(AllocZeroedBuffer(sizeof(ModelRecord)));
    if (record == nullptr) return FALSE;
    *record = kModelRecord;
    ctx->modelRecord = record;
    return TRUE;
}

// Step 9: the working record with the printer information, the snapshot stack, the
// switches, the level and the mode word.
BOOL CreateWorkingRecord(SettingsContext* ctx, const PRINTER_INFO_2W* info, WORD buildWord, DWORD mode) {
    auto* w = static_cast<WorkingRecord*>(AllocZeroedBuffer(sizeof(WorkingRecord)));
    if (w == nullptr) return FALSE;
    *w = gTemplateWorking;
    ctx->working = w;
    CachePrinterInfo2(info, ctx);
    for (BYTE*& block : w->snapshots.levels) {
        block = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
        if (block == nullptr) return FALSE;
    }
    w->mutexSwitch = (buildWord & kBuildNoMutex) ? 0 : 1;
    w->administratorSwitch = (buildWord & kBuildSkipAdminTest) ? 0 : 1;
    w->buildLevel = buildWord & 0xFF;
    w->modeWord = mode;
    return TRUE;
}

// Steps 10 and 11: driver name, model variant, language, the snapshot and lock-default
// buffers and the feature modules.
BOOL PrepareWorkingState(SettingsContext* ctx, int level) {
    WorkingRecord* w = ctx->working;
    if (level == 0 || level == 1 || level == 3) GetDriverSectionName(ctx);
    const DriverNameRow* row = FindContextItemByName(ctx, w->driverName);
    w->modelVariant = row != nullptr ? row->modelVariant : 0;
    CacheHelpFileLanguageCode(ctx);
    w->snapshot = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (w->snapshot == nullptr) return FALSE;
    w->lockDefaults = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (w->lockDefaults == nullptr) return FALSE;
    return CreateContextModuleList(ctx);
}

// Steps 12 and 13 for levels 0-3: model image, condition stack, settings record,
// stored settings and the snapshot.
BOOL BuildModelAndSettings(SettingsContext* ctx, int level, WORD buildWord) {
    ctx->modelImage = LoadModelImage(ctx);
    if (ctx->modelImage == nullptr) return FALSE;
    if (CreateConditionStack(ctx) != 0) return FALSE;
    const CoreVariants& variants = CoreVariantsInUse();
    BYTE* settings = variants.buildFirstSettings(ctx, level);
    if (settings == nullptr) return FALSE;
    ctx->settings = settings;
    if (level == 0 || (buildWord & kBuildApplyStored)) variants.applyStoredSettings(ctx);
    SnapshotSettingsBuffer(ctx);
    return TRUE;
}

// Builds a context; `kept` (may be null) holds blocks to take over, freed when the
// build fails.
SettingsContext* BuildSettingsContext(HANDLE printer, HANDLE second, WORD buildWord, DWORD mode,
                                      const PRINTER_INFO_2W* info, KeptBlocks* kept) {
    KeptBlocks none;
    if (kept == nullptr) kept = &none;
    const int level = buildWord & 0xFF;
    auto* ctx = static_cast<SettingsContext*>(AllocZeroedBuffer(sizeof(SettingsContext)));
    if (ctx == nullptr) {
        FreeKeptBlocks(kept);
        return nullptr;
    }
    *ctx = GetSettingsContextTemplate();
    ctx->printer = printer;
    ctx->secondHandle = second;
    // From here the context owns what it takes over: a failed build frees it.
    if (kept->pages != nullptr) ctx->dialogPages = kept->pages;
    FieldCatalogue* catalogue = kept->catalogue;
    *kept = KeptBlocks{};
    bool built = CopyCatalogue(ctx, catalogue) && CoreVariantsInUse().attachDialogPages(ctx) && CopyModelRecord(ctx) &&
                 CreateWorkingRecord(ctx, info, buildWord, mode) && PrepareWorkingState(ctx, level);
    if (built && level <= 3) {
        // The defaults, the stored settings' loads and the bidirectional switches each
        // look up the driver folder and the data folder; neither changes over a build.
        const SettingsDataFolderScope dataFolder(ctx);
        const DriverFolderScope driverFolder(printer);
        built = BuildModelAndSettings(ctx, level, buildWord);
    }
    if (!built) {
        DestroySettingsContext(ctx, TRUE);
        return nullptr;
    }
    if (level > 3) ctx->settings = nullptr;
    return ctx;
}

// The field of setting `id` in `buffer` (addressed through the buffer's own area
// starts), or null.
BYTE* FieldIn(SettingsContext* ctx, BYTE* buffer, WORD id) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (buffer == nullptr || field == nullptr) return nullptr;
    BYTE* area = GetAreaStart(buffer, GetPackedArea(field->packed));
    return area != nullptr ? area + field->offset : nullptr;
}

// Frees the font lists `buffer` refers to and clears their handles.
void FreeFontListsOf(SettingsContext* ctx, BYTE* buffer) {
    for (const FontListField& list : kFontListFields) {
        BYTE* handle = FieldIn(ctx, buffer, list.listId);
        if (handle == nullptr) continue;
        FreeFontList(ReadLe32(handle, 0));
        WriteLe32(handle, 0, kNoFontList);
    }
}

// True when one of the font-list fields of `buffer` holds `handle`.
bool BufferNamesFontList(SettingsContext* ctx, BYTE* buffer, DWORD handle) {
    if (handle == kNoFontList) return false;
    for (const FontListField& list : kFontListFields) {
        BYTE* field = FieldIn(ctx, buffer, list.listId);
        if (field != nullptr && ReadLe32(field, 0) == handle) return true;
    }
    return false;
}

}  // namespace

const SettingsContext& GetSettingsContextTemplate() {
    static const SettingsContext kTemplate = {
        nullptr,
        nullptr,
        0,
        nullptr,
        const_cast<DialogPageTable*>(&kDialogPageTable),
        kSymbolTable.rows,
        kValueSymbolTable1.rows,
        kValueSymbolTable2.rows,
        kMessageDefTable.rows,
        const_cast<ModelRecord*>(&kModelRecord),
        gTemplateSettings,
        nullptr,
        &gTemplateWorking,
        nullptr,
        nullptr,
        0,
    };
    return kTemplate;
}

SettingsContext* CreateSettingsContext(HANDLE printer, HANDLE second, void* ignored, DWORD mode) {
    return CreateSettingsContextEx(printer, second, ignored, 0, mode, 0, nullptr);
}

SettingsContext* CreateSettingsContextEx(HANDLE printer, HANDLE second, void* /*ignored*/, WORD buildWord,
                                         DWORD mode, int reuseQualifier, const PRINTER_INFO_2W* info) {
    if (DevmodeConversionActive == 1) mode |= kModeConversionBit;
    PRINTER_INFO_2W* taken = nullptr;
    if (info == nullptr) {
        taken = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
        info = taken;
    }
    if (mode == kModeGraphics) mode = kModeGraphicsContext;
    SettingsContext* ctx = TakeCachedContext(printer, second, info != nullptr ? info->pPrinterName : nullptr,
                                             buildWord, mode, reuseQualifier);
    if (ctx == nullptr) {
        ctx = BuildSettingsContext(printer, second, buildWord, mode, info, nullptr);
        const CoreVariants& variants = CoreVariantsInUse();
        if (ctx != nullptr && variants.afterContextBuilt != nullptr) variants.afterContextBuilt(ctx);
    }
    FreeBlock(taken);
    return ctx;
}

void ReleaseSettingsContext(SettingsContext* ctx) {
    DisposeSettingsContext(ctx, kReleaseToCache2);
}

void DisposeSettingsContext(SettingsContext* ctx, WORD kind) {
    if (ctx == nullptr) return;
    if (kind == kReleaseToCache2 || kind == kReleaseToCache1) {
        if (GetFieldValue(ctx, kId_qdmPageWeaver) & 1) DestroySettingsContext(ctx, TRUE);
        else ParkContext(ctx, kind);
        return;
    }
    DestroySettingsContext(ctx, kind == kReleaseDestroy ? TRUE : FALSE);
}

void DestroySettingsContext(SettingsContext* ctx, BOOL fullDestroy) {
    DestroyContext(ctx, fullDestroy, nullptr);
}

SettingsContext* RebuildSettingsContext(SettingsContext* old, HANDLE printer, HANDLE second, DWORD mode) {
    KeptBlocks kept;
    if (old != nullptr) DestroyContext(old, TRUE, &kept);
    // Whatever the caches hold was made before: the new context never comes from them.
    FlushContextCache(1);
    if (DevmodeConversionActive == 1) mode |= kModeConversionBit;
    if (mode == kModeGraphics) mode = kModeGraphicsContext;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    SettingsContext* ctx = BuildSettingsContext(printer, second, 0, mode, info, &kept);
    const CoreVariants& variants = CoreVariantsInUse();
    if (ctx != nullptr && variants.afterContextBuilt != nullptr) variants.afterContextBuilt(ctx);
    FreeBlock(info);
    return ctx;
}

namespace {

void DestroyContext(SettingsContext* ctx, BOOL fullDestroy, KeptBlocks* kept) {
    if (ctx == nullptr) return;
    WorkingRecord* w = OwnWorking(ctx);
    BYTE* settings = OwnSettings(ctx);
    // A partial destroy leaves the settings' font lists to the caller, the tracked
    // block included when the settings name it.
    bool trackedKept = !fullDestroy && w != nullptr && settings != nullptr &&
                       BufferNamesFontList(ctx, settings, w->trackedFontTable);
    if (w != nullptr) {
        FreeSnapshotLists(ctx);
        FreeBlock(w->snapshot);
        w->snapshot = nullptr;
        FreeBlock(w->lockDefaults);
        w->lockDefaults = nullptr;
    }
    if (fullDestroy && settings != nullptr) FreeFontListFields(ctx);
    FreeContextLibraries(ctx);
    if (ctx->modelImage != nullptr && w != nullptr) FreeConditionStack(ctx);
    FreeCatalogue(ctx, kept != nullptr ? &kept->catalogue : nullptr);
    FreeDialogPages(ctx, kept != nullptr ? &kept->pages : nullptr);
    if (ctx->modelRecord != GetSettingsContextTemplate().modelRecord) FreeBlock(ctx->modelRecord);
    ctx->modelRecord = nullptr;
    FreeBlock(settings);
    ctx->settings = nullptr;
    if (w != nullptr) {
        for (BYTE*& block : w->snapshots.levels) {
            FreeBlock(block);
            block = nullptr;
        }
        if (!trackedKept) FreeFontList(w->trackedFontTable);
        w->trackedFontTable = kNoFontList;
        DestroyModuleList(ctx);
        FreeBlock(w->printerUiState);
        w->printerUiState = nullptr;
        GlobalFree(w);
    }
    ctx->working = nullptr;
    GlobalFree(ctx);
}

}  // namespace

int SnapshotSettingsBuffer(SettingsContext* ctx) {
    WorkingRecord* w = ctx != nullptr ? OwnWorking(ctx) : nullptr;
    if (w == nullptr || w->snapshot == nullptr || ctx->settings == nullptr) return 0;
    std::memcpy(w->snapshot, ctx->settings, GetSettingsBufferSize());
    for (const FontListField& list : kFontListFields) {
        BYTE* countField = FieldIn(ctx, w->snapshot, list.countId);
        BYTE* listField = FieldIn(ctx, w->snapshot, list.listId);
        if (countField == nullptr || listField == nullptr) continue;
        // Only the rows the source list really has are copied, whatever the count
        // in the settings claims.
        const SHORT claimed = static_cast<SHORT>(ReadLe16(countField, 0));
        DWORD allocated = 0;
        const BYTE* source = ResolveFontList(ReadLe32(listField, 0), &allocated);
        const DWORD rows = claimed > 0 && source != nullptr ? std::min<DWORD>(claimed, allocated) : 0;
        const DWORD copy = rows > 0 ? AllocateFontList(rows, list.rowBytes) : kNoFontList;
        BYTE* target = ResolveFontList(copy, nullptr);
        if (target != nullptr) std::memcpy(target, source, static_cast<size_t>(rows) * list.rowBytes);
        WriteLe16(countField, 0, static_cast<WORD>(target != nullptr ? rows : 0));
        WriteLe32(listField, 0, target != nullptr ? copy : kNoFontList);
    }
    return 1;
}

int FreeSnapshotLists(SettingsContext* ctx) {
    WorkingRecord* w = ctx != nullptr ? OwnWorking(ctx) : nullptr;
    if (w == nullptr || w->snapshot == nullptr) return 0;
    FreeFontListsOf(ctx, w->snapshot);
    return 1;
}

const DriverNameRow* FindContextItemByName(const SettingsContext* ctx, LPCWSTR name) {
    if (name == nullptr) return nullptr;
    const std::u16string_view wanted(name);
    const int count = GetContextItemCount(ctx);
    for (int i = 0; i < count; ++i) {
        const DriverNameRow* row = GetContextItem(ctx, i);
        if (row->name != nullptr && wanted == row->name) return row;
    }
    return nullptr;
}

const DriverNameRow* GetContextItem(const SettingsContext* ctx, int i) {
    if (i < 0 || i >= GetContextItemCount(ctx)) return nullptr;
    return &ctx->modelRecord->slots[kSlotDriverNames].names->rows[i];
}

int GetContextItemCount(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    const DriverNameList* names = ctx->modelRecord->slots[kSlotDriverNames].names;
    return names != nullptr ? names->count : 0;
}
