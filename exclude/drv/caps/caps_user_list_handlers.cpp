// The capability handlers of what the user stored: watermark stamps, presets and
// quality lists, listed and named by loading each entry inside a settings snapshot
// that is restored afterwards, and the stamp kinds the pages offer.

#include "exclude/drv/caps/caps_user_list_handlers.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "core/options/capability_getters.h"
#include "core/settings/core_locks.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/handler_support.h"
#include "exclude/drv/support/offer_tests.h"
#include "platform/heap.h"

namespace {
// The interface's own stamp slot, listed first.
constexpr DWORD kApiStampSlot = 256;
// The quality list the driver's own user print macro loads.
constexpr int kOwnUserMacroList = 128;
// The name of the user's own quality settings where they were never given one.
constexpr UINT kCurrentSettingsMessage = 922;
constexpr int kNameWidth = 64;
// A wide copy of a text setting holds the widest text setting.
constexpr int kFieldTextChars = 1024;

constexpr int kSecurePatternVersion = 3;

// Writes setting `id`'s text as an ANSI name entry; an empty entry when the setting
// has no text.
void WriteFieldNameEntry(SettingsContext* ctx, char* entry, WORD id) {
    std::memset(entry, 0, kNameWidth);
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr || GetPackedSize(field->packed) >= kFieldTextChars) return;
    WCHAR text[kFieldTextChars] = {};
    if (GetFieldText(ctx, field, text) == nullptr) return;
    WriteAnsiEntry(entry, kNameWidth, text);
}

char* NameEntry(void* data, int index) { return static_cast<char*>(data) + static_cast<size_t>(index) * kNameWidth; }

// The entries of the stamp list: the interface's slot and the stored stamps; 0
// without a watermark function.
int CountStampEntries(SettingsContext* ctx) {
    if (CallCapsHandler(ctx, kCapsWatermark, nullptr) == 0) return 0;
    const int stamps = GetStampCount(ctx);
    return 1 + (stamps > 0 ? stamps : 0);
}

// What one stored stamp answers in the list and in the names: the number it loads
// with and its name entry (the text or image name its kind shows, else empty).
struct StampEntry {
    DWORD number;
    char name[kNameWidth];
};

// The stored stamps as one all-capabilities record build read them, for one context:
// the list and the names each walk every stamp, and the second walk takes the first's.
struct StampEntryMemo {
    const SettingsContext* ctx;
    int stamps;  // -1 until read
    StampEntry entries[kMaxStampCount];
};

thread_local StampEntryMemo* activeStamps = nullptr;

// The settings a stamp's entry is read from: the number it loads with, its kind and
// the two names the kind chooses between.
constexpr WORD kStampEntryIds[] = {kId_qdmWmID, kId_qdmWmKind, kId_wdmWmCharName, kId_wdmWmImageName};

// Stamp `index` loaded into the context (on top of what the one before left) and read.
void ReadStoredStamp(SettingsContext* ctx, int index, StampEntry* stamp) {
    LoadStamp(ctx, index);
    stamp->number = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmWmID));
    const auto kind = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmWmKind));
    if (kind == kVal_WmKind_1 || kind == kVal_WmKind_128) WriteFieldNameEntry(ctx, stamp->name, kId_wdmWmCharName);
    else if (kind == kVal_WmKind_2 || kind == kVal_WmKind_3) WriteFieldNameEntry(ctx, stamp->name, kId_wdmWmImageName);
    else std::memset(stamp->name, 0, kNameWidth);
}

// The entries of the first `stamps` stored stamps, each loaded in turn inside a
// settings snapshot that is restored afterwards. The loads read only the settings
// an entry is read from; when a stamp of an older version was converted on the way,
// the walk is made again with whole loads. The settings mutex, which each load
// takes, is held over the whole walk, so the loads take it again at no cost.
void ReadStoredStamps(SettingsContext* ctx, int stamps, StampEntry* entries) {
    AcquireSettingsMutex(ctx);
    bool converted;
    {
        SettingsSnapshotScope snapshot(ctx);
        const StampRowsScope rows(kStampEntryIds, static_cast<int>(std::size(kStampEntryIds)));
        for (int i = 0; i < stamps; ++i) ReadStoredStamp(ctx, i, &entries[i]);
        converted = rows.Converted();
    }
    if (converted) {
        SettingsSnapshotScope snapshot(ctx);
        for (int i = 0; i < stamps; ++i) ReadStoredStamp(ctx, i, &entries[i]);
    }
    ReleaseSettingsMutex(ctx);
}

// Calls `use` with each of the first `stamps` stored stamps (ReadStoredStamps); under
// a StampEntryScope for the context the stamps are read once and kept for the next
// walk.
template <typename Use>
void ForEachStoredStamp(SettingsContext* ctx, int stamps, Use use) {
    if (stamps <= 0) return;
    // Each stamp load reads the user INI whole: a walk that loads reads it once (the
    // loads only read it).
    WCHAR path[MAX_PATH];
    wtext::CopyCut(path, MAX_PATH, GetUserIniPath(ctx));
    StampEntryMemo* memo = activeStamps;
    if (memo != nullptr && memo->ctx == ctx && stamps <= kMaxStampCount) {
        if (memo->stamps != stamps) {
            IniTextHold userIni(path);
            ReadStoredStamps(ctx, stamps, memo->entries);
            memo->stamps = stamps;
        }
        for (int i = 0; i < stamps; ++i) use(i, memo->entries[i]);
        return;
    }
    IniTextHold userIni(path);
    std::unique_ptr<StampEntry[]> entries(new (std::nothrow) StampEntry[static_cast<size_t>(stamps)]);
    if (entries != nullptr) {
        ReadStoredStamps(ctx, stamps, entries.get());
        for (int i = 0; i < stamps; ++i) use(i, entries[i]);
        return;
    }
    // Without room for the entries each is loaded whole and given at once.
    SettingsSnapshotScope snapshot(ctx);
    for (int i = 0; i < stamps; ++i) {
        StampEntry stamp;
        ReadStoredStamp(ctx, i, &stamp);
        use(i, stamp);
    }
}

}  // namespace

int CapsWatermarkKinds(SettingsContext* ctx, DWORD /*id*/, void* data) {
    if (CallCapsHandler(ctx, kCapsWatermark, nullptr) == 0) return 0;
    int count = 0;
    for (LONG kind : kCaps30ValueList) {
        if (kind == kVal_WmKind_3 && IsDialogControlUsable(ctx, kIdd_EDIT, kIdc_EDIT_BUTTON_OVERLAY, kOfferNotDisabled) == 0)
            continue;
        if (kind == kVal_WmKind_128 &&
            (GetCurrentApiVersion() < kSecurePatternVersion || IsApiFunctionSwitchOn(ctx, kApiFunction1) == 0))
            continue;
        PutCapsEntry(data, count++, static_cast<DWORD>(kind));
    }
    return count;
}

int CapsWatermarkList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int count = CountStampEntries(ctx);
    if (count == 0 || data == nullptr) return count;
    PutCapsEntry(data, 0, kApiStampSlot);
    ForEachStoredStamp(ctx, count - 1, [&](int i, const StampEntry& stamp) { PutCapsEntry(data, i + 1, stamp.number + 1); });
    return count;
}

int CapsWatermarkNames(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int count = CountStampEntries(ctx);
    if (count == 0 || data == nullptr) return count;
    std::memset(NameEntry(data, 0), 0, kNameWidth);
    ForEachStoredStamp(ctx, count - 1,
                       [&](int i, const StampEntry& stamp) { std::memcpy(NameEntry(data, i + 1), stamp.name, kNameWidth); });
    return count;
}

StampEntryScope::StampEntryScope(const SettingsContext* ctx) : active_(activeStamps == nullptr && ctx != nullptr) {
    if (active_) activeStamps = new (std::nothrow) StampEntryMemo{ctx, -1, {}};
    active_ = active_ && activeStamps != nullptr;
}

StampEntryScope::~StampEntryScope() {
    if (!active_) return;
    delete activeStamps;
    activeStamps = nullptr;
}

int CapsTwoPlaneStampList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    constexpr DWORD both = kOfferNotDisabled | kOfferNotRestricted;
    int count = 0;
    if (IsDialogControlUsable(ctx, kIdd_DIALOG_STAMP_CHAR, kIdc_STAMP_CHAR_CHOICE_2PLANEPRINT, both) != 0)
        PutCapsEntry(data, count++, 1);
    if (IsDialogControlUsable(ctx, kIdd_DIALOG_STAMP_IMAGE, kIdc_STAMP_IMAGE_CHOICE_2PLANEPRINT, both) != 0)
        PutCapsEntry(data, count++, 2);
    return count;
}

int CapsPresetList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int count = GetPresetCount(ctx);
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i) PutCapsEntry(data, i, static_cast<DWORD>(i + 1));
    return count;
}

int CapsPresetNames(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int count = AskCapsThroughDispatch(ctx, kCapsPresetList, nullptr);
    if (count <= 0 || data == nullptr) return count;
    LPCWSTR section = GetPrinterListSection(ctx);
    LPCWSTR ini = GetUserIniPath(ctx);
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(sizeof(WCHAR) * kUserListTextLength));
    // Without memory the names stay as the caller gave them.
    if (text == nullptr) return count;
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        text[0] = 0;
        ReadIniString(section, FormatPresetKey(key, i, 1), u"", text, kUserListTextLength, ini);
        WriteAnsiEntry(NameEntry(data, i), kNameWidth, text);
    }
    GlobalFree(text);
    return count;
}

int CapsUserMacroList(SettingsContext* ctx, DWORD /*id*/, void* data) {
    PutCapsEntry(data, 0, kVal_USERMACRO128);
    if (!IsSettingJudgedAvailable(ctx, kId_qdmUserPrintMacro)) return 1;
    const int lists = GetQualityListCount(ctx);
    const int count = 1 + (lists > 0 ? lists : 0);
    if (data == nullptr) return count;
    SettingsSnapshotScope snapshot(ctx);
    for (int i = 1; i < count; ++i) {
        LoadQualityList(ctx, i - 1);
        PutCapsEntry(data, i, static_cast<DWORD>(GetFieldValue(ctx, kId_qdmUserPrintMacro)));
    }
    return count;
}

int CapsUserMacroNames(SettingsContext* ctx, DWORD /*id*/, void* data) {
    const int count = CapsUserMacroList(ctx, kCapsUserPrintMacroList, nullptr);
    if (count <= 0 || data == nullptr) return count;
    auto* macros = static_cast<DWORD*>(AllocZeroedBuffer(sizeof(DWORD) * static_cast<size_t>(count)));
    if (macros == nullptr) return count;
    const int listed = CapsUserMacroList(ctx, kCapsUserPrintMacroList, macros);
    SettingsSnapshotScope snapshot(ctx);
    for (int i = 0; i < listed && i < count; ++i) {
        LoadQualityList(ctx, macros[i] == kVal_USERMACRO128 ? kOwnUserMacroList : static_cast<int>(macros[i] - kVal_USERMACRO0));
        char* entry = NameEntry(data, i);
        WriteFieldNameEntry(ctx, entry, kId_wdmUserSetName);
        // The user's own settings keep no name of their own until one is given: a
        // program is shown what the sheets call them.
        if (entry[0] == 0 && macros[i] == kVal_USERMACRO128) {
            WCHAR text[kNameWidth] = {};
            LoadMessageText(ctx, kCurrentSettingsMessage, text, kNameWidth, 1);
            WriteAnsiEntry(entry, kNameWidth, text);
        }
    }
    GlobalFree(macros);
    return count;
}
