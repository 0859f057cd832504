// Upgrade, printer events and the print-time query's refusals, told by the
// installation services they call: which run, in which order, under which
// identity, inside the install flag and the settings mutex or not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/winddiui.h"
#include "tests/support/context_fixture.h"
#include "tests/support/setup_service_doubles.h"
#include "ui64/entry/document_events.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/entry/printer_events.h"

namespace {

using Names = std::vector<std::string>;

// Runs the entry bodies for driver upgrade, printer events and the print-time query against
// recorded installation services, and compares the calls made with an expected list. A test picks
// the caller with QvexSetIdentity, scripts service answers through SetupServiceDoubles, runs a
// body, then reads name, identity, install flag and mutex depth from the recorded calls. Cases
// that need a clean record build new doubles in a scope or loop of their own. The printer's data,
// the batch INI and the user INI are shared by the cases of a test, so a later case sees what an
// earlier one stored or removed, and the order of cases matters.
class PrinterEvents : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the setup would go on with a printer_ that may not have been opened.
        if (HasFatalFailure()) return;
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        // pPrinterName points into the allocated block, so the name has to be copied before
        // GlobalFree releases it.
        name_ = info->pPrinterName;
        GlobalFree(info);
        WCHAR system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        // The pop-up transfer reads this file, in a section named after the printer. The tests
        // plant values there before raising an event.
        batchIni_ = std::u16string(system) + u"\\QVEX.ini";
        // The spooler calls on behalf of a user without administrator rights.
        QvexSetIdentity(false, u"clerk");
    }
    // Flags and the last parameter are zero throughout. data() is used because the body takes the
    // name as a writable string.
    BOOL Event(INT event) { return PrinterEventBody(name_.data(), event, 0, 0); }
    // The calls of the services, without the job-control drops unless asked.
    Names Steps(const SetupServiceDoubles& doubles) {
        Names names;
        // rfind with position 0 matches at the start of the name only, so it drops
        // "DeleteJobControlValue(2)" whatever the number in brackets. A test about those drops has
        // to read Calls() or Names() of the doubles instead.
        for (const auto& call : doubles.Calls())
            if (call.name.rfind("DeleteJobControlValue", 0) != 0) names.push_back(call.name);
        return names;
    }
    // Hands back the error code and not the value, so a caller can tell a missing value from a
    // stored 0. The buffer size of 4 is that of the DWORD behind the pointer.
    DWORD PopupData(DWORD* value) {
        DWORD needed = 0, type = 0;
        return GetPrinterDataW(printer_, u"UserCustomizePopup", &type, reinterpret_cast<BYTE*>(value), 4, &needed);
    }
    // Asks for the identity in force at the moment of the call, which shows whether a body that
    // switched to the spooler's identity has switched back.
    std::u16string UserName() {
        WCHAR name[64] = {};
        DWORD size = 64;
        GetUserNameW(name, &size);
        return name;
    }

    std::u16string name_;
    std::u16string batchIni_;
};

TEST_F(PrinterEvents, UpgradeStoresTheDriverFileNamesOfAPrinterItCanAdminister) {
    std::u16string unknown = u"No such printer";
    DRIVER_UPGRADE_INFO_1W good{name_.data(), nullptr}, missing{unknown.data(), nullptr};
    // Each row breaks one condition and keeps the others good: level 1, information present, a
    // printer that can be opened, and the right to administer it.
    struct {
        const char* what;
        DWORD level;
        DRIVER_UPGRADE_INFO_1W* info;
        bool administrator;
    } refused[] = {{"level 2", 2, &good, true},
                   {"no information", 1, nullptr, true},
                   {"unknown printer", 1, &missing, true},
                   {"no right to administer", 1, &good, false}};
    for (const auto& c : refused) {
        SetupServiceDoubles doubles;
        QvexSetIdentity(c.administrator, u"clerk");
        // Clears what the previous case left, so the error code checked below must come from this
        // call.
        SetLastError(0);
        EXPECT_FALSE(UpgradePrinterBody(c.level, reinterpret_cast<LPBYTE>(c.info))) << c.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.what;
        // The refusal has to come before the first service, CheckFirstUseOfPrinter, is asked.
        EXPECT_TRUE(doubles.Calls().empty()) << c.what;
    }
    QvexSetIdentity(true, u"admin");
    {
        SetupServiceDoubles doubles;
        doubles.Answer("WriteDriverFileNames", 1);
        EXPECT_TRUE(UpgradePrinterBody(1, reinterpret_cast<LPBYTE>(&good)));
        EXPECT_EQ(Steps(doubles), (Names{"CheckFirstUseOfPrinter", "WriteDriverFileNames"}));
    }
    {
        SetupServiceDoubles doubles;
        // Both outcomes are FALSE, and the last error alone tells them apart: bad arguments set
        // ERROR_INVALID_PARAMETER, while a first-use check answering 0 leaves the zero set here
        // and skips the file names.
        doubles.Answer("CheckFirstUseOfPrinter", 0);
        SetLastError(0);
        EXPECT_FALSE(UpgradePrinterBody(1, reinterpret_cast<LPBYTE>(&good)));
        EXPECT_EQ(GetLastError(), 0u) << "a printer not yet usable is no bad parameter";
        EXPECT_EQ(Steps(doubles), (Names{"CheckFirstUseOfPrinter"}));
    }
}

TEST_F(PrinterEvents, NewConnectionSetsUpAsTheSpoolerInsideTheFlagAndTheMutex) {
    // The stored "3" is what brings WriteIniKeepFileTime into the steps below. Without a pop-up
    // value in the INI the transfer has nothing to move and that step is missing, as in the chain
    // test.
    ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"UserCustomizePopup", u"3", batchIni_.c_str()));
    SetupServiceDoubles doubles;
    doubles.Answer("SetUpPrinter(connection)", 1);
    // The data upgrade runs setup steps of its own, which are not this event's.
    doubles.Answer("UpgradePrinterData", 1);
    EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
    // Fatal on purpose: the pointers from Find are dereferenced below without a null check, and
    // this list proves that the three calls looked up were made.
    ASSERT_EQ(Steps(doubles), (Names{"WriteIniKeepFileTime", "SetUpPrinter(connection)", "WriteInstallStamp",
                                     "CopySharedListsToUserFolder", "UpgradePrinterData", "ApplyBatchInstQstLists"}));
    // The transfer and the setup share one stretch with the flag set and the mutex held once. The
    // install stamp, checked next, is written after both have been let go.
    for (const char* inside : {"WriteIniKeepFileTime", "SetUpPrinter(connection)"}) {
        const SetupServiceCall* call = doubles.Find(inside);
        EXPECT_EQ(call->installFlag, 1) << inside;
        EXPECT_EQ(call->mutexDepth, 1) << inside;
    }
    const SetupServiceCall* stamp = doubles.Find("WriteInstallStamp");
    EXPECT_EQ(stamp->installFlag, 0);
    EXPECT_EQ(stamp->mutexDepth, 0);
    // Goes through Calls() and not Steps(), so the job-control drops left out of the list above
    // must run as SYSTEM too.
    for (const auto& call : doubles.Calls()) EXPECT_EQ(call.identity, u"SYSTEM") << call.name;
    // Back to the caller afterwards.
    EXPECT_EQ(UserName(), u"clerk");
    EXPECT_FALSE(QvexIdentityIsAdministrator());
    // This is a global that outlives the event, so it has to be back at 0 once the body returns.
    EXPECT_EQ(DevmodeConversionActive, 0);
    DWORD popups = 0;
    ASSERT_EQ(PopupData(&popups), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(popups, 3u);
    WCHAR left[16] = {};
    // The default "*" comes back only when the key is gone, which shows that the value was moved
    // to the printer and not copied.
    GetPrivateProfileStringW(name_.c_str(), u"UserCustomizePopup", u"*", left, 16, batchIni_.c_str());
    EXPECT_EQ(std::u16string(left), u"*");
}

TEST_F(PrinterEvents, NewConnectionsChainStopsAtTheFirstFailingStep) {
    const Names chain = {"WriteInstallStamp", "CopySharedListsToUserFolder", "UpgradePrinterData",
                         "ApplyBatchInstQstLists"};
    // stepsRun counts the chain entries that are called, the failing one included. With
    // CopySharedListsToUserFolder failing it is 2, so the expected calls are the setup, the stamp
    // and the copy. A failed setup still gets its stamp, hence 1 and not 0. ApplyBatchInstQstLists
    // signals failure with 1, the other way round from the rest.
    struct {
        const char* failing;
        int answer;
        size_t stepsRun;  // of the chain, the install stamp first
        BOOL result;
    } cases[] = {{nullptr, 0, 4, TRUE},
                 {"SetUpPrinter(connection)", 0, 1, FALSE},
                 {"WriteInstallStamp", 0, 1, FALSE},
                 {"CopySharedListsToUserFolder", 0, 2, FALSE},
                 {"UpgradePrinterData", 0, 3, FALSE},
                 {"ApplyBatchInstQstLists", 1, 4, FALSE}};
    for (const auto& c : cases) {
        SetupServiceDoubles doubles;
        doubles.Answer("SetUpPrinter(connection)", 1);
        doubles.Answer("UpgradePrinterData", 1);
        // Comes after the two good answers because the later script for a name has to win: the row
        // for a failed setup replaces the 1 given above with 0.
        if (c.failing != nullptr) doubles.Answer(c.failing, c.answer);
        const std::string what = c.failing != nullptr ? c.failing : "none failing";
        EXPECT_EQ(Event(PRINTER_EVENT_ADD_CONNECTION), c.result) << what;
        // The setup opens each list. No transfer step stands before it, since this test stores no
        // pop-up value in the INI.
        Names expected = {"SetUpPrinter(connection)"};
        expected.insert(expected.end(), chain.begin(), chain.begin() + static_cast<long>(c.stepsRun));
        EXPECT_EQ(Steps(doubles), expected) << what;
    }
}

TEST_F(PrinterEvents, InitializeTakesTheMutexAroundTheSetupAlone) {
    // The printer is being set up by an administrator, who may administer it.
    QvexSetIdentity(true, u"installer");
    ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"UserCustomizePopup", u"2", batchIni_.c_str()));
    {
        SetupServiceDoubles doubles;
        doubles.Answer("SetUpPrinter(initialise)", 1);
        EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
        ASSERT_EQ(Steps(doubles), (Names{"IsBatchInstallDoneSet", "WriteIniKeepFileTime", "HasBatchSettingsForPrinter",
                                         "SetUpPrinter(initialise)", "WriteInstallStamp"}));
        // Unlike a new connection, this event moves the pop-up value before it takes the mutex.
        // The flag and the mutex cover the setup and are released again before the stamp.
        EXPECT_EQ(doubles.Find("WriteIniKeepFileTime")->mutexDepth, 0);
        EXPECT_EQ(doubles.Find("SetUpPrinter(initialise)")->mutexDepth, 1);
        EXPECT_EQ(doubles.Find("SetUpPrinter(initialise)")->installFlag, 1);
        EXPECT_EQ(doubles.Find("SetUpPrinter(initialise)")->identity, u"SYSTEM");
        EXPECT_EQ(doubles.Find("WriteInstallStamp")->mutexDepth, 0);
        EXPECT_EQ(doubles.Find("WriteInstallStamp")->installFlag, 0);
        EXPECT_EQ(UserName(), u"installer");
        DWORD popups = 0;
        ASSERT_EQ(PopupData(&popups), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(popups, 2u);
    }
    // The block above has already moved the pop-up value out of the INI, so neither list contains
    // WriteIniKeepFileTime. A failed setup ends the event without a stamp, where a new connection
    // would still write one. Batch settings for the printer end it before the setup, and that
    // counts as success.
    struct {
        const char* what;
        const char* scripted;
        int answer;
        Names steps;
        BOOL result;
    } cases[] = {
        {"failed setup", "SetUpPrinter(initialise)", 0,
         {"IsBatchInstallDoneSet", "HasBatchSettingsForPrinter", "SetUpPrinter(initialise)"}, FALSE},
        {"batch settings for the printer", "HasBatchSettingsForPrinter", 1,
         {"IsBatchInstallDoneSet", "HasBatchSettingsForPrinter"}, TRUE},
    };
    for (const auto& c : cases) {
        SetupServiceDoubles doubles;
        doubles.Answer(c.scripted, c.answer);
        EXPECT_EQ(Event(PRINTER_EVENT_INITIALIZE), c.result) << c.what;
        EXPECT_EQ(Steps(doubles), c.steps) << c.what;
        EXPECT_EQ(DevmodeConversionActive, 0) << c.what;
        EXPECT_EQ(UserName(), u"installer") << c.what;
    }
    // A printer the batch install set up already is left as it is.
    const DWORD done = 1;
    // Has to stay the last part of the test: the value remains in the printer's data, and each
    // later initialise event would stop at the first check.
    ASSERT_EQ(SetPrinterDataW(printer_, u"BatchInstallDone", REG_DWORD, reinterpret_cast<const BYTE*>(&done), 4),
              DWORD(ERROR_SUCCESS));
    // Nothing is scripted here, so the stored value alone makes the event stop, with TRUE, after
    // IsBatchInstallDoneSet.
    SetupServiceDoubles doubles;
    EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
    EXPECT_EQ(Steps(doubles), (Names{"IsBatchInstallDoneSet"}));
}

TEST_F(PrinterEvents, DeletionsDropTheStoredJobControlValues) {
    {
        SetupServiceDoubles doubles;
        EXPECT_TRUE(Event(PRINTER_EVENT_DELETE_CONNECTION));
        Names drops;
        for (const auto& call : doubles.Calls()) {
            EXPECT_EQ(call.identity, u"SYSTEM") << call.name;
            // WriteBatchInstallDone is kept out of the ordered list and looked up separately
            // below, so the test fixes the order of the drops but not the place of that call among
            // them.
            if (call.name != "WriteBatchInstallDone") drops.push_back(call.name);
        }
        EXPECT_EQ(drops, (Names{"DeleteJobControlValue(2)", "DeleteJobControlValue(3)", "DeleteJobControlValue(4)",
                                "DeleteJobControlValue(5)", "DeleteJobControlValue(8)", "DeleteJobControlValue(9)",
                                "DeleteJobControlValue(10)"}));
        EXPECT_NE(doubles.Find("WriteBatchInstallDone"), nullptr);
    }
    {
        // Deleting the printer runs as the caller, who may only use it.
        SetupServiceDoubles doubles;
        EXPECT_TRUE(Event(PRINTER_EVENT_DELETE));
        // Compares the complete record, so besides dropping a different set of values this event
        // must not call WriteBatchInstallDone, which deleting a connection does.
        EXPECT_EQ(doubles.Names(), (Names{"DeleteJobControlValue(256)", "DeleteJobControlValue(257)",
                                          "DeleteJobControlValue(258)"}));
        for (const auto& call : doubles.Calls()) EXPECT_EQ(call.identity, u"clerk") << call.name;
    }
    // Printers that cannot be opened, and events not handled, answer TRUE.
    std::u16string unknown = u"No such printer";
    // One set of doubles covers the six calls below, and the final check shows that none of them
    // reached a service.
    SetupServiceDoubles doubles;
    for (INT event : {PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_DELETE})
        EXPECT_TRUE(PrinterEventBody(unknown.data(), event, 0, 0)) << event;
    // Adding and initialising do need the printer, so with a name that cannot be opened they
    // report failure where the deletions report success.
    EXPECT_FALSE(PrinterEventBody(unknown.data(), PRINTER_EVENT_ADD_CONNECTION, 0, 0));
    EXPECT_FALSE(PrinterEventBody(unknown.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_TRUE(Event(0));
    EXPECT_TRUE(Event(99));
    EXPECT_TRUE(doubles.Calls().empty());
}

TEST_F(PrinterEvents, PopupValuesMoveFromTheIniKeepingItsTime) {
    // moved is 1 whenever the key exists, even when its text is no usable number. "3a" gives 0 and
    // not 3, so trailing characters spoil the whole number; "-1" and the empty text give 0 as
    // well. "4294967299" is 2^32 + 3 and wraps to 3 in a DWORD. A null text means no key, so
    // nothing is moved.
    struct {
        const char16_t* text;
        int moved;
        DWORD value;
    } cases[] = {{u"3", 1, 3}, {u"3a", 1, 0}, {u"", 1, 0}, {u"4294967299", 1, 3}, {u"-1", 1, 0}, {nullptr, 0, 0}};
    // A fixed time, low half first, that differs from the time of the run, so a rewrite of the
    // file that did not restore the time would show.
    FILETIME old{0x12345678, 0x01D00000};
    for (const auto& c : cases) {
        const std::string what = c.text != nullptr ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                                   : "absent";
        // Removes the result of the previous case, so a transfer that wrote nothing cannot pass on
        // an old value.
        DeletePrinterDataW(printer_, u"UserCustomizePopup");
        // Keeps the section and the file in existence even when the pop-up key is absent. The next
        // write deletes the key when its text is null, and OPEN_EXISTING below needs a file to
        // open.
        ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"Other", u"kept", batchIni_.c_str()));
        WritePrivateProfileStringW(name_.c_str(), u"UserCustomizePopup", c.text, batchIni_.c_str());
        // The time is set after both INI writes, which would otherwise replace it. The file is
        // opened without sharing, so the handle must be closed before the transfer works on it.
        HANDLE file = CreateFileW(batchIni_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFileTime(file, nullptr, nullptr, &old);
        CloseHandle(file);

        EXPECT_EQ(TransferUserCustomizePopup(printer_, name_.c_str(), batchIni_.c_str()), c.moved) << what;
        DWORD value = 77;
        // The printer's value must exist exactly when the transfer reports a move, so the absent
        // key must not leave a stored 0 behind.
        EXPECT_EQ(PopupData(&value) == ERROR_SUCCESS, c.moved == 1) << what;
        if (c.moved) {
            EXPECT_EQ(value, c.value) << what;
        }
        WCHAR left[16] = {};
        GetPrivateProfileStringW(name_.c_str(), u"UserCustomizePopup", u"*", left, 16, batchIni_.c_str());
        EXPECT_EQ(std::u16string(left), u"*") << what;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // The transfer has deleted a key from the file by now, yet both halves of the write time
        // must be those set above.
        ASSERT_TRUE(GetFileAttributesExW(batchIni_.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime) << what;
        EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime) << what;
    }
}

TEST_F(PrinterEvents, ThePopupTransfersContextMovesStoredSettingsBeforeAnySetup) {
    // The pop-up transfer's context is the event's first full one: building it loads
    // the stored settings with their one-time moves, here the action word stored
    // under its own key from the older per-action keys, even when no setup follows.
    // Reading the two names it is used for from the printer instead would leave the
    // word unmoved.
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const std::u16string ini = GetUserIniPath(ctx);
    WCHAR stored[16] = {};
    GetPrivateProfileStringW(name_.c_str(), u"qdmAction", u"<none>", stored, 16, ini.c_str());
    DisposeSettingsContext(ctx, kReleaseDestroy);
    const std::u16string before = stored;
    // Shows that building a context stores the word under this key at all; otherwise finding it
    // after the event would prove nothing.
    ASSERT_NE(before, u"<none>");
    // Puts the INI back to its state before the move: a null text deletes the word's own key, and
    // the next line stores an older per-action key for the event to pick up.
    ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"qdmAction", nullptr, ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(name_.c_str(), u"ACT_SECUREPRINT", u"1", ini.c_str()));
    QvexSetIdentity(true, u"installer");
    SetupServiceDoubles doubles;
    // Ends the event before SetUpPrinter, so a moved word can only come from the context built for
    // the transfer.
    doubles.Answer("HasBatchSettingsForPrinter", 1);
    EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
    EXPECT_EQ(Steps(doubles), (Names{"IsBatchInstallDoneSet", "HasBatchSettingsForPrinter"}));
    WCHAR moved[16] = {};
    GetPrivateProfileStringW(name_.c_str(), u"qdmAction", u"<none>", moved, 16, ini.c_str());
    // The secure-print bit joins the word the printer had.
    EXPECT_EQ(std::u16string(moved), std::u16string(u"9")) << "before: " << std::string(before.begin(), before.end());
}

TEST_F(PrinterEvents, PrintTimeQueryRefusesOnlyARecordItCannotTakeIn) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    // Copies the record, because ctx owns the settings and is disposed of on the next line while
    // the query still needs the bytes.
    std::vector<BYTE> record(ctx->settings, ctx->settings + kSettingsRecordSize);
    DisposeSettingsContext(ctx, kReleaseDestroy);
    // The null pointer and the zeros after it say that the caller offers no buffer for an error
    // text.
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer_, reinterpret_cast<DEVMODEW*>(record.data()),
                            nullptr, 0, 0};
    // A failed merge is the single case answered FALSE. When the first-use check answers 0 the
    // merge is skipped and the query still returns TRUE, where the upgrade test above expects
    // FALSE for the same answer.
    struct {
        const char* what;
        const char* scripted;
        int answer;
        BOOL result;
        Names steps;
    } cases[] = {
        {"taken in", nullptr, 0, TRUE, {"CheckFirstUseOfPrinter", "AdoptIncomingDevmode"}},
        {"merge failed", "AdoptIncomingDevmode", 0, FALSE, {"CheckFirstUseOfPrinter", "AdoptIncomingDevmode"}},
        {"printer not yet usable", "CheckFirstUseOfPrinter", 0, TRUE, {"CheckFirstUseOfPrinter"}},
    };
    for (const auto& c : cases) {
        SetupServiceDoubles doubles;
        if (c.scripted != nullptr) doubles.Answer(c.scripted, c.answer);
        EXPECT_EQ(QueryPrintBody(&info), c.result) << c.what;
        EXPECT_EQ(doubles.Names(), c.steps) << c.what;
    }
}

}  // namespace
