// Old stored paper sources read as the sources they are now: the bypass tray stored as
// the third source, the large-capacity tray as source 11, and the bypass tray's paper
// and media kept in the third tray's stored values.

#include "core/model/bypass_tray_values.h"

#include "core/model/node_queries.h"
#include "core/model/tray_paper_rules.h"
#include "core/model/value_check.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"

namespace {

// The settings that hold a paper source value.
constexpr WORD kPaperSourceSettings[] = {
    kId_dmDefaultSource,       kId_qdmMPInputTray,        kId_qdmCoverInputTray,   kId_qdmBackCoverInputTray,
    kId_qdmReverseCoverInputTray, kId_qdmPerfectBindTray, kId_qdmPaperFreeSizeTray, kId_qdmPrintFreeSizeTray,
    kId_wdmFreeSizeTray,       kId_wdmSrcFreeSizeTray,    kId_wdmChapterTray,      kId_wdmChapterUseTray1,
    kId_wdmChapterUseTray2,    kId_wdmChapterUseTray3,    kId_wdmChapterUseTray4,  kId_wdmChapterUseTray5,
    kId_wdmChapterUseTray6,    kId_wdmChapterUseTray7,    kId_wdmChapterUseTray8,  kId_wdmDesignUseTray1,
    kId_wdmDesignUseTray2,     kId_wdmDesignUseTray3,     kId_wdmDesignUseTray4,   kId_wdmDesignUseTray5,
    kId_wdmDesignUseTray6,     kId_wdmDesignUseTray7,     kId_wdmDesignUseTray8,   kId_wdmFreeSize1Tray,
    kId_wdmFreeSize2Tray,      kId_wdmFreeSize3Tray,      kId_wdmFreeSize4Tray,    kId_wdmFreeSize5Tray,
    kId_wdmFreeSize6Tray,      kId_wdmFreeSize7Tray,      kId_wdmFreeSize8Tray,    kId_wdmFreeSize9Tray,
    kId_wdmFreeSize10Tray,     kId_qdmCoverDefTray,       kId_qdmMPDefTray,        kId_qdmChapterDefTray1,
    kId_qdmChapterDefTray2,    kId_qdmChapterDefTray3,    kId_qdmReverseCoverDefTray,
};

// The bypass tray's paper and media, each with the third tray's stored value that
// keeps it.
struct StoredPair {
    WORD bypass, store;
};
constexpr StoredPair kStoredPairs[] = {
    {kId_qdmTray28PaperManual, kId_qdmTray3Paper},
    {kId_qdmTray28MediaManual, kId_qdmTray3Media},
};

// A paper source value that was stored for a tray, and the tray's value now.
struct SourceRename {
    WORD stored, now;
};
constexpr SourceRename kBypassRename = {kVal_TRAY3, kVal_SOURCE4};
constexpr SourceRename kLargeCapacityRename = {kVal_SOURCE11, kVal_TRAY4};
constexpr SourceRename kSourceRenames[] = {kBypassRename, kLargeCapacityRename};

// Whether the document's paper source item lists the option of `source`.
bool ListsSource(SettingsContext* ctx, ModelOffset item, const FieldDescriptor* field, DWORD source) {
    if (!IsFieldValueMapped(ctx, field, source)) return false;
    return FindItemOption(ctx, item, MapFieldValueToOption(ctx, field, source)) != 0;
}

// Whether the model lists the tray's value now and not the one it was stored as.
bool RenameApplies(SettingsContext* ctx, const SourceRename& rename) {
    if (ctx == nullptr || ctx->settings == nullptr) return false;
    const FieldDescriptor* field = FindFieldDescriptor(ctx, kId_dmDefaultSource);
    const ModelOffset item = FindItemNodeById(kId_dmDefaultSource, ctx);
    if (field == nullptr || item == 0) return false;
    return ListsSource(ctx, item, field, rename.now) && !ListsSource(ctx, item, field, rename.stored);
}

DWORD Renamed(SettingsContext* ctx, const SourceRename& rename, DWORD value) {
    return value == rename.stored && RenameApplies(ctx, rename) ? DWORD{rename.now} : value;
}

}  // namespace

bool ReadsStoredThirdTrayAsBypass(SettingsContext* ctx) { return RenameApplies(ctx, kBypassRename); }

DWORD ReadStoredPaperSource(SettingsContext* ctx, DWORD value) {
    for (const SourceRename& rename : kSourceRenames) value = Renamed(ctx, rename, value);
    return value;
}

DWORD ReadCallerPaperSource(SettingsContext* ctx, DWORD value) { return Renamed(ctx, kLargeCapacityRename, value); }

void ReadStoredPaperSources(SettingsContext* ctx) {
    for (const SourceRename& rename : kSourceRenames) {
        if (!RenameApplies(ctx, rename)) continue;
        for (WORD id : kPaperSourceSettings) {
            FieldDescriptor* field = nullptr;
            const ULONGLONG value = GetFieldValue(ctx, id, &field);
            if (field != nullptr && static_cast<WORD>(value) == rename.stored) WriteFieldValue(ctx, field, rename.now);
        }
    }
}

bool KeepsBypassPaperInThirdTrayStore(SettingsContext* ctx) {
    if (!ReadsStoredThirdTrayAsBypass(ctx) || GetFieldValue(ctx, kId_qdmSourceOptionTypeManual) == 0) return false;
    return FindItemNodeById(kId_qdmTray28PaperManual, ctx) != 0 && FindItemNodeById(kId_qdmTray3Paper, ctx) == 0;
}

void TakeBypassPaperFromStore(SettingsContext* ctx) {
    if (!KeepsBypassPaperInThirdTrayStore(ctx)) return;
    for (const StoredPair& pair : kStoredPairs) {
        const auto value = static_cast<DWORD>(GetFieldValue(ctx, pair.store));
        // A printer set up before the bypass tray's paper was stored holds none there.
        if (value == 0 || FindItemNodeById(pair.bypass, ctx) == 0 ||
            IsFieldValueAllowed(pair.bypass, value, ctx) != kAnswerAllowed)
            continue;
        SetFieldValue(ctx, pair.bypass, value);
    }
}

void PutBypassPaperIntoStore(SettingsContext* ctx) {
    if (!KeepsBypassPaperInThirdTrayStore(ctx)) return;
    for (const StoredPair& pair : kStoredPairs)
        if (FindItemNodeById(pair.bypass, ctx) != 0) SetFieldValue(ctx, pair.store, GetFieldValue(ctx, pair.bypass));
}
