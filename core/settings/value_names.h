// The one name of every setting value: kVal_ + the value's name in the value symbol
// rows (kVal_A3, kVal_SAME, kVal_PAPER256), or the value's word where the row names
// only its setting and number (kVal_PrnMethod_ProofPrint), generated into
// value_names.inc. Code compares a setting with a value by this name, never by a
// number or a name of its own.
#pragma once

#include "platform/wintypes.h"

#define VALUE_NAME(name, value) inline constexpr DWORD name = value;
#include "core/settings/value_names.inc"
#undef VALUE_NAME
