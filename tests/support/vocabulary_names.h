// The model vocabulary's keys and option ids by name, for tests that write model
// descriptions and check what the parser made of them. An unknown name fails the test.
#pragma once

#include "platform/wintypes.h"

// The symbol key of "QPD_..." symbol `symbol`, 0 (and a failure) when unknown.
WORD KeyOf(const char* symbol);
// The option id of value name `name`, 0 (and a failure) when unknown.
WORD OptionOf(const char* name);
