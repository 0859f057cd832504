// Chapters module: the chapter list of a context (pages where a chapter starts, and
// page ranges printed from a designated tray), kept in an array owned by the
// working record, persisted as numbered keys in the user INI and in settings files,
// and summarised into the chapter tray settings. The interface for other programs
// reaches it through the module data requests.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct ModuleDataRequest;

// One entry of the chapter array; page 0 ends the list.
struct ChapterRow {
    WORD page;            // first page of the chapter or of the range
    WORD tray;            // a wdmChapterTray value
    BYTE kind;            // a wdmChapterKind value: 0 chapter start, 3 page range
    BYTE print;           // a wdmChapterPrint value
    WCHAR pageRange[16];  // range text of a kind 3 row: "n" or "n-m"
};
static_assert(sizeof(ChapterRow) == 38);
static_assert(offsetof(ChapterRow, tray) == 2 && offsetof(ChapterRow, kind) == 4 && offsetof(ChapterRow, print) == 5 &&
              offsetof(ChapterRow, pageRange) == 6);

constexpr int kChapterRangeLength = 16;

// Fields of a chapter row's INI keys.
enum : int {
    kChapterFieldPage = 1,
    kChapterFieldTray = 2,
    kChapterFieldKind = 3,
    kChapterFieldPrint = 4,
    kChapterFieldPageRange = 5,
};

// Flag of the chapter INI reads: the language section instead of the printer's.
constexpr DWORD kChapterReadLanguageSection = 0x8;

// The chapter array with at least wdmChapterMax + 1 rows: allocated zeroed on first
// use and moved into a larger block (rows kept) when wdmChapterMax has grown; freed
// with the context. Null without a working record or memory.
ChapterRow* EnsureChapterArray(SettingsContext* ctx);

// Row `index` of the chapter array, or null when the index is negative or not below
// wdmChapterNum (held to wdmChapterMax), or the array cannot be had. The array is
// allocated with wdmChapterMax + 1 rows on first use and grows with wdmChapterMax.
ChapterRow* GetChapterRow(SettingsContext* ctx, int index);

// The INI key of `field` of row `index` (number index + 1) into `buffer` (at least
// 32 characters); an empty text for an unknown field.
void FormatChapterKey(WCHAR* buffer, int index, int field);
// One key of row `index` of the INI file `path` (null: the user INI), printer
// section, or the language section with kChapterReadLanguageSection. Missing: 0, or
// an empty text. The text is read into kChapterRangeLength characters.
int ReadChapterInt(SettingsContext* ctx, int index, int field, LPCWSTR path, DWORD flags);
void ReadChapterText(SettingsContext* ctx, int index, int field, LPCWSTR path, DWORD flags, WCHAR* text);
// Writes one key of row `index` into the printer section of `path` (null: user INI).
void WriteChapterInt(SettingsContext* ctx, int index, int field, int value, LPCWSTR path);
void WriteChapterText(SettingsContext* ctx, int index, int field, LPCWSTR text, LPCWSTR path);

// Reads rows below wdmChapterNum from `path` (null: the user INI) and empties the
// rest of the wdmChapterMax rows. wdmChapterNum above wdmChapterMax is lowered to
// it. Answers the count in use.
int LoadChapterRows(SettingsContext* ctx, LPCWSTR path, DWORD flags);
// Writes the rows in use into `path` (null: the user INI); an empty row met on the
// way becomes the new wdmChapterNum. Keys of rows beyond the count stay in the file.
void StoreChapterRows(SettingsContext* ctx, LPCWSTR path);

// Merges the zero-ended ascending `pages` (1-65535) into the list with the kind,
// tray and print of wdmChapterKind, wdmChapterTray and wdmChapterPrint; `texts`
// holds kChapterRangeLength characters per page, or is null. 0 accepted, 1 refused
// with the rows as they were (capacity, range overlap, cover conflict, too many
// trays, print conflict, a page out of range, no memory).
int InsertChapterPages(SettingsContext* ctx, DialogPage* dialog, const DWORD* pages, const WCHAR* texts);
// Deletes the row that the interface's current chapter index names. 0 done; 1 when
// the chapter list control is not in the dialog tables, there is no interface
// state, the index is not a row in use, or no memory.
int DeleteChapterRow(SettingsContext* ctx);
// Empties all rows; wdmChapterNum becomes 0. Answers 0.
int ClearChapterRows(SettingsContext* ctx);
// 0 when the first wdmChapterNum rows agree in page, kind, tray and print; 1 when
// they differ or a list is missing.
int CompareChapterRowLists(SettingsContext* ctx, const ChapterRow* a, const ChapterRow* b);
// The tray mask bit of a chapter tray value: its option id through the TrayBitTable;
// 0 for an id the table does not list.
int GetChapterTrayBit(SettingsContext* ctx, DWORD tray);
// Passes every row's tray and print value through the rules of wdmChapterTray and
// wdmChapterPrint, keeping the use-tray settings in step.
void RevalidateChapterTrays(SettingsContext* ctx);
// Loads the chapter work fields once per context; 1 when already loaded.
int LoadChapterSettingsOnce(SettingsContext* ctx);
// Raises event 12 and answers its answer (1 when no module answers).
int EnsureChapterSettingsLoaded(SettingsContext* ctx);
// Stores the chapter work fields; the store's result.
int SaveChapterSettings(SettingsContext* ctx);
// wdmChapterMax and wdmChapterTrayMax from the printer section of the user INI.
void ReadChapterLimits(SettingsContext* ctx);
// Copies the value of sheet media type `sourceId` into the other four.
void SyncSheetMediaTypes(SettingsContext* ctx, WORD sourceId);

// Module data requests 0-6 of the interface for other programs. 1 handled, 0 not.
int HandleModuleDataRequest(SettingsContext* ctx, int request, ModuleDataRequest* record);

// TrayBitTable rows, the zero end row excluded.
constexpr int kTrayBitRowCount = 33;

// One TrayBitTable row: a tray's bit number in the tray masks, its option id (the
// string id of its name) and the option id of its second name.
struct TrayBitRow {
    LONG bit;
    WORD optionId;
    WORD secondId;
};
static_assert(sizeof(TrayBitRow) == 8);

// The TrayBitTable in search order, ended by a row with option id 0.
const TrayBitRow* GetTrayBitTable();

// The first chapter row of the context: 1 and its kind and page when the working
// record holds a chapter array whose first row is in use, else 0.
int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page);
