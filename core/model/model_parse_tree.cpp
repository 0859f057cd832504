// The parse tree. Statements are read and split already; the keyword handlers that
// fill the tree are not written yet, so every statement is received and set aside.

#include "core/model/model_parse_tree.h"

#include "platform/heap.h"

struct ModelParseTree {
    unsigned statementsReceived;
};

ModelParseTree* CreateModelParseTree() {
    return static_cast<ModelParseTree*>(GlobalAlloc(GPTR, sizeof(ModelParseTree)));
}

void FreeModelParseTree(ModelParseTree* tree) {
    GlobalFree(tree);
}

int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* /*statement*/) {
    ++tree->statementsReceived;
    return 0;
}
