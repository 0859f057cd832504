// Set handler of the chapter pages: the chapter function on or off, and a chapter
// added, deleted or all of them cleared through the chapter module's data requests,
// whose rows are first loaded again from the stored chapter settings.

#include "exclude/drv/status_set/status_set_chapter.h"

#include <cstdio>

#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_set/status_set_support.h"

namespace {

using Rec = StatusChapterRecord;
// Reloads the chapter rows, checks the requested operation against them and passes it to the
// chapter module. SetChapter reads the record, PassesNewChapter judges a chapter to add, and
// AskChapters carries the request in a block the module also answers through. The row count is
// taken after the reload and before the request, and it decides both which numbers can be deleted
// and whether the function goes off after a deletion. The chapter function is switched on while
// the operation is checked and gets the caller's value before the request is made.
constexpr DWORD kLastPage = 30000;
constexpr int kRangeKindFromVersion = 15;
constexpr DWORD kOptionDisabled = 4;

enum : DWORD { kOnlySwitch = 0, kAdd = 1, kDelete = 2, kDeleteAll = 3 };
enum : DWORD { kKindTray = 0, kKindBreak = 1, kKindRange = 3 };
enum : int { kRequestAdd = 2, kRequestDelete = 3, kRequestClear = 4 };

DWORD At(const void* record, size_t offset) { return ReadLe32(record, offset); }
bool IsPage(DWORD page) { return page >= 1 && page <= kLastPage; }

// The checks of a chapter to add; writes the tray of a tray chapter on the way.
bool PassesNewChapter(SettingsContext* ctx, const void* record) {
    const DWORD page = At(record, offsetof(Rec, page));
    const DWORD kind = At(record, offsetof(Rec, kind));
    const DWORD tray = At(record, offsetof(Rec, tray));
    if (!IsPage(page)) return false;
    // A range is accepted from version 15 on; a kind of 2 matches none of the three and is refused
    // at each version.
    if (kind != kKindTray && kind != kKindBreak && !(kind == kKindRange && GetCurrentApiVersion() >= kRangeKindFromVersion))
        return false;
    if (kind == kKindTray) {
        const DWORD print = At(record, offsetof(Rec, print));
        if (!ValuePasses(ctx, kId_wdmChapterTray, tray) || print > 2) return false;
        // Print value 2 is refused while the duplex setting is 0, and this refusal stores the
        // conflict error, where a value out of range stores none.
        if (print == 2 && GetFieldValue(ctx, kId_qdmFuncSelectDuplex) == 0) {
            SetApiLastError(ctx, kApiErrorConflict);
            return false;
        }
        // The state of the print value is asked with the new tray already in place, so this write
        // has to come before the question.
        SetFieldValue(ctx, kId_wdmChapterTray, tray);
        if (ValueState(ctx, kId_wdmChapterPrint, print) == static_cast<int>(kOptionDisabled)) {
            SetApiLastError(ctx, kApiErrorConflict);
            return false;
        }
    } else if (kind == kKindRange) {
        if (!ValuePasses(ctx, kId_wdmChapterTray, tray)) return false;
        // The last page is read only from records of version 2 or later. It may equal the first
        // page: 5 to 5 passes, 5 to 3 is refused.
        if (RecordVersion(record) >= 2) {
            const DWORD last = At(record, offsetof(Rec, lastPage));
            if (!IsPage(last) || last < page) return false;
        }
    }
    return true;
}

// The chapter module's answer to a data request; false when no module answered.
bool AskChapters(SettingsContext* ctx, int request, ModuleDataRequest* data) {
    return HandleModuleDataRequest(ctx, request, data) != 0;
}

}  // namespace

int SetChapter(SettingsContext* ctx, DWORD id, void* record, BYTE*, int) {
    // The version is checked before other fields are read, since which of them can be used depends
    // on it.
    if (!IsRecordVersionUsable(id, record)) return -1;
    const DWORD chapterSwitch = At(record, offsetof(Rec, chapterFunction));
    if (chapterSwitch > 1) return -1;
    // The rows are taken as stored, not as an earlier call left them.
    ctx->working->chapters.rowsLoaded = 0;
    EnsureChapterSettingsLoaded(ctx);
    const auto count = static_cast<DWORD>(GetFieldValue(ctx, kId_wdmChapterNum));

    const DWORD operation = At(record, offsetof(Rec, operation));
    if (operation == kOnlySwitch) {
        // The function cannot be switched on without rows: a switch of 1 with a count of 0 writes
        // 0, and the call still succeeds.
        SetFieldValue(ctx, kId_qdmFuncSelectChapter, chapterSwitch == 1 && count == 0 ? 0 : chapterSwitch);
        return 1;
    }
    SetFieldValue(ctx, kId_qdmFuncSelectChapter, 1);
    if (operation != kAdd && operation != kDelete && operation != kDeleteAll) return -1;
    const DWORD number = At(record, offsetof(Rec, chapterNumber));
    // Chapter numbers start at 1, so with three rows 1 to 3 pass while 0 and 4 are refused; with
    // no rows each number is refused.
    if (operation == kDelete && (number < 1 || number > count)) return -1;
    if (operation == kAdd && !PassesNewChapter(ctx, record)) return -1;

    SetFieldValue(ctx, kId_qdmFuncSelectChapter, chapterSwitch);
    ModuleDataRequest data{};
    if (operation == kAdd) {
        const DWORD page = At(record, offsetof(Rec, page));
        const DWORD kind = At(record, offsetof(Rec, kind));
        SetFieldValue(ctx, kId_wdmChapterKind, kind);
        char pageText[12];
        // The page has passed the limit of 30000, so five digits and the terminator fit easily.
        std::snprintf(pageText, sizeof(pageText), "%u", static_cast<unsigned>(page));
        WriteSettingText(ctx, kId_wdmChapterPage, pageText);
        // A break chapter writes neither tray nor print setting, and a range writes the tray but
        // not the print setting.
        if (kind == kKindTray || kind == kKindRange) SetFieldValue(ctx, kId_wdmChapterTray, At(record, offsetof(Rec, tray)));
        if (kind == kKindTray) SetFieldValue(ctx, kId_wdmChapterPrint, At(record, offsetof(Rec, print)));
        data.value[0] = page;
        // A version 1 record has no last page to pass on, so the module gets 0.
        data.value[2] = RecordVersion(record) >= 2 ? At(record, offsetof(Rec, lastPage)) : 0;
        // A module that does not answer has added nothing.
        if (!AskChapters(ctx, kRequestAdd, &data) || data.value[3] != 0) {
            SetApiLastError(ctx, kApiErrorConflict);
            return -1;
        }
    } else if (operation == kDelete) {
        // The module counts rows from 0, so chapter 3 is sent as 2. Slot 1 goes in as 1 and must
        // come back as 0; a request that leaves it untouched is therefore taken as failed.
        data.value[0] = number - 1;
        data.value[1] = 1;
        if (!AskChapters(ctx, kRequestDelete, &data) || data.value[1] != 0) {
            SetApiLastError(ctx, kApiErrorGeneral);
            return -1;
        }
        // The count dates from before the deletion, so 1 means that no row is left.
        if (count == 1) SetFieldValue(ctx, kId_qdmFuncSelectChapter, 0);
    } else {
        // Slot 0 serves as the result here: it is preset to 1, and only a 0 on return counts as
        // cleared.
        data.value[0] = 1;
        if (!AskChapters(ctx, kRequestClear, &data) || data.value[0] != 0) {
            SetApiLastError(ctx, kApiErrorGeneral);
            return -1;
        }
        SetFieldValue(ctx, kId_qdmFuncSelectChapter, 0);
    }
    return 1;
}
