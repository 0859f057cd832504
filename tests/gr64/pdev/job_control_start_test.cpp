// The job values the job-control library supplies at the start of a document: read
// for a job whose user the spooler does not know but a user is logged on, the
// passwords through the library's transform service (and left empty without it),
// the secure mode of the authentication password, items without a value, and every
// failure leaving the settings as they were. Passwords are compared, never printed.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/job_control.h"
#include "gr64/pdev/job_control_start.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/regtypes.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/job_control_standin.h"

namespace {

class JobControlStartTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before printer_ is used.
        if (HasFatalFailure()) return;
        InstallJobControlStandin();
        // These are the two interfaces the import asks for, in this order. A library offering only
        // 517 has no transform service, which a later test uses.
        JobControlStandin().versions = {517, 642};
        QvexSetIdentity(true, u"ann");
        ctx_ = CreateSettingsContext(printer_, printer_, nullptr, kModeGraphics);
        ASSERT_NE(ctx_, nullptr);
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfoForPlugin(printer_, 2));
        ASSERT_NE(info, nullptr);
        // The name is copied into a string before the record is freed, because Store needs it
        // throughout the test.
        printerName_ = info->pPrinterName;
        GlobalFree(info);
        // A job the spooler's hook gave no user name.
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"report"), nullptr, nullptr};
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(jobId_, 0u);
        // With this user name the import has to fall back on the logged-on user. If that name is
        // empty as well, the import fails, as the "no user name" case shows.
        ASSERT_TRUE(QvexSetJobNames(jobId_, u"UNKNOWN", u"report"));
    }
    void TearDown() override {
        // The document is ended and the context disposed before the base class takes down what
        // they were opened on. The null check covers a SetUp that stopped early.
        EndDocPrinter(printer_);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        GraphicsTest::TearDown();
    }

    void Store(DWORD kind, const std::u16string& text) { SetJobControlText(printerName_, kind, text); }
    // Every kind of the start of a document with a value in the library.
    void StoreAllKinds() {
        // Kinds 3, 8 and 10 are the passwords, which take the way through the transform service;
        // the other kinds are plain texts.
        Store(1, u"4711");
        Store(2, u"ann owner");
        Store(3, u"jp-3");
        Store(4, u"uid-4");
        Store(5, u"annual report");
        Store(8, u"sp-8");
        Store(9, u"ann.smith");
        Store(10, u"ap-10");
        Store(11, u"key-11");
        Store(16, u"B-77");
    }
    void SetText(WORD id, const std::string& text) {
        WriteFieldText(ctx_, FindFieldDescriptor(ctx_, id), text.c_str());
    }
    std::string Text(WORD id) {
        const BYTE* value = GetFieldAddress(ctx_, FindFieldDescriptor(ctx_, id));
        return value != nullptr ? std::string(reinterpret_cast<const char*>(value),
                                              strnlen(reinterpret_cast<const char*>(value),
                                                      GetPackedSize(FindFieldDescriptor(ctx_, id)->packed)))
                                : "<none>";
    }
    // Whether a password setting holds `expected`; the value itself is never shown.
    bool Holds(WORD id, const std::string& expected) { return Text(id) == expected; }
    // Runs the import with the full start-of-document mask. The result is 1 on success and 0 on
    // failure.
    int Import() { return ImportJobControlAtStartDoc(ctx_, printer_, jobId_, kJobControlStartDocMask); }
    // GetModuleHandleW takes no reference, so asking does not keep the library loaded, and false
    // after an import means that the import freed it.
    static bool LibraryLoaded() { return GetModuleHandleW(kJobControlLibraryName) != nullptr; }

    SettingsContext* ctx_ = nullptr;
    std::u16string printerName_;
    DWORD jobId_ = 0;
};

TEST_F(JobControlStartTest, UnknownJobUserWithALoggedOnUserReadsEveryKind) {
    StoreAllKinds();
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(Text(kId_qdmUserCode), "4711");
    EXPECT_EQ(Text(kId_qdmOwnerName), "ann owner");
    EXPECT_EQ(Text(kId_qdmUserID), "uid-4");
    EXPECT_EQ(Text(kId_qdmDocumentName), "annual report");
    EXPECT_EQ(Text(kId_wdmAuthenticationUserName), "ann.smith");
    EXPECT_EQ(Text(kId_wdmAuthenticationNetworkKey), "key-11");
    EXPECT_EQ(Text(kId_wdmBillingCode), "B-77");
    // The passwords went through the transform and back, into the long settings.
    EXPECT_TRUE(Holds(kId_wdmJOBPassword, "jp-3")) << "job password";
    EXPECT_TRUE(Holds(kId_wdmStoredPassword, "sp-8")) << "stored password";
    EXPECT_TRUE(Holds(kId_wdmAuthenticationPassword, "ap-10")) << "authentication password";
    EXPECT_TRUE(Holds(kId_qdmJOBPassword, "")) << "the short job password stays empty";
    // Each of the three passwords opens the transform twice, first in mode 4 and then in mode 1.
    // That makes six opens, which the six closes below have to match.
    EXPECT_EQ(JobControlStandin().transformModes, (std::vector<DWORD>{4, 1, 4, 1, 4, 1}));

    // Everything bound was released: connection, both interfaces, the library.
    EXPECT_EQ(JobControlStandin().versionsAsked, (std::vector<WORD>{517, 642}));
    // All ten kinds are read over a single connection.
    EXPECT_EQ(JobControlStandin().opens, 1);
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
    EXPECT_EQ(JobControlStandin().disposes, 1);
    EXPECT_EQ(JobControlStandin().transformDisposes, 1);
    EXPECT_EQ(JobControlStandin().transformCloses, 6);
    EXPECT_FALSE(LibraryLoaded());
}

TEST_F(JobControlStartTest, WithoutTheTransformServiceThePasswordsStayEmpty) {
    JobControlStandin().versions = {517};
    StoreAllKinds();
    // The old texts show that the passwords are actively emptied: had the import merely skipped
    // them, "old" would still be there.
    for (WORD id : {kId_wdmJOBPassword, kId_wdmStoredPassword, kId_wdmAuthenticationPassword}) SetText(id, "old");
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(Text(kId_qdmUserCode), "4711");
    EXPECT_EQ(Text(kId_qdmOwnerName), "ann owner");
    EXPECT_EQ(Text(kId_wdmBillingCode), "B-77");
    EXPECT_TRUE(Holds(kId_wdmJOBPassword, "")) << "job password";
    EXPECT_TRUE(Holds(kId_wdmStoredPassword, "")) << "stored password";
    EXPECT_TRUE(Holds(kId_wdmAuthenticationPassword, "")) << "authentication password";
    // Without the second interface no transform is opened, and so there is none to dispose of,
    // while the import as a whole still succeeds.
    EXPECT_TRUE(JobControlStandin().transformModes.empty());
    EXPECT_EQ(JobControlStandin().transformDisposes, 0);
}

TEST_F(JobControlStartTest, SecureModeMixesTheUserNameAndNetworkKeyIntoTheAuthenticationPassword) {
    // Only the lowest bit of the stored value decides: 1 and 3 are secure, 0 and 2 are not. Secure
    // mode opens in mode 2 instead of 4 and adds the user name and the network key as properties,
    // in that order. The second open is in mode 1 either way.
    const struct {
        DWORD secureMode;
        std::vector<DWORD> modes;
        std::vector<std::string> properties;
    } cases[] = {
        {1, {2, 1}, {"ann.smith", "key-11"}},
        {3, {2, 1}, {"ann.smith", "key-11"}},
        {2, {4, 1}, {}},
        {0, {4, 1}, {}},
    };
    Store(9, u"ann.smith");
    Store(10, u"ap-10");
    Store(11, u"key-11");
    for (const auto& c : cases) {
        ASSERT_EQ(SetPrinterDataW(printer_, u"AuthenticationSecureMode", REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&c.secureMode), sizeof(DWORD)),
                  ERROR_SUCCESS);
        EXPECT_EQ(IsAuthenticationSecureMode(printer_), (c.secureMode & 1) != 0 ? TRUE : FALSE);
        JobControlStandin().transformModes.clear();
        JobControlStandin().transformProperties.clear();
        // Without this the password left by the previous case would satisfy the last check.
        SetText(kId_wdmAuthenticationPassword, "");
        // This mask bit selects the authentication password alone. The user name and the key are
        // still read, but only to be mixed in.
        EXPECT_EQ(ImportJobControlAtStartDoc(ctx_, printer_, jobId_, 0x1000), 1);
        EXPECT_EQ(JobControlStandin().transformModes, c.modes) << "secure mode " << c.secureMode;
        EXPECT_EQ(JobControlStandin().transformProperties, c.properties) << "secure mode " << c.secureMode;
        EXPECT_TRUE(Holds(kId_wdmAuthenticationPassword, "ap-10")) << "secure mode " << c.secureMode;
    }
}

TEST_F(JobControlStartTest, TheTransformIsOpenBeforeThePasswordIsRead) {
    // The job password (mask bit 0x4): its item is read, then the transform opens in
    // mode 4 before the password is read again; an empty one is not transformed.
    const std::vector<std::string> readAgain = {"size 3", "read 3", "open 4", "state 3", "size 3", "read 3"};
    // A password with a value adds two rounds to the common start: transform and close in the
    // opened mode, then open in mode 1, transform and close again.
    std::vector<std::string> transformed = readAgain;
    for (const char* call : {"length", "transform", "close", "open 1", "length", "transform", "close"})
        transformed.push_back(call);
    // An empty password leaves nothing to transform, but the transform opened before the second
    // read must still be closed.
    std::vector<std::string> empty = readAgain;
    empty.push_back("close");
    const struct {
        std::u16string stored;
        std::vector<std::string> calls;
    } cases[] = {{u"", empty}, {u"jp-3", transformed}};
    for (const auto& c : cases) {
        Store(3, c.stored);
        // With the empty text this must end up empty: a stored empty value clears the setting,
        // whereas an item without any value leaves it alone.
        SetText(kId_wdmJOBPassword, "old");
        JobControlStandin().calls.clear();
        EXPECT_EQ(ImportJobControlAtStartDoc(ctx_, printer_, jobId_, 0x4), 1);
        // The failure message shows the length of the password, not its text.
        EXPECT_EQ(JobControlStandin().calls, c.calls) << c.stored.size();
        EXPECT_TRUE(Holds(kId_wdmJOBPassword, c.stored.empty() ? "" : "jp-3")) << c.stored.size();
    }
    // The authentication password in secure mode: open in mode 2, the mixed-in texts, then the password.
    const DWORD secure = 1;
    ASSERT_EQ(SetPrinterDataW(printer_, u"AuthenticationSecureMode", REG_DWORD, reinterpret_cast<const BYTE*>(&secure),
                              sizeof secure),
              ERROR_SUCCESS);
    Store(9, u"ann.smith");
    Store(10, u"ap-10");
    Store(11, u"key-11");
    JobControlStandin().calls.clear();
    EXPECT_EQ(ImportJobControlAtStartDoc(ctx_, printer_, jobId_, 0x1000), 1);
    // Both texts have to be mixed in before the password is read again and transformed, so items 9
    // and 11 come between "open 2" and the second read of item 10.
    EXPECT_EQ(JobControlStandin().calls,
              (std::vector<std::string>{"size 10", "read 10", "open 2", "state 9", "size 9", "read 9", "mix", "state 11",
                                        "size 11", "read 11", "mix", "state 10", "size 10", "read 10", "length",
                                        "transform", "close", "open 1", "length", "transform", "close"}));
    EXPECT_TRUE(Holds(kId_wdmAuthenticationPassword, "ap-10"));
}

TEST_F(JobControlStartTest, AnItemWithoutAValueLeavesItsSetting) {
    Store(1, u"4711");
    // Nothing is stored for the owner or the billing code, so both texts must still be there
    // afterwards, and the gaps do not make the import fail.
    SetText(kId_qdmOwnerName, "kept owner");
    SetText(kId_wdmBillingCode, "B-1");
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(Text(kId_qdmUserCode), "4711");
    EXPECT_EQ(Text(kId_qdmOwnerName), "kept owner");
    EXPECT_EQ(Text(kId_wdmBillingCode), "B-1");
}

TEST_F(JobControlStartTest, TextsLongerThanTheirBuffersAreCut) {
    Store(1, u"123456789012");
    Store(2, std::u16string(40, u'o'));
    Store(9, std::u16string(300, u'u'));
    EXPECT_EQ(Import(), 1);
    // The cuts are silent and the import still succeeds: 12 characters become 8 for the user code,
    // 40 become 16 for the owner and 300 become 128 for the user name.
    EXPECT_EQ(Text(kId_qdmUserCode), "12345678");
    EXPECT_EQ(Text(kId_qdmOwnerName), std::string(16, 'o'));
    EXPECT_EQ(Text(kId_wdmAuthenticationUserName), std::string(128, 'u'));
}

TEST_F(JobControlStartTest, EveryFailureLeavesTheSettingsAsTheyWere) {
    // The lambdas capture nothing, so that they convert to plain function pointers; the fixture is
    // passed as an argument instead.
    const struct {
        const char* what;
        void (*arrange)(JobControlStartTest*);
    } cases[] = {
        {"missing library", [](JobControlStartTest*) { QvexUnregisterModule(kJobControlLibraryName); }},
        {"missing export",
         [](JobControlStartTest*) {
             JobControlStandin().withDispose = false;
             RegisterJobControlStandin();
         }},
        {"no interface", [](JobControlStartTest*) { JobControlStandin().versions = {}; }},
        {"no user name", [](JobControlStartTest*) { QvexSetIdentity(true, u""); }},
        {"failed open", [](JobControlStartTest*) { JobControlStandin().openStatus = 5; }},
    };
    for (const auto& c : cases) {
        // Each case breaks something different, so the library, its versions and the logged-on
        // user are set up again before the next one.
        InstallJobControlStandin();
        JobControlStandin().versions = {517, 642};
        QvexSetIdentity(true, u"ann");
        StoreAllKinds();
        // These values differ from the "4711" and "jp-3" in the library, so even a partial import
        // would show.
        SetText(kId_qdmUserCode, "1234");
        SetText(kId_wdmJOBPassword, "kept");
        c.arrange(this);
        EXPECT_EQ(Import(), 0) << c.what;
        // The outer call returns 1 although the import inside it fails. The checks below therefore
        // cover two failed runs, and neither may change a setting.
        EXPECT_EQ(RunJobControlAtStartDoc(ctx_, printer_, jobId_), 1) << c.what;
        EXPECT_EQ(Text(kId_qdmUserCode), "1234") << c.what;
        EXPECT_TRUE(Holds(kId_wdmJOBPassword, "kept")) << c.what;
        // The cases fail at different depths, some of them after the library was loaded, and in
        // each of them it must be unloaded again.
        EXPECT_FALSE(LibraryLoaded()) << c.what;
        EXPECT_TRUE(JobControlStandin().openConnections.empty()) << c.what;
    }
}

TEST_F(JobControlStartTest, TheJobsOwnUserNameIsEnough) {
    ASSERT_TRUE(QvexSetJobNames(jobId_, u"bob", u"report"));
    // With no logged-on name, the name on the job is the only one the import can use.
    QvexSetIdentity(true, u"");
    Store(1, u"4711");
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(Text(kId_qdmUserCode), "4711");
}

TEST_F(JobControlStartTest, CardAuthenticationStepsAreNotPartOfThisBuild) {
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    // The step reports FALSE although the mode was just set to 1, so the import takes its ordinary
    // way and still reads the user name.
    EXPECT_EQ(IsCardAuthenticationStepOn(ctx_, 517), FALSE);
    Store(9, u"ann.smith");
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(Text(kId_wdmAuthenticationUserName), "ann.smith");
    EXPECT_TRUE(JobControlStandin().flagChanges.empty()) << "no connection flag is set";
}

}  // namespace
