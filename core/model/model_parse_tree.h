// The parse tree the model description's statements build: items, options, paper
// data, fonts and header values, which the image builder compiles.
#pragma once

struct ModelParseTree;
struct ModelStatementBuffers;

// An empty tree, or null when memory runs out.
ModelParseTree* CreateModelParseTree();
// Frees the tree and everything it holds; null does nothing.
void FreeModelParseTree(ModelParseTree* tree);
// Hands one statement to its keyword's handler. The answer never stops a parse.
int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* statement);
