// Fuzz target: a model description of arbitrary bytes is read into a parse tree and
// freed. Nothing in the file is trusted, so no input may crash, hang or leak.

#include <cstddef>
#include <cstdint>

#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WCHAR path[] = u"C:\\fuzz\\MODEL.QPD";
    if (!WriteFuzzInput(path, data, size)) return 0;
    ModelParseTree* tree = ParseModelDescription(path);
    FreeModelParseTree(tree);
    WCHAR version[15];
    ReadModelFileVersion(path, version);
    return 0;
}
