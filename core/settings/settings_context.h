// The settings context: one printer's settings, tables and state, used by one
// caller at a time. Every operation of the core takes it as its first argument.
// The WorkingRecord holds the context's paths, names, switches and per-feature state;
// the ModelRecord the constant values that describe the driver as a whole.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct FieldCatalogue;
struct DialogPageTable;
struct SymbolRow;
struct ValueSymbolRow;
struct MessageDefRow;
struct ModelImage;
struct FeatureModuleList;
struct ApiState;
struct PRINTER_INFO_2W;

// One row of the driver-name list: a driver name of one brand and model.
struct DriverNameRow {
    LPCWSTR name;
    ULONGLONG reserved;  // 0
    DWORD modelVariant;  // the model-variant word a context of this driver keeps
};
static_assert(sizeof(DriverNameRow) == 24);
static_assert(offsetof(DriverNameRow, reserved) == 8 && offsetof(DriverNameRow, modelVariant) == 16);

struct DriverNameList {
    WORD count;
    const DriverNameRow* rows;
};

// One slot of the ModelRecord: a number, a wide text, the name list or two words.
union ModelSlot {
    ULONGLONG number;
    LPCWSTR text;
    const DriverNameList* names;
    DWORD pair[2];
};
static_assert(sizeof(ModelSlot) == 8);

constexpr int kModelSlotCount = 67;

// Per-driver constants every context copies: file names, version texts, defaults of
// the public fields, custom paper limits and the driver-name list.
struct ModelRecord {
    ModelSlot slots[kModelSlotCount];
};
static_assert(sizeof(ModelRecord) == 536);

// Slots of the ModelRecord that the core reads by number.
enum ModelSlotIndex : int {
    kSlotSpecVersion = 0,
    kSlotDriverVersion = 1,
    kSlotUserIniName = 2,
    kSlotDefaultFields = 4,
    kSlotMaxCopies = 5,
    kSlotDefaultFormName = 24,
    kSlotFormatWord = 33,
    kSlotFormatVersion = 35,
    kSlotMachineId = 36,
    kSlotDriverType = 37,
    kSlotQvexVer = 45,
    kSlotCdcVersion = 47,
    kSlotQpjlVersion = 48,
    kSlotDefaultDriverSection = 49,
    kSlotDriverIniName = 51,
    kSlotApiLibraryName = 53,
    kSlotDataLibraryName = 55,
    kSlotModelFileVersion = 57,
    kSlotCustomWidthMin = 59,
    kSlotCustomWidthMax = 60,
    kSlotCustomLengthMin = 61,
    kSlotCustomLengthMax = 62,
    kSlotInstallIniName = 63,
    kSlotDriverNames = 64,
};

// The constant ModelRecord and its driver-name list (21 rows).
extern const ModelRecord kModelRecord;
extern const DriverNameList kDriverNameList;
constexpr int kDriverNameCount = 21;

// The context's binding of the job-control library: zeroed when the library is
// bound, released by the requests that close and unbind.
struct JobControlInterface;
struct JobControlState {
    HMODULE library;
    HANDLE connection;             // 0: no connection open
    FARPROC getInterface;          // the library's JCGetInterface
    FARPROC disposeInterface;      // the library's JCDisposeInterface
    JobControlInterface* table;    // the function table JCGetInterface gave
    WORD version;                  // the interface version in use
};

// A save slot of the graphics library's paper adjustments: mark 1 while the slot
// holds the user's output paper, scale selection and scale type and the context
// the substituted ones.
struct PaperSaveSlot {
    DWORD mark;
    DWORD values[3];
};
static_assert(sizeof(PaperSaveSlot) == 16 && offsetof(PaperSaveSlot, values) == 4);

// The chapters module's rows of the context, loaded on first use.
struct ChapterState {
    void* rows;
    DWORD rowsLoaded;
    DWORD previousCount;
};

// The condition evaluator's stack: 256 entries, allocated with the context.
struct ConditionStack {
    DWORD* entries;
    SHORT top;                     // entries in use
};

// The snapshot stack: three settings-buffer-sized blocks and the PendingUpdateWord
// saved with each level.
struct SnapshotStack {
    BYTE* levels[3];
    DWORD updateCopies[3];
    DWORD depth;                   // levels pushed and not yet popped (0-3)
};

// The printer information cached after the spooler's first answer.
struct PrinterInfoCache {
    DWORD remote;                  // 0 not yet known, 1 remote, 2 local
    DWORD attributesKnown;         // 1 once attributes is cached
    DWORD attributes;              // PRINTER_INFO_2 Attributes
};

// Per-context working values, zero-filled at creation, in the order the core knows
// them. Text fields are terminated wide texts.
struct WorkingRecord {
    WCHAR userIniPath[MAX_PATH];
    DWORD sheetFlags;           // property-sheet flags of the sheet in use
    DWORD sheetApplied;
    DWORD settingsChanged;      // 1 after any typed write
    WORD buildLevel;            // low byte of the build-level word
    WCHAR languageCode[4];      // two letters
    WCHAR driverName[MAX_PATH];
    WCHAR textScratch[1025];
    WCHAR printerName[MAX_PATH];
    WCHAR savedSectionName[MAX_PATH];
    BYTE paperRows[12][204];
    DWORD pendingUpdates;       // the PendingUpdateWord
    DWORD trackedFontTable;     // font-list handle of a tracked font-table block, or 0
    LONG lastFileStatus;
    DWORD mergeFlags;
    void* computedItemReaders[32];
    void* presetCache[16];
    BYTE* snapshot;             // the SnapshotBuffer
    ApiState* interfaceState;   // set by the interface for other programs only
    // The printer-interface library's own per-context record: one plain block it
    // allocates on first use; the context frees it with the working record.
    void* printerUiState;
    DWORD mutexSwitch;          // 0: the global settings mutex is a no-op for this context
    DWORD administratorSwitch;  // 0: the context is treated as administrator
    DWORD modeWord;
    FeatureModuleList* moduleList;
    BYTE rememberedColour[4];
    DWORD rememberedColourFlags;
    BYTE* lockDefaults;         // the LockDefaultImage
    DWORD modelVariant;
    DWORD signedFormatSwitch;
    WCHAR driverDirectory[MAX_PATH];   // refilled by every driver-directory query
    WCHAR driverIniPath[261];          // path of the driver INI file
    WCHAR modelDatabaseName[33];       // the model's name in the model database
    // Install defaults: the install options' language, and the paper, display unit
    // and locale that follow the user's country.
    WORD defaultLanguage;
    WORD defaultPaper;
    WORD defaultUnit;
    WORD defaultLocale;
    JobControlState jobControl;        // the job-control library of this context
    ChapterState chapters;             // the chapters module's rows
    ConditionStack conditions;         // the condition evaluator's stack
    SnapshotStack snapshots;           // the snapshot stack's levels
    PrinterInfoCache printerInfo;      // what the spooler answered about the printer
    PaperSaveSlot fitSlot;             // the fit onto the standard paper
    PaperSaveSlot standardPaperSlot;   // the standard-paper substitution
};

// One printer's context; fields in the order the core's callers expect.
struct SettingsContext {
    HANDLE printer;
    HANDLE secondHandle;
    WORD currentDialogId;
    FieldCatalogue* catalogue;
    DialogPageTable* dialogPages;
    const SymbolRow* symbols;
    const ValueSymbolRow* valueNames1;
    const ValueSymbolRow* valueNames2;
    const MessageDefRow* messageDefs;
    ModelRecord* modelRecord;
    BYTE* settings;
    const ModelImage* modelImage;
    WorkingRecord* working;
    HMODULE resourceLibrary;
    HMODULE secondModule;
    // 1 + the settings language whose resource library could not be loaded, 0 for
    // none: not tried again in this context until the language changes or its
    // libraries are freed.
    DWORD failedLibraryLanguage;
};

// The constant template every context starts from, for lookups that need tables
// without a printer. Its catalogue is null (contexts build their own copy); its
// settings name a shared zero buffer and its working record a shared zero record,
// neither of which is ever written or freed. A context whose pointers still name the
// template's tables does not own them.
const SettingsContext& GetSettingsContextTemplate();

// Mode words of the callers.
enum : DWORD {
    kModeGraphics = 0x10000,          // replaced by kModeGraphicsContext before use
    kModeConversionBit = 0x40000,     // added while a settings record is converted
    kModeCommandBase = 0x100000,
    kModeDriverInterface = 0x200000,
    kModeInterfaceLibrary = 0x1000000,  // the only mode served by cache 1
    kModeDocumentSheets = 0x2000000,
    kModeGraphicsContext = 0x20000000,
    kModeOtherEntryPoints = 0x80000000,
};

// Bits of the build-level word above its low byte (the level).
enum : WORD {
    kBuildNoMutex = 0x100,
    kBuildSkipAdminTest = 0x200,
    kBuildApplyStored = 0x400,
    kBuildReuseAllowed = 0x800,
    kBuildIgnoreHandle = 0x1000,
};

// Release kinds.
enum : WORD {
    kReleaseToCache2 = 0,
    kReleaseToCache1 = 4,
    kReleaseDestroy = 5,
};

// Set to 1 by the printer-interface library while it converts a settings record;
// the core only reads it.
extern int DevmodeConversionActive;

// CreateSettingsContextEx with build-level word 0, reuse qualifier 0 and no printer
// information.
SettingsContext* CreateSettingsContext(HANDLE printer, HANDLE second, void* ignored, DWORD mode);
// Answers a context for `printer`: a parked one that matches, else a new one built
// to the level in the low byte of `buildWord`. Null when it cannot be built.
SettingsContext* CreateSettingsContextEx(HANDLE printer, HANDLE second, void* ignored, WORD buildWord,
                                         DWORD mode, int reuseQualifier, const PRINTER_INFO_2W* info);
// A new context of `mode` for `printer`, built from the stored settings as
// CreateSettingsContext builds one but never taken from the context caches, which
// are emptied first, in place of `old` (destroyed; may be null). The new context
// takes over old's copy of the setting catalogue and its dialog page table and
// writes every row of them afresh, so a context built again and again keeps its
// blocks rather than allocating and filling new ones each time. Null when it cannot
// be built.
SettingsContext* RebuildSettingsContext(SettingsContext* old, HANDLE printer, HANDLE second, DWORD mode);
// DisposeSettingsContext with kind 0.
void ReleaseSettingsContext(SettingsContext* ctx);
// Kind 0 parks in cache 2, kind 4 in cache 1, kind 5 destroys; any other kind
// destroys but leaves the settings' three font lists to the caller.
void DisposeSettingsContext(SettingsContext* ctx, WORD kind);
// Gives the context its own copy of the dialog page table and of every control
// list; FALSE when memory runs out (the context frees what was copied).
BOOL CopyDialogPages(SettingsContext* ctx);
// Frees everything the context owns, in the order the feature modules expect.
// `fullDestroy` also frees the font lists the settings hold.
void DestroySettingsContext(SettingsContext* ctx, BOOL fullDestroy);

// Copies the settings into the SnapshotBuffer with the snapshot's own copies of the
// three font lists. 0 when the context has no snapshot block or no settings.
int SnapshotSettingsBuffer(SettingsContext* ctx);
// Frees the snapshot's own font lists; 0 without a snapshot.
int FreeSnapshotLists(SettingsContext* ctx);

// The driver-name list of the context's ModelRecord: the row named exactly `name`,
// row `i`, and the row count.
const DriverNameRow* FindContextItemByName(const SettingsContext* ctx, LPCWSTR name);
const DriverNameRow* GetContextItem(const SettingsContext* ctx, int i);
int GetContextItemCount(const SettingsContext* ctx);
