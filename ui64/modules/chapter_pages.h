// The chapter dialog's Add: the page box text checked and parsed into a page list,
// sorted, and merged into the chapter rows by the core's merge, which the interface
// for other programs shares. Kept apart from the dialog so that the parse can be
// driven on its own.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The page list never holds more entries than this, whatever wdmChapterMax says.
constexpr int kChapterPageListSize = 512;
// Characters the page box's setting holds: the Add takes a text of up to this many
// whole and refuses a longer one.
constexpr int kChapterPageTextSize = 512;

// One entry of the page list: its first page, and its text ("n" or "n-m").
struct ChapterPageEntry {
    LONG page;
    WCHAR text[16];
};
static_assert(sizeof(ChapterPageEntry) == 36);
static_assert(offsetof(ChapterPageEntry, text) == 4);

// Message ids of the Add.
enum : int {
    kChapterMessageBadCharacter = 12047,
    kChapterMessageBadCharacterPlain = 12049,  // the same refusal without the build switch
    kChapterMessageBadEntry = 10073,
    kChapterMessageTooLong = 10075,
};

// 1 when every character of `text` is a digit, a comma or a hyphen.
int HasOnlyChapterPageCharacters(const WCHAR* text);
// Parses `text` (changed in place) for kind `kind` into `list` (kChapterPageListSize
// entries), appending at most `limit` entries from ranges. The number of entries, or
// -1 with the message in *message (10073 malformed, 10065 too many).
int ParseChapterPageText(WCHAR* text, int kind, int limit, ChapterPageEntry* list, int* message);
// Sorts the first `count` entries ascending by page (Shell sort, halving gaps).
void SortChapterPages(ChapterPageEntry* list, int count);
// The whole Add on `text` with the kind, tray and print of the chapter settings:
// 0 when it added the entries or there were none, else the message to show (the
// rows then stay as they were; -1 refused silently for want of memory). A text
// longer than kChapterPageTextSize is refused whole (kChapterMessageTooLong) rather
// than cut, as a cut list would lose pages or end in half an entry.
int AddChapterPageText(SettingsContext* ctx, const WCHAR* text);
