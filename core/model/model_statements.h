// The form of the model description reader's statement handlers, one per keyword.
// Each handler is declared beside its definition (item_statements.h,
// rule_statements.h, command_groups.h, condition_compiler.h); the parse tree's
// dispatch table names them.
#pragma once

#include "core/model/model_parse_tree.h"
#include "platform/wintypes.h"

// The keyword handlers: 1 accepted, 0 rejected.
using ModelStatementHandler = int (*)(ModelParseTree* tree, ModelStatementBuffers* statement);
