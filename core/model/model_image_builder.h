// The image builder: compiles a parse tree into one ModelImage block (header, rule
// section, item section, command section) whose references are all offsets.
#pragma once

#include "platform/wintypes.h"

struct ModelImage;
struct ModelParseTree;

// Compiles `tree` into a new image allocated with GlobalAlloc (the caller frees it
// with GlobalFree) and frees the tree, once, after the whole build: records that
// variants and Identity items share with their base item are read while they are
// still alive. Null when the block or the builder's working tables cannot be
// allocated, or when the image would reach 2^27 bytes; the tree is freed then too.
ModelImage* CompileModelImage(ModelParseTree* tree);

// The size in bytes that CompileModelImage would give `tree`'s image (header
// included), without building it; may exceed 2^27.
ULONGLONG ComputeModelImageSize(const ModelParseTree* tree);
