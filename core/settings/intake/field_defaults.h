// The field default table: defaults of the private settings the model description
// does not know, and the walk over settings 35-650 that gives them (pass 1, after a
// default build) or keeps what is still plausible (pass 2, after a merge), enforcing
// the model's rules on the settings it does know.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// A default handler: 0 when it wrote a value, 1 when it kept the current one.
using FieldDefaultHandler = int (*)(WORD id, DWORD value, FieldDescriptor* field, DWORD parameter, int pass,
                                    SettingsContext* ctx);

#pragma pack(push, 1)
struct FieldDefaultRow {
    DWORD id;
    FieldDefaultHandler handler;  // null: no handler
    DWORD parameter;
};
#pragma pack(pop)
static_assert(sizeof(FieldDefaultRow) == 16);
static_assert(offsetof(FieldDefaultRow, handler) == 4 && offsetof(FieldDefaultRow, parameter) == 12);

constexpr int kFieldDefaultRowCount = 616;

// The table: kFieldDefaultRowCount rows, then a row of zeros.
const FieldDefaultRow* GetFieldDefaultTable();

// Walks settings 35-650 of the context's current record: the rule check first, then,
// for settings the model does not know, the handler of the row at position id - 35.
// `record` is not read. Answers the id at which the walk stopped.
int ApplyFieldDefaultTable(const void* record, SettingsContext* ctx, int pass);

// The qdmNUPPOSTKind that a qdmNUPType code implies (0 for an unknown code);
// `sideWord`, when given, gets 2 for code 3 and 1 for every other code.
DWORD GetNupKindForNupType(DWORD nupType, DWORD* sideWord);

// The N-up kind (qdmNUPPOSTKind value) of an N-up type, through the test hook when one
// is set; the rule engine's value check asks for it.
DWORD GetNupKindForNupType(DWORD nupType);
// Test hook: N-up kinds answer through `answer` from now on; null restores the
// default table's own answers.
void QvexUseNupKinds(DWORD (*answer)(DWORD nupType));
