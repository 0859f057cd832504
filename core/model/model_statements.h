// The model description reader's statement handlers, one per keyword, and the value
// parsers they share. The handlers live in item_statements.cpp, rule_statements.cpp,
// command_groups.cpp and condition_compiler.cpp; the parse tree's dispatch table
// names them.
#pragma once

#include "core/model/model_parse_tree.h"
#include "platform/wintypes.h"

// Frees a command group with its entries and nested groups; null does nothing.
void FreeCommandGroup(CommandGroup* group);
// The UI type word of an OpenUI value; an Identity target's key goes to the node's
// sharing key.
WORD ParseUiType(StatementBuffer* value, ItemNode* node);
// A DeviceFonts/FontCartridge value as a new array of rows; *count the rows read.
FontListRow** ParseFontList(StatementBuffer* value, DWORD* count);

// The keyword handlers: 1 accepted, 0 rejected.
using ModelStatementHandler = int (*)(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleFileVersion(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleOpenUI(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleCloseUI(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleNumericValue(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleStringValue(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandlePageValue(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandlePageMMValue(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleSlotPaper(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleOptionCommand(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleDeviceFonts(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleFontCartridge(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleTTFS(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleUIResDLLName(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleExcDepDLLName(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleCommandGroup(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleCommandString(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleJudge(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleItemRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleActionRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleTransactRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleAlertActionRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleAlertRule(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleExclusive(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleOptionStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleDefaultStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
