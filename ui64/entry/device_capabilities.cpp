// Device capabilities: one DC_ index per call. The list answers come from a settings
// context with the caller's record merged in, so that options the current settings
// disable are left out; that context is parked in the interface library's own cache
// after each answer, so that the burst of queries an application makes for one
// printer builds it once.

#include "ui64/entry/device_capabilities.h"

#include <algorithm>
#include <cstring>

#include "core/options/capability_getters.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/locale_probes.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "ui64/base/accessors.h"
#include "ui64/base/lock_data.h"
#include "ui64/base/printer_checks.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/install/first_use.h"
#include "ui64/intake/device_answers.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/install/printer_rename.h"

namespace {

constexpr DWORD kNoAnswer = static_cast<DWORD>(-1);
// The settings record's public and private sizes, the version words and the fixed
// answers of the driver.
constexpr DWORD kPublicRecordSize = 220;
constexpr DWORD kDriverVersion = 0x401;
constexpr DWORD kDriverSpecVersion = 0x400;
constexpr DWORD kLandscapeAngle = 90;
constexpr const WCHAR* kPersonality = u"QVEX";
// Custom size kinds of the limit getter.
constexpr int kSmallestCustomSize = 4;
constexpr int kLargestCustomSize = 5;
constexpr WORD kPaperSizeSetting = 8;
// The staple setting; the printer-data value of the duplex unit.
constexpr DWORD kStapleSetting = 121;
constexpr const WCHAR* kDuplexValueName = u"Duplex";
// The print rate's key of the driver INI, and its section when the printer names
// no driver.
constexpr const WCHAR* kPrintRateKey = u"PPM";
constexpr const WCHAR* kDefaultDriverSection = u"US";
// Bits of the administrator locks.
constexpr BYTE kLockNupKind = 0x08;
constexpr BYTE kLockAllNupKinds = 0x10;
constexpr BYTE kLockDuplexOn = 0x20;
// The 32 trays: their field and paper settings.
constexpr int kTrayCount = 32;
constexpr WORD kFirstTrayField = 10111;
constexpr WORD kFirstTrayPaper = 10175;
constexpr DWORD kFirstUserPaper = 384;
constexpr DWORD kLastUserPaper = 393;
// The first-use check's mode for the capability queries.
constexpr int kFirstUseFromCapabilities = 0;

// How a list answer builds its context: with the caller's record merged in, or
// from the stored settings alone.
enum class Merge { Record, None };

// The capability query's context: built (or taken from the cache) after the
// printer's information and its first-use check allow it, and parked on release.
class CapabilityContext {
public:
    CapabilityContext(HANDLE printer, const DEVMODEW* record, Merge merge) {
        info_ = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
        if (info_ == nullptr) return;
        if (!WasPrinterRenamed(printer, info_) && RunFirstUseCheck(printer, kFirstUseFromCapabilities, info_) != 1)
            return;
        ctx_ = CreateSettingsContextWithInfo(printer, printer, nullptr, kModeInterfaceLibrary, info_);
        if (ctx_ != nullptr && merge == Merge::Record && !AdoptIncomingDevmode(ctx_, record, kAdoptDeviceCapabilities)) {
            ReleaseSettingsContextKind(ctx_, kReleaseToCache1);
            ctx_ = nullptr;
        }
    }
    ~CapabilityContext() {
        if (ctx_ != nullptr) ReleaseSettingsContextKind(ctx_, kReleaseToCache1);
        if (info_ != nullptr) GlobalFree(info_);
    }
    CapabilityContext(const CapabilityContext&) = delete;
    CapabilityContext& operator=(const CapabilityContext&) = delete;

    SettingsContext* get() const { return ctx_; }

private:
    PRINTER_INFO_2W* info_ = nullptr;
    SettingsContext* ctx_ = nullptr;
};

DWORD FromCount(int count) { return count < 0 ? kNoAnswer : static_cast<DWORD>(count); }

// The lock byte of `item`, 0 when it cannot be read or locks are not built in.
BYTE LockBits(HANDLE printer, WORD item) {
    BYTE bits = 0;
    if (!IsFeatureCompiledIn(nullptr, kFeatureAdminLocks) || !ReadLockInfoBits(printer, &bits, item)) return 0;
    return bits;
}

// Two-sided printing: the duplex unit reported in the printer data, a lock that keeps
// duplex on, or else the unit the model is built with, as the programming interface
// answers it; no answer only when neither the printer data nor the model can be read.
DWORD AnswerDuplex(HANDLE printer) {
    DWORD value = 0, needed = 0, type = 0;
    const bool stored =
        GetPrinterDataW(printer, kDuplexValueName, &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed) ==
        ERROR_SUCCESS;
    if (stored && value != 0) return 1;
    if ((LockBits(printer, kLockInfoItem000) & kLockDuplexOn) != 0) return 1;
    CapabilityContext ctx(printer, nullptr, Merge::None);
    if (ctx.get() == nullptr) return stored ? 0 : kNoAnswer;
    return IsDuplexUnitInstalled(ctx.get()) != 0 ? 1 : 0;
}

// The most copies the model prints, as the programming interface answers it.
DWORD AnswerCopies(HANDLE printer) {
    CapabilityContext ctx(printer, nullptr, Merge::None);
    if (ctx.get() == nullptr) return kNoAnswer;
    const int copies = GetMaxCopies(ctx.get());
    return copies > 0 ? static_cast<DWORD>(copies) : kNoAnswer;
}

// The "PPM" of the driver INI in the printer driver's section; 0 when absent.
DWORD AnswerPrintRate(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return 0;
    const WCHAR* iniName = GetModelRoot()->modelRecord->slots[kSlotDriverIniName].text;
    WCHAR path[MAX_PATH] = {};
    if (IsDrivePath(iniName)) {
        wtext::Copy(path, MAX_PATH, iniName);
    } else if (GetDriverDirectoryOfPrinter(path, MAX_PATH, printer)[0] != 0 && !wtext::Append(path, MAX_PATH, iniName)) {
        path[0] = 0;
    }
    const WCHAR* section =
        info->pDriverName != nullptr && info->pDriverName[0] != 0 ? info->pDriverName : kDefaultDriverSection;
    const int rate = path[0] != 0 ? ReadIniInt(section, kPrintRateKey, 0, path) : 0;
    GlobalFree(info);
    return static_cast<DWORD>(rate);
}

// Copies the printer's stored default record into a heap block (free with
// GlobalFree); null when the printer has none.
DEVMODEW* CopyStoredDefaultRecord(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return nullptr;
    DEVMODEW* copy = nullptr;
    if (info->pDevMode != nullptr) {
        const DWORD size = static_cast<DWORD>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
        // Readers of the copy read the driver's whole record: a shorter one is
        // zero-filled to that size.
        copy = static_cast<DEVMODEW*>(GlobalAlloc(GPTR, size > kSettingsRecordSize ? size : kSettingsRecordSize));
        if (copy != nullptr) std::memcpy(copy, info->pDevMode, size);
    }
    GlobalFree(info);
    return copy;
}

DWORD AnswerColorDevice(HANDLE printer) {
    DEVMODEW* record = CopyStoredDefaultRecord(printer);
    if (record == nullptr) return kNoAnswer;
    BYTE lock = 0;
    ReadLockInfoBits(printer, &lock, kLockInfoItem001);
    const int answer = IsColorDeviceForRecord(lock, record);
    GlobalFree(record);
    return static_cast<DWORD>(answer);
}

DWORD AnswerNup(HANDLE printer, DWORD* output) {
    int rowCount = 0;
    const NupRow* rows = GetNupTable(&rowCount);
    const BYTE lock = LockBits(printer, kLockInfoItem000);
    if ((lock & kLockNupKind) == 0 || (lock & kLockAllNupKinds) != 0) {
        if (output != nullptr)
            for (int i = 0; i < rowCount; ++i) output[i] = rows[i].pagesPerSheet;
        return static_cast<DWORD>(rowCount);
    }
    if (output == nullptr) return 2;
    DEVMODEW* record = CopyStoredDefaultRecord(printer);
    if (record == nullptr) return 0;
    const DWORD locked = GetDmNupPostKind(record);
    GlobalFree(record);
    DWORD written = 0;
    for (int i = 0; i < rowCount; ++i)
        if (rows[i].kind == 0 || rows[i].kind == locked) output[written++] = rows[i].pagesPerSheet;
    return written;
}

// The name of user paper `code` from the user size rows, widened from ANSI.
void UserPaperName(SettingsContext* ctx, DWORD code, WCHAR* name) {
    PaperRow row;
    if (!ReadPaperRow(ctx, GetSlotOfPaperCode(ctx, code), &row)) return;
    // The row's name may fill all its bytes: convert a terminated copy.
    char text[sizeof row.displayName + 1] = {};
    std::memcpy(text, row.displayName, sizeof row.displayName);
    AnsiToWide(name, text, kPaperNameWidth);
}

// The papers in the trays, each once, with their names when `names` is given.
DWORD AnswerMediaReady(SettingsContext* ctx, WCHAR* names) {
    DWORD papers[kTrayCount];
    int count = 0;
    bool userSizesLoaded = false;
    for (int n = 0; n < kTrayCount; ++n) {
        const WORD paperId = static_cast<WORD>(kFirstTrayPaper + n);
        const auto paper = static_cast<DWORD>(GetFieldValue(ctx, paperId));
        if (GetFieldValue(ctx, static_cast<WORD>(kFirstTrayField + n)) == 0 || paper == 0) continue;
        if (std::find(papers, papers + count, paper) != papers + count) continue;
        papers[count] = paper;
        if (names != nullptr) {
            WCHAR* name = names + static_cast<size_t>(count) * kPaperNameWidth;
            std::memset(name, 0, kPaperNameWidth * sizeof(WCHAR));
            if (paper >= kFirstUserPaper && paper <= kLastUserPaper) {
                if (!userSizesLoaded) LoadAllFreeSizes(ctx);
                userSizesLoaded = true;
                UserPaperName(ctx, paper, name);
            } else {
                LoadMessageText(ctx, GetFieldOptionValueById(ctx, paperId), name, kPaperNameWidth, TRUE);
            }
        }
        ++count;
    }
    return static_cast<DWORD>(count);
}

// The answers that need a context with the caller's record merged in.
DWORD AnswerFromSettings(SettingsContext* ctx, WORD index, PVOID output) {
    switch (index) {
    case DC_FIELDS:
        return static_cast<DWORD>(GetFieldValue(ctx, kId_dmFields));
    case DC_PAPERS:
        return FromCount(ListPaperSizeCodes(ctx, static_cast<WORD*>(output), kPaperSizeSetting));
    case DC_PAPERSIZE:
        return FromCount(ListPaperSizeDimensions(ctx, static_cast<POINT*>(output), kPaperSizeSetting));
    case DC_BINS:
        return FromCount(ListPaperSourceCodes(ctx, static_cast<WORD*>(output)));
    case DC_BINNAMES:
        return FromCount(ListPaperSourceNames(ctx, static_cast<WCHAR*>(output), kBinNameWidth));
    case DC_ENUMRESOLUTIONS:
        return FromCount(ListResolutionPairs(ctx, static_cast<DWORD*>(output)));
    case DC_PAPERNAMES:
        return FromCount(ListPaperSizeNames(ctx, static_cast<WCHAR*>(output), kPaperNameWidth, kPaperSizeSetting));
    case DC_COLLATE:
        return IsSortAvailable(ctx) ? 1 : 0;
    case DC_MEDIAREADY:
        return AnswerMediaReady(ctx, static_cast<WCHAR*>(output));
    case DC_STAPLE:
        return HasSelectableValues(ctx, kStapleSetting) ? 1 : 0;
    default:  // DC_BINADJUST, DC_EMF_COMPLIANT
        return kNoAnswer;
    }
}

// The smallest or largest custom size in tenths of a millimetre: width in the low
// and length in the high word, and the pair into `output` when given. The printer's
// own model answers, as the programming interface answers it, the size fields' ranges
// included; the model record of the static context alone when the printer's cannot
// be read.
DWORD AnswerCustomExtent(HANDLE printer, int kind, PVOID output) {
    CapabilityContext ctx(printer, nullptr, Merge::None);
    // The static context is never written: it only carries the model record.
    auto* limits = ctx.get() != nullptr ? ctx.get() : const_cast<SettingsContext*>(GetModelRoot());
    WORD width = 0, length = 0;
    const int words = GetCustomSizeLimitWords(limits, &width, &length, kind);
    if (output != nullptr) {
        auto* pair = static_cast<POINT*>(output);
        pair->x = width;
        pair->y = length;
    }
    return static_cast<DWORD>(words);
}

}  // namespace

DWORD DeviceCapabilitiesBody(HANDLE printer, LPWSTR, WORD capability, PVOID output, DEVMODEW* record) {
    switch (capability) {
    case DC_FIELDS:
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_BINS:
    case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS:
    case DC_PAPERNAMES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_COLLATE:
    case DC_MEDIAREADY:
    case DC_STAPLE: {
        CapabilityContext ctx(printer, record, Merge::Record);
        return ctx.get() != nullptr ? AnswerFromSettings(ctx.get(), capability, output) : kNoAnswer;
    }
    case DC_TRUETYPE: {
        CapabilityContext ctx(printer, record, Merge::None);
        if (ctx.get() == nullptr) return kNoAnswer;
        return (GetFieldValue(ctx.get(), kId_qdmFrontFunc) & 1) != 0 ? DCTT_BITMAP | DCTT_SUBDEV : DCTT_BITMAP;
    }
    case DC_DATATYPE_PRODUCED: {
        CapabilityContext ctx(printer, record, Merge::None);
        return kNoAnswer;
    }
    case DC_MINEXTENT:
        return AnswerCustomExtent(printer, kSmallestCustomSize, output);
    case DC_MAXEXTENT:
        return AnswerCustomExtent(printer, kLargestCustomSize, output);
    case DC_DUPLEX:
        return AnswerDuplex(printer);
    case DC_SIZE:
        return kPublicRecordSize;
    case DC_EXTRA:
        return kSettingsRecordSize - kPublicRecordSize;
    case DC_VERSION:
        return kDriverVersion;
    case DC_DRIVER:
        return kDriverSpecVersion;
    case DC_FILEDEPENDENCIES:
        return 0;
    case DC_ORIENTATION:
        return kLandscapeAngle;
    case DC_COPIES:
        return AnswerCopies(printer);
    case DC_PERSONALITY:
        if (output != nullptr) {
            auto* slot = static_cast<WCHAR*>(output);
            std::memset(slot, 0, kPersonalityWidth * sizeof(WCHAR));
            std::memcpy(slot, kPersonality, wtext::Length(kPersonality) * sizeof(WCHAR));
        }
        return 1;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM:
        return AnswerPrintRate(printer);
    case DC_PRINTRATEUNIT:
        return PRINTRATEUNIT_PPM;
    case DC_COLORDEVICE:
        return AnswerColorDevice(printer);
    case DC_NUP:
        return AnswerNup(printer, static_cast<DWORD*>(output));
    default:  // 0, DC_MANUFACTURER, DC_MODEL, DC_PRINTERMEM and 34 on
        return kNoAnswer;
    }
}
