// How long reading a model description takes: the parse from text into the tree.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "platform/machine.h"
#include "tools/printer_install.h"

namespace {

// A machine root holding the largest description available, for the whole run.
const char16_t* DescriptionPath() {
    static const std::u16string path = [] {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-machine");
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/fixtures/item_statements.qpd", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        WriteMachineFile(u"C:\\bench\\MODEL.QPD", text.str());
        return std::u16string(u"C:\\bench\\MODEL.QPD");
    }();
    return path.c_str();
}

void ParseFromText(benchmark::State& state) {
    const char16_t* path = DescriptionPath();
    for (auto _ : state) {
        ModelParseTree* tree = ParseModelDescription(path);
        benchmark::DoNotOptimize(tree);
        FreeModelParseTree(tree);
    }
}
BENCHMARK(ParseFromText);

}  // namespace

BENCHMARK_MAIN();
