// The settings context: one printer's settings, tables and state, used by one
// caller at a time. Every operation of the core takes it as its first argument.
// The WorkingRecord holds the context's paths, names, switches and per-feature state.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct FieldCatalogue;
struct DialogPageTable;
struct SymbolRow;
struct ValueSymbolRow;
struct MessageDefRow;
struct ModelRecord;
struct ModelImage;
struct FeatureModuleList;
struct ApiState;

// Per-context working values. Zero-filled at creation; fields the core does not
// own yet are kept in the reserved tail so the record keeps its size as they arrive.
struct WorkingRecord {
    WCHAR userIniPath[MAX_PATH];
    BYTE* snapshotStack[3];
    DWORD sheetFlags;
    DWORD sheetApplied;
    DWORD settingsChanged;
    WORD buildLevel;
    WCHAR languageCode[4];
    WCHAR driverName[MAX_PATH];
    WCHAR textScratch[1025];
    WCHAR printerName[MAX_PATH];
    WCHAR savedSectionName[MAX_PATH];
    BYTE paperRows[12][204];
    DWORD updateCopies[3];
    DWORD pendingUpdates;
    void* trackedFontTable;
    LONG lastFileStatus;
    DWORD mergeFlags;
    void* computedItemReaders[32];
    void* presetCache[16];
    BYTE* snapshot;
    ApiState* interfaceState;
    void* chapterRows;
    DWORD chapterRowsLoaded;
    DWORD previousChapterCount;
    DWORD mutexSwitch;          // 0: the global settings mutex is a no-op for this context
    DWORD administratorSwitch;  // 0: the context is treated as administrator
    DWORD modeWord;
    FeatureModuleList* moduleList;
    BYTE rememberedColour[4];
    DWORD rememberedColourFlags;
    BYTE* lockDefaults;
    DWORD modelVariant;
    DWORD remotePrinter;      // 0 not yet known, 1 remote, 2 local
    DWORD attributesKnown;    // 1 once printerAttributes is cached
    DWORD printerAttributes;  // PRINTER_INFO_2 Attributes
    DWORD signedFormatSwitch;
    BYTE reserved[18560 - 7132];
};
static_assert(offsetof(WorkingRecord, signedFormatSwitch) + sizeof(DWORD) == 7132);
static_assert(sizeof(WorkingRecord) == 18560);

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
};
