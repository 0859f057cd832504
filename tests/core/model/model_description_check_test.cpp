// A damaged model description is refused at every load, with the reason, and never
// cached; a sound one is built, cached and then taken from its cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_description_check.h"
#include "core/model/model_image_cache.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/settings/settings_context.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "tests/support/machine_fixture.h"

namespace {

const std::u16string kModel = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD";
const std::u16string kCache = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.BCS";

class ModelDescriptionCheck : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        FreeModelImageCache();
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        ctx_ = GetSettingsContextTemplate();
        ctx_.printer = printer_;
        ctx_.working = &working_;
        working_.mutexSwitch = 1;
    }
    void TearDown() override {
        FreeModelImageCache();
        MachineTest::TearDown();
    }
    // What a new process gets: an empty image list, then the load.
    const ModelImage* LoadInNewProcess() {
        FreeModelImageCache();
        return LoadModelImage(&ctx_);
    }
    static bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    HANDLE printer_ = nullptr;
    SettingsContext ctx_{};
    WorkingRecord working_{};
};

std::string Shuffled(const std::string& text, unsigned seed) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::mt19937 order(seed);
    std::shuffle(lines.begin(), lines.end(), order);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The description cut near `at`, inside a line: a cut at a line's end that leaves
// every setting closed reads as a shorter description, so a cut that lands on a line
// end steps back until a part of the line is cut off.
std::string CutInsideLine(const std::string& text, size_t at) {
    const auto lineEnd = [&](size_t i) { return text[i] == '\n' || text[i] == '\r'; };
    while (at > 1 && (lineEnd(at - 1) || lineEnd(at))) --at;
    return text.substr(0, at);
}

TEST_F(ModelDescriptionCheck, ADamagedDescriptionIsRefusedAtEveryLoadAndNeverCached) {
    const std::string sound = ReadSourceFile("models/QVL520.QPD");
    const struct {
        const char* what;
        std::string text;
        const char* reason;  // a part of the reason given
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"zeroed", std::string(sound.size(), '\0'), "no statement describes a setting"},
        {"cut in half", CutInsideLine(sound, sound.size() / 2), "cut short"},
        {"cut at a tenth", CutInsideLine(sound, sound.size() / 10), "cut short"},
        {"cut at nine tenths", CutInsideLine(sound, sound.size() * 9 / 10), "cut short"},
        {"shuffled", Shuffled(sound, 5), ""},
        {"shuffled again", Shuffled(sound, 11), ""},
        {"saved as UTF-16", "\xFF\xFE*\0O\0p\0e\0n\0U\0I\0", "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteMachineFile(kModel, c.text));
        for (int load = 0; load < 2; ++load) {
            QvexResetDebugOutput();
            EXPECT_EQ(LoadInNewProcess(), nullptr);
            EXPECT_FALSE(Exists(kCache));
            const std::string said = QvexDebugOutput();
            EXPECT_NE(said.find("is not usable: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
    }
    // The sound description is built and cached, and a new process takes the cache.
    ASSERT_TRUE(WriteMachineFile(kModel, sound));
    ASSERT_NE(LoadInNewProcess(), nullptr);
    ASSERT_TRUE(Exists(kCache));
    char why[256];
    ModelParseTree* tree = ParseModelDescription(kModel.c_str());
    EXPECT_TRUE(IsModelDescriptionUsable(kModel.c_str(), tree, why, sizeof why)) << why;
    FreeModelParseTree(tree);
    const ModelImage* cached = LoadInNewProcess();
    EXPECT_NE(cached, nullptr);
    EXPECT_TRUE(Exists(kCache));
}

}  // namespace
