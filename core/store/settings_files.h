// Settings files: a whole set of settings, or one group of them, as an INI text in
// the system ANSI code page, one key per setting named by the catalogue. Users
// export and import ".qst" files; presets, quality lists, stamps, user paper sizes
// and the device-configuration result are kept in the same form. Every load and
// export takes a SettingsFileFlags word and leaves the last file status.
#pragma once

#include "core/store/settings_rows.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct IniTextBuffer;
struct DEVMODEW;

// SettingsFileFlags: one word for load and export.
enum : DWORD {
    kQstRead = 0x1,                // added by the loader
    kQstWrite = 0x2,               // added by the writer
    kQstPresets = 0x4,             // preset members (on write only with 0x2000 or 0x20000)
    kQstDeviceVariant = 0x8,       // no header, language section, without 1-5 and 532, 533, 564, 565
    kQstQualityList = 0x10,        // quality-list members; a rejected file is rebuilt from its shared copy
    kQstStamp = 0x20,              // stamp members; header "QstVersion" only
    kQstUserPaperSize = 0x80,      // settings 938-942 only; header "QstVersion" only
    kQstExtended = 0x100,          // all catalogue rows, storable extended settings only
    kQstSourcePaperSize = 0x200,   // settings 943-947 only; no header
    kQstReservedSection = 0x800,   // section "QVEXRsdSection", preset members only
    kQstWorkArea = 0x1000,         // area-3 settings only
    kQstLanguageSection = 0x2000,  // read from the language section without header check
    kQstNotPlain = 0x8000,         // a whole load or export that is not the plain one
    kQstLanguageExport = 0x10000,  // export into the language section
    kQstDriverProbe = 0x20000,     // the whole load's section choice for any load
};

// Last file status values besides 0 (done) and the system error codes of a write.
// A damaged file is one whose text no writer of settings files leaves: a byte 0 in
// it, a line longer than any setting's, or a last line without its line end (a file
// cut short).
enum : LONG {
    kFileStatusHeaderRejected = 1,
    kFileStatusUnreadable = 2,
    kFileStatusLockMismatch = 3,
    kFileStatusDamaged = 4,
};
// The longest line a settings file may hold, in bytes.
constexpr DWORD kSettingsFileLineLimit = 65536;
// True when the settings or INI file at `path` is damaged as above (the finding goes
// to the debug output). A text held for the path is looked at in place; otherwise
// the file is read for the look (a file that is not there, or cannot be read, is
// for the reader to answer).
bool IsDamagedSettingsFile(LPCWSTR path);

// Header keys of the main section.
inline constexpr WCHAR kQstVersionKey[] = u"QstVersion";
inline constexpr WCHAR kQstMachineKey[] = u"QstMachine";
inline constexpr WCHAR kQstLanguageKey[] = u"QstLanguage";
inline constexpr WCHAR kQstOSKindKey[] = u"QstOSKind";
// Sections of their own.
inline constexpr WCHAR kReservedSectionName[] = u"QVEXRsdSection";
inline constexpr WCHAR kDeviceSectionName[] = u"QVEXPrnSection";
inline constexpr WCHAR kDeviceSectionTextFile[] = u"ZQ00C172.txt";

// The steps a library gives the settings-file reader and its per-item loop, so that
// every library runs one reader and one loop; kCoreSettingsFileSteps are the core's.
struct SettingsFileSteps {
    // The header check, with CheckSettingsFileHeader's arguments and answer.
    int (*checkHeader)(LPCWSTR path, LPCWSTR section, DWORD flags, SettingsContext* ctx, const char* sectionText,
                       IniTextBuffer* output, DWORD* length, BOOL lenient);
    // The locked-settings check, with CheckLockedFieldsInFile's arguments and answer.
    int (*checkLocks)(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, DWORD flags);
    // Runs in a whole load after the country defaults and before the intake, with
    // the printer's own name as the section name; null: nothing.
    void (*beforeIntake)(SettingsContext* ctx);
    // The intake of the reloaded settings (as MergeCallerDevmode).
    int (*intake)(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
    // Whether a qdmAdjustMode of 1 is cleared for the intake and set again after it.
    BOOL clearsAdjustMode;
    // Whether a stamp transfer (flag 0x20) first marks the watermark settings
    // wdmWmLinePitch-wdmWmSecretPattern as stamp members.
    BOOL marksWatermarkLines;
};
extern const SettingsFileSteps kCoreSettingsFileSteps;

// Loads the settings file at `path` into the context under the settings mutex. 1
// when the file is sound and its section holds any of the keys the flags read (a
// key it lacks keeps its setting's value); 0 when it holds none, or when it is refused,
// with the reason in the last file status: a damaged text (4), a rejected header
// (1), an unreadable file (2) or a failed lock check (3). A refused file changes
// nothing in the context or in what is stored, but that a quality list with a
// rejected header is rebuilt from its shared copy.
int LoadSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx);
// LoadSettingsFile with a library's steps.
int LoadSettingsFileWithSteps(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx,
                              const SettingsFileSteps* steps);
// Exports the context's settings into `path` in the section the flags choose. 1
// when the file was written whole; the last file status holds the system error
// code of a failed write.
int ExportSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx);
// The export under the settings mutex. A whole export (flags of 0x2, 0x4 and 0x8000
// only) leaves the context's settings as they were.
int WriteSettingsFile(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx);
// The main section read (flag 0x1) or written (0x2). 1 when the section was read (a
// key it lacks keeps its setting's value), every setting was written, or the header
// was rejected; 0 otherwise (a section that holds none of the keys read, a failed
// lock check or write), and for a path that is not a drive path or when memory runs
// out. Sets the last file status.
int TransferSettingsSection(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx);
// TransferSettingsSection with a library's steps.
int TransferSettingsSectionWithSteps(HANDLE printer, LPCWSTR path, DWORD flags, SettingsContext* ctx,
                                     const SettingsFileSteps* steps);
// The extended keys of a plain read or plain write for settings first-last (called
// with kIds_High). 1 when every one was transferred, and for any other flags.
int TransferExtendedSettings(LPCWSTR path, DWORD flags, SettingsContext* ctx, WORD first, WORD last);

// Writes "QstVersion" (and unless `versionOnly` the machine, language and OS kind)
// into `buffer` at *length, or into `section` of the file when no buffer is given.
// 1 when every key was written.
int WriteSettingsFileHeader(LPCWSTR path, IniTextBuffer* buffer, SettingsContext* ctx, LPCWSTR section,
                            DWORD* length, BOOL versionOnly);
// Accepts (1) or rejects (0) the header of `section` (read from `sectionText` when
// given, else from the file); on write it writes the header the flags ask for into
// `output` and accepts. `lenient` compares only the hundreds of the version. An
// accepted older minor version runs the settings conversion up to the driver's.
int CheckSettingsFileHeader(LPCWSTR path, LPCWSTR section, DWORD flags, SettingsContext* ctx,
                            const char* sectionText, IniTextBuffer* output, DWORD* length, BOOL lenient);
// 1 when `section` of the file agrees with every setting whose administrator lock is
// set; a missing or empty key, or another value, fails.
int CheckLockedFieldsInFile(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, DWORD flags);
// Reads (no flag 0x2) or writes (0x2) each setting first-last under its name in
// `section` of the file, straight through the profile functions; bit 0x8 skips
// 10001-10003. The font-list settings 10004-10009 are written as 0 and keep their
// values. 1 when every key was transferred.
int TransferItemRange(LPCWSTR path, DWORD flags, SettingsContext* ctx, LPCWSTR section, WORD first, WORD last);
// Writes section "QVEXPrnSection" (settings 10001-10442, then 1540-1630) into `path`,
// or with bit 0x8 into "ZQ00C172.txt" of the settings data folder. Answers 1.
int SaveDeviceSectionTextFile(LPCWSTR path, DWORD flags, SettingsContext* ctx);

// Whether a custom-media setting (wdmCustomMediaDataNum-wdmMedia16NameCharSet) is kept
// apart under the custom-media switch; never in this configuration.
BOOL IsKeptCustomMediaItem(const SettingsContext* ctx, const FieldDescriptor* field);
