// The propagation after a successful status set: the model's transacts for the
// settings the status touched, the method and paper values kept in step with the
// public record and the stores, and the changed statuses reported. qdmUIModeChange
// is off for its duration and the same afterwards.

#include "exclude/drv/dispatch/status_propagation.h"

#include <cstring>

#include "core/model/model_image.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "exclude/drv/dispatch/changed_statuses.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

constexpr int kUserMacroBelowVersion = 6;

// The settings of the folding unit, whose transacts run in one walk.
constexpr WORD kFoldingUnitSettings[] = {546, 547, 548, 695, 696, 697, 698};

// The job-type texts a set of status 10 names: a flag bit of the record under a
// method, and the text setting whose transacts it runs.
struct JobTypeTransact {
    DWORD method;
    DWORD bits;
    WORD setting;
};
constexpr JobTypeTransact kJobTypeTransacts[] = {
    {0, 0x1, 202},
    {2, 0x1, 202},
    {1, 0x1, 202},       {1, 0x2 | 0x80, 207},
    {3, 0x1, 202},       {3, 0x4 | 0x100, 208}, {3, 0x8, 204},   {3, 0x10, 206},
    {5, 0x20, 205},
    {7, 0x40, 976},
    {8, 0x1, 202},       {8, 0x200, 206},
    {9, 0x1, 202},       {9, 0x400, 206},       {9, 0x800, 208}, {9, 0x4000, 609},
    {10, 0x1, 202},      {10, 0x1000, 206},     {10, 0x2000, 208}, {10, 0x4000, 609},
};

// The settings of a fixed list for status `id`, or none.
struct FixedTransacts {
    DWORD id;
    WORD settings[4];
};
constexpr FixedTransacts kFixedTransacts[] = {
    {kStatusMediaType, {kId_qdmMediaType}},
    {kStatusNup, {91, kId_qdmNUPType}},
    {kStatusDuplex, {kId_qdmDuplexType}},
    {kStatusSort, {kId_qdmSortType}},
    {kStatusStaple, {kId_qdmStapleType}},
    {kStatusPunch, {kId_qdmPunchType}},
    {kStatusCmykPlanes, {145, 146, 147}},
    {kStatusFold, {kId_qdmFoldType}},
    {kStatusPerfectBind, {701}},
    {kStatusPrinterStamp, {71}},
    {kStatusCutForeEdge, {550}},
    {kStatusFoldEx, {78}},
    {kStatusQualityMacro, {kId_qdmUseUserMacro, 177, 178, kId_qdmUserPrintMacro}},
};

// Sets work setting `id` to `value` for the life of the object, then puts it back.
class SettingForDuration {
public:
    SettingForDuration(SettingsContext* ctx, WORD id, ULONGLONG value) : ctx_(ctx), id_(id) {
        saved_ = GetFieldValue(ctx, id);
        SetFieldValue(ctx, id, value);
    }
    ~SettingForDuration() { SetFieldValue(ctx_, id_, saved_); }
    SettingForDuration(const SettingForDuration&) = delete;
    SettingForDuration& operator=(const SettingForDuration&) = delete;

private:
    SettingsContext* ctx_;
    WORD id_;
    ULONGLONG saved_;
};

DEVMODEW* PublicRecord(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(GetSettingsBuffer(ctx)); }

// The public record's paper after the settings were synchronised into it: the
// caller's user size for a paper-size set, else the user size it had before.
void KeepUserPaperSize(SettingsContext* ctx, DWORD id, const void* record) {
    DEVMODEW* current = PublicRecord(ctx);
    if (current == nullptr) return;
    const bool hadUserSize = static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize)) == kVal_PAPER256;
    const SHORT width = current->dmPaperWidth;
    const SHORT length = current->dmPaperLength;
    SyncDevmodeFromSettings(current, ctx, 3);
    if (id == kStatusPaperSize && ReadLe32(record, offsetof(StatusPaperSizeRecord, paperSize)) == kVal_PAPER256) {
        ApplyRecordPaperSize(ctx, record);
    } else if (hadUserSize && static_cast<WORD>(GetFieldValue(ctx, kId_dmPaperSize)) == kVal_PAPER256) {
        current->dmPaperWidth = width;
        current->dmPaperLength = length;
        current->dmFields = (current->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<DWORD>(DM_PAPERSIZE);
    }
}

// A copy of the chapter table's wdmChapterMax + 1 rows: the transacts and the reload
// may raise the count the comparison reads, never beyond the array's capacity.
ChapterRow* CopyChapterTable(SettingsContext* ctx, size_t* rows) {
    const ChapterRow* current = EnsureChapterArray(ctx);
    *rows = static_cast<size_t>(static_cast<WORD>(GetFieldValue(ctx, kId_wdmChapterMax))) + 1;
    auto* copy = static_cast<ChapterRow*>(GlobalAlloc(GPTR, *rows * sizeof(ChapterRow)));
    if (copy != nullptr && current != nullptr) std::memcpy(copy, current, *rows * sizeof(ChapterRow));
    return copy;
}

}  // namespace

void RunTransactsForSettings(SettingsContext* ctx, const WORD* settings, int count) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr || count <= 0) return;
    ItemNode node;
    DWORD limit = ImageStepLimit(image, sizeof(ItemNode));
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0 && limit-- > 0; at = PlainOffset(node.next)) {
        if (!ReadImageRecord(image, at, &node)) return;
        for (int i = 0; i < count; ++i) {
            if (node.settingId == settings[i]) {
                RunItemTransact(at, ctx);
                break;
            }
        }
    }
}

void RunTransactsForSetting(SettingsContext* ctx, WORD setting) { RunTransactsForSettings(ctx, &setting, 1); }

int ListStatusTransacts(SettingsContext* ctx, DWORD id, const void* record, WORD* out) {
    int count = 0;
    if (id == kStatusPrintMethod) {
        const DWORD method = ReadLe32(record, offsetof(StatusPrintMethodRecord, jobType));
        const DWORD flags = ReadLe32(record, offsetof(StatusPrintMethodRecord, flags));
        for (const JobTypeTransact& row : kJobTypeTransacts) {
            if (row.method == method && (flags & row.bits) != 0) out[count++] = row.setting;
        }
        return count;
    }
    if (id == kStatusScale) {
        // As below: the sheets' rule switches scaling on for any kind but Off.
        if (ReadLe32(record, offsetof(StatusSwitchRecord, functionSwitch)) == 0) return 0;
        out[count++] = kId_qdmScaleType;
        const ULONGLONG type = GetFieldValue(ctx, kId_qdmScaleType);
        if (type == 1 || type == 3) {
            if (type == 3) out[count++] = kId_qdmScaleV;
            out[count++] = kId_qdmScaleH;
        }
        return count;
    }
    if (id == kStatusFolding) {
        for (WORD setting : kFoldingUnitSettings) out[count++] = setting;
        return count;
    }
    // A function switched off writes no value (the switch rule leaves the value
    // fields unread), so no rule that follows a change of the value runs: the sheets'
    // rules switch the function on for any value but Off, and would undo the caller's
    // choice from the value left standing.
    if ((id == kStatusNup || id == kStatusDuplex || id == kStatusSort || id == kStatusStaple || id == kStatusPunch ||
         id == kStatusFold) &&
        ReadLe32(record, offsetof(StatusSwitchRecord, functionSwitch)) == 0)
        return 0;
    for (const FixedTransacts& row : kFixedTransacts) {
        if (row.id != id) continue;
        for (WORD setting : row.settings) {
            if (setting != 0) out[count++] = setting;
        }
    }
    return count;
}

void PropagateStatusChange(SettingsContext* ctx, const StatusRow* row, void* record, BYTE* changed) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->snapshot == nullptr || row == nullptr) return;
    const DWORD id = row->id;
    const bool uiModeChange = GetFieldValue(ctx, kId_qdmUIModeChange) == 1;
    if (uiModeChange) SetFieldValue(ctx, kId_qdmUIModeChange, 0);
    size_t chapterRows = 0;
    ChapterRow* chapters = CopyChapterTable(ctx, &chapterRows);
    if (chapters == nullptr) {
        if (uiModeChange) SetFieldValue(ctx, kId_qdmUIModeChange, 1);
        return;
    }

    if (row->primarySetting != 0) RunTransactsForSetting(ctx, row->primarySetting);
    WORD settings[kMaxStatusTransacts];
    const int count = ListStatusTransacts(ctx, id, record, settings);
    if (id == kStatusCopies || id == kStatusSort) AskCapability(ctx, kCapsSeparationCycleMax);
    if (id == kStatusFolding) {
        RunTransactsForSettings(ctx, settings, count);
    } else if (id == kStatusMediaType || id == kStatusQualityMacro) {
        SettingForDuration duration(ctx, id == kStatusMediaType ? kId_wdmUIStart : kId_wdmCtrlWorkPrompt, 1);
        for (int i = 0; i < count; ++i) RunTransactsForSetting(ctx, settings[i]);
    } else {
        for (int i = 0; i < count; ++i) RunTransactsForSetting(ctx, settings[i]);
    }

    SaveField(ctx->printer, ctx, FindFieldDescriptor(ctx, kId_qdmPrnMethod), GetUserIniPath(ctx));
    KeepUserPaperSize(ctx, id, record);
    if (GetCurrentApiVersion() < kUserMacroBelowVersion && id == kStatusCmykPlanes)
        SetFieldValue(ctx, kId_qdmUseUserMacro, 1);
    ReconcileDevmodeRoundTrip(ctx, nullptr);
    NotifySettingsReloaded(ctx);
    if (changed != nullptr) FillChangedStatuses(ctx, id, record, changed, chapters, chapterRows);

    if (uiModeChange) SetFieldValue(ctx, kId_qdmUIModeChange, 1);
    GlobalFree(chapters);
}
