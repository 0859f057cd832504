// The chapter dialog's Add: the page box is checked character by character, ranges
// are taken out first and the single pages after them, the list is sorted and then
// handed to the core's merge, which holds the overlap, cover, capacity and tray
// checks for every caller.

#include "ui64/modules/chapter_pages.h"

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/wide_text_ops.h"
#include "platform/heap.h"

namespace {

constexpr LONG kLastPage = 30000;
// Saturation of a page number: far above kLastPage, so a long digit string is refused
// instead of wrapping into the page range.
constexpr LONG kPageSaturation = 0x7FFFFFFF;

// The decimal number of text[from, to), saturated; an empty span reads as 0.
LONG ReadPage(const WCHAR* text, int from, int to) {
    LONGLONG value = 0;
    for (int i = from; i < to; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > kPageSaturation) return kPageSaturation;
    }
    return static_cast<LONG>(value);
}

bool Listed(const ChapterPageEntry* list, int count, LONG page) {
    for (int i = 0; i < count; ++i)
        if (list[i].page == page) return true;
    return false;
}

// Appends {page, text} to the list.
void Append(ChapterPageEntry* list, int* count, LONG page, LONG upper) {
    ChapterPageEntry& entry = list[(*count)++];
    entry = ChapterPageEntry{};
    entry.page = page;
    int n = wtext::FormatDecimal(entry.text, 16, static_cast<DWORD>(page));
    if (upper != page) {
        entry.text[n++] = u'-';
        wtext::FormatDecimal(entry.text + n, 16 - n, static_cast<DWORD>(upper));
    }
}

// Takes every range "a-b" out of `text`, appending its pages (kind 3: one entry for
// the range). 0, or the message of the refusal.
int TakeRanges(WCHAR* text, int kind, int limit, ChapterPageEntry* list, int* count) {
    for (;;) {
        const int length = wtext::Length(text);
        int hyphen = 0;
        while (hyphen < length && text[hyphen] != u'-') ++hyphen;
        if (hyphen == length) return 0;
        const WCHAR after = text[hyphen + 1];
        if (hyphen == 0 || after == u',' || after == u'-' || after == 0) return kChapterMessageBadEntry;
        int start = hyphen;
        while (start > 0 && text[start - 1] != u',') --start;
        if (start == 1) return kChapterMessageBadEntry;  // the text starts with a comma
        int end = hyphen + 1;
        while (end < length && text[end] != u',' && text[end] != u'-') ++end;
        if (end < length && text[end] == u'-') return kChapterMessageBadEntry;  // "a-b-c"
        LONG lower = ReadPage(text, start, hyphen), upper = ReadPage(text, hyphen + 1, end);
        if (upper < lower) {
            const LONG swap = lower;
            lower = upper;
            upper = swap;
        }
        if (lower < 1 || upper > kLastPage) return kChapterMessageBadEntry;
        if (kind == 3) {
            if (*count >= limit) return kChapterRefusedCapacity;
            Append(list, count, lower, upper);
        } else {
            for (LONG page = lower; page <= upper; ++page) {
                if (Listed(list, *count, page)) continue;
                if (*count >= limit) return kChapterRefusedCapacity;
                Append(list, count, page, page);
            }
        }
        if (end < length) {
            // A comma follows: the rest of the text moves to where the range began.
            std::memmove(text + start, text + end + 1, static_cast<size_t>(length - end) * sizeof(WCHAR));
        } else {
            // The range ended the text: cut it, with the comma before it.
            text[start > 0 ? start - 1 : 0] = 0;
        }
    }
}

// The single pages left after the ranges. 0, or the message of the refusal.
int TakeSinglePages(const WCHAR* text, ChapterPageEntry* list, int* count) {
    const int length = wtext::Length(text);
    if (length == 0) return 0;
    for (int at = 0; at <= length && *count < kChapterPageListSize;) {
        int end = at;
        while (end < length && text[end] != u',') ++end;
        const bool last = end == length;
        if (last && end == at) return 0;  // a trailing comma
        const LONG page = ReadPage(text, at, end);
        if (page < 1 || page > kLastPage) return kChapterMessageBadEntry;
        if (!Listed(list, *count, page)) Append(list, count, page, page);
        if (last) return 0;
        at = end + 1;
    }
    return 0;  // entries past the list's end are ignored
}

}  // namespace

int HasOnlyChapterPageCharacters(const WCHAR* text) {
    for (; *text != 0; ++text)
        if (!((*text >= u'0' && *text <= u'9') || *text == u',' || *text == u'-')) return 0;
    return 1;
}

int ParseChapterPageText(WCHAR* text, int kind, int limit, ChapterPageEntry* list, int* message) {
    if (limit > kChapterPageListSize) limit = kChapterPageListSize;
    int count = 0;
    int refusal = TakeRanges(text, kind, limit, list, &count);
    if (refusal == 0) refusal = TakeSinglePages(text, list, &count);
    if (message != nullptr) *message = refusal;
    return refusal != 0 ? -1 : count;
}

void SortChapterPages(ChapterPageEntry* list, int count) {
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; ++i) {
            const ChapterPageEntry moving = list[i];
            int j = i;
            for (; j >= gap && list[j - gap].page > moving.page; j -= gap) list[j] = list[j - gap];
            list[j] = moving;
        }
}

int AddChapterPageText(SettingsContext* ctx, const WCHAR* text) {
    if (ctx == nullptr || text == nullptr) return -1;
    if (wtext::Length(text) > kChapterPageTextSize) return kChapterMessageTooLong;
    if (!HasOnlyChapterPageCharacters(text))
        return IsBuildSwitchOn(kSwitchChapterPageMessage) ? kChapterMessageBadCharacter : kChapterMessageBadCharacterPlain;
    // The page list, the merge's pages (zero-ended) and their texts.
    struct Buffers {
        WCHAR text[kChapterPageTextSize + 1];
        ChapterPageEntry list[kChapterPageListSize];
        DWORD pages[kChapterPageListSize + 1];
        WCHAR texts[(kChapterPageListSize + 1) * kChapterRangeLength];
    };
    auto* b = static_cast<Buffers*>(GlobalAlloc(GPTR, sizeof(Buffers)));
    if (b == nullptr) return -1;
    int n = 0;
    for (; n < kChapterPageTextSize && text[n] != 0; ++n) b->text[n] = text[n];
    const int kind = static_cast<int>(GetFieldValue(ctx, kId_wdmChapterKind));
    const int limit = static_cast<int>(GetFieldValue(ctx, kId_wdmChapterMax));
    int message = 0;
    const int count = ParseChapterPageText(b->text, kind, limit, b->list, &message);
    if (count > 0) {
        SortChapterPages(b->list, count);
        for (int i = 0; i < count; ++i) {
            b->pages[i] = static_cast<DWORD>(b->list[i].page);
            std::memcpy(b->texts + static_cast<size_t>(i) * kChapterRangeLength, b->list[i].text,
                        sizeof(b->list[i].text));
        }
        if (InsertChapterPages(ctx, nullptr, b->pages, b->texts, &message) != 0 && message == 0) message = -1;
    }
    GlobalFree(b);
    return message;
}
