// The model vocabulary's keys and option ids by name, for tests.

#include "tests/support/vocabulary_names.h"

#include <gtest/gtest.h>

#include "core/settings/companion_tables.h"

WORD KeyOf(const char* symbol) {
    const SymbolRow* row = FindSymbolByName(symbol);
    EXPECT_NE(row, nullptr) << symbol;
    return row != nullptr ? static_cast<WORD>(row->symbolKey) : 0;
}

WORD OptionOf(const char* name) {
    const ValueSymbolRow* row = FindValueSymbolByName(name);
    EXPECT_NE(row, nullptr) << name;
    return row != nullptr ? row->optionId : 0;
}
