// Handlers of the item statements of a model description: OpenUI and CloseUI, the
// option and default statements, the value, paper, slot, command and font statements
// and the file-wide values. A statement that names something unknown, comes at the
// wrong place or does not fit the item's kind changes nothing.
#pragma once

#include "core/model/model_parse_tree.h"
#include "platform/wintypes.h"

// The UI type word of an OpenUI value; an Identity target's key goes to the node's
// sharing key.
WORD ParseUiType(StatementBuffer* value, ItemNode* node);
// A DeviceFonts/FontCartridge value as a new array of rows in `arena`; *count the
// rows read.
FontListRow** ParseFontList(NodeArena* arena, StatementBuffer* value, DWORD* count);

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
int HandleOptionStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleDefaultStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
