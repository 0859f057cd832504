// User-interface languages: the LanguageTable that pairs the driver's language codes
// (the values of qdmLanguageID and qdmDspLanguageID) with the platform's language ids
// and the two letters that name a language in resource and help file names, and the
// lookups between them. Letters compare without regard to case; an unknown language
// falls back to "us" (code 1).
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

struct LanguageRow {
    WORD code;         // qdmLanguageID value; 0xFFFF ends the table
    WORD primary;      // primary language id
    WORD sublanguage;  // 0 = any
    WORD languageClass;
    LPCWSTR letters;   // two letters
};
static_assert(sizeof(LanguageRow) == 16);
static_assert(offsetof(LanguageRow, primary) == 2 && offsetof(LanguageRow, sublanguage) == 4 &&
              offsetof(LanguageRow, languageClass) == 6 && offsetof(LanguageRow, letters) == 8);

constexpr int kLanguageCount = 21;
constexpr WORD kLanguageTableEnd = 0xFFFF;

// The table: kLanguageCount rows in stored order, then the end row.
const LanguageRow* GetLanguageTable();

// The letters of the context's qdmLanguageID.
LPCWSTR GetSettingsLanguageCode(const SettingsContext* ctx);
// The letters of language code `id`; "us" when no row has it.
LPCWSTR GetLanguageCodeById(WORD id);
// The language code whose letters are `code`; 1 when none or no code.
WORD FindLanguageIdByCode(LPCWSTR code);
// The table's own spelling of `code`; "us" when none or no code.
LPCWSTR GetCanonicalLanguageCode(LPCWSTR code);
// The language of the two characters just before a file name's extension (the end of
// a name without one): its canonical letters ("us" when unknown or no name) or its
// language code (1).
LPCWSTR GetLanguageCodeFromFileName(LPCWSTR name);
WORD GetLanguageIdFromFileName(LPCWSTR name);
// The primary language id (8 bits) of the row whose code is the low byte of `id`, with
// its sublanguage in *sublanguage when given; 0 and a sublanguage of 0 when no row.
WORD GetLanguageLangId(WORD id, WORD* sublanguage);
// 1 when a row has language code `id`.
int IsKnownLanguageId(WORD id);
