// The rule statements: Item (which options are disabled, restricted or locked),
// Action and Transact (which settings change when a condition holds), AlertAction
// and Alert (which message is shown and what each answer does) and Exclusive (which
// of these groups apply to an item). Each reads a braced list of fields in which
// every N fields make one record; references to other statements keep their label
// numbers until the image is built.
#pragma once

#include "core/model/model_parse_tree.h"
#include "platform/wintypes.h"

int HandleItemRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleActionRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleTransactRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleAlertActionRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleAlertRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleExclusive(ModelParseTree* tree, ModelStatementBuffers* statement);
