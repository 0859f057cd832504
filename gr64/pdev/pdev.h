// The device record of the graphics library: one per device context the graphics
// engine opens on a printer of this driver. It keeps the core settings context, the
// memory pool, the output channel, the settings the drawing code needs as plain values
// and the state of the document in progress.
#pragma once

#include "gr64/pdev/channel_record.h"
#include "gr64/pdev/drawing_state.h"
#include "gr64/pdev/memory_pool.h"
#include "platform/system.h"
#include "platform/winddi.h"

struct SettingsContext;
struct ClipTracker;
struct FontData;
struct GlyphCacheEntry;
struct OutlineCache;
struct PluginList;

inline constexpr DWORD PDEV_SIGNATURE = 0x19651013;
inline constexpr int GLYPH_CACHE_CHAINS = 1024;

// Bits of Pdev::flags.
enum : DWORD {
    PDEV_DOCUMENT_STARTED = 1u << 2,
    PDEV_JOB_FAILED = 1u << 3,  // a write to the output side failed
    PDEV_PAGE_OPEN = 1u << 15,
    PDEV_CONTINUES_AFTER_RESET = 1u << 20,
};

// Fields in the order the device record keeps them; "setting" values are read from the
// settings context when the PDEV is enabled.
struct Pdev {
    DWORD signature;                 // PDEV_SIGNATURE
    SettingsContext* settings;       // the core context of this printer and job
    MemoryPool* pool;                // the PDEV's pool; the PDEV itself is its first block
    HANDLE printer;                  // spooler handle given to DrvEnablePDEV
    HDEV engineDevice;               // given to DrvCompletePDEV
    HSURF surface;                   // created by DrvEnableSurface
    HPALETTE defaultPalette;         // created for DEVINFO, deleted with the PDEV
    DWORD flags;                     // PDEV_* bits
    DWORD paperWidth;                // qdmSrcPaperWidthDot, pixels
    DWORD paperLength;               // qdmSrcPaperLengthDot, pixels
    LONG printableWidth;             // qdmSrcPaperPrnWidthDot, pixels
    LONG printableLength;            // qdmSrcPaperPrnLengthDot, pixels
    LONG printableWidthTenthMm;      // pixels x 254 / resolution, when the resolution is not 0
    LONG printableLengthTenthMm;
    LONG offsetX;                    // qdmSrcXOffset, pixels
    LONG offsetY;                    // qdmSrcYOffset, pixels
    LONG pageCounter;                // pages started in this document
    HINSTANCE libraryModule;         // copy of the handle the library entry keeps
    SHORT copies;                    // dmCopies; SETCOPYCOUNT changes it
    SHORT banding;                   // qdmImagePrint; 0 in PageWeaver mode
    SHORT colourProcess;             // qdmColorProcess
    WORD resolution;                 // dmPrintQuality in dpi; 600 when the setting is 0
    SHORT language;                  // qdmLanguageID
    SHORT pageWeaver;                // bit 0 of qdmPageWeaver
    DWORD machineColour;             // qdmMachineTypeColor
    DWORD emfSpooling;               // qdmExtOutputEMFSpool
    DWORD colourMode;                // dmColor: 1 monochrome, 2 colour
    SHORT printAreaMode;             // qdmExtPrintArea
    DWORD defaultDeviceFont;         // qdmHiddenFunc4
    DWORD endUserCharacters;         // qdmHiddenFunc15, or bit 7 of qdmFrontFunc
    DWORD drawNothing;               // qdmHiddenFunc18
    SHORT oneBitDeviceSurface;       // qdmHiddenFunc30
    SHORT deviceHookChoice;          // qdmHiddenFunc5
    DWORD curveLimit;                // qdmHidden2Func11
    char* jobName;                   // document name as 8-bit text, from DrvStartDoc
    SHORT jobNameLength;             // its length in bytes
    FontData* fontData;              // device-font data
    ClipTracker* clipTracker;        // the current clip, from the pool
    SolidBrushRecord solidBrush;     // brush record for solid colours
    OutputChannel channel;           // display-list chunks and the output side
    DrawingState drawingState;       // last state sent on this page, with valid marks
    LONG bandOriginX;                // top-left corner of the current band
    LONG bandOriginY;
    LONG bandCounter;                // bands of the current page
    LONG bandAreaWidth;              // printable width and length in pixels
    LONG bandAreaLength;
    LPCWSTR outputModuleName;        // model string 3 of the model record
    HANDLE colourTransform;
    HANDLE colourProfile;
    BYTE colourMatching;             // qdmColorMatching
    BYTE icmType;                    // qdmICMType
    DWORD glyphDownload;             // glyph bitmaps are sent for text
    GlyphCacheEntry* glyphCache[GLYPH_CACHE_CHAINS];
    DWORD glyphCacheEntries;         // entries in glyphCache: an empty cache is cleared without a walk
    SHORT glyphCacheGeneration;
    OutlineCache* outlineCache;      // glyph outlines kept for the job, from the pool; null until used
    DWORD printMethod;               // qdmPrnMethod
    BYTE* callerRecord;              // copy of the settings record given to DrvEnablePDEV, or null
    DWORD jobId;                     // from DrvStartDoc
    LONG pageStartedByStartPage;     // set by DrvStartPage, cleared by DrvStartBanding
    DWORD takeOver;                  // 1 when qdmPrnFuncTakeOver is non-zero
    DWORD apiUse;                    // qdmAPIUseFlag, read at DrvStartDoc
    DWORD settingsRecordCondition;   // computed condition item 1507, asked at DrvStartDoc
    DWORD securePrintMethod;         // 1 when qdmPrnMethod is 7
    OSVERSIONINFOW systemVersion;    // filled by GetVersionExW
    DWORD directImage;               // images may go to the printer at their own size
    LONG filterInUse;                // an output filter plug-in serves this printer
    PluginList* filterPlugins;       // plug-ins of kind "iQVEXFilter"
    void* filterChain;               // module paths given to the first filter
    LONG filterForceRaw;             // some filter plug-in asks for raw spooling
    void* filterInterface;           // table the filter returned
    FARPROC filterGetInterface;      // the filter's IQVEXGetInterface
    FARPROC filterDisposeInterface;  // the filter's IQVEXDisposeInterface
    DWORD endSignature;              // PDEV_SIGNATURE again
};

// True when `pdev` is present and both signatures hold PDEV_SIGNATURE.
BOOL IsValidPdev(const Pdev* pdev);
// The valid PDEV of a surface object (its dhpdev), or null.
Pdev* PdevOfSurface(const SURFOBJ* surface);
