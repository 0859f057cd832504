// The command statements: CommandString (numbered command texts) and CommandGroup
// (the command lists emitted at job start, job end, page start, page end and
// document reset, with their conditional Command, ElseIf and Else branches). The
// graphics library expands these lists into the job stream.
#pragma once

#include "core/model/model_parse_tree.h"
#include "platform/wintypes.h"

int HandleCommandGroup(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleCommandString(ModelParseTree* tree, ModelStatementBuffers* statement);
