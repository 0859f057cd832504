// End-to-end: an outside program changes statuses of a printer through the loaded
// interface library; a change the model's rules refuse leaves the settings record as
// it was, and a change whose rules touch another status reports that status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules.h"
#include "tests/support/exc_library_fixture.h"

namespace {

using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetDevmodeFn = int (*)(DWORD, int, void*);
using SetStatusFn = int (*)(DWORD, unsigned, void*, unsigned char*, int);
using LastErrorFn = int (*)(DWORD);

constexpr int kCurrentSettings = 4;
constexpr DWORD kBypassTray = 2;
constexpr DWORD kTray1 = 1;
constexpr DWORD kPaperA6 = 70;
constexpr DWORD kStapleLeftTop = 50;

class StatusSetScenario : public LoadedExcLibraryTest {
protected:
    // Installs `model` (with `modelText` as its description when given), loads the
    // library and opens a handle at version 21.
    void Open(LineoModel model, const std::string& modelText = "") {
        ASSERT_NE(InstallAndLoad(model, Brand::Vorna, u"Lineo Status"), nullptr);
        if (!modelText.empty()) {
            const char16_t* file = model == LineoModel::Lineo630 ? u"\\QVL630.QPD" : u"\\QVL520.QPD";
            ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + file, modelText));
        }
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini",
                                     "[QVEXAPI]\nQVEXAPIVer=21\n"));
        enable_ = Export<EnableFn>("QVEXDrvEnable");
        init_ = Export<InitFn>("QVEXDrvInit");
        disable_ = Export<DisableFn>("QVEXDrvDisable");
        getDevmode_ = Export<GetDevmodeFn>("QVEXDrvGetDevmode");
        setStatus_ = Export<SetStatusFn>("QVEXDrvSetStatus");
        lastError_ = Export<LastErrorFn>("QVEXDrvGetLastError");
        ASSERT_TRUE(enable_ && init_ && disable_ && getDevmode_ && setStatus_ && lastError_);
        handle_ = enable_("Lineo Status");
        ASSERT_NE(handle_, 0u);
        const DWORD request[2] = {0, 21};
        ASSERT_EQ(init_(handle_, request), 1);
    }
    void TearDown() override {
        if (handle_ != 0 && disable_ != nullptr) disable_(handle_);
        LoadedExcLibraryTest::TearDown();
    }
    // Sets status `id` from a 32-byte record (the version, then the words from offset 4,
    // the switch at offset 28 on); the answer.
    int Set(unsigned id, std::initializer_list<DWORD> words) {
        DWORD record[8] = {1};
        int i = 1;
        for (DWORD w : words) record[i++] = w;
        record[7] = 1;
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, id, record, changed_.data(), 0);
    }
    std::vector<BYTE> CurrentRecord() {
        std::vector<BYTE> record(static_cast<size_t>(getDevmode_(handle_, kCurrentSettings, nullptr)));
        EXPECT_EQ(getDevmode_(handle_, kCurrentSettings, record.data()), static_cast<int>(record.size()));
        return record;
    }
    bool Changed(unsigned id) const { return (changed_[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0; }

    EnableFn enable_ = nullptr;
    InitFn init_ = nullptr;
    DisableFn disable_ = nullptr;
    GetDevmodeFn getDevmode_ = nullptr;
    SetStatusFn setStatus_ = nullptr;
    LastErrorFn lastError_ = nullptr;
    DWORD handle_ = 0;
    std::vector<BYTE> changed_ = std::vector<BYTE>(64, 0);
};

TEST_F(StatusSetScenario, APaperTheTrayCannotFeedIsRefusedAndNothingChanges) {
    Open(LineoModel::Lineo520);
    ASSERT_EQ(Set(2, {kTray1}), 0);
    const std::vector<BYTE> before = CurrentRecord();
    // A6 feeds from the bypass tray only.
    EXPECT_EQ(Set(7, {kPaperA6}), -1);
    EXPECT_EQ(lastError_(handle_), 7);
    EXPECT_EQ(CurrentRecord(), before);
    for (BYTE bits : changed_) EXPECT_EQ(bits, 0);
}

// The shipped rules only restrict the staple positions on A6; this printer's own
// description also turns stapling off when A6 is chosen.
TEST_F(StatusSetScenario, APaperWhoseRulesStopTheStapleReportsTheStaple) {
    std::string text = ReadSourceFile("tests/fixtures/models/QVL630.QPD");
    const std::string paper = "*Exclusive: { QPD_PaperSize NULL NULL PaperRules NULL NULL NULL NULL }";
    const size_t at = text.find(paper);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, paper.size(),
                 "*Action 3=StapleOff: { QPD_FuncSelectStaple False }\n"
                 "*Transact 3=A6StapleOff: { {IsA6 StapleOff} }\n"
                 "*Exclusive: { QPD_PaperSize NULL NULL PaperRules NULL A6StapleOff NULL NULL }");
    Open(LineoModel::Lineo630, text);
    ASSERT_EQ(Set(2, {kBypassTray}), 0);
    ASSERT_EQ(Set(20, {kStapleLeftTop}), 0);
    ASSERT_EQ(Set(7, {kPaperA6}), 0);
    EXPECT_TRUE(Changed(20));
    EXPECT_FALSE(Changed(7));
}

}  // namespace
