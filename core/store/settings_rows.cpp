// The row selector of the settings-file transfer and the stored-field load: the walk
// over the catalogue's rows, and the filters that leave a row out of a settings file,
// in the order they are asked (a row a filter leaves out is never offered to the
// feature modules after it).

#include "core/store/settings_rows.h"

#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "core/store/settings_files.h"

namespace {

// The catalogue position of a setting id below 10000.
constexpr int RowOf(WORD id) { return id - kIds_Low.first; }

// A size-only transfer takes the five size settings in place of rows 0-4.
constexpr int kSizeRowCount = 5;
constexpr int kDeviceVariantFixedList = 3;

constexpr DWORD kGroupPresetBits = 0x3u << 2;
constexpr DWORD kGroupQualityBits = 0x3u << 4;
constexpr DWORD kGroupStampBits = 0x3u << 6;

// Passwords never go into a settings file: the files live in folders other users can
// read. Older files that carry them are still read.
constexpr WORD kPasswordIds[] = {kId_qdmJOBPassword,          kId_qdmStoredPassword, kId_qdmSavePrintPassword,
                                 kId_qdmPrintAndSavePassword, kId_wdmJOBPassword,    kId_wdmStoredPassword};

bool InRange(WORD id, WORD first, WORD last) { return id >= first && id <= last; }
bool IsWriting(DWORD flags) { return (flags & kQstWrite) != 0; }
bool IsPlainRead(DWORD flags) { return flags == kQstRead; }
bool IsPlainWrite(DWORD flags) { return flags == kQstWrite; }

bool IsPresetMember(const FieldDescriptor* field) { return (field->flags & kGroupPresetBits) != 0; }
bool IsQualityMember(const FieldDescriptor* field) { return (field->flags & kGroupQualityBits) != 0; }
bool IsStampMember(const FieldDescriptor* field) { return (field->flags & kGroupStampBits) != 0; }

bool IsPassword(WORD id) {
    for (WORD password : kPasswordIds)
        if (id == password) return true;
    return false;
}

thread_local StampRowsScope* activeStampRows = nullptr;

}  // namespace

CatalogueRowWalk WalkCatalogueRows(WORD first, int end, SettingIdRange skipped) {
    CatalogueRowWalk walk{};
    walk.row = RowOf(first);
    walk.end = end;
    walk.skipped[0] = skipped;
    walk.skippedCount = 1;
    return walk;
}

int NextCatalogueRow(CatalogueRowWalk* walk) {
    for (;;) {
        int row = walk->row;
        if (walk->only != nullptr) {
            if (walk->step >= walk->onlyCount) return -1;
            row = walk->only[walk->step++];
        } else {
            ++walk->row;
        }
        if (row >= walk->end) return -1;
        const SettingIdRange* passed = nullptr;
        for (int i = 0; i < walk->skippedCount; ++i)
            if (row >= RowOf(walk->skipped[i].first) && row <= RowOf(walk->skipped[i].last)) passed = &walk->skipped[i];
        if (passed == nullptr) return row;
        // A walk of every row goes on after the range at once.
        if (walk->only == nullptr) walk->row = RowOf(passed->last) + 1;
    }
}

StampRowsScope::StampRowsScope(const WORD* ids, int count)
    : ids_(ids), count_(count), active_(activeStampRows == nullptr && ids != nullptr && count > 0) {
    if (active_) activeStampRows = this;
}

StampRowsScope::~StampRowsScope() {
    if (active_) activeStampRows = nullptr;
}

// What the selector asks of the thread's StampRowsScope.
struct StampRowsAccess {
    // The rows a stamp load with `flags` and `steps` keeps: null for all of them.
    static StampRowsScope* For(DWORD flags, const SettingsFileSteps* steps) {
        StampRowsScope* scope = activeStampRows;
        const bool stampRead = (flags & kQstStamp) != 0 && !IsWriting(flags);
        return scope != nullptr && stampRead && steps == &kCoreSettingsFileSteps ? scope : nullptr;
    }
    static bool Keeps(const StampRowsScope* scope, WORD id) {
        for (int i = 0; i < scope->count_; ++i)
            if (scope->ids_[i] == id) return true;
        return false;
    }
    // The rows of `rows` (of `count`) that hold the kept settings, ascending; null
    // when there are more than the scope keeps apart, and every row is to be looked at.
    static const int* KeptRows(StampRowsScope* scope, const FieldDescriptor* rows, int count, int* kept) {
        if (scope->rowsOf_ != rows || scope->rowCount_ != count) {
            scope->rowsOf_ = rows;
            scope->rowCount_ = count;
            scope->keptCount_ = 0;
            // Most rows are told apart by one bit of their id before the list is asked.
            ULONGLONG idBits = 0;
            for (int i = 0; i < scope->count_; ++i) idBits |= 1ull << (scope->ids_[i] & 63);
            for (int row = 0; row < count && scope->keptCount_ >= 0; ++row) {
                const auto id = static_cast<WORD>(rows[row].id);
                if ((idBits >> (id & 63) & 1) == 0 || !Keeps(scope, id)) continue;
                if (scope->keptCount_ == static_cast<int>(std::size(scope->keptRows_))) scope->keptCount_ = -1;
                else scope->keptRows_[scope->keptCount_++] = row;
            }
        }
        *kept = scope->keptCount_;
        return scope->keptCount_ >= 0 ? scope->keptRows_ : nullptr;
    }
    static void NoteConversion() {
        if (activeStampRows != nullptr) activeStampRows->converted_ = true;
    }
};

void NoteStampRowsConversion() { StampRowsAccess::NoteConversion(); }

namespace {

// The group filters, asked of the catalogue's row before a size-only transfer puts
// its size setting in its place. True: leave the row out.
bool SkipsByGroup(const FieldDescriptor* field, DWORD flags) {
    const auto id = static_cast<WORD>(field->id);
    const bool writing = IsWriting(flags);
    const bool presetFilter =
        (flags & kQstPresets) && (!writing || (flags & (kQstLanguageSection | kQstDriverProbe)));
    if (presetFilter && !IsPresetMember(field)) return true;
    if ((flags & kQstQualityList) && !IsQualityMember(field)) return true;
    if (flags & kQstStamp) {
        if (!IsStampMember(field)) return true;
    } else if (writing && InRange(id, kId_wdmWmLinePitch, kId_wdmWmSecretPattern)) {
        return true;
    }
    return (flags & kQstDeviceVariant) && IsValueInFixedList(kDeviceVariantFixedList, id);
}

// The filters asked after the modules were offered the row. True: leave it out.
bool SkipsRow(SettingsContext* ctx, FieldDescriptor* field, DWORD flags) {
    const auto id = static_cast<WORD>(field->id);
    if (IsPlainRead(flags)) {
        if (InRange(id, 1, 5) || id == 207 || id == 208 || id == 564 || id == 565 || InRange(id, 610, 612) ||
            id == 684 || id == 685 || id == 1148 || id == 1149)
            return true;
    }
    if ((flags & kQstWorkArea) && GetPackedArea(field->packed) != 3) return true;
    if ((flags & kQstExtended) && !IsStorableExtendedItem(field)) return true;
    if ((flags & kQstReservedSection) && !IsPresetMember(field)) return true;
    if (InRange(id, 1145, 1147) || id == 1150) return true;
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && InRange(id, kId_wdmLock000Info, kId_wdmLock015Info)) return true;
    if ((flags & kQstDeviceVariant) && (id == 532 || id == 533 || id == 564 || id == 565)) return true;
    if (IsPlainWrite(flags) && (id == 207 || id == 208 || InRange(id, 610, 612) || InRange(id, 683, 685) ||
                                id == 1148 || id == 1149))
        return true;
    if (IsWriting(flags) && IsPassword(id)) return true;
    return SettingsFileKey(field) == nullptr;
}

// The descriptor a transfer moves for catalogue row `row`: the row's own, or for a
// size-only transfer the size setting in its place; null for none.
FieldDescriptor* TransferredDescriptor(SettingsContext* ctx, int row, DWORD flags) {
    if (flags & kQstSourcePaperSize) return FindFieldDescriptor(ctx, static_cast<WORD>(kId_wdmSrcFreeSizeName + row));
    if (flags & kQstUserPaperSize) return FindFieldDescriptor(ctx, static_cast<WORD>(kId_wdmFreeSizeName + row));
    return &ctx->catalogue->rows[row];
}

}  // namespace

LPCWSTR SettingsFileKey(const FieldDescriptor* field) { return field->side != nullptr ? field->side->name : nullptr; }

SettingsFileRows SelectSettingsFileRows(SettingsContext* ctx, DWORD flags, const SettingsFileSteps* steps) {
    if ((flags & kQstStamp) && steps->marksWatermarkLines) {
        for (WORD id = kId_wdmWmLinePitch; id <= kId_wdmWmSecretPattern; ++id)
            if (FieldDescriptor* field = FindFieldDescriptor(ctx, id)) field->flags |= kGroupStamp;
    }
    // Unless every row is asked for, the settings a plain file carries; a size-only
    // transfer walks as many rows as it has size settings.
    const int rowCount = ctx->catalogue->count;
    const int plainRows = RowOf(kIds_SettingsFile.last) + 1;
    int end = (flags & kQstExtended) ? rowCount : (rowCount < plainRows ? rowCount : plainRows);
    if ((flags & (kQstSourcePaperSize | kQstUserPaperSize)) && end > kSizeRowCount) end = kSizeRowCount;
    SettingsFileRows rows{ctx, flags, WalkCatalogueRows(kIds_SettingsFile.first, end, kIds_RecordFixed), 0, nullptr};
    rows.walk.skipped[rows.walk.skippedCount++] = kIds_JudgeHooks;
    // A stamp or quality list transfer keeps only its group's rows: the few that
    // belong to it are found by their group bits before the filters run.
    if (flags & kQstStamp) rows.groupBits = kGroupStampBits;
    else if (flags & kQstQualityList) rows.groupBits = kGroupQualityBits;
    // A row a StampRowsScope leaves out is passed over before it is offered to the
    // modules: nothing of it reaches the context. The rows it keeps are found once
    // for the scope, and the walk goes through them alone.
    rows.onlyRows = StampRowsAccess::For(flags, steps);
    if (rows.onlyRows != nullptr)
        rows.walk.only = StampRowsAccess::KeptRows(rows.onlyRows, ctx->catalogue->rows, rowCount, &rows.walk.onlyCount);
    return rows;
}

FieldDescriptor* NextSettingsFileRow(SettingsFileRows* rows) {
    SettingsContext* ctx = rows->ctx;
    FieldDescriptor* const catalogue = ctx->catalogue->rows;
    for (int row; (row = NextCatalogueRow(&rows->walk)) >= 0;) {
        if (rows->groupBits != 0 && (catalogue[row].flags & rows->groupBits) == 0) continue;
        if (rows->onlyRows != nullptr && !StampRowsAccess::Keeps(rows->onlyRows, static_cast<WORD>(catalogue[row].id)))
            continue;
        if (SkipsByGroup(&catalogue[row], rows->flags)) continue;
        FieldDescriptor* field = TransferredDescriptor(ctx, row, rows->flags);
        if (field == nullptr) continue;
        SettingsFileFieldEvent event{field, 0};
        DispatchContextEvent(ctx, kEventSettingsFileField, &event);
        if (event.skip == 1 || SkipsRow(ctx, field, rows->flags)) continue;
        return field;
    }
    return nullptr;
}
