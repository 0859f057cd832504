// Job control: settings exported to and imported from the job-control library of
// the driver directory, a connection kept open across requests, clearing, the items
// the library cannot give back, one item read for a printer without a context, and
// binding that fails without leaving anything loaded.

#include <set>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/job_control.h"
#include "platform/modules.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"

namespace {

class JobControl : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        InstallJobControlStandin();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // Runs even when SetUp stopped at its assertion, hence the null check. The close comes before
    // the base teardown so that a connection a test left open is given back while the context
    // still exists.
    void TearDown() override {
        if (ctx_ != nullptr) RunJobControlRequest(ctx_, kJobControlClose, 0);
        PersistenceTest::TearDown();
    }

    void SetText(WORD id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(ctx_, Field(ctx_, id), text.c_str()), nullptr);
    }
    std::u16string Text(WORD id) {
        // GetFieldText is given no buffer size, so the block has to be longer than any text the
        // tests store. The returned string ends at the first zero character.
        std::vector<WCHAR> text(8192, 0);
        GetFieldText(ctx_, Field(ctx_, id), text.data());
        return text.data();
    }
    static std::u16string Stored(DWORD item) { return JobControlText(kPrinterSection, item); }
    // GetModuleHandleW takes no reference on the module, so asking does not itself keep the
    // library loaded.
    static bool LibraryLoaded() { return GetModuleHandleW(kJobControlLibraryName) != nullptr; }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(JobControl, TelephoneLineTravelsAsDecimalText) {
    SetFieldValue(ctx_, kId_qdmTelLine, 12);
    // Mask bit 0x40 stands for item 7, the telephone line.
    EXPECT_EQ(ExportJobControlItems(ctx_, 0x40), 0u);
    EXPECT_EQ(Stored(7), u"12");
    // The size passed is 32 although "12" has two characters, so it does not follow the length of
    // the text.
    EXPECT_EQ(JobControlStandin().sizesWritten, std::vector<DWORD>{32});

    // Set to another value first, so that the 12 found afterwards can only have come from the
    // library.
    SetFieldValue(ctx_, kId_qdmTelLine, 0);
    EXPECT_EQ(ImportJobControlItems(ctx_, 0x40), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTelLine), 12u);
    // Each request released what it bound.
    EXPECT_FALSE(LibraryLoaded());
    // One dispose for the export and one for the import.
    EXPECT_EQ(JobControlStandin().disposes, 2);
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
}

TEST_F(JobControl, TextItemsRoundTripAndImportClearsTheUserCodeFlags) {
    SetText(kId_qdmUserCode, u"4711");
    SetText(kId_qdmOwnerName, u"ann");
    SetText(kId_qdmTelNo, u"0123 456789");
    SetText(kId_wdmAuthenticationUserName, u"ann.smith");
    SetText(kId_wdmBillingCode, u"B-77");
    // Item 4 is left out of the mask below, so its text must not reach the library although the
    // setting holds one.
    SetText(kId_qdmUserID, u"not asked");
    EXPECT_EQ(ExportJobControlItems(ctx_, 0x1 | 0x2 | 0x20 | 0x800 | 0x4000), 0u);
    EXPECT_EQ(Stored(1), u"4711");
    EXPECT_EQ(Stored(2), u"ann");
    EXPECT_EQ(Stored(6), u"0123 456789");
    EXPECT_EQ(Stored(9), u"ann.smith");
    EXPECT_EQ(Stored(16), u"B-77");
    EXPECT_EQ(Stored(4), u"<none>");

    // Emptied so that the texts compared after the import are the library's and not leftovers of
    // the export.
    for (WORD id : {kId_qdmUserCode, kId_qdmOwnerName, kId_qdmTelNo, kId_wdmAuthenticationUserName, kId_wdmBillingCode}) SetText(id, u"");
    // Both flags start at 1, so the zeros checked below show that importing the user code resets
    // them.
    SetFieldValue(ctx_, kId_qdmUserCodeGet, 1);
    SetFieldValue(ctx_, kId_qdmUserCodeDLL, 1);
    EXPECT_EQ(ImportJobControlItems(ctx_, 0x1 | 0x2 | 0x20 | 0x800 | 0x4000), 0u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"4711");
    EXPECT_EQ(Text(kId_qdmOwnerName), u"ann");
    EXPECT_EQ(Text(kId_qdmTelNo), u"0123 456789");
    EXPECT_EQ(Text(kId_wdmAuthenticationUserName), u"ann.smith");
    EXPECT_EQ(Text(kId_wdmBillingCode), u"B-77");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserCodeGet), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserCodeDLL), 0u);
}

TEST_F(JobControl, ItemsWithoutValueOrTooLongForTheSetting) {
    SetText(kId_qdmUserCode, u"keep");
    SetJobControlText(kPrinterSection, 2, u"an owner name far longer than seventeen");
    // Neither a missing value nor one that is too long makes the request fail: the status stays 0
    // in both cases.
    ASSERT_EQ(ImportJobControlItems(ctx_, 0x1 | 0x2), 0u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"keep");  // the library holds no user code
    // Read through a block of the needed size, cut to the 17-character buffer.
    EXPECT_EQ(Text(kId_qdmOwnerName), u"an owner name fa");

    // A value longer than any item may be is refused, not read into a block of its size.
    SetJobControlText(kPrinterSection, 2, std::u16string(40000, u'n'));
    // The refusal is silent too, and the setting keeps the text of the previous import instead of
    // being emptied.
    EXPECT_EQ(ImportJobControlItems(ctx_, 0x2), 0u);
    EXPECT_EQ(Text(kId_qdmOwnerName), u"an owner name fa");
    // Filled with 'x' so that the zero checked at the start shows the call ends the buffer as an
    // empty string even when it answers 0.
    std::vector<WCHAR> buffer(20, u'x');
    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 2, kJobControlTypeText, buffer.data(), 20), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(JobControl, ClearingEmptiesTheSettingAndWritesAnEmptyText) {
    SetText(kId_qdmUserCode, u"4711");
    SetJobControlText(kPrinterSection, 1, u"old");
    // The connection has to be open before the clear, because without one nothing is written to
    // the library and "old" would stay there.
    ASSERT_EQ(RunJobControlRequest(ctx_, kJobControlBindOpen, 0), 0u);
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlClear, 0x1), 0u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"");
    EXPECT_EQ(Stored(1), u"");
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlClose, 0), 0u);
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_EQ(JobControlStandin().closes, 1);
}

TEST_F(JobControl, ReadAllKeepsTheConnectionForFollowingReads) {
    SetJobControlText(kPrinterSection, 1, u"111");
    SetJobControlText(kPrinterSection, 2, u"owner");
    ASSERT_EQ(RunJobControlRequest(ctx_, kJobControlBindOpenReadAll, 0), 0u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"111");
    EXPECT_EQ(Text(kId_qdmOwnerName), u"owner");
    // Unlike import, this request returns with its connection still open.
    EXPECT_EQ(JobControlStandin().openConnections.size(), 1u);

    // Changed behind the open connection: the next read must fetch the new value, not one
    // remembered from the read of all items.
    SetJobControlText(kPrinterSection, 1, u"222");
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlRead, 0x1), 0u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"222");
    // Still one open and one version asked, so the read used the table and the connection that
    // were already bound.
    EXPECT_EQ(JobControlStandin().opens, 1);
    EXPECT_EQ(JobControlStandin().versionsAsked.size(), 1u);

    // Binding and opening again reuse what is there.
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlBindOpen, 0), 0u);
    EXPECT_EQ(JobControlStandin().opens, 1);
    EXPECT_EQ(JobControlStandin().versionsAsked.size(), 1u);
    // This request releases as much as kJobControlClose does: the connection, the interface table
    // and the library.
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlCloseToo, 0), 0u);
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
    EXPECT_EQ(JobControlStandin().disposes, 1);
    EXPECT_FALSE(LibraryLoaded());
}

TEST_F(JobControl, DriverItemsAreWrittenButNeverRead) {
    ASSERT_EQ(RunJobControlRequest(ctx_, kJobControlBindOpen, 0), 0u);
    // The three bits select items 256, 257 and 258, which the driver fills in itself.
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlWrite, 0x100 | 0x200 | 0x400), 0u);
    EXPECT_EQ(Stored(256), u"QVEX");
    EXPECT_EQ(Stored(257), Text(1337));
    // A Windows language identifier is the sublanguage times 1024 plus the primary language.
    // English is sent with sublanguage 0, which gives 9.
    EXPECT_EQ(JobControlNumber(kPrinterSection, 258), 9);  // English, any sublanguage
    SetFieldValue(ctx_, 169, 16);                          // simplified Chinese
    EXPECT_EQ(WriteJobControlItem(ctx_, 258, kJobControlWrite), 0u);
    // Chinese needs its sublanguage to tell simplified from traditional: 2 * 1024 + 4 = 2052, or
    // 0x804.
    EXPECT_EQ(JobControlNumber(kPrinterSection, 258), 2 * 1024 + 4);

    // Read one by one, the driver items get the same answer as 99, a number that is no item at
    // all.
    for (DWORD item : {256u, 257u, 258u, 99u})
        EXPECT_EQ(ReadJobControlItem(ctx_, item), kJobControlBadItem) << item;
    const std::u16string version = Text(1337);
    const LONGLONG language = static_cast<LONGLONG>(GetFieldValue(ctx_, 169));
    // Within a mask the same items are passed over without an error, and the empty itemsRead below
    // shows that the library was not even asked for them.
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlRead, 0x100 | 0x200 | 0x400), 0u);
    EXPECT_EQ(Text(1337), version);
    EXPECT_EQ(static_cast<LONGLONG>(GetFieldValue(ctx_, 169)), language);
    EXPECT_TRUE(JobControlStandin().itemsRead.empty());

    // The library's failing item state ends the read with its answer.
    JobControlStandin().stateFailures[1] = 0x20000005;
    EXPECT_EQ(ReadJobControlItem(ctx_, 1), 0x20000005u);
}

// SetUp binds nothing, so these calls run without a table or a connection. They answer 0, which
// means that a 0 from them does not prove that an item was moved.
TEST_F(JobControl, NothingMovesWithoutAnOpenConnection) {
    SetText(kId_qdmUserCode, u"4711");
    EXPECT_EQ(ReadJobControlItem(ctx_, 1), 0u);
    EXPECT_EQ(WriteJobControlItem(ctx_, 1, kJobControlWrite), 0u);
    EXPECT_EQ(RunJobControlRequest(ctx_, kJobControlWrite, 0xFFFF), 0u);
    EXPECT_TRUE(JobControlStandin().itemsWritten.empty());
    EXPECT_EQ(Text(kId_qdmUserCode), u"4711");
}

// Each case breaks one step of the binding: an export that is missing, or a version that is
// refused. The import must return the error of that step, leave the setting alone, and keep
// neither the library nor the table pointer, since a pointer left behind would lead into an
// unloaded module.
TEST_F(JobControl, BindingFailsCleanly) {
    struct Case {
        const char* what;
        bool getInterface, dispose;
        std::set<WORD> versions;
        DWORD status;
    } cases[] = {
        {"no dispose export", true, false, {517}, ERROR_PROC_NOT_FOUND},
        {"no interface export", false, true, {517}, ERROR_PROC_NOT_FOUND},
        {"version refused", true, true, {516}, 0x20000010},
    };
    for (const Case& c : cases) {
        // Installed anew for each case, then scripted and registered, so a case does not build on
        // the script of the one before.
        InstallJobControlStandin();
        JobControlStandin().withGetInterface = c.getInterface;
        JobControlStandin().withDispose = c.dispose;
        JobControlStandin().versions = c.versions;
        RegisterJobControlStandin();
        SetText(kId_qdmUserCode, u"keep");
        EXPECT_EQ(ImportJobControlItems(ctx_, 0x1), c.status) << c.what;
        EXPECT_EQ(Text(kId_qdmUserCode), u"keep") << c.what;
        EXPECT_FALSE(LibraryLoaded()) << c.what;
        EXPECT_EQ(ctx_->working->jobControl.table, nullptr) << c.what;
        EXPECT_EQ(JobControlStandin().opens, 0) << c.what;
    }
    EXPECT_EQ(JobControlStandin().versionsAsked, std::vector<WORD>{517});

    // With the module unregistered, loading itself fails, so the error is the one for a missing
    // module and no library handle is kept.
    QvexUnregisterModule(kJobControlLibraryName);
    EXPECT_EQ(BindJobControlInterface(ctx_), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(ctx_->working->jobControl.library, nullptr);
}

// The binding succeeds here and the open fails. The library's own status is passed on unchanged,
// no item is written, and the library is still released.
TEST_F(JobControl, OpeningFailureIsTheRequestsStatus) {
    JobControlStandin().openStatus = 0x20000007;
    SetText(kId_qdmUserCode, u"4711");
    EXPECT_EQ(ExportJobControlItems(ctx_, 0x1), 0x20000007u);
    EXPECT_TRUE(JobControlStandin().itemsWritten.empty());
    EXPECT_FALSE(LibraryLoaded());
}

TEST_F(JobControl, ConnectionStateIsReadUnderFlagTwo) {
    ASSERT_EQ(RunJobControlRequest(ctx_, kJobControlBindOpen, 0), 0u);
    // A reference, so the table and connection used below are those the request has just opened.
    const JobControlState& s = ctx_->working->jobControl;
    JobControlStandin().property9 = 0x104;
    EXPECT_EQ(ReadJobControlConnectionState(s.table, s.connection), 0x104u);
    EXPECT_EQ(JobControlStandin().flagsAtPropertyRead, kJobControlFlagCardQuery);
    // The pairs are the flags set and the flags cleared: the flag goes on for the read and off
    // again after it. Check this before the calls below, which may read the state again and add
    // further pairs.
    EXPECT_EQ(JobControlStandin().flagChanges,
              (std::vector<std::pair<DWORD, DWORD>>{{kJobControlFlagCardQuery, 0}, {0, kJobControlFlagCardQuery}}));

    // The card holds the authentication user name and password only where the
    // system flags ask for the check; this product's flags word (8) does not.
    EXPECT_TRUE(IsJobControlItemCardHeld(ctx_, 9, 2));
    EXPECT_TRUE(IsJobControlItemCardHeld(ctx_, 10, 2));
    EXPECT_FALSE(IsJobControlItemCardHeld(ctx_, 11, 2));
    EXPECT_FALSE(IsJobControlItemCardHeld(ctx_, 9, 8));
    // Only bit 0x100 differs from the 0x104 above, so that bit is what makes an item count as held
    // by the card.
    JobControlStandin().property9 = 0x4;
    EXPECT_FALSE(IsJobControlItemCardHeld(ctx_, 9, 2));
    JobControlStandin().propertyStatus = 5;
    // A failed property read gives state 0, which looks the same as a state without any bits.
    EXPECT_EQ(ReadJobControlConnectionState(s.table, s.connection), 0u);
}

TEST_F(JobControl, OneItemForAPrinterStaysInsideTheCallersBuffer) {
    const std::u16string longNumber(100, u'7');
    SetJobControlText(kPrinterSection, 6, longNumber);
    SetJobControlText(kPrinterSection, 1, u"4711");

    std::vector<WCHAR> buffer(200, u'x');
    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 6, kJobControlTypeText, buffer.data(), 200), 1);
    // The item's 130 bytes are 65 characters of two bytes, so 64 digits and the terminator fit
    // although the caller offers room for 200.
    EXPECT_EQ(std::u16string(buffer.data()), longNumber.substr(0, 64));
    EXPECT_EQ(buffer[65], u'x');  // nothing written past the item's 130 bytes

    // A caller's buffer smaller than the item's size is the limit.
    std::vector<WCHAR> small(12, u'x');
    // The size counts characters and includes the terminator: 10 gives 9 digits with the zero at
    // index 9, and index 10 keeps its 'x' although the vector is longer.
    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 6, kJobControlTypeText, small.data(), 10), 1);
    EXPECT_EQ(std::u16string(small.data()), longNumber.substr(0, 9));
    EXPECT_EQ(small[10], u'x');

    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 1, kJobControlTypeText, buffer.data(), 200), 1);
    EXPECT_EQ(std::u16string(buffer.data()), u"4711");
    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 2, kJobControlTypeText, buffer.data(), 200), 0);  // no value
    // The buffer still held "4711" from the call before, so a missing value must empty it.
    EXPECT_EQ(buffer[0], 0);

    // Everything bound within the call is released.
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
    // Four calls so far, including the one that found no value.
    EXPECT_EQ(JobControlStandin().disposes, 4);

    QvexUnregisterModule(kJobControlLibraryName);
    EXPECT_EQ(GetJobControlItemForPrinter(printer_, 1, kJobControlTypeText, buffer.data(), 200), 0);
}

}  // namespace

namespace {

// Clearing a kind empties exactly the settings that hold it, without the library.
TEST_F(JobControl, ClearingAKindEmptiesItsSettingsOnly) {
    // All of these are filled, including the telephone number, which no case in the table empties;
    // it would show a clear that reaches too far.
    const WORD texts[] = {kId_qdmUserCode,     kId_qdmOwnerName,      kId_qdmJOBPassword,
                          kId_wdmJOBPassword,  kId_qdmUserID,         kId_qdmDocumentName,
                          kId_qdmStoredPassword, kId_wdmStoredPassword, kId_wdmAuthenticationUserName,
                          kId_wdmAuthenticationPassword, kId_wdmAuthenticationNetworkKey, kId_wdmBillingCode,
                          kId_qdmTelNo};
    for (WORD id : texts) SetText(id, u"x1");
    SetFieldValue(ctx_, kId_qdmTelLine, 5);

    // Kinds 3 and 8 have two settings each, one qdm and one wdm, and both must be emptied
    // together.
    struct {
        DWORD kind;
        std::vector<WORD> emptied;
    } cases[] = {
        {1, {kId_qdmUserCode}},
        {2, {kId_qdmOwnerName}},
        {3, {kId_qdmJOBPassword, kId_wdmJOBPassword}},
        {4, {kId_qdmUserID}},
        {5, {kId_qdmDocumentName}},
        {8, {kId_qdmStoredPassword, kId_wdmStoredPassword}},
        {9, {kId_wdmAuthenticationUserName}},
        {10, {kId_wdmAuthenticationPassword}},
        {11, {kId_wdmAuthenticationNetworkKey}},
        {16, {kId_wdmBillingCode}},
    };
    // Grows from case to case, because the settings are not filled again: after kind 3 the user
    // code, the owner name and both job passwords are expected to be empty.
    std::set<WORD> emptied;
    DWORD mask = 0;
    for (const auto& c : cases) {
        for (const JobControlItemRow& row : kJobControlItemTable)
            if (row.item == c.kind) mask |= row.maskBit;
        EXPECT_EQ(ClearJobControlKindItem(ctx_, c.kind), 0u) << "kind " << c.kind;
        emptied.insert(c.emptied.begin(), c.emptied.end());
        // Checks the settings in both directions, so one emptied too early fails as well as one
        // left full.
        for (WORD id : texts)
            EXPECT_EQ(Text(id).empty(), emptied.count(id) == 1) << "kind " << c.kind << ", setting " << id;
    }
    // 30879 is 0x789F. The bits missing below 0x4000 are 0x20 and 0x40 for the telephone items and
    // 0x100 to 0x400 for the driver items, so a new kind in that mask needs a case here.
    EXPECT_EQ(mask, 30879u) << "the cases are the kinds of the start-of-document mask";
    EXPECT_EQ(Text(kId_qdmTelNo), u"x1");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTelLine), 5u);
    EXPECT_TRUE(JobControlStandin().versionsAsked.empty()) << "clearing does not bind the library";

    // Kinds 256-258 change nothing; kind 7 empties the line number to 0, not its default.
    for (DWORD kind : {256u, 257u, 258u}) EXPECT_EQ(ClearJobControlKindItem(ctx_, kind), 0u);
    EXPECT_EQ(ClearJobControlKindItem(ctx_, 7), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTelLine), 0u);
    EXPECT_EQ(ClearJobControlKindItem(ctx_, 6), 0u);
    EXPECT_EQ(Text(kId_qdmTelNo), u"");
    // Numbers just outside the known ranges: 0 before the first, 12 after 11, 17 after 16 and 259
    // after 258.
    for (DWORD kind : {0u, 12u, 17u, 259u}) EXPECT_EQ(ClearJobControlKindItem(ctx_, kind), DWORD(kJobControlBadItem));
}

}  // namespace
