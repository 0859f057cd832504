// Each deliverable exports exactly the driver's named entry points and nothing else.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::set<std::string> DefinedExports(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t last = text.rfind(' ');
        if (last != std::string::npos) names.insert(text.substr(last + 1));
    }
    pclose(pipe);
    return names;
}

TEST(Deliverables, ExportOnlyTheirEntryPoints) {
    struct {
        const char* library;
        std::set<std::string> exports;
    } cases[] = {
        {"/gr64/qvexgr.so", {"DllMain"}},
        {"/ui64/qvexui.so", {"DllMain"}},
        {"/exclude/qvexexc.so", {"DllMain"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DefinedExports(std::string(QVEX_BINARY_DIR) + c.library), c.exports) << c.library;
    }
}

}  // namespace
