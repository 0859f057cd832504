// Each deliverable exports exactly the driver's named entry points and nothing else:
// the names its export list (exports.map, the module-definition file's part) gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tests/support/machine_fixture.h"

namespace {

// Runs nm on the built library and collects the last word of each output line. If the pipe cannot
// open, the set is empty, which cannot equal a list that names DllMain.
std::set<std::string> DefinedExports(const std::string& library) {
    std::set<std::string> names;
    // -D reads the dynamic symbol table, and --defined-only drops the symbols the library merely
    // imports, which would otherwise count as exports.
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name follows the last space: "0000000000001130 T DllMain" has it at index 18, so
        // substr(19) gives "DllMain".
        size_t last = text.rfind(' ');
        if (last != std::string::npos) names.insert(text.substr(last + 1));
    }
    pclose(pipe);
    return names;
}

// The names an export list makes global: "name;" entries between "global:" and
// "local:", comments left out.
std::set<std::string> ListedExports(const std::string& mapFile) {
    std::string text = ReadSourceFile(mapFile);
    // Comments go first, so that a "global:" or ';' inside one is not parsed. The search resumes
    // at the same offset because the erase pulls the following text there.
    for (size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", open)) {
        size_t close = text.find("*/", open + 2);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    std::set<std::string> names;
    size_t global = text.find("global:");
    size_t local = text.find("local:");
    if (global == std::string::npos || local == std::string::npos || local < global) return names;
    std::string entry;
    // Skips the 7 characters of "global:". From "global: DllMain; DrvEnableDriver; local:" the
    // loop takes both names; text with no ';' before "local:" is dropped.
    for (size_t at = global + 7; at < local; ++at) {
        char c = text[at];
        if (c == ';') {
            if (!entry.empty()) names.insert(entry);
            entry.clear();
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            entry.push_back(c);
        }
    }
    return names;
}

TEST(Deliverables, ExportOnlyTheNamesOfTheirExportLists) {
    struct {
        const char* library;
        const char* exportList;
    } cases[] = {
        {"/gr64/qvexgr.so", "gr64/exports.map"},
        {"/ui64/qvexui.so", "ui64/exports.map"},
        {"/exclude/qvexexc.so", "exclude/exports.map"},
    };
    for (const auto& c : cases) {
        std::set<std::string> listed = ListedExports(c.exportList);
        // Guards the comparison below: an unparsed list and an unread library would both be empty
        // and compare equal.
        EXPECT_TRUE(listed.count("DllMain")) << c.exportList << " lists no library entry";
        EXPECT_EQ(DefinedExports(std::string(QVEX_BINARY_DIR) + c.library), listed) << c.library;
    }
}

// Pins the list itself, since a name lost from both list and library would still pass the test
// above. The three leave out DllMain.
TEST(Deliverables, GraphicsLibraryExportsItsThreeEntryPoints) {
    EXPECT_EQ(ListedExports("gr64/exports.map"),
              (std::set<std::string>{"DllMain", "DrvQueryDriverInfo", "DrvEnableDriver", "DrvDisableDriver"}));
}

// Here the twelve include DllMain.
TEST(Deliverables, InterfaceLibraryExportsItsTwelveEntryPoints) {
    EXPECT_EQ(ListedExports("ui64/exports.map"),
              (std::set<std::string>{"DllMain", "DrvDevicePropertySheets", "DrvDocumentEvent",
                                     "DrvDocumentPropertySheets", "DrvConvertDevMode", "DevQueryPrintEx",
                                     "DrvUpgradePrinter", "DrvPrinterEvent", "DrvDeviceCapabilities",
                                     "DrvDocumentProperties", "DrvAdvancedDocumentProperties",
                                     "PrinterProperties"}));
}

// Twelve QVEXDrv names and twelve Exc names make the twenty-four; DllMain comes on top, so the set
// holds 25.
TEST(Deliverables, InterfaceLibraryForOtherProgramsExportsItsTwentyFourEntryPoints) {
    EXPECT_EQ(ListedExports("exclude/exports.map"),
              (std::set<std::string>{"DllMain", "QVEXDrvCheckAPIVer", "QVEXDrvEnable", "QVEXDrvInit", "QVEXDrvDisable",
                                     "QVEXDrvGetLastError", "QVEXDrvSaveQualityData", "QVEXDrvRestoreQualityData",
                                     "QVEXDrvGetCaps", "QVEXDrvGetStatus", "QVEXDrvSetStatus", "QVEXDrvGetDevmode",
                                     "QVEXDrvGetDevmodeEx", "ExcGetIniFileName", "ExcGetDriverDevmode",
                                     "ExcGetExclusive", "ExcFreeExclusive", "ExcSetCommandBase", "ExcGetCommandBase",
                                     "ExcUpdateCommand", "ExcGetCommandChange", "ExcGetCommandValue",
                                     "ExcGetPrinterOption", "ExcGetPrinterValue", "ExcGetWaterMarkList"}));
}

}  // namespace
