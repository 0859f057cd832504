// The job-control library stand-in's transform service (version 642): refused by
// the default script, and when served, its modes round trip through mode 1.

#include <gtest/gtest.h>

#include <string>

#include "core/store/job_control.h"
#include "platform/modules.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/machine_fixture.h"

namespace {

class JobControlTransform : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        InstallJobControlStandin();
        module_ = LoadLibraryW((std::u16string(kDriverFilesFolder) + u"\\" + kJobControlLibraryName).c_str());
        ASSERT_NE(module_, nullptr);
        get_ = reinterpret_cast<JobControlGetInterfaceFn>(GetProcAddress(module_, kJobControlGetInterfaceExport));
        dispose_ = reinterpret_cast<JobControlDisposeInterfaceFn>(GetProcAddress(module_, kJobControlDisposeInterfaceExport));
        ASSERT_TRUE(get_ && dispose_);
    }
    void TearDown() override {
        FreeLibrary(module_);
        MachineTest::TearDown();
    }
    // One export serves both interface versions and is typed for the main one, hence the cast. The
    // version asked for decides which table the pointer really leads to.
    DWORD GetTransform(JobControlTransformInterface** table) {
        return get_(kJobControlTransformVersion, reinterpret_cast<JobControlInterface**>(table));
    }
    // Runs `input` through a transform opened in `mode`, with `properties` given as
    // property 256 first; asks the length, then transforms into that length.
    std::string Run(JobControlTransformInterface* t, DWORD mode, const std::string& input,
                    std::vector<std::string> properties = {}) {
        HANDLE handle = nullptr;
        EXPECT_EQ(t->open(mode, &handle), 0u);
        // The properties go in before the first transform, since they affect its result, and in
        // the order given.
        for (auto& p : properties) EXPECT_EQ(t->setProperty(handle, 256, p.data(), DWORD(p.size())), 0u);
        const BYTE* in = reinterpret_cast<const BYTE*>(input.data());
        DWORD length = 0;
        // Without an output buffer, the call only reports the length that is needed.
        DWORD status = t->transform(handle, in, DWORD(input.size()), nullptr, 0, &length);
        std::string out(length, '\0');
        if (status == 0 && length > 0) {
            BYTE small[1];
            DWORD again = 0;
            // A result of one byte would fit into the small buffer, so the refusal can be tested
            // only for longer ones.
            if (length > 1) {
                // The length goes into a separate variable, so that the refused call cannot
                // disturb the one used for the real transform.
                EXPECT_EQ(t->transform(handle, in, DWORD(input.size()), small, 1, &again), DWORD(kJobControlBadItem));
            }
            status = t->transform(handle, in, DWORD(input.size()), reinterpret_cast<BYTE*>(out.data()), length, &length);
        }
        EXPECT_EQ(t->close(handle), 0u);
        // A failure comes back as text, which lets callers compare results and errors in the same
        // way.
        return status == 0 ? out : "<failed " + std::to_string(status) + ">";
    }
    HMODULE module_ = nullptr;
    JobControlGetInterfaceFn get_ = nullptr;
    JobControlDisposeInterfaceFn dispose_ = nullptr;
};

TEST_F(JobControlTransform, DefaultScriptServesOnly517) {
    JobControlInterface* main = nullptr;
    EXPECT_EQ(get_(kJobControlInterfaceVersion, &main), 0u);
    EXPECT_NE(main, nullptr);
    JobControlTransformInterface* transform = nullptr;
    // A refused version must leave the pointer null, and the request is still recorded, as the
    // list below shows.
    EXPECT_NE(GetTransform(&transform), 0u);
    EXPECT_EQ(transform, nullptr);
    EXPECT_EQ(JobControlStandin().versionsAsked, (std::vector<WORD>{517, 642}));
}

TEST_F(JobControlTransform, ModesRoundTripThroughMode1) {
    JobControlStandin().versions = {517, 642};
    JobControlTransformInterface* t = nullptr;
    ASSERT_EQ(GetTransform(&t), 0u);
    ASSERT_NE(t, nullptr);

    // Mode 4: each byte XOR 0x5A in hex.
    std::string encoded = Run(t, 4, "secret");
    // The leading 4 is the mode, followed by two hex digits per byte: 's' is 0x73, and 0x73 XOR
    // 0x5A = 0x29.
    EXPECT_EQ(encoded, "4293F39283F2E");
    EXPECT_EQ(Run(t, 1, encoded), "secret");

    // Mode 2 mixes in the texts given as property 256.
    std::string mixed = Run(t, 2, "pa55", {"ann", "net-key"});
    EXPECT_EQ(mixed, JobControlStandinTransform(2, "annnet-key", "pa55"));
    // After the mode digit come four hex digits, 000A = 10, which matches the length of
    // "annnet-key" (3 + 7).
    EXPECT_EQ(mixed.substr(0, 5), "2000A");
    // Mode 1 is given no properties here, so the encoded text alone has to be enough to undo mode
    // 2.
    EXPECT_EQ(Run(t, 1, mixed), "pa55");
    EXPECT_EQ(JobControlStandin().transformProperties, (std::vector<std::string>{"ann", "net-key"}));

    // 87 is ERROR_INVALID_PARAMETER, the answer to a text that mode 1 cannot take apart.
    EXPECT_EQ(Run(t, 1, "not a transform"), "<failed 87>");
    // Empty input still yields the mode digit, a result of one byte.
    EXPECT_EQ(Run(t, 4, ""), "4");
    EXPECT_EQ(JobControlStandin().transformModes, (std::vector<DWORD>{4, 1, 2, 1, 1, 4}));
    // Six runs and six closes: the run that failed closed its handle too.
    EXPECT_EQ(JobControlStandin().transformCloses, 6);
    HANDLE handle = nullptr;
    EXPECT_NE(t->open(3, &handle), 0u) << "modes other than 1, 2 and 4 are refused";

    dispose_(reinterpret_cast<JobControlInterface*>(t));
    EXPECT_EQ(JobControlStandin().transformDisposes, 1);
    EXPECT_EQ(JobControlStandin().disposes, 0);
}

}  // namespace
