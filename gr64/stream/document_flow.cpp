// The document and page flow: the start of a document loads and opens the output
// side (the output module, or the first output filter in front of it), every page
// start writes the job-level blocks where they are due and the page-level blocks,
// every page end closes the page and sends its display list, and the end of the
// document closes and unloads the output side again.

#include "gr64/stream/document_flow.h"

#include <cstring>

#include "core/model/condition_evaluator.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/plugin_registry.h"
#include "core/store/printer_sections.h"
#include "gr64/pdev/drawing_state.h"
#include "gr64/pdev/job_settings_rebuild.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/pdev_settings.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/filter_chain.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/stream/output_module.h"
#include "platform/codepage.h"
#include "platform/devmode.h"
#include "platform/modules.h"
#include "platform/spooler.h"

namespace {

// Bits of qdmFrontFunc whose paper slots hold the user's own paper settings.
constexpr ULONGLONG kFrontFuncFitPaper = 0x8;
constexpr ULONGLONG kFrontFuncStandardPaper = 0x20;
// The notification line: prefix, the value as "0x%02x", and its end.
constexpr char kNotificationPrefix[] = "@PJL COMMENT NOTIFICATION = \"";
constexpr char kNotificationSuffix[] = "\" \r\n";
// The job-name line's end after the name.
constexpr char kJobNameSuffix[] = "\"\r\n";
// The stored job name's length is a 16-bit count.
constexpr DWORD kJobNameLengthMax = 0x7FFF;

ULONGLONG Get(const Pdev* pdev, WORD id) { return GetFieldValue(pdev->settings, id); }

// True on page 1 in PageWeaver mode, which sends only the job-level blocks.
bool PageWeaverFirstPage(const Pdev* pdev) { return (pdev->pageWeaver & 1) != 0 && pdev->pageCounter == 1; }

BOOL WriteBlockHeader(Pdev* pdev, BYTE type, DWORD length) {
    StreamBlockHeader header{type, {0, 0, 0}, length};
    return WriteOutput(&pdev->channel, &header, sizeof header);
}

// Unloads the output side this document loaded (the filter after its table is given
// back, or the module) and forgets its write function and job.
void UnloadOutputSide(Pdev* pdev) {
    if (pdev->filterInUse != 0) DisposeFilterInterface(pdev);
    if (pdev->channel.outputModule != nullptr && FreeLibrary(pdev->channel.outputModule))
        pdev->channel.outputModule = nullptr;
    pdev->channel.write = nullptr;
    pdev->channel.job = nullptr;
}

// Reruns the intake when the print method stored in the user INI differs from the
// job's: the method chosen at the printer last wins. FALSE when the intake fails.
BOOL FollowStoredPrintMethod(Pdev* pdev) {
    SettingsContext* ctx = pdev->settings;
    FieldDescriptor* field = nullptr;
    const ULONGLONG method = GetFieldValue(ctx, kId_qdmPrnMethod, &field);
    LPCWSTR key = field != nullptr ? field->valueName : nullptr;
    LPCWSTR file = GetUserIniPath(ctx);
    LPCWSTR section = GetPrinterSectionName(ctx);
    if (key == nullptr || file == nullptr || section == nullptr) return TRUE;
    const int stored = ReadIniInt(section, key, 0, file);
    if (static_cast<ULONGLONG>(static_cast<LONGLONG>(stored)) == method) return TRUE;
    return AdoptJobDevmode(ctx, nullptr, kMergeAtStartDoc) != 0 ? TRUE : FALSE;
}

// Loads the first filter (or, failing that, the output module), binds the filter's
// interface and picks the write function. FALSE when no library could be loaded or
// the filter gives no interface.
BOOL LoadOutputSide(Pdev* pdev) {
    WCHAR modulePath[MAX_PATH];
    const bool haveModulePath = AddDriverDirectoryToPath(pdev, pdev->printer, modulePath, TRUE) != FALSE;
    if (pdev->filterChain != nullptr) PoolFree(pdev->pool, pdev->filterChain);
    pdev->filterChain = nullptr;
    if (pdev->filterInUse != 0) {
        // Without the module's path the chain would have no end to hand the stream to.
        if (haveModulePath) {
            DWORD units = 0;
            while (modulePath[units] != 0) ++units;
            BYTE pathBytes[2 * MAX_PATH + 1];
            const DWORD n = ConvertToBytes(pathBytes, modulePath, units * sizeof(WCHAR), kBytesAsAnsi);
            pathBytes[n] = 0;
            pdev->filterChain = BuildFilterChain(pdev->pool, pdev->filterPlugins, reinterpret_cast<char*>(pathBytes));
        }
        if (pdev->filterChain == nullptr) {
            FreePluginList(pdev->filterPlugins);
            pdev->filterPlugins = nullptr;
            pdev->filterInUse = 0;
        }
    }
    HMODULE module = nullptr;
    if (pdev->filterInUse != 0) {
        module = LoadLibraryA(static_cast<FilterChain*>(pdev->filterChain)->paths[0]);
        if (module == nullptr) DropFilter(pdev);
    }
    if (module == nullptr && haveModulePath) module = LoadLibraryW(modulePath);
    pdev->channel.outputModule = module;
    if (pdev->filterInUse != 0) {
        if (!BindFilterInterface(pdev)) {
            DropFilter(pdev);
            UnloadOutputSide(pdev);
            return FALSE;
        }
        pdev->channel.write = reinterpret_cast<ChannelWriteFn>(FilterEntryAt(pdev, FILTER_ENTRY_WRITE));
        return TRUE;
    }
    if (module == nullptr) return FALSE;
    pdev->channel.write = FindModuleWrite(module);
    return TRUE;
}

// Opens the job on the output side: the filter's open (with the chain) and start of
// document, or the module's start of document. FALSE when the filter does not open.
BOOL OpenOutputJob(Pdev* pdev) {
    pdev->channel.job = nullptr;
    if (pdev->filterInUse != 0) {
        auto open = reinterpret_cast<FilterOpenEntry>(FilterEntryAt(pdev, FILTER_ENTRY_OPEN));
        HANDLE job = nullptr;
        if (open == nullptr || !open(&job, static_cast<FilterChain*>(pdev->filterChain)->paths)) return FALSE;
        pdev->channel.job = job;
        auto start = reinterpret_cast<FilterStartDocEntry>(FilterEntryAt(pdev, FILTER_ENTRY_START_DOC));
        if (start != nullptr) start(job, pdev->printer, pdev->jobId);
        return TRUE;
    }
    pdev->channel.job = StartModuleDocument(pdev->channel.outputModule, pdev->printer, pdev->jobId);
    return TRUE;
}

// The document name the spooler keeps for the job, into a pool buffer; null when
// there is none or it is empty.
WCHAR* SpoolerDocumentName(Pdev* pdev) {
    DWORD needed = 0;
    GetJobW(pdev->printer, pdev->jobId, 2, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_2W)) return nullptr;
    auto* buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, needed));
    if (buffer == nullptr) return nullptr;
    WCHAR* name = nullptr;
    if (GetJobW(pdev->printer, pdev->jobId, 2, buffer, needed, &needed)) {
        const LPWSTR document = reinterpret_cast<JOB_INFO_2W*>(buffer)->pDocument;
        if (document != nullptr && document[0] != 0) {
            DWORD units = 0;
            while (document[units] != 0) ++units;
            name = static_cast<WCHAR*>(PoolAlloc(pdev->pool, (units + 1) * sizeof(WCHAR)));
            if (name != nullptr) std::memcpy(name, document, (units + 1) * sizeof(WCHAR));
        }
    }
    PoolFree(pdev->pool, buffer);
    return name;
}

void ForgetJobName(Pdev* pdev) {
    if (pdev->jobName != nullptr) PoolFree(pdev->pool, pdev->jobName);
    pdev->jobName = nullptr;
    pdev->jobNameLength = 0;
}

// Keeps `name` as the job name in the ANSI bytes the job-name line carries.
void KeepJobName(Pdev* pdev, LPCWSTR name) {
    DWORD units = 0;
    while (name[units] != 0) ++units;
    auto* bytes = static_cast<BYTE*>(PoolAlloc(pdev->pool, 2 * (SIZE_T(units) + 1)));
    if (bytes == nullptr) return;
    const DWORD n = ConvertToBytes(bytes, name, units * sizeof(WCHAR), kBytesAsAnsi);
    bytes[n] = 0;
    pdev->jobName = reinterpret_cast<char*>(bytes);
    // Only the first 232 bytes ever reach the stream; a longer name must not wrap the count.
    pdev->jobNameLength = static_cast<SHORT>(n < kJobNameLengthMax ? n : kJobNameLengthMax);
}

// The job-name line: at most 232 name bytes, a double-byte character kept whole or
// dropped, a double quote as an apostrophe and a control byte as a space, so that
// no document name can close the line or start a command of its own.
BOOL WriteJobNameBlock(Pdev* pdev) {
    const DWORD n = kJobNameMaxBytes;
    auto* copy = static_cast<BYTE*>(PoolAlloc(pdev->pool, n));
    if (copy == nullptr) return FALSE;
    const auto* name = reinterpret_cast<const BYTE*>(pdev->jobName);
    const DWORD length = static_cast<DWORD>(pdev->jobNameLength);
    const UINT codePage = GetACP();
    DWORD copied = 0;
    for (DWORD i = 0; i < length && i < n;) {
        const BYTE byte = name[i];
        if (IsDBCSLeadByteEx(codePage, byte)) {
            if (i >= n - 1 || i + 1 >= length) break;
            copy[copied++] = byte;
            copy[copied++] = name[i + 1];
            i += 2;
            continue;
        }
        copy[copied++] = byte == '"' ? BYTE('\'') : byte < 0x20 ? BYTE(' ') : byte;
        ++i;
    }
    BOOL ok = WriteBlockHeader(pdev, BLOCK_JOB_COMMANDS, kJobNamePrefixBytes + copied + 3);
    ok = ok && WriteOutput(&pdev->channel, kJobNamePrefix, kJobNamePrefixBytes);
    ok = ok && WriteOutput(&pdev->channel, copy, copied);
    ok = ok && WriteOutput(&pdev->channel, kJobNameSuffix, 3);
    PoolFree(pdev->pool, copy);
    return ok;
}

// The notification line for the job-end notices both the printer and the user ask for.
BOOL WriteNotificationBlock(Pdev* pdev) {
    const WORD supported = WORD(Get(pdev, kId_qdmSupportFunc2SelectJobComplete) +
                                2 * Get(pdev, kId_qdmSupportFunc2SelectJobErr));
    const WORD chosen = WORD(Get(pdev, kId_qdmFunc2SelectJobComplete) + 2 * Get(pdev, kId_qdmFunc2SelectJobErr));
    const WORD value = supported & chosen;
    char line[64];
    DWORD at = 0;
    for (const char* c = kNotificationPrefix; *c != 0; ++c) line[at++] = *c;
    line[at++] = '0';
    line[at++] = 'x';
    static constexpr char kHex[] = "0123456789abcdef";
    int digits = 2;
    while (digits < 4 && (value >> (4 * digits)) != 0) ++digits;
    for (int d = digits - 1; d >= 0; --d) line[at++] = kHex[(value >> (4 * d)) & 0xF];
    for (const char* c = kNotificationSuffix; *c != 0; ++c) line[at++] = *c;
    return WriteBlockHeader(pdev, BLOCK_JOB_COMMANDS, at) && WriteOutput(&pdev->channel, line, at);
}

// The whole current settings record, sent with the user's paper settings while the
// job keeps the adjusted ones it renders with.
BOOL WriteSettingsRecordBlock(Pdev* pdev) {
    SettingsContext* ctx = pdev->settings;
    const auto* record = reinterpret_cast<const DEVMODEW*>(ctx->settings);
    DWORD size = DWORD(record->dmSize) + record->dmDriverExtra;
    if (size < GetDevmodeTotalSize()) size = GetDevmodeTotalSize();
    if (!WriteBlockHeader(pdev, BLOCK_SETTINGS_RECORD, size)) return FALSE;
    const ULONGLONG front = Get(pdev, kId_qdmFrontFunc);
    if (front & kFrontFuncFitPaper) RestoreFitPaperSettings(ctx);
    if (front & kFrontFuncStandardPaper) RestoreStandardPaperSettings(ctx);
    const BOOL ok = WriteOutput(&pdev->channel, ctx->settings, size);
    if ((front & kFrontFuncFitPaper) && IsFitPaperSettingsSaved(ctx)) {
        ApplyFitToStandardPaper(ctx);
        SetFitPaperSettingsSaved(ctx, 0);
    }
    if ((front & kFrontFuncStandardPaper) && IsStandardPaperSettingsSaved(ctx)) {
        ApplyStandardPaperSubstitution(ctx);
        SetStandardPaperSettingsSaved(ctx, 0);
    }
    return ok;
}

// The blocks the job gets once, with page 1 and with the first page after a reset.
BOOL WriteJobLevelBlocks(Pdev* pdev) {
    FreeChunks(&pdev->channel);
    ResetChannel(&pdev->channel);
    if (!WriteJobStartBlock(&pdev->channel, pdev->settings)) return FALSE;
    const bool firstPage = pdev->pageCounter == 1;
    if (firstPage && pdev->jobName != nullptr && pdev->jobNameLength > 0 && !WriteJobNameBlock(pdev)) return FALSE;
    if (firstPage && (IsSettingEnabled(pdev->settings, kId_qdmFunc2SelectJobComplete, 0) == 1 ||
                      IsSettingEnabled(pdev->settings, kId_qdmFunc2SelectJobErr, 0) == 1)) {
        if (!WriteNotificationBlock(pdev)) return FALSE;
    }
    if (pdev->settingsRecordCondition != 0 && !WriteSettingsRecordBlock(pdev)) return FALSE;
    return TRUE;
}

// Clears the valid marks of the state sent on the page, so that the first drawing
// of the next page states it again.
void ForgetPageState(Pdev* pdev) {
    DrawingState& state = pdev->drawingState;
    state.penValid = state.ropValid = state.backgroundModeValid = FALSE;
    state.brushValid = state.colourValid = state.fontValid = FALSE;
    if (pdev->clipTracker != nullptr) pdev->clipTracker->valid = FALSE;
}

Pdev* CheckedPdev(SURFOBJ* surface) {
    Pdev* pdev = PdevOfSurface(surface);
    if (pdev == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return pdev;
}

}  // namespace

int IsSettingEnabled(SettingsContext* ctx, WORD id, DWORD option) {
    if (!IsFieldNodeUsable(ctx, id)) return 0;
    const ModelOffset item = GetItemNode(id, ctx);
    if (item == 0) return 0;
    return IsOptionDisabled(item, option, ctx) == 0 ? 1 : 0;
}

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    Pdev* pdev = CheckedPdev(surface);
    if (pdev == nullptr) return FALSE;
    if (jobId != 0) pdev->jobId = jobId;
    RebuildJobSettingsAtStartDoc(pdev->settings, pdev->callerRecord, kMergeAtStartDoc, pdev->printer, pdev->jobId);

    pdev->apiUse = DWORD(Get(pdev, kId_qdmAPIUseFlag));
    pdev->settingsRecordCondition = EvalCoreJudgeHook(pdev->settings, kSettingsRecordConditionItem);
    if (pdev->apiUse != 0 || pdev->settingsRecordCondition != 0) pdev->directImage = 0;
    if (!FollowStoredPrintMethod(pdev)) return FALSE;

    const bool continues = (pdev->flags & PDEV_CONTINUES_AFTER_RESET) != 0;
    if (!continues) {
        if (!LoadOutputSide(pdev)) return FALSE;
        if (!OpenOutputJob(pdev)) {
            UnloadOutputSide(pdev);
            return FALSE;
        }
    }
    pdev->flags |= PDEV_DOCUMENT_STARTED;
    if (!continues) {
        pdev->pageCounter = 0;
        pdev->flags &= ~DWORD(PDEV_PAGE_OPEN);
        ForgetJobName(pdev);
    }

    LPCWSTR name = documentName;
    WCHAR* spooled = pdev->emfSpooling != 0 ? SpoolerDocumentName(pdev) : nullptr;
    if (spooled != nullptr) name = spooled;
    if (name != nullptr && name[0] != 0) {
        ForgetJobName(pdev);
        KeepJobName(pdev, name);
    }
    if (spooled != nullptr) PoolFree(pdev->pool, spooled);
    return TRUE;
}

BOOL DrvStartPage(SURFOBJ* surface) {
    Pdev* pdev = CheckedPdev(surface);
    if (pdev == nullptr) return FALSE;
    pdev->pageStartedByStartPage = 1;
    if (pdev->filterInUse != 0) CallFilterJobEntry(pdev, FILTER_ENTRY_START_PAGE);
    else CallModuleJobEntry(pdev->channel.outputModule, kSplStartPage, pdev->channel.job);
    if (pdev->flags & PDEV_JOB_FAILED) return FALSE;
    if (pdev->flags & PDEV_PAGE_OPEN) return TRUE;

    pdev->flags |= PDEV_PAGE_OPEN;
    ++pdev->pageCounter;
    if (pdev->pageCounter == 1 || (pdev->flags & PDEV_CONTINUES_AFTER_RESET) != 0) {
        pdev->flags &= ~DWORD(PDEV_CONTINUES_AFTER_RESET);
        if (!WriteJobLevelBlocks(pdev)) return FALSE;
    }
    const bool pageBlocks = !PageWeaverFirstPage(pdev);
    if (pageBlocks && !WritePageStartBlock(&pdev->channel, pdev->settings)) return FALSE;
    ForgetPageState(pdev);
    if (pageBlocks && WritePageSetupRecord(&pdev->channel, DWORD(pdev->printableWidth), DWORD(pdev->printableLength),
                                           pdev->resolution, pdev->resolution) == nullptr)
        return FALSE;
    return TRUE;
}

BOOL DrvSendPage(SURFOBJ* surface) {
    Pdev* pdev = CheckedPdev(surface);
    if (pdev == nullptr) return FALSE;
    ClearGlyphCache(pdev);
    if (pdev->filterInUse != 0) {
        if (!CallFilterJobEntry(pdev, FILTER_ENTRY_END_PAGE)) return FALSE;
    } else {
        CallModuleJobEntry(pdev->channel.outputModule, kSplEndPage, pdev->channel.job);
    }
    const bool pageBlocks = !PageWeaverFirstPage(pdev);
    if (pageBlocks && WritePageEndRecord(&pdev->channel) == nullptr) return FALSE;
    if (!FlushChannel(&pdev->channel)) return FALSE;
    if (pageBlocks && !WritePageEndBlock(&pdev->channel, pdev->settings)) return FALSE;
    if (!(pdev->flags & PDEV_PAGE_OPEN)) ++pdev->pageCounter;
    pdev->flags &= ~DWORD(PDEV_PAGE_OPEN);
    return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* surface, FLONG /*flags*/) {
    Pdev* pdev = CheckedPdev(surface);
    if (pdev == nullptr) return FALSE;
    if (pdev->filterInUse != 0) {
        CallFilterJobEntry(pdev, FILTER_ENTRY_END_DOC);
        CallFilterJobEntry(pdev, FILTER_ENTRY_CLOSE);
    } else {
        CallModuleJobEntry(pdev->channel.outputModule, kSplEndDoc, pdev->channel.job);
        CallModuleJobEntry(pdev->channel.outputModule, kSplClose, pdev->channel.job);
    }
    UnloadOutputSide(pdev);
    ForgetJobName(pdev);
    pdev->flags &= ~DWORD(PDEV_DOCUMENT_STARTED | PDEV_CONTINUES_AFTER_RESET);
    return TRUE;
}
