// The get handlers of the statuses whose records are built from other tables or
// requests: paper sizes, the resolution code, the driver information by sub-id, a
// tray's paper and margins, and a chapter row.

#include "exclude/drv/status_get/status_get_composite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/options/option_listing.h"
#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/platform_checks.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/units.h"
#include "core/settings/value_names.h"
#include "core/store/job_control_item_names.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/status_get/status_get.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// The version of the common core; the interface hands out the part between "=" and
// the next "*".
constexpr char kCoreVersionStamp[] = "********CoreVersion=7.224rb********";

// The two paper-size records carry a custom size at the same places, which the
// helpers below write for both.
constexpr size_t kCustomWidthAt = offsetof(StatusPaperSizeRecord, customWidth);
constexpr size_t kCustomLengthAt = offsetof(StatusPaperSizeRecord, customLength);
static_assert(offsetof(StatusOutputPaperSizeRecord, customWidth) == kCustomWidthAt &&
              offsetof(StatusOutputPaperSizeRecord, customLength) == kCustomLengthAt);
// The driver information's two values share their bytes with the short text.
constexpr size_t kInfoValueAt =
    offsetof(StatusDriverInfoRecord, values) + offsetof(decltype(StatusDriverInfoRecord::values), value);
constexpr size_t kInfoSecondValueAt =
    offsetof(StatusDriverInfoRecord, values) + offsetof(decltype(StatusDriverInfoRecord::values), secondValue);
constexpr size_t kInfoLongTextAt = offsetof(StatusDriverInfoRecord, longText);

bool IsUserPaper(DWORD code) { return code >= kVal_USERSIZE1 && code <= kVal_USERSIZE10; }

DWORD Value(SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldValue(ctx, id)); }
DWORD InUserUnits(SettingsContext* ctx, WORD id) { return static_cast<DWORD>(GetFieldInDisplayUnits(ctx, id, 0)); }

// The public record's width and length of the document paper; for a custom or user
// paper they are carried in the display unit, as a set of the same status takes them.
void WritePublicPaperSize(SettingsContext* ctx, void* record) {
    LONG width = static_cast<LONG>(GetFieldValue(ctx, kId_dmPaperWidth));
    LONG length = static_cast<LONG>(GetFieldValue(ctx, kId_dmPaperLength));
    const DWORD paper = Value(ctx, kId_dmPaperSize);
    if (paper == kVal_PAPER256 || IsUserPaper(paper)) {
        width = PublicPaperToDisplayUnits(ctx, width);
        length = PublicPaperToDisplayUnits(ctx, length);
    }
    WriteLe32(record, kCustomWidthAt, static_cast<DWORD>(width));
    WriteLe32(record, kCustomLengthAt, static_cast<DWORD>(length));
}

// The custom size of the document paper in the display unit, while the free-size
// function is on and the paper is a custom or user size.
void WriteDocumentCustomSize(SettingsContext* ctx, void* record) {
    if (GetFieldValue(ctx, kId_qdmFuncSelectFreeShortOver) == 0) return;
    const DWORD paper = Value(ctx, kId_dmPaperSize);
    if (paper == kVal_PAPER256) {
        WriteLe32(record, kCustomWidthAt, InUserUnits(ctx, kId_qdmPaperFreeSizeWidth));
        WriteLe32(record, kCustomLengthAt, InUserUnits(ctx, kId_qdmPaperFreeSizeLength));
    } else if (IsUserPaper(paper)) {
        WriteLe32(record, kCustomWidthAt, InUserUnits(ctx, kId_wdmFreeSizeWidth));
        WriteLe32(record, kCustomLengthAt, InUserUnits(ctx, kId_wdmFreeSizeLength));
    }
}

// Answers -1 with the last error; for the sub-question handlers.
int Refuse(SettingsContext* ctx, int code) {
    SetApiLastError(ctx, code);
    return -1;
}

// Sub-id 248: the PUNCHHOLE texts, first their size, then into the caller's buffer
// at the record's 32-bit address. The fetch writes only into as much as the handle's
// size call was told, so a buffer that the caller sized from it is never overrun.
int AnswerPunchTexts(SettingsContext* ctx, void* record, int size) {
    const DWORD mode = ReadLe32(record, kInfoValueAt);
    const DWORD address = ReadLe32(record, kInfoSecondValueAt);
    if (mode > 1 || (mode == 1 && address == 0)) return Refuse(ctx, kApiErrorRuleRefused);
    DWORD needed = 0;
    WORD item = kId_qdmFuncSelectPunch;
    if (ListOptionValueTexts(ctx, item, 0, nullptr, &needed) == -1) return -1;
    if (needed == 0) {
        item = kId_Row746;  // the PUNCHHOLE pseudo item, which the catalogue leaves unnamed
        if (ListOptionValueTexts(ctx, item, 0, nullptr, &needed) == -1) return -1;
    }
    if (mode == 0) {
        SetApiHandleListSize(ctx, needed);
        if (needed != 0) WriteLe32(record, kInfoSecondValueAt, needed);
        return size;
    }
    if (needed == 0) return size;
    const DWORD room = GetApiHandleListSize(ctx);
    if (room == 0 || needed > room) return Refuse(ctx, kApiErrorRuleRefused);
    // The record defines its second value as the buffer's address below 4 GB.
    char* buffer = reinterpret_cast<char*>(static_cast<uintptr_t>(address));
    if (ListOptionValueTexts(ctx, item, room, buffer, &needed) == -1) return -1;
    return size;
}

// Sub-id 0: the model description version the driver expects and the core version.
void WriteVersions(SettingsContext* ctx, void* record) {
    auto* bytes = static_cast<BYTE*>(record);
    const ModelRecord* model = ctx->modelRecord != nullptr ? ctx->modelRecord : &kModelRecord;
    WriteAnsiEntry(reinterpret_cast<char*>(bytes + offsetof(StatusDriverInfoRecord, shortText)),
                   sizeof(StatusDriverInfoRecord::shortText), model->slots[kSlotModelFileVersion].text);
    const char* start = std::strchr(kCoreVersionStamp, '=') + 1;
    const char* end = std::strchr(start, '*');
    const auto length = static_cast<size_t>(end - start);
    std::memcpy(bytes + kInfoLongTextAt, start, length);
    bytes[kInfoLongTextAt + length] = 0;
}

// Sub-id 256: the tracking ID, at most 20 bytes.
void WriteTrackId(SettingsContext* ctx, void* record) {
    constexpr size_t kTrackIdBytes = 20;
    char text[kTrackIdBytes + 2] = {};
    size_t length = ReadSettingAnsi(ctx, kId_qdmTrackID, text, sizeof(text));
    if (length > kTrackIdBytes) length = kTrackIdBytes;
    auto* bytes = static_cast<BYTE*>(record);
    std::memcpy(bytes + kInfoLongTextAt, text, length);
    bytes[kInfoLongTextAt + length] = 0;
}

// The tray codes that the paper source capability lists; empty when it lists none.
std::vector<LONG> ListedTrayCodes(SettingsContext* ctx) {
    const int count = AskCapsThroughDispatch(ctx, kCapsPaperSourceList, nullptr);
    if (count <= 0) return {};
    std::vector<LONG> codes(static_cast<size_t>(count) + 1, 0);
    const int filled = AskCapsThroughDispatch(ctx, kCapsPaperSourceList, codes.data());
    codes.resize(filled > 0 && filled <= count ? static_cast<size_t>(filled) : 0);
    return codes;
}

// A size-limit row's four limits in the display unit.
void WriteLimitGroup(SettingsContext* ctx, void* record, size_t offset, const CustomSizeLimit& row) {
    const bool metric = IsMetricDisplayUnit(ctx) != 0;
    const LONG values[4] = {
        metric ? row.metricLengthMax : row.inchLengthMax,
        metric ? row.metricLengthMin : row.inchLengthMin,
        metric ? row.metricWidthMax : row.inchWidthMax,
        metric ? row.metricWidthMin : row.inchWidthMin,
    };
    for (int i = 0; i < 4; ++i)
        WriteLe32(record, offset + 4 * static_cast<size_t>(i), static_cast<DWORD>(GetFieldInDisplayUnits(ctx, 0, values[i])));
}

}  // namespace

// Document paper size; custom sizes in the display unit.
int GetStatusPaperSize(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using Record = StatusPaperSizeRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    WriteLe32(record, offsetof(Record, paperSize), Value(ctx, kId_dmPaperSize));
    WritePublicPaperSize(ctx, record);
    WriteDocumentCustomSize(ctx, record);
    if (version >= 2) {
        WriteLe32(record, offsetof(Record, freeSizeOrient), 0);
        const DWORD paper = Value(ctx, kId_dmPaperSize);
        constexpr size_t kOrientAt = offsetof(Record, freeSizeOrient);
        if (paper == kVal_PAPER256) WriteLe32(record, kOrientAt, Value(ctx, kId_qdmPaperFreeSizeOrient));
        else if (IsUserPaper(paper)) WriteLe32(record, kOrientAt, Value(ctx, kId_wdmSrcFreeSizeOrient));
    }
    return size;
}

// Output paper size and, from version 2, its dimensions.
int GetStatusOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using Record = StatusOutputPaperSizeRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    const DWORD output = Value(ctx, kId_qdmOutPaperSize);
    // The first record has no room for a custom output size.
    if (version <= 1 && output == kVal_CUSTOM) return Refuse(ctx, kApiErrorRecordVersion);
    WriteLe32(record, offsetof(Record, outPaperSize), output);
    // The orientation field exists from the third record on.
    if (version >= 3) WriteLe32(record, offsetof(Record, freeSizeOrient), 0);
    if (version <= 1) return size;
    if (output == kVal_SAME) {
        WritePublicPaperSize(ctx, record);
        WriteDocumentCustomSize(ctx, record);
    } else if (output == kVal_CUSTOM || IsRegisteredCustomPaperCode(output, ctx)) {
        const bool custom = output == kVal_CUSTOM;
        WriteLe32(record, offsetof(Record, customWidth),
                  InUserUnits(ctx, custom ? kId_qdmPrintFreeSizeWidth : kId_wdmFreeSizeWidth));
        WriteLe32(record, offsetof(Record, customLength),
                  InUserUnits(ctx, custom ? kId_qdmPrintFreeSizeLength : kId_wdmFreeSizeLength));
        if (version >= 3)
            WriteLe32(record, offsetof(Record, freeSizeOrient),
                      Value(ctx, custom ? kId_qdmPrintFreeSizeOrient : kId_wdmFreeSizeOrient));
    } else {
        LONG paper[2] = {};
        if (GetPaperSizeOfSetting(ctx, paper, kId_qdmOutPaperSize) != 0) {
            WriteLe32(record, offsetof(Record, customWidth), static_cast<DWORD>(paper[0]));
            WriteLe32(record, offsetof(Record, customLength), static_cast<DWORD>(paper[1]));
        }
    }
    return size;
}

// Resolution code, by the form in which the model offers the resolution.
int GetStatusResolution(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    const int form = GetResolutionMode(ctx);
    if (form == -1) return Refuse(ctx, kApiErrorGeneral);
    if (form == 1) {
        WriteLe32(record, offsetof(StatusValueRecord, value), Value(ctx, kId_qdmDstResolutionBoth));
        return size;
    }
    const auto dpi = static_cast<WORD>(GetFieldValue(ctx, kId_qdmDstResolutionW));
    const WORD code = FindResolutionCodeByDpi(dpi, dpi);
    if (code == 0) return -1;
    WriteLe32(record, offsetof(StatusValueRecord, value), code);
    return size;
}

// Driver information by the record's sub-id; sub-ids newer than the version in force
// and unknown ones answer without writing.
int GetStatusDriverInfo(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    const DWORD subId = ReadLe32(record, offsetof(StatusDriverInfoRecord, subId));
    const int api = GetCurrentApiVersion();
    if (subId == 0) {
        WriteVersions(ctx, record);
    } else if (subId == 245 && api >= 20) {
        const bool fit = NeedsFitToStandardPaper(ctx) == 1;
        WriteLe32(record, kInfoValueAt, fit ? 1 : 0);
        WriteLe32(record, kInfoSecondValueAt, fit ? GetStandardOutputPaperSize(ctx) : 0);
    } else if (subId == 246 && api >= 13) {
        const int usable = IsDialogControlUsable(ctx, kIdd_DIALOG_INIT, kIdc_INIT_BUTTON_USERCODE, kOfferNotRestricted);
        WriteLe32(record, kInfoValueAt, static_cast<DWORD>(usable));
        ImportApiJobControlItems(ctx, kJobMask_UserCode);
        CopySettingText(ctx, kId_qdmUserCode, record, kInfoLongTextAt, 8);
    } else if (subId == 247 && api >= 12) {
        // The stamp number can only be set.
        return Refuse(ctx, kApiErrorSetOnlyItem);
    } else if (subId == 248 && api >= 12) {
        return AnswerPunchTexts(ctx, record, size);
    } else if (subId >= 249 && subId <= 253 && api >= 12) {
        static constexpr WORD kReadOnly[] = {kId_qdmExtOutputIndexRotation, kId_qdmFuncSelectReverseCover,
                                             kId_qdmScaleCentering, kId_qdmFuncSelectChapter, kId_qdmFuncSelectBack};
        const WORD setting = kReadOnly[subId - 249];
        const bool offered = IsSettingSelectable(ctx, setting, 0, kOfferNotDisabled | kOfferNotRestricted) != 0;
        WriteLe32(record, kInfoValueAt, offered ? Value(ctx, setting) : 0);
    } else if (subId == 254 && api >= 12) {
        WriteLe32(record, kInfoValueAt, Value(ctx, kId_qdmPageWeaver));
    } else if (subId == 256 && api >= 10) {
        WriteTrackId(ctx, record);
    }
    return size;
}

// One tray's paper, orientation, paper type and lock, and its unprintable margins.
int GetStatusTrayInfo(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using Record = StatusTrayInfoRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    WriteLe32(record, offsetof(Record, version), version);
    const auto tray = static_cast<LONG>(ReadLe32(record, offsetof(Record, trayCode)));
    bool listed = false;
    for (LONG code : ListedTrayCodes(ctx)) listed = listed || code == tray;
    if (!listed) return Refuse(ctx, kApiErrorRuleRefused);
    ClearRecordBytes(record, offsetof(Record, paper), sizeof(Record) - offsetof(Record, paper));

    // Code 4 is held by two slots; the second counts only while the bypass option of
    // the input tray is available.
    constexpr int kSecondBypassSlot = 28;
    constexpr DWORD kBypassOption = 8;
    const bool secondSlotOff = IsOptionUnavailable(kId_dmDefaultSource, kBypassOption, ctx) != 0;
    for (int slot = 0; slot < kTraySlotCount; ++slot) {
        if (kTraySlotCodes[slot] != tray) continue;
        if (tray == 4 && slot == kSecondBypassSlot && secondSlotOff) continue;
        const auto at = static_cast<WORD>(slot);
        WriteLe32(record, offsetof(Record, paper), Value(ctx, static_cast<WORD>(kId_qdmTray1Paper + at)));
        WriteLe32(record, offsetof(Record, orientation), Value(ctx, static_cast<WORD>(kId_qdmTrayOrient0 + at)));
        WriteLe32(record, offsetof(Record, mediaType), Value(ctx, static_cast<WORD>(kId_qdmTray1Media + at)));
        WriteLe32(record, offsetof(Record, lock), Value(ctx, static_cast<WORD>(kId_qdmTrayLock0 + at)));
    }

    const CustomSizeLimit* table =
        IsPrnInfoFuncSupported(ctx, 0) ? GetModelSizeLimitTable(ctx) : GetCustomSizeLimitTable();
    if (table == nullptr) return -1;
    const SHORT platform = IsWin9xPlatform() ? 1 : 2;
    bool first = false;
    bool second = false;
    for (const CustomSizeLimit* row = table; row->trayKey != 0 && !(first && second); ++row) {
        if (row->trayKey != tray || (row->platform != platform && row->platform != 3)) continue;
        const bool kindOne = row->orientationKey == 1;
        WriteLimitGroup(ctx, record, kindOne ? offsetof(Record, margins) : offsetof(Record, secondMargins), *row);
        (kindOne ? first : second) = true;
    }
    return size;
}

// The chapter switch, the number of chapters and the row the record asks for.
int GetStatusChapter(SettingsContext* ctx, DWORD id, void* record, DWORD version) {
    using Record = StatusChapterRecord;
    int size = 0;
    int answer = 0;
    if (!OpenStatusGet(ctx, id, record, version, &size, &answer)) return answer;
    // The rows are read again: another program may have changed them.
    if (ctx->working != nullptr) ctx->working->chapters.rowsLoaded = 0;
    EnsureChapterSettingsLoaded(ctx);
    const DWORD chapter = ReadLe32(record, offsetof(Record, chapterNumber));
    const DWORD count = Value(ctx, kId_wdmChapterNum);
    if (chapter > count) return Refuse(ctx, kApiErrorRuleRefused);
    NotifySettingsReloaded(ctx);
    SaveChapterSettings(ctx);
    WriteLe32(record, offsetof(Record, chapterFunction), Value(ctx, kId_qdmFuncSelectChapter));
    WriteLe32(record, offsetof(Record, chapterCount), Value(ctx, kId_wdmChapterNum));
    if (chapter != 0) {
        ModuleDataRequest request{};
        request.value[0] = static_cast<LONGLONG>(chapter) - 1;
        HandleModuleDataRequest(ctx, 5, &request);
        WriteLe32(record, offsetof(Record, page), static_cast<DWORD>(request.value[1]));
        WriteLe32(record, offsetof(Record, kind), static_cast<DWORD>(request.value[2]));
        WriteLe32(record, offsetof(Record, tray), static_cast<DWORD>(request.value[3]));
        WriteLe32(record, offsetof(Record, print), static_cast<DWORD>(request.value[4]));
        if (version >= 2) WriteLe32(record, offsetof(Record, lastPage), static_cast<DWORD>(request.value[5]));
    }
    return size;
}
