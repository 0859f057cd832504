// User lists of a printer: presets and quality lists (settings files named in the
// user INI) and stamps and user paper sizes (numbered sections of the user INI, per
// language), with the paper rows that summarise the user sizes.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// A section name of FormatStampSection / FormatFreeSizeSection holds this many
// characters.
constexpr int kEntrySectionLength = 32;
// The stamp entry that is stored like any other but never counted.
constexpr int kScratchStampIndex = 256;
// The most stamps a list holds: they are numbered below the scratch entry, and the
// interface for other programs names stamp n as n + 1, keeping 256 for the scratch
// entry. A stored or imported count above it is read as this.
constexpr int kMaxStampCount = kScratchStampIndex - 1;

// Points the context's printer section name at `section` for the life of the object
// and puts the cached name back afterwards. The settings-file reader and writer always
// use that name, so every transfer of another section runs inside one of these. The
// context must have a working record.
class ListSectionSwap {
public:
    ListSectionSwap(SettingsContext* ctx, const WCHAR* section);
    ~ListSectionSwap();
    ListSectionSwap(const ListSectionSwap&) = delete;
    ListSectionSwap& operator=(const ListSectionSwap&) = delete;

private:
    SettingsContext* ctx_;
    WCHAR saved_[MAX_PATH];
};

// The language code of qdmLanguageID ("us" for a language without one), the section
// of the stamp count and the suffix of every entry section.
LPCWSTR GetLanguageSection(SettingsContext* ctx);

// A stored count of a list's numbered entries ("StampCount", "FreeSizeCount" and the
// like, of any INI) as the number of entries to walk: 0 when missing, negative or no
// number, and at most `most`, the entries the list can hold, so that no edited or
// damaged count sends a walk past them.
int ReadStoredEntryCount(LPCWSTR ini, LPCWSTR section, LPCWSTR countKey, int most);
// "StampCount" of the language section of the user INI, 0 to kMaxStampCount; 0
// when missing.
int GetStampCount(SettingsContext* ctx);
// Writes "StampCount"; 1 when written.
int SetStampCount(SettingsContext* ctx, int count);
// "Stamp%d%s" / "FreeSize%d%s" of `index` and the language code into `buffer`
// (kEntrySectionLength characters). Answers the buffer.
WCHAR* FormatStampSection(WCHAR* buffer, int index, SettingsContext* ctx);
WCHAR* FormatFreeSizeSection(WCHAR* buffer, int index, SettingsContext* ctx);
// Reads stamp `index`'s section into the watermark settings and selects it / writes
// the watermark settings into it, raising "StampCount" past a new index (never for
// the scratch entry 256). SaveStamp answers 1 when the stamp was written, 0 when the
// count or the section could not be (the last file status says why).
void LoadStamp(SettingsContext* ctx, int index);
// The same from the user INI at `userIni` (GetUserIniPath's answer), for a caller
// that loads many stamps of one file and finds its path once.
void LoadStampFrom(SettingsContext* ctx, int index, LPCWSTR userIni);
int SaveStamp(SettingsContext* ctx, int index);
// Loads the stamp the settings select, when a watermark is on.
void ReloadCurrentStamp(SettingsContext* ctx);

// User paper size `index` (0-9): its section into the size work fields (and the
// slot), the work fields into its section (and the slot), or its section into the
// source-size work fields.
void LoadFreeSize(SettingsContext* ctx, int index);
void SaveFreeSize(SettingsContext* ctx, int index);
void LoadSourceFreeSize(SettingsContext* ctx, int index);
// Fills the paper rows of the ten user sizes from the user INI, once per context
// (until update bit 0x4000000 is cleared); the settings stay as they were.
void LoadAllFreeSizes(SettingsContext* ctx);
// Paper row `row` (0-9) from the size work fields / the source-size work fields,
// and the size work fields / source-size work fields / slot `row` from paper row
// `row`.
void StoreFreeSizeFieldsInPaperRow(SettingsContext* ctx, int row);
void StoreSourceSizeFieldsInPaperRow(SettingsContext* ctx, int row);
void CopyPaperRowToFreeSizeFields(SettingsContext* ctx, int row);
void CopyPaperRowToSourceSizeFields(SettingsContext* ctx, int row);
void CopyPaperRowToFreeSizeSlot(SettingsContext* ctx, int row);
