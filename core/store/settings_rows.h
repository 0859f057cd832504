// Which catalogue rows a walk goes through: the settings-file transfer and the load
// of the stored fields walk the catalogue through one selector, which leaves out the
// named ranges of settings neither carries, and for a settings file every row its
// flags, the feature modules and the stamp rows in force leave out.
#pragma once

#include "core/settings/setting_id_ranges.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;
struct SettingsFileSteps;

// A walk over the catalogue's rows in their order, from a first setting to before a
// row count, passing over the rows of up to two ranges of settings. Ids below 10000
// are each their own catalogue position, so a range is a run of rows. With `only`,
// the walk takes those rows (ascending) instead of every row.
struct CatalogueRowWalk {
    int row;            // the next row of a walk of every row
    int end;            // the first row the walk does not reach
    SettingIdRange skipped[2];
    int skippedCount;
    const int* only;    // null: every row
    int onlyCount;
    int step;           // the next entry of `only`
};

// The walk from setting `first` to before row `end`, passing over `skipped`.
CatalogueRowWalk WalkCatalogueRows(WORD first, int end, SettingIdRange skipped);
// The next row of the walk, or -1 when it is done.
int NextCatalogueRow(CatalogueRowWalk* walk);

// The name a setting has in a settings file, or null: a row without one is never in
// a file.
LPCWSTR SettingsFileKey(const FieldDescriptor* field);

// While a scope lasts, a stamp load (flag 0x20) on this thread with the core's steps
// reads only the settings `ids` of the stamp's rows, each as a whole load reads it:
// a walk that only reads a few settings of each stored stamp need not read every
// row. A setting's value after such loads is the one whole loads leave, unless a
// stamp of an older version was converted, which works on every setting the loads
// before left: the scope then answers Converted() and the walk must be made again
// with whole loads. Scopes do not nest: one opened inside another answers
// Converted() at once.
class StampRowsScope {
public:
    // At most eight settings are kept apart; more are each looked for on every row.
    StampRowsScope(const WORD* ids, int count);
    ~StampRowsScope();
    StampRowsScope(const StampRowsScope&) = delete;
    StampRowsScope& operator=(const StampRowsScope&) = delete;
    bool Converted() const { return converted_ || !active_; }

private:
    friend struct StampRowsAccess;
    const WORD* ids_;
    int count_;
    bool converted_ = false;
    bool active_;
    // The catalogue rows that hold the settings, in row order, found once for the
    // catalogue named.
    const void* rowsOf_ = nullptr;
    int rowCount_ = 0;
    int keptRows_[8] = {};
    int keptCount_ = -1;  // -1: not found yet, or more than fit (every row is looked at)
};

// Tells the thread's StampRowsScope, if one is open, that a stamp was converted.
void NoteStampRowsConversion();

// The rows of one settings-file transfer, from its flags, in the order the file holds
// them.
struct SettingsFileRows {
    SettingsContext* ctx;
    DWORD flags;
    CatalogueRowWalk walk;
    ULONGLONG groupBits;      // a stamp or quality list's group bits; 0: any row
    StampRowsScope* onlyRows;  // the thread's StampRowsScope for a stamp load, or null
};

// The rows a transfer with `flags` and `steps` goes through. A stamp transfer with
// steps that mark the watermark lines first makes those settings stamp members.
SettingsFileRows SelectSettingsFileRows(SettingsContext* ctx, DWORD flags, const SettingsFileSteps* steps);
// The descriptor of the next row to transfer, or null when none is left. A size-only
// transfer answers the size settings in place of the first rows; a feature module may
// leave a row out when it is offered.
FieldDescriptor* NextSettingsFileRow(SettingsFileRows* rows);
