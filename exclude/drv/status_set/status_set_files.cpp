// Set handlers of the statuses that replace many settings at once: a settings file
// loaded from a path the caller names, and a stored preset chosen by its number.
// Both leave the job-control library and the user INI holding what they brought.

#include "exclude/drv/status_set/status_set_files.h"

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"
#include "core/store/field_persistence.h"
#include "core/store/file_helpers.h"
#include "core/store/job_control_item_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

constexpr int kPathChars = 260;

// Job types whose texts a settings file must not replace: stored, merge, overlay.
bool KeepsItsJobTexts(ULONGLONG method) {
    return method == kVal_PrnMethod_3 || method == kVal_PrnMethod_5 || method == kVal_PrnMethod_7;
}

// True when the file breaks no administrator lock (or no lock is set). Out of memory
// stores last error 100 and answers false.
bool PassesLocks(SettingsContext* ctx, LPCWSTR path) {
    if (!IsFeatureCompiledIn(ctx, kFeatureAdminLocks) || !IsAnyLockSet(ctx)) return true;
    auto* section = static_cast<WCHAR*>(GlobalAlloc(GPTR, sizeof(WCHAR) * kPathChars));
    if (section == nullptr) {
        SetApiLastError(ctx, kSetErrorGeneral);
        return false;
    }
    LPCWSTR name = GetPrinterSectionName(ctx);
    for (int i = 0; name != nullptr && i < kPathChars - 1 && name[i] != 0; ++i) section[i] = name[i];
    const bool passes = CheckLockedFieldsInFile(ctx, path, section, 0) != 0;
    GlobalFree(section);
    return passes;
}

}  // namespace

int SetSettingsFile(SettingsContext* ctx, DWORD, void* record, BYTE*, int) {
    if (KeepsItsJobTexts(GetFieldValue(ctx, kId_qdmPrnMethod))) return -1;
    char ansi[kPathChars + 1];
    CopyRecordText(record, offsetof(StatusPresetRecord, filePath), kPathChars, ansi);
    WCHAR path[kPathChars + 1] = {};
    const int converted = ansi[0] == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, ansi, -1, path, kPathChars + 1);
    if (converted <= 0 || !IsFullPath(path) || !FileExists(path)) {
        SetApiLastError(ctx, kApiErrorFileUnusable);
        return -1;
    }
    if (!PassesLocks(ctx, path)) return -1;

    // The chapter settings the file brings are the ones to keep.
    const auto chaptersLoaded = ctx->working->chapters.rowsLoaded;
    ctx->working->chapters.rowsLoaded = 1;
    LoadSettingsFile(ctx->printer, path, 0, ctx);
    // A file the load refused (another header, damaged, unreadable, against a lock)
    // brought nothing: nothing goes on to the job-control library or the user INI.
    if (GetLastFileStatus(ctx) != 0) {
        ctx->working->chapters.rowsLoaded = chaptersLoaded;
        SetApiLastError(ctx, kApiErrorSettingsFile);
        return -1;
    }
    if (GetFieldValue(ctx, kId_qdmFuncSelectMargin) == 0) ClearMarginFunctions(ctx);

    // The user code stays the library's; the file's other job texts go to it.
    ImportApiJobControlItems(ctx, kJobMask_UserCode);
    for (DWORD bit : {kJobMask_OwnerName, kJobMask_JOBPassword, kJobMask_UserID, kJobMask_DocumentName,
                      kJobMask_StoredPassword, kJobMask_AuthenticationUserName})
        ExportApiJobControlItem(ctx, bit);

    // Settings that could not be stored are refused; the last file status keeps the
    // system's reason.
    if (!SaveUserIniFields(ctx->printer, ctx)) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }
    return 1;
}

int SetPreset(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    if (RecordVersion(record) == 1 || !IsRecordVersionUsable(id, record)) return -1;
    const DWORD number = ReadLe32(record, offsetof(StatusPresetRecord, presetNumber));
    if (number == 0 || number > static_cast<DWORD>(GetPresetCount(ctx))) return -1;
    SetFieldValue(ctx, kId_qdmPresetNo, number - 1);
    ApplyPresetByIndex(ctx, static_cast<int>(number - 1));
    // A preset whose file the load refused is not taken.
    if (GetLastFileStatus(ctx) != 0) {
        SetApiLastError(ctx, kApiErrorSettingsFile);
        return -1;
    }
    SaveChapterSettings(ctx);
    return 1;
}
