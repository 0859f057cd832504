// Settings files. The main section is read into memory once and searched from a
// moving cursor, and built in memory and written in one step, so that a file of a
// thousand keys costs one file read or write. Each setting travels under its own
// catalogue name through the single-field INI functions of the persistence, whose
// descriptor is pointed at that name and the file's section for the transfer.

#include "core/store/settings_files.h"

#include <cstring>

#include "core/model/bypass_tray_values.h"
#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/core_locks.h"
#include "core/settings/core_variants.h"
#include "core/settings/descriptor_override.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/settings/value_names.h"
#include "core/settings/value_types.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/default_presets.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "core/store/locale_probes.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_rows.h"
#include "core/store/user_lists.h"
#include "platform/debug.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/profile.h"

namespace {

// kId_wdmFreeSizeName: wdmFreeSizeName-wdmFreeSizeOrient
// kId_wdmSrcFreeSizeName: wdmSrcFreeSizeName-wdmSrcFreeSizeOrient
// kId_wdmWmLinePitch: wdmWmLinePitch-wdmWmSecretPattern
// kId_qdmServerLogCode: 10001-10003, left out by the device variant

constexpr int kSpecialCount = 16;
constexpr int kFontListCount = 6;

// The settings-file version of the ModelRecord; the driver version is the format
// version of its private part.
constexpr int kSlotSettingsFileVersion = 58;
constexpr int kHeaderMissing = 0xFFFF;
constexpr DWORD kConversionFloor = 300;

constexpr DWORD kDmIcmMethod = 0x00800000;
constexpr DWORD kDmIcmIntent = 0x01000000;
constexpr DWORD kDmMediaType = 0x02000000;
constexpr DWORD kReloadMergeFlags = 0x10000008;

constexpr DWORD kSectionCapacity = kSectionNameLength + 1;
constexpr DWORD kHeaderProbeCapacity = 261;
constexpr DWORD kLockValueCapacity = 260;

// The settings an administrator can lock, in check order, with their lock bit.
struct LockedFieldRow {
    WORD id;
    WORD lockBit;
};
constexpr LockedFieldRow kLockedFields[] = {
    {13, 10419},   {54, 10420},   {56, 10421},   {91, 10421},   {209, 10424},  {58, 10423},
    {15, 10426},   {152, 10425},  {38, 10425},   {39, 10425},   {67, 10427},   {100, 10427},
    {108, 10427},  {109, 10427},  {101, 10427},  {111, 10427},  {102, 10427},  {112, 10427},
    {113, 10427},  {114, 10427},  {1011, 10427}, {115, 10427},  {116, 10427},  {699, 10426},
};
static_assert(sizeof(kLockedFields) / sizeof(kLockedFields[0]) == 24);

bool InRange(WORD id, WORD first, WORD last) { return id >= first && id <= last; }

bool IsUsable(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->catalogue != nullptr && ctx->catalogue->rows != nullptr && ctx->working != nullptr &&
           ctx->working != GetSettingsContextTemplate().working && ctx->settings != nullptr &&
           ctx->settings != GetSettingsContextTemplate().settings && ctx->modelRecord != nullptr;
}

bool IsWriting(DWORD flags) { return (flags & kQstWrite) != 0; }

}  // namespace

namespace {

// A whole load or export: no flag beyond the direction bits and 0x8000.
bool IsWholeTransfer(DWORD flags) { return (flags & ~(kQstRead | kQstWrite | kQstNotPlain)) == 0; }
bool IsPlainRead(DWORD flags) { return flags == kQstRead; }
bool IsPlainWrite(DWORD flags) { return flags == kQstWrite; }

DWORD ModelNumber(const SettingsContext* ctx, int slot) {
    return static_cast<DWORD>(ctx->modelRecord->slots[slot].number);
}

bool EqualText(LPCWSTR a, LPCWSTR b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// Decimal text of `value` (at least 12 characters).
void FormatDecimal(WCHAR* buffer, LONG value) {
    wtext::FormatSignedDecimal(buffer, 12, value);
}

// The working record's printer name, replaced for a while and put back.
class PrinterSectionSwap {
public:
    explicit PrinterSectionSwap(SettingsContext* ctx) : ctx_(ctx) {
        wtext::CopyCut(saved_, MAX_PATH, GetPrinterSectionName(ctx));
    }
    ~PrinterSectionSwap() {
        if (swapped_) wtext::CopyCut(ctx_->working->printerName, MAX_PATH, saved_);
    }
    PrinterSectionSwap(const PrinterSectionSwap&) = delete;
    PrinterSectionSwap& operator=(const PrinterSectionSwap&) = delete;
    void Use(LPCWSTR name) {
        // Copied first: the name may live in the working record's own buffers.
        wtext::CopyCut(used_, MAX_PATH, name);
        wtext::CopyCut(ctx_->working->printerName, MAX_PATH, used_);
        swapped_ = true;
    }
    // Puts the printer's own name back for a while / the swapped one in again.
    void Suspend() {
        if (swapped_) wtext::CopyCut(ctx_->working->printerName, MAX_PATH, saved_);
    }
    void Resume() {
        if (swapped_) wtext::CopyCut(ctx_->working->printerName, MAX_PATH, used_);
    }

private:
    SettingsContext* ctx_;
    WCHAR saved_[MAX_PATH];
    WCHAR used_[MAX_PATH] = {};
    bool swapped_ = false;
};

// Whether the file's driver-name section holds the header key, read through the
// profile functions with the default "*".
bool DriverSectionHoldsHeader(SettingsContext* ctx, LPCWSTR path) {
    WCHAR version[kHeaderProbeCapacity] = {};
    ReadIniString(GetDriverSectionName(ctx), kQstVersionKey, u"*", version, kHeaderProbeCapacity, path);
    return !(version[0] == u'*' && version[1] == 0);
}

// The main section of a transfer with `flags` (direction bit included), sanitised.
void ChooseSection(SettingsContext* ctx, LPCWSTR path, DWORD flags, WCHAR* section) {
    LPCWSTR name;
    if (IsWriting(flags)) {
        if (IsWholeTransfer(flags)) name = GetDriverSectionName(ctx);
        else if (flags & kQstLanguageExport) name = StoreSettingsLanguageCode(ctx);
        else if (flags & kQstReservedSection) name = kReservedSectionName;
        else name = GetPrinterSectionName(ctx);
    } else if (IsWholeTransfer(flags) || (flags & kQstDriverProbe)) {
        name = DriverSectionHoldsHeader(ctx, path) ? GetDriverSectionName(ctx) : GetPrinterSectionName(ctx);
    } else if (flags & (kQstLanguageSection | kQstDeviceVariant)) {
        name = StoreSettingsLanguageCode(ctx);
    } else if (flags & kQstReservedSection) {
        name = kReservedSectionName;
    } else {
        name = GetPrinterSectionName(ctx);
    }
    wtext::CopyCut(section, static_cast<int>(kSectionCapacity), name);
    SanitiseSectionName(section);
}

// A header value of the section: from its text when given (a cursor of its own),
// else from the file; kHeaderMissing when the key is missing or empty.
int ReadHeaderValue(LPCWSTR path, LPCWSTR section, const char* sectionText, LPCWSTR key) {
    if (sectionText != nullptr) {
        DWORD cursor = 0;
        return IniTextGetInt(key, kHeaderMissing, sectionText, &cursor);
    }
    return ReadIniInt(section, key, kHeaderMissing, path);
}

bool VersionMatches(const SettingsContext* ctx, int version, BOOL lenient) {
    const auto fileVersion = static_cast<WORD>(version);
    const auto ownVersion = static_cast<WORD>(ModelNumber(ctx, kSlotSettingsFileVersion));
    return lenient ? fileVersion / 100 == ownVersion / 100 : fileVersion == ownVersion;
}

// An older minor version of the same major is brought up to the driver's version
// before any setting is read.
void ConvertAcceptedVersion(SettingsContext* ctx, int version) {
    const auto fileVersion = static_cast<DWORD>(version);
    const DWORD driverVersion = ModelNumber(ctx, kSlotFormatVersion);
    if (fileVersion >= kConversionFloor && driverVersion >= kConversionFloor &&
        CompareDriverVersions(fileVersion, driverVersion) == 1) {
        NoteStampRowsConversion();
        RunDevmodeConversionSteps(fileVersion, driverVersion, ctx);
    }
}

// Moves one setting between the context and the file; `body` and `cursor` are the
// section text of a read (none: the file), `out` and `length` the buffer of a write.
int TransferField(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR path, LPCWSTR section, DWORD flags,
                  const char* body, DWORD* cursor, IniTextBuffer* out, DWORD* length) {
    DescriptorOverride name(field, SettingsFileKey(field), section);
    if (IsWriting(flags)) return SaveFieldToIni(ctx->printer, ctx, field, path, out, length) != 0 ? 1 : 0;
    return LoadFieldFromIni(ctx, field, path, body, cursor) != 0 ? 1 : 0;
}

// The section a transfer reads (its text, searched from a moving cursor) or builds
// (a buffer written in one step at the end).
struct SectionText {
    char* ownText = nullptr;  // a text read for this transfer, freed at its end
    const char* body = nullptr;
    bool missing = false;  // a read of a section the file does not hold
    DWORD cursor = 0;
    IniTextBuffer out{};
    DWORD length = 0;
};

// Starts the section of a write, or finds the section of a read (an unreadable file
// leaves its status). False when the transfer cannot go on.
bool OpenSectionText(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, bool writing, SectionText* text) {
    if (writing) {
        if (!AllocIniTextBuffer(&text->out)) return false;
        if (!IniTextBeginSection(&text->length, section, &text->out)) {
            FreeIniTextBuffer(&text->out);
            return false;
        }
        return true;
    }
    // A held text is read in place: the transfer only reads it.
    const char* fileText = GetHeldIniText(path);
    if (fileText == nullptr) fileText = text->ownText = LoadIniTextForSection(path, section);
    if (fileText == nullptr) {
        SetLastFileStatus(ctx, kFileStatusUnreadable);
        return false;
    }
    text->body = FindIniTextSection(section, fileText);
    // A section that the profile functions find empty too answers every setting
    // with its default: an empty section text does so without one file lookup
    // per setting.
    if (text->body == nullptr && IsIniSectionWithoutEntries(section, path)) {
        text->body = "";
        text->missing = true;
    }
    return true;
}

void CloseSectionText(SectionText* text) {
    if (text->ownText != nullptr) FreeIniText(text->ownText);
    FreeIniTextBuffer(&text->out);
}

// Moves every row the flags select between the context and the section, then writes
// a built section into the file. 1 when every row was transferred and written.
int TransferSelectedRows(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, DWORD flags,
                         const SettingsFileSteps* steps, SectionText* text) {
    const bool writing = IsWriting(flags);
    SettingsFileRows rows = SelectSettingsFileRows(ctx, flags, steps);
    // A file names few of the settings a read asks for: each one it lacks is
    // answered from the section's keys, not by going round its lines. A read of
    // a few rows looks for their keys on the lines.
    IniTextKeyHold keys(writing || rows.onlyRows != nullptr ? nullptr : text->body);
    int result = 1;
    bool readAny = false;
    while (FieldDescriptor* field = NextSettingsFileRow(&rows)) {
        // From a section the file does not hold every row would find its key
        // absent, keep its value and answer 0: the first row that would be read
        // decides the answer, and the rest are left out. A list of stamps or
        // sizes loads mostly such sections, one walk each.
        if (text->missing) {
            result = 0;
            break;
        }
        // A key a file lacks keeps its setting's value: a write fails by a row, a read
        // only when the section holds none of its keys.
        if (TransferField(ctx, field, path, section, flags, text->body, &text->cursor, &text->out, &text->length))
            readAny = true;
        else if (writing)
            result = 0;
    }
    if (!writing && !readAny) result = 0;
    if (IsPlainRead(flags)) SetFieldValue(ctx, kId_qdmPresetNo, 255);
    if (IsPlainWrite(flags)) SaveDeviceSectionTextFile(nullptr, kQstDeviceVariant, ctx);
    if (writing) {
        // The profile functions must not hold an older copy of the file.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
        if (!WriteIniTextSection(ctx, path, section, text->out.text, text->length)) result = 0;
    }
    SettingsFileFinishedEvent finished{flags, path};
    DispatchContextEvent(ctx, kEventSettingsFileFinished, &finished);
    return result;
}

// Reads one setting under its own name from `section` of the file, through the
// profile functions.
int LoadNamedField(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR path, LPCWSTR section) {
    DescriptorOverride name(field, SettingsFileKey(field), section);
    return LoadFieldFromIni(ctx, field, path, nullptr, nullptr);
}

// Writes one setting under its own name into `section` of the file. With
// `lockSummary` the lock-info setting goes out as 1 when any administrator lock bit
// 10418-10433 is set, and keeps its own value in the context.
int SaveNamedField(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR path, LPCWSTR section, bool lockSummary) {
    ULONGLONG kept = 0;
    if (lockSummary) {
        kept = ReadFieldValue(ctx, field);
        WriteFieldValue(ctx, field, IsAnyLockSet(ctx) ? 1 : 0);
    }
    int saved;
    {
        DescriptorOverride name(field, SettingsFileKey(field), section);
        saved = SaveFieldToIni(ctx->printer, ctx, field, path, nullptr, nullptr);
    }
    if (lockSummary) WriteFieldValue(ctx, field, kept);
    return saved;
}

// 1 when the user size in the five settings from `first` (name, width, length, tray,
// orientation) lies within the model's custom-size limits and its tray and
// orientation are ones a size can have.
int IsStorableUserSize(SettingsContext* ctx, WORD first) {
    if (ctx->modelRecord == nullptr) return 0;
    const auto width = static_cast<LONG>(GetFieldValue(ctx, static_cast<WORD>(first + 1)));
    const auto length = static_cast<LONG>(GetFieldValue(ctx, static_cast<WORD>(first + 2)));
    const auto tray = static_cast<LONG>(GetFieldValue(ctx, static_cast<WORD>(first + 3)));
    const auto orientation = static_cast<LONG>(GetFieldValue(ctx, static_cast<WORD>(first + 4)));
    const auto limit = [ctx](int slot) { return static_cast<LONG>(ctx->modelRecord->slots[slot].number); };
    return width >= limit(kSlotCustomWidthMin) && width <= limit(kSlotCustomWidthMin + 1) &&
                   length >= limit(kSlotCustomLengthMin) && length <= limit(kSlotCustomLengthMin + 1) &&
                   IsValueInFieldDomain(kId_wdmFreeSizeTray, tray) &&
                   IsValueInFieldDomain(kId_wdmFreeSizeOrient, orientation)
               ? 1
               : 0;
}

// The whole load's last steps: the values a file must not bring are put back, the
// user lists take what the file selected, and the settings are merged again.
void FinishWholeLoad(SettingsContext* ctx, DWORD osKind, const ULONGLONG* specials, const SettingsFileSteps* steps,
                     PrinterSectionSwap* section) {
    for (int i = 0; i < kSpecialCount; ++i) SetFieldValue(ctx, static_cast<WORD>(kId_wdmSpecial1 + i), specials[i]);

    // A file's user size or stamp reaches the user's lists only when it fits them; an
    // entry that does not keeps what is stored, and the settings take it back.
    const auto outPaper = static_cast<SHORT>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    if (outPaper >= 384 && outPaper <= 393) {
        if (IsStorableUserSize(ctx, kId_wdmFreeSizeName)) {
            SaveFreeSize(ctx, outPaper - 384);
            StoreFreeSizeFieldsInPaperRow(ctx, outPaper - 384);
        } else {
            LoadFreeSize(ctx, outPaper - 384);
        }
    }
    const auto paper = static_cast<SHORT>(GetFieldValue(ctx, kId_dmPaperSize));
    if (paper >= 384 && paper <= 393) {
        if (IsStorableUserSize(ctx, kId_wdmSrcFreeSizeName)) {
            StoreSourceSizeFieldsInPaperRow(ctx, paper - 384);
            CopyPaperRowToFreeSizeFields(ctx, paper - 384);
            SaveFreeSize(ctx, paper - 384);
        } else {
            LoadSourceFreeSize(ctx, paper - 384);
        }
    }
    LONG stamp = GetActiveWatermarkId(ctx);
    if (stamp >= 0) {
        const int count = GetStampCount(ctx);
        if (stamp >= count) {
            stamp = count;
            SetFieldValue(ctx, kId_qdmWmID, static_cast<ULONGLONG>(count));
        }
        // Only a stamp the list holds is stored: a file's stamp number past the list
        // would otherwise add an entry the user never made.
        if (stamp < count) SaveStamp(ctx, stamp);
    }

    if (osKind == 0 || osKind == 1) {
        SetFieldValue(ctx, kId_dmICMMethod, 1);
        SetFieldValue(ctx, kId_dmICMIntent, 1);
        SetFieldValue(ctx, kId_dmFields, GetFieldValue(ctx, kId_dmFields) & ~static_cast<ULONGLONG>(kDmIcmMethod | kDmIcmIntent));
        SetFieldValue(ctx, kId_qdmColorMatching, 0);
        ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, kId_qdmICMType));
        ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, kId_qdmICMIntent));
    }
    const ULONGLONG fields = GetFieldValue(ctx, kId_dmFields);
    SetFieldValue(ctx, kId_dmFields, osKind == 0 || osKind == 3 ? fields | kDmMediaType : fields & ~ULONGLONG{kDmMediaType});
    SetFieldValue(ctx, kId_qdmOSKind, osKind);

    const LONG macro = GetActiveUserMacroIndex(ctx);
    if (macro >= 0) SaveQualityList(ctx, macro);
    SetFieldValue(ctx, kId_qdmPresetNo, 255);

    const ULONGLONG uiModeChange = GetFieldValue(ctx, kId_qdmUIModeChange);
    const ULONGLONG adjustMode = GetFieldValue(ctx, kId_qdmAdjustMode);
    const bool clearAdjust = steps->clearsAdjustMode && adjustMode == 1;
    if (uiModeChange == 1) SetFieldValue(ctx, kId_qdmUIModeChange, 0);
    if (clearAdjust) SetFieldValue(ctx, kId_qdmAdjustMode, kVal_AdjustMode_Overall);
    ApplyCountryDefaults(ctx);
    if (steps->beforeIntake != nullptr) {
        // The step works for the printer, whatever section the file was read from.
        section->Suspend();
        steps->beforeIntake(ctx);
        section->Resume();
    }
    steps->intake(ctx, nullptr, kReloadMergeFlags);
    if (clearAdjust) SetFieldValue(ctx, kId_qdmAdjustMode, kVal_AdjustMode_PerObject);
    DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
    if (uiModeChange == 1) SetFieldValue(ctx, kId_qdmUIModeChange, 1);
}

// A whole export carries the definitions the settings refer to: the user paper
// sizes, the selected stamp, the active quality list and the chapter settings.
void LoadReferencedDefinitions(SettingsContext* ctx) {
    const auto paper = static_cast<SHORT>(GetFieldValue(ctx, kId_dmPaperSize));
    if (paper >= 384 && paper <= 393) LoadSourceFreeSize(ctx, paper - 384);
    const auto outPaper = static_cast<SHORT>(GetFieldValue(ctx, kId_qdmOutPaperSize));
    if (outPaper >= 384 && outPaper <= 393) LoadFreeSize(ctx, outPaper - 384);
    ReloadCurrentStamp(ctx);
    const LONG macro = GetActiveUserMacroIndex(ctx);
    if (macro >= 0) LoadQualityList(ctx, macro);
    ChapterSettingsEvent chapters{0, 1};
    DispatchContextEvent(ctx, kEventChapterSettingsNeeded, &chapters);
    SyncDevmodeFromSettings(reinterpret_cast<DEVMODEW*>(ctx->settings), ctx, 2);
}

// ---- the damage check of a file's text ----------------------------------------

// What the check looks at: the file's bytes (a held text's, without a byte 0 it
// may have had), and whether they are UTF-16LE after their mark.
struct FileBytes {
    const char* bytes;
    DWORD length;
    bool wide;
};

// Each finding of a damaged text: true when the text shows it.
bool HoldsZeroByte(const FileBytes& file) {
    return !file.wide && std::memchr(file.bytes, 0, file.length) != nullptr;
}
bool EndsWithoutLineEnd(const FileBytes& file) {
    if (file.length == 0) return false;
    if (file.wide) return file.length < 4 || file.bytes[file.length - 2] != '\n' || file.bytes[file.length - 1] != 0;
    return file.bytes[file.length - 1] != '\n';
}
bool HoldsOverlongLine(const FileBytes& file) {
    DWORD start = 0;
    for (DWORD at = 0; at < file.length; ++at) {
        if (file.bytes[at] != '\n') continue;
        if (at - start > kSettingsFileLineLimit) return true;
        start = at + 1;
    }
    return file.length - start > kSettingsFileLineLimit;
}

struct DamageFinding {
    bool (*shows)(const FileBytes& file);
    const char* what;  // for the debug output
};
constexpr DamageFinding kDamageFindings[] = {
    {&HoldsZeroByte, "holds a byte 0"},
    {&EndsWithoutLineEnd, "ends inside a line (cut short)"},
    {&HoldsOverlongLine, "holds a line longer than any setting's"},
};

}  // namespace

bool IsDamagedSettingsFile(LPCWSTR path) {
    const char* held = GetHeldIniText(path);
    char* read = nullptr;
    FileBytes file{held, held != nullptr ? static_cast<DWORD>(std::strlen(held)) : 0, false};
    if (held == nullptr) {
        HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        DWORD high = 0;
        const DWORD size = GetFileSize(handle, &high);
        DWORD got = 0;
        read = high == 0 && size != INVALID_FILE_SIZE ? static_cast<char*>(AllocZeroedBuffer(size + 1)) : nullptr;
        const bool whole = read != nullptr && (size == 0 || (ReadFile(handle, read, size, &got, nullptr) && got == size));
        CloseHandle(handle);
        if (!whole) {
            if (read != nullptr) GlobalFree(read);
            return false;
        }
        file = FileBytes{read, size, false};
        if (size >= 2 && static_cast<BYTE>(read[0]) == 0xFF && static_cast<BYTE>(read[1]) == 0xFE)
            file = FileBytes{read + 2, size - 2, true};
    }
    bool damaged = false;
    for (const DamageFinding& finding : kDamageFindings) {
        if (!finding.shows(file)) continue;
        OutputDebugStringA("qvex: a stored file is refused: it ");
        OutputDebugStringA(finding.what);
        OutputDebugStringA(": ");
        OutputDebugStringW(path);
        OutputDebugStringA("\n");
        damaged = true;
        break;
    }
    if (read != nullptr) GlobalFree(read);
    return damaged;
}

const SettingsFileSteps kCoreSettingsFileSteps = {
    &CheckSettingsFileHeader, &CheckLockedFieldsInFile, nullptr, &MergeCallerDevmode, TRUE, TRUE,
};

int LoadSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx) {
    return LoadSettingsFileWithSteps(printer, path, flags, ctx, &kCoreSettingsFileSteps);
}

int LoadSettingsFileWithSteps(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx,
                              const SettingsFileSteps* steps) {
    if (!IsUsable(ctx) || steps == nullptr) return 0;
    AcquireSettingsMutex(ctx);
    // A damaged file is refused before anything of it is read.
    if (IsDrivePath(path) && IsDamagedSettingsFile(path)) {
        SetLastFileStatus(ctx, kFileStatusDamaged);
        ReleaseSettingsMutex(ctx);
        return 0;
    }
    const bool whole = IsWholeTransfer(flags);
    int result;
    LONG status;
    {
        PrinterSectionSwap section(ctx);
        if ((whole || (flags & kQstDriverProbe)) && DriverSectionHoldsHeader(ctx, path))
            section.Use(GetDriverSectionName(ctx));
        DWORD osKind = 0;
        ULONGLONG specials[kSpecialCount] = {};
        if (whole) {
            osKind = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmOSKind));
            for (int i = 0; i < kSpecialCount; ++i)
                specials[i] = GetFieldValue(ctx, static_cast<WORD>(kId_wdmSpecial1 + i));
        }

        result = TransferSettingsSectionWithSteps(printer, path, flags | kQstRead, ctx, steps);
        status = GetLastFileStatus(ctx);
        if (status == kFileStatusHeaderRejected) {
            // A rejected file is not read any further: its extended keys would go
            // into printer data while the load reports the file as rejected.
            if (flags & kQstQualityList) {
                WCHAR shared[MAX_PATH] = {};
                if (BuildSharedQsqFilePath(shared, path, MAX_PATH, ctx)) ConvertSettingsFile(path, shared, 0, ctx);
            }
            result = 0;
        } else if (status == 0) {
            const int extended =
                TransferExtendedSettings(path, flags | kQstRead, ctx, kIds_High.first, kIds_High.last);
            result = result != 0 && extended != 0 ? 1 : 0;
            // A file written before the trays had their values now names the bypass
            // tray as the third tray, or the large-capacity tray as 11, on every road
            // that reads it, whole or in part.
            ReadStoredPaperSources(ctx);
        }
        // The last steps of a whole load run only for a file that was read: a refused
        // one changes nothing.
        if (whole && status == 0) FinishWholeLoad(ctx, osKind, specials, steps, &section);
        SetLastFileStatus(ctx, status);
    }
    ReleaseSettingsMutex(ctx);
    return result;
}

int ExportSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx) {
    if (!IsUsable(ctx)) return 0;
    PrinterSectionSwap section(ctx);
    // A language export keeps its flag, so that the section choice and the filters
    // of the transfer see it.
    if (flags & kQstLanguageExport) section.Use(StoreSettingsLanguageCode(ctx));
    else if ((flags & ~(kQstWrite | kQstNotPlain)) == 0) section.Use(GetDriverSectionName(ctx));
    return WriteSettingsFile(printer, path, flags, ctx);
}

int WriteSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx) {
    if (!IsUsable(ctx)) return 0;
    AcquireSettingsMutex(ctx);
    const DWORD transfer = flags | kQstWrite;
    int result = 0;
    if ((flags & ~(kQstWrite | kQstPresets | kQstNotPlain)) != 0) {
        result = TransferSettingsSection(printer, path, transfer, ctx);
        result = TransferExtendedSettings(path, transfer, ctx, kIds_High.first, kIds_High.last) != 0 && result != 0
                     ? 1
                     : 0;
    } else {
        // The export changes nothing in the context: the definitions it loads into
        // the settings go when the copy comes back.
        const UINT size = GetSettingsBufferSize();
        auto* copy = static_cast<BYTE*>(AllocZeroedBuffer(size));
        if (copy != nullptr) {
            std::memcpy(copy, ctx->settings, size);
            LoadReferencedDefinitions(ctx);
            result = TransferSettingsSection(printer, path, transfer, ctx);
            result = TransferExtendedSettings(path, transfer, ctx, kIds_High.first, kIds_High.last) != 0 && result != 0
                     ? 1
                     : 0;
            std::memcpy(ctx->settings, copy, size);
            GlobalFree(copy);
        }
    }
    ReleaseSettingsMutex(ctx);
    return result;
}

int TransferSettingsSection(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx) {
    return TransferSettingsSectionWithSteps(printer, path, flags, ctx, &kCoreSettingsFileSteps);
}

int TransferSettingsSectionWithSteps(HANDLE /*printer*/, LPCWSTR path, DWORD flags, SettingsContext* ctx,
                                     const SettingsFileSteps* steps) {
    if (!IsUsable(ctx) || steps == nullptr) return 0;
    SetLastFileStatus(ctx, 0);
    if (!IsDrivePath(path)) return 0;
    const bool writing = IsWriting(flags);
    WCHAR section[kSectionCapacity];
    ChooseSection(ctx, path, flags, section);
    SectionText text;
    if (!OpenSectionText(ctx, path, section, writing, &text)) return 0;

    int result = 1;
    if (!steps->checkHeader(path, section, flags, ctx, text.body, writing ? &text.out : nullptr, &text.length, TRUE)) {
        SetLastFileStatus(ctx, kFileStatusHeaderRejected);
    } else if (IsPlainRead(flags) && IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsAnyLockSet(ctx) &&
               !steps->checkLocks(ctx, path, section, flags)) {
        SetLastFileStatus(ctx, kFileStatusLockMismatch);
        result = 0;
    } else {
        result = TransferSelectedRows(ctx, path, section, flags, steps, &text);
    }
    CloseSectionText(&text);
    return result;
}

int TransferExtendedSettings(LPCWSTR path, DWORD flags, SettingsContext* ctx, WORD first, WORD last) {
    if (!IsUsable(ctx)) return 0;
    const bool plainRead = IsPlainRead(flags);
    if (!plainRead && !IsPlainWrite(flags)) return 1;
    WCHAR section[kSectionCapacity];
    ChooseSection(ctx, path, flags, section);
    const bool lockFeature = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    int result = 1;
    int writable = -1;  // the write-access probe, asked once
    for (DWORD id = first; id <= last; ++id) {
        const auto settingId = static_cast<WORD>(id);
        const bool authentication = settingId == kId_qdmPrnFuncAuthenticationMode || settingId == kId_qdmPrnFuncAuthenticationSecureMode;
        const bool lockSetting = settingId == kId_qdmLockInfoLockInfo || InRange(settingId, kId_qdmLock000InfoBitDefault, kId_qdmLock001InfoBit7) ||
                                 settingId == kId_qdmLockDstResolutionBoth;
        if (!authentication && (plainRead || !lockSetting)) continue;
        FieldDescriptor* field = FindFieldDescriptor(ctx, settingId);
        if (field == nullptr || SettingsFileKey(field) == nullptr) continue;
        if (plainRead) {
            if (writable < 0) writable = CanWriteBidiPrinterData(ctx);
            if (writable == 0) continue;
            if (!LoadNamedField(ctx, field, path, section)) result = 0;
            else if (result) SaveFieldToPrinterData(ctx->printer, ctx, field);
            continue;
        }
        if (!SaveNamedField(ctx, field, path, section, lockFeature && settingId == kId_qdmLockInfoLockInfo)) result = 0;
    }
    return result;
}

int WriteSettingsFileHeader(LPCWSTR path, IniTextBuffer* buffer, SettingsContext* ctx, LPCWSTR section,
                            DWORD* length, BOOL versionOnly) {
    if (!IsUsable(ctx)) return 0;
    struct {
        LPCWSTR key;
        LONG value;
    } const keys[] = {
        {kQstVersionKey, static_cast<LONG>(ModelNumber(ctx, kSlotSettingsFileVersion))},
        {kQstMachineKey, static_cast<LONG>(ModelNumber(ctx, kSlotMachineId))},
        {kQstLanguageKey, static_cast<LONG>(GetFieldValue(ctx, kId_qdmLanguageID))},
        {kQstOSKindKey, static_cast<LONG>(GetFieldValue(ctx, kId_qdmOSKind))},
    };
    int result = 1;
    for (const auto& key : keys) {
        WCHAR text[12];
        FormatDecimal(text, key.value);
        const int written = buffer != nullptr ? IniTextPutString(length, key.key, text, buffer)
                                              : (WriteIniString(section, key.key, text, path) ? 1 : 0);
        if (!written) result = 0;
        if (versionOnly) break;
    }
    return result;
}

int CheckSettingsFileHeader(LPCWSTR path, LPCWSTR section, DWORD flags, SettingsContext* ctx,
                            const char* sectionText, IniTextBuffer* output, DWORD* length, BOOL lenient) {
    if (!IsUsable(ctx)) return 0;
    const bool writing = IsWriting(flags);
    if (flags & (kQstStamp | kQstUserPaperSize)) {
        if (writing || (flags & kQstLanguageSection)) {
            if (writing) WriteSettingsFileHeader(path, output, ctx, section, length, TRUE);
            return 1;
        }
        const int version = ReadHeaderValue(path, section, sectionText, kQstVersionKey);
        if (version == kHeaderMissing) return 1;
        if (!VersionMatches(ctx, version, lenient)) return 0;
        ConvertAcceptedVersion(ctx, version);
        return 1;
    }
    if (flags & (kQstSourcePaperSize | kQstDeviceVariant)) return 1;
    if (writing || (flags & kQstLanguageSection)) {
        if (writing) WriteSettingsFileHeader(path, output, ctx, section, length, FALSE);
        return 1;
    }
    const int version = ReadHeaderValue(path, section, sectionText, kQstVersionKey);
    const int machine = ReadHeaderValue(path, section, sectionText, kQstMachineKey);
    const int language = ReadHeaderValue(path, section, sectionText, kQstLanguageKey);
    if (version == kHeaderMissing || machine == kHeaderMissing || language == kHeaderMissing) return 0;
    if (static_cast<DWORD>(machine) != ModelNumber(ctx, kSlotMachineId)) return 0;
    if (static_cast<ULONGLONG>(static_cast<DWORD>(language)) != GetFieldValue(ctx, kId_qdmLanguageID)) return 0;
    if (!VersionMatches(ctx, version, lenient)) return 0;
    ConvertAcceptedVersion(ctx, version);
    return 1;
}

int CheckLockedFieldsInFile(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, DWORD /*flags*/) {
    if (!IsUsable(ctx)) return 0;
    for (const LockedFieldRow& row : kLockedFields) {
        if (GetFieldValue(ctx, row.lockBit) == 0) continue;
        FieldDescriptor* field = FindFieldDescriptor(ctx, row.id);
        if (field == nullptr || SettingsFileKey(field) == nullptr) continue;
        WCHAR text[kLockValueCapacity] = {};
        if (ReadIniString(section, SettingsFileKey(field), u"", text, kLockValueCapacity, path) == 0) return 0;
        const UINT type = GetPackedType(field->packed);
        if (!IsNumericValueType(type)) {
            // The two texts of the header and footer compare as texts.
            const DWORD size = GetPackedSize(field->packed);
            auto* current = static_cast<WCHAR*>(AllocZeroedBuffer((size + 6) * sizeof(WCHAR)));
            const bool same = current != nullptr && GetFieldText(ctx, field, current) != nullptr && EqualText(text, current);
            if (current != nullptr) GlobalFree(current);
            if (!same) return 0;
            continue;
        }
        const DWORD value = wtext::ParseDecimal(text);
        if (row.id == kId_qdmNUPPOSTKind && GetFieldValue(ctx, kId_qdmLock000InfoBitNupKindAll) != 0) {
            if (value < 1 || value > 4) return 0;
            continue;
        }
        if (value != static_cast<DWORD>(ReadFieldValue(ctx, field))) return 0;
    }
    return 1;
}

int TransferItemRange(LPCWSTR path, DWORD flags, SettingsContext* ctx, LPCWSTR section, WORD first, WORD last) {
    if (!IsUsable(ctx)) return 0;
    const bool writing = IsWriting(flags);
    // The font-list settings hold handles of this process: a file gets 0 for them,
    // and whatever a file holds never replaces them.
    struct Kept {
        FieldDescriptor* field;
        BYTE bytes[8];
        UINT size;
    } kept[kFontListCount] = {};
    for (int i = 0; i < kFontListCount; ++i) {
        FieldDescriptor* field = FindFieldDescriptor(ctx, static_cast<WORD>(kId_qdmFontTableNum + i));
        BYTE* value = GetFieldAddress(ctx, field);
        const UINT size = field != nullptr ? GetPackedSize(field->packed) : 0;
        if (value == nullptr || size > sizeof(kept[i].bytes)) continue;
        kept[i] = {field, {}, size};
        std::memcpy(kept[i].bytes, value, size);
        if (writing) std::memset(value, 0, size);
    }
    const bool lockFeature = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    const bool barred = writing && IsIniWriteBarred(ctx);
    int result = 1;
    for (DWORD id = first; id <= last; ++id) {
        const auto settingId = static_cast<WORD>(id);
        if ((flags & kQstDeviceVariant) && InRange(settingId, kId_qdmServerLogCode, kId_qdmLogCode)) continue;
        FieldDescriptor* field = FindFieldDescriptor(ctx, settingId);
        if (field == nullptr || SettingsFileKey(field) == nullptr) continue;
        if (!writing) {
            if (!LoadNamedField(ctx, field, path, section)) result = 0;
            continue;
        }
        if (barred) continue;
        if (!SaveNamedField(ctx, field, path, section, lockFeature && settingId == kId_qdmLockInfoLockInfo)) result = 0;
    }
    for (const Kept& entry : kept)
        if (entry.field != nullptr) std::memcpy(GetFieldAddress(ctx, entry.field), entry.bytes, entry.size);
    return result;
}

int SaveDeviceSectionTextFile(LPCWSTR path, DWORD flags, SettingsContext* ctx) {
    if (!IsUsable(ctx)) return 1;
    WCHAR built[MAX_PATH] = {};
    if (flags & kQstDeviceVariant) path = MakeDataFolderPath(built, MAX_PATH, kDeviceSectionTextFile, ctx);
    // Hundreds of keys: the file is rewritten once, or not at all when none changed.
    IniWriteBatch batch(ctx, path);
    TransferItemRange(path, flags | kQstWrite, ctx, kDeviceSectionName, kIds_High.first, kIds_High.last);
    TransferItemRange(path, flags | kQstWrite, ctx, kDeviceSectionName, kIds_ExtensionLow.first, kIds_ExtensionLow.last);
    return 1;
}

BOOL IsKeptCustomMediaItem(const SettingsContext* ctx, const FieldDescriptor* field) {
    if (ctx == nullptr || field == nullptr ||
        !InRange(static_cast<WORD>(field->id), kId_wdmCustomMediaDataNum, kId_wdmMedia16NameCharSet))
        return FALSE;
    return IsFeatureCompiledIn(ctx, kFeatureCustomMedia) && IsBuildSwitchOn(kSwitchCustomMedia) &&
                   TestModelVariantFlag(ctx, 1)
               ? TRUE
               : FALSE;
}
