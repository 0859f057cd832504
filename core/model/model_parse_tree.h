// The parse tree the model description's statements build: items with their options,
// values, paper data and command texts, the rule and command lists, and a few
// file-wide values. Its records have the image's layouts with addresses in their
// reference fields; the image builder compiles the tree into the model image.
#pragma once

#include <cstdint>

#include "core/model/model_image.h"
#include "core/model/model_reader.h"
#include "platform/wintypes.h"

// The root of one parse.
struct ModelParseTree {
    ModelImageHeader* header;  // reference fields hold addresses while parsing
    char* openItemName;        // the item opened by the last OpenUI, without its asterisk
    WORD openKey;
    WORD openVariant;
    int keywordRowMemory;      // row number + 1 of the keyword matched last, or 0
    void* commandStrings;
    void* ruleLists[6];        // Judge, Item, Action, Transact, AlertAction, Alert
    void* exclusiveList;
    ItemNode* lastItem;        // tail of the item list, so appending stays cheap
};

// Addresses in reference fields while parsing.
template <typename T>
T* RefPointer(ModelRef ref) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(ref));
}
inline ModelRef PointerRef(const void* pointer) {
    return static_cast<ModelRef>(reinterpret_cast<uintptr_t>(pointer));
}

// An empty tree, or null when memory runs out.
ModelParseTree* CreateModelParseTree();
// Frees the tree and every record and text it holds; null does nothing.
void FreeModelParseTree(ModelParseTree* tree);
// Hands one statement to its handler: STATEMENT_OK when accepted, else
// STATEMENT_SYNTAX_ERROR. The answer never stops a parse.
int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* statement);

// The first item with symbol key `key`, or the first with key and sharing key.
ItemNode* FindItemNode(WORD key, const ModelParseTree* tree);
ItemNode* FindItemNodeVariant(WORD key, WORD variant, const ModelParseTree* tree);
// The option with id `optionId` in the chain starting at `first`, or null.
OptionEntry* FindOption(WORD optionId, OptionEntry* first);
// Appends `option` to the item's option list, or frees it when the list already
// holds an option with its id.
void AppendOption(ItemNode* item, OptionEntry* option);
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
int HandleOptionStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
int HandleDefaultStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
