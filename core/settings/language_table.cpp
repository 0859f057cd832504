// The LanguageTable and the lookups between language codes, platform language ids
// and the two letters of resource and help file names.

#include "core/settings/language_table.h"

#include <iterator>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"

namespace {

// Two linear searches over one constant table, by language code and by letter pair, carry all the
// lookups here. Each gives a row or null, and the public functions turn that into letters, a code
// or a platform id, putting in the fallback themselves. File names first pass through a scan that
// finds the two characters to look up. Nothing is written or allocated: returned letters point at
// constant strings.
constexpr WORD kDefaultLanguage = 1;

// Stored order: codes 0-14, 16, 17, 18, 15, 20, 21; the lookups return the first match.
constexpr LanguageRow kLanguageTable[] = {
    {0, 17, 0, 9, u"jp"},  {1, 9, 0, 1, u"us"},   {2, 5, 0, 1, u"cz"},   {3, 6, 0, 1, u"dn"},
    {4, 7, 0, 1, u"gm"},   {5, 10, 0, 1, u"sp"},  {6, 12, 0, 1, u"fr"},  {7, 16, 0, 1, u"it"},
    {8, 14, 0, 1, u"hn"},  {9, 19, 0, 1, u"dt"},  {10, 20, 0, 1, u"nw"}, {11, 21, 0, 1, u"pl"},
    {12, 22, 0, 1, u"pr"}, {13, 11, 0, 1, u"fn"}, {14, 29, 0, 1, u"sw"}, {16, 4, 2, 9, u"cs"},
    {17, 4, 1, 9, u"ct"},  {18, 18, 0, 9, u"kr"}, {15, 25, 0, 9, u"ru"}, {20, 31, 0, 1, u"tr"},
    {21, 3, 0, 1, u"ca"},  {kLanguageTableEnd, 0, 0, 0, nullptr},
};
// The extra one is the end row. The searches stop at its code, not at this count, so it must stay
// last.
static_assert(std::size(kLanguageTable) == kLanguageCount + 1);

WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// Whether `text` holds exactly the two letters `letters`, in either case.
bool SameLetters(const WCHAR* text, size_t length, LPCWSTR letters) {
    // Tested first, so that neither character is read from a shorter text.
    if (length != 2) return false;
    return Lower(text[0]) == Lower(letters[0]) && Lower(text[1]) == Lower(letters[1]);
}

size_t Length(LPCWSTR text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Null text counts as not found, which lets callers pass on a null from LettersBeforeExtension
// unchecked.
const LanguageRow* FindByLetters(const WCHAR* text, size_t length) {
    if (text == nullptr) return nullptr;
    for (const LanguageRow* row = kLanguageTable; row->code != kLanguageTableEnd; ++row)
        if (SameLetters(text, length, row->letters)) return row;
    return nullptr;
}

// Compares the whole word. The end row is never compared, so 0xFFFF gives null.
const LanguageRow* FindById(WORD id) {
    for (const LanguageRow* row = kLanguageTable; row->code != kLanguageTableEnd; ++row)
        if (row->code == id) return row;
    return nullptr;
}

// The two characters before the extension of the file name in `name`, or null when
// the name part is shorter.
const WCHAR* LettersBeforeExtension(LPCWSTR name) {
    if (name == nullptr) return nullptr;
    size_t start = 0;
    size_t dot = 0;
    bool hasDot = false;
    size_t n = 0;
    for (; name[n] != 0; ++n) {
        if (name[n] == u'\\' || name[n] == u'/') {
            start = n + 1;
            // A dot in a folder name is no extension: "a.b\helpus" still yields "us".
            hasDot = false;
        } else if (name[n] == u'.') {
            dot = n;
            hasDot = true;
        }
    }
    const size_t end = hasDot ? dot : n;
    return end >= start + 2 ? name + end - 2 : nullptr;
}

}  // namespace

const LanguageRow* GetLanguageTable() {
    return kLanguageTable;
}

LPCWSTR GetSettingsLanguageCode(const SettingsContext* ctx) {
    return GetLanguageCodeById(static_cast<WORD>(GetFieldValue(ctx, kId_qdmLanguageID)));
}

LPCWSTR GetLanguageCodeById(WORD id) {
    const LanguageRow* row = FindById(id);
    return row != nullptr ? row->letters : u"us";
}

WORD FindLanguageIdByCode(LPCWSTR code) {
    const LanguageRow* row = code != nullptr ? FindByLetters(code, Length(code)) : nullptr;
    return row != nullptr ? row->code : kDefaultLanguage;
}

LPCWSTR GetCanonicalLanguageCode(LPCWSTR code) {
    const LanguageRow* row = code != nullptr ? FindByLetters(code, Length(code)) : nullptr;
    return row != nullptr ? row->letters : u"us";
}

LPCWSTR GetLanguageCodeFromFileName(LPCWSTR name) {
    const LanguageRow* row = FindByLetters(LettersBeforeExtension(name), 2);
    return row != nullptr ? row->letters : u"us";
}

WORD GetLanguageIdFromFileName(LPCWSTR name) {
    const LanguageRow* row = FindByLetters(LettersBeforeExtension(name), 2);
    return row != nullptr ? row->code : kDefaultLanguage;
}

WORD GetLanguageLangId(WORD id, WORD* sublanguage) {
    // Only here is the high byte dropped: 0x0111 finds code 17 and returns 4 with sublanguage 1,
    // while IsKnownLanguageId(0x0111) returns 0.
    const LanguageRow* row = FindById(id & 0xFF);
    if (sublanguage != nullptr) *sublanguage = row != nullptr ? row->sublanguage : 0;
    return row != nullptr ? row->primary & 0xFF : 0;
}

int IsKnownLanguageId(WORD id) {
    return FindById(id) != nullptr ? 1 : 0;
}
