// Message texts: strings of the installed resource library of the settings
// language, completed with tray names, sizes in the user's unit with the language's
// decimal mark, unit names, size ranges and the feature modules' texts, always cut
// to the caller's buffer.

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/user_paper_rows.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "tests/support/module_recorder.h"
#include "tests/support/store_fixture.h"

namespace {

enum : WORD { kId_qdmLanguageID = 169, kId_qdmDspUnit = 171, kId_qdmPaperFreeSizeWidth = 342, kId_qdmPaperFreeSizeLength = 343, kId_wdmPrintPostTray2Name = 1541 };

// Gives the context the resource library of its settings language, as the model
// description's library name would.
void UseResourceLibrary(SettingsContext* ctx, WORD language) {
    SetFieldValue(ctx, kId_qdmLanguageID, language);
    FreeContextLibraries(ctx);
    const WCHAR* path = BuildLanguageLibraryPath(ctx, u"QVEXUIUS.DLL");
    ASSERT_NE(path, nullptr);
    ctx->resourceLibrary = LoadLibraryW(path);
    ASSERT_NE(ctx->resourceLibrary, nullptr);
}

std::u16string Message(SettingsContext* ctx, UINT id, int size = 128, BOOL complete = TRUE) {
    std::u16string buffer(size, u'#');
    LoadMessageText(ctx, id, buffer.data(), size, complete);
    return std::u16string(buffer.c_str());
}

// A custom paper size given in tenths of a millimetre.
void SetCustomPaper(SettingsContext* ctx, LONG width, LONG length) {
    SetFieldValue(ctx, kId_qdmDspUnit, 0);
    SetFieldFromDisplayUnits(ctx, kId_qdmPaperFreeSizeWidth, width);
    SetFieldFromDisplayUnits(ctx, kId_qdmPaperFreeSizeLength, length);
}

class MessageTexts : public WithOpenContext<StoreTest> {
protected:
    void SetUp() override {
        WithOpenContext<StoreTest>::SetUp();
        if (HasFatalFailure()) return;
        UseResourceLibrary(ctx_, 1);
    }
};

TEST(MessageValueTable, HasItsRowsAndEndRow) {
    const MessageValueRow* table = GetMessageValueTable();
    EXPECT_EQ(table[kMessageValueCount].stringId, 0u);
    struct { UINT id; WORD setting; DWORD kind; } cases[] = {
        {29, 1540, 1}, {37, 1548, 1}, {821, 1548, 1}, {50017, 1540, 1}, {118, 0, 2}, {13383, 0, 2},
        {154, 0, 3},   {580, 0, 4},   {13276, 0, 5}, {13708, 1599, 6}, {13723, 1614, 6},
    };
    for (auto c : cases) {
        const MessageValueRow* row = FindMessageValueRow(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->settingId, c.setting) << c.id;
        EXPECT_EQ(row->kind, c.kind) << c.id;
    }
    EXPECT_EQ(FindMessageValueRow(38), nullptr);
    EXPECT_EQ(FindMessageValueRow(0), nullptr);
}

TEST_F(MessageTexts, TrayNameFollowsAColonAndIsCutToTheBuffer) {
    ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPrintPostTray2Name), u"Bypass"), nullptr);
    EXPECT_EQ(Message(ctx_, 30), u"Face-up tray:Bypass");
    EXPECT_EQ(Message(ctx_, 30, 16), u"Face-up tray:By");
    EXPECT_EQ(Message(ctx_, 30, 128, FALSE), u"Face-up tray");
    // A string without a row stays as loaded; a missing string is empty.
    EXPECT_EQ(Message(ctx_, 12016), u"Enter the password for authentication.");
    EXPECT_EQ(Message(ctx_, 4242), u"");
}

// Within a scope a library string is read once for each buffer size and given again
// from that read, with its completion taken afresh; the next scope reads a library
// that changed since.
TEST_F(MessageTexts, AScopeReadsEachLibraryTextOnceAndTheNextScopeSeesAChange) {
    WCHAR library[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(ctx_->resourceLibrary, library, MAX_PATH), 0u);
    const std::string host = HostPath(library);
    std::ostringstream read;
    read << std::ifstream(host, std::ios::binary).rdbuf();
    std::string script = read.str();
    const size_t at = script.find("\"Face-up tray\"");
    ASSERT_NE(at, std::string::npos);
    script.replace(at, 14, "\"Face-up shelf\"");
    ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPrintPostTray2Name), u"Bypass"), nullptr);
    {
        const MessageTextScope scope(ctx_);
        EXPECT_EQ(Message(ctx_, 30), u"Face-up tray:Bypass");
        EXPECT_EQ(Message(ctx_, 4242), u"");
        std::ofstream(host, std::ios::binary | std::ios::trunc) << script;
        ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPrintPostTray2Name), u"Manual"), nullptr);
        EXPECT_EQ(Message(ctx_, 30), u"Face-up tray:Manual");
        EXPECT_EQ(Message(ctx_, 30, 128, FALSE), u"Face-up tray");
        EXPECT_EQ(Message(ctx_, 30, 10, FALSE), u"Face-up t") << "another size is cut from the scope's read";
        EXPECT_EQ(Message(ctx_, 4242), u"");
    }
    EXPECT_EQ(Message(ctx_, 30), u"Face-up shelf:Manual");
}

// A later scope takes the strings an earlier one read while the library's file
// stays at the version that read found, once that version has settled: a library
// changed at the same size, in place with its write time put back or replaced by
// another file, is read again.
TEST_F(MessageTexts, ALaterScopeSeesALibraryChangedAtTheSameSize) {
    WCHAR library[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(ctx_->resourceLibrary, library, MAX_PATH), 0u);
    const std::u16string path(library);
    std::ostringstream read;
    read << std::ifstream(HostPath(path), std::ios::binary).rdbuf();
    const std::string original = read.str();
    std::string changed = original;
    const size_t at = changed.find("\"Face-up tray\"");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 14, "\"Face-up rack\"");
    ASSERT_EQ(changed.size(), original.size());
    const auto scopedMessage = [&] {
        const MessageTextScope scope(ctx_);
        return Message(ctx_, 30, 128, FALSE);
    };
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "rewritten in place, its write time put back" : "replaced by another file");
        ASSERT_TRUE(WriteMachineFile(path, original));
        // Past the clock's reach of the library's last change, what a scope read is kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        EXPECT_EQ(scopedMessage(), u"Face-up tray");
        EXPECT_EQ(scopedMessage(), u"Face-up tray");
        if (inPlace) {
            RewriteKeepingWriteTime(path, changed);
            ASSERT_FALSE(HasFatalFailure());
        } else {
            ASSERT_TRUE(WriteMachineFile(path + u".new", changed));
            ASSERT_TRUE(MoveFileExW((path + u".new").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
        }
        EXPECT_EQ(scopedMessage(), u"Face-up rack");
    }
}

// Memory running out for a scope's kept texts (the library's name, a whole string
// or a string cut to a buffer size) leaves every text answering as without the
// scope: the library is read again. The second round makes the string longer than
// a whole read, so that it is kept for each buffer size instead.
TEST_F(MessageTexts, TextsAnswerAlikeWhenMemoryRunsOutForTheKeptTexts) {
    WCHAR library[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(ctx_->resourceLibrary, library, MAX_PATH), 0u);
    const std::string host = HostPath(library);
    std::ostringstream read;
    read << std::ifstream(host, std::ios::binary).rdbuf();
    std::string script = read.str();
    const size_t at = script.find("\"Face-up tray\"");
    ASSERT_NE(at, std::string::npos);
    for (const bool longText : {false, true}) {
        SCOPED_TRACE(longText ? "a string longer than a whole read" : "a short string");
        if (longText) {
            script.replace(at, 14, "\"" + std::string(3000, 'w') + "\"");
            std::ofstream(host, std::ios::binary | std::ios::trunc) << script;
        }
        const std::u16string whole = Message(ctx_, 30, 128, FALSE), cut = Message(ctx_, 30, 10, FALSE);
        ASSERT_EQ(whole.size(), longText ? 127u : 12u);
        int failedRuns = 0;
        for (unsigned n = 1;; ++n) {
            ASSERT_LT(n, 100u);
            std::u16string first(128, u'#'), again(128, u'#'), shorter(10, u'#');
            bool fired = false;
            // A thread of its own starts with nothing kept, whatever ran before.
            std::thread([&] {
                QvexCountOperatorNew(true);
                QvexFailNthAllocation(n);
                {
                    const MessageTextScope scope(ctx_);
                    LoadMessageText(ctx_, 30, first.data(), 128, FALSE);
                    LoadMessageText(ctx_, 30, again.data(), 128, FALSE);
                    LoadMessageText(ctx_, 30, shorter.data(), 10, FALSE);
                }
                fired = QvexPendingAllocationFailure() == 0;
                QvexFailNthAllocation(0);
                QvexCountOperatorNew(false);
            }).join();
            EXPECT_EQ(std::u16string(first.c_str()), whole) << n;
            EXPECT_EQ(std::u16string(again.c_str()), whole) << n;
            EXPECT_EQ(std::u16string(shorter.c_str()), cut) << n;
            if (!fired) break;
            ++failedRuns;
        }
        EXPECT_GE(failedRuns, 3);
    }
}

TEST_F(MessageTexts, MissingLibraryGivesEmptyTexts) {
    // No resource file is installed for French.
    SetFieldValue(ctx_, kId_qdmLanguageID, 6);
    FreeContextLibraries(ctx_);
    EXPECT_EQ(LoadResourceLibrary(ctx_), nullptr);
    EXPECT_EQ(Message(ctx_, 30), u"");
    EXPECT_EQ(Message(ctx_, 153), u"");
}

// A library that failed to load is not looked for again by the same context in the
// same language, but a new context, another language, or the same context after
// its libraries were freed tries again.
TEST_F(MessageTexts, AFailedLibraryLoadIsRememberedOnlyForTheContextsLife) {
    FreeContextLibraries(ctx_);
    const std::u16string library = BuildResourceLibraryPath(ctx_);
    const std::u16string aside = library + u".aside";
    ASSERT_TRUE(MoveFileExW(library.c_str(), aside.c_str(), 0));
    EXPECT_EQ(LoadResourceLibrary(ctx_), nullptr);
    ASSERT_TRUE(MoveFileExW(aside.c_str(), library.c_str(), 0));
    EXPECT_EQ(LoadResourceLibrary(ctx_), nullptr);
    EXPECT_EQ(Message(ctx_, 30, 128, FALSE), u"");

    SettingsContext* other = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(other, nullptr);
    SetFieldValue(other, kId_qdmLanguageID, 1);
    EXPECT_NE(LoadResourceLibrary(other), nullptr);
    EXPECT_EQ(Message(other, 30, 128, FALSE), u"Face-up tray");
    DisposeSettingsContext(other, kReleaseDestroy);

    SetFieldValue(ctx_, kId_qdmLanguageID, 6);
    EXPECT_EQ(LoadResourceLibrary(ctx_), nullptr);  // tried: no French library
    SetFieldValue(ctx_, kId_qdmLanguageID, 1);
    EXPECT_NE(LoadResourceLibrary(ctx_), nullptr);
    FreeContextLibraries(ctx_);
    EXPECT_NE(LoadResourceLibrary(ctx_), nullptr);
    EXPECT_EQ(Message(ctx_, 30, 128, FALSE), u"Face-up tray");
}

TEST_F(MessageTexts, CustomSizesShowInTheUsersUnitAndDecimalMark) {
    SetCustomPaper(ctx_, 1480, 2100);
    EXPECT_EQ(Message(ctx_, 752), u"Custom Paper Size(148.0 x 210.0mm)");
    EXPECT_EQ(Message(ctx_, 153), u"mm");
    // A buffer that ends inside the size keeps what fits.
    EXPECT_EQ(Message(ctx_, 752, 24), u"Custom Paper Size(148.0");

    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    SetFieldFromDisplayUnits(ctx_, kId_qdmPaperFreeSizeWidth, 850);
    SetFieldFromDisplayUnits(ctx_, kId_qdmPaperFreeSizeLength, 1100);
    EXPECT_EQ(Message(ctx_, 13379), u"Custom Size(8.50 x 11.00inch)");
    EXPECT_EQ(Message(ctx_, 153), u"inch");  // the unit string names the current unit

    UseResourceLibrary(ctx_, 4);  // German writes a decimal comma
    SetCustomPaper(ctx_, 1480, 2100);
    EXPECT_EQ(Message(ctx_, 752), u"Benutzerdefiniertes Papierformat(148,0 x 210,0mm)");
}

TEST_F(MessageTexts, UserPaperSizeIsNamedByItsRow) {
    PaperRow row{};
    std::memcpy(row.userName, "A5", 3);
    row.width = static_cast<LONG>(DisplayToInternalUnits(kUnitMetric, 1480, 1200));
    row.length = static_cast<LONG>(DisplayToInternalUnits(kUnitMetric, 2100, 1200));
    std::memcpy(ctx_->working->paperRows[0], &row, sizeof(row));
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    EXPECT_EQ(Message(ctx_, 109), u"A5(148.0 x 210.0mm)");
}

TEST(DecimalComma, OnlyBehindTheLastParenthesis) {
    struct { std::u16string in, out; } cases[] = {
        {u"Ver. 1.5(148.0 x 210.0mm)", u"Ver. 1.5(148,0 x 210,0mm)"},
        {u"a.b(1.2)(3.4)", u"a.b(1.2)(3,4)"},
        {u"12.3456", u"12,3456"},
        {u"", u""},
    };
    for (auto& c : cases) {
        std::u16string text = c.in;
        ConvertToDecimalComma(text.data());
        EXPECT_EQ(text, c.out) << std::string(c.in.begin(), c.in.end());
    }
}

TEST_F(MessageTexts, FixedPointNumbersHaveTheScalesDecimals) {
    struct { DWORD scale; LONG value; std::u16string text; } cases[] = {
        {10000, 123456, u"12.3456"}, {100, 5, u"0.05"}, {1, 7, u"7"},        {10, 2975, u"297.5"},
        {1000, -1500, u"-1.500"},    {100, -5, u"-0.05"}, {1000000, 42, u"42"}, {5, 17, u"1.7"},
        {10, LONG(0x80000000), u"-214748364.8"},
    };
    for (auto c : cases) {
        WCHAR text[32];
        FormatFixedPoint(text, 32, c.scale, c.value, ctx_);
        EXPECT_EQ(std::u16string(text), c.text) << c.value << "/" << c.scale;
    }
    WCHAR cut[4];
    EXPECT_EQ(std::u16string(FormatFixedPoint(cut, 4, 10000, 123456, ctx_)), u"12.");
    SetFieldValue(ctx_, kId_qdmLanguageID, 4);
    WCHAR comma[32];
    EXPECT_EQ(std::u16string(FormatFixedPoint(comma, 32, 10000, -123456, ctx_)), u"-12,3456");
}

TEST_F(MessageTexts, SizeRangeWithoutASizeDialogIsZero) {
    ctx_->currentDialogId = 0;
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    EXPECT_EQ(Message(ctx_, 13273), u"Length (0 - 0 mm)");
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    EXPECT_EQ(Message(ctx_, 13276), u"Width (0.00 - 0.00 inch)");
    EXPECT_EQ(Message(ctx_, 13276, 12), u"Width (0.00");
}

TEST_F(MessageTexts, ContextDestroyFreesTheLibrary) {
    const WCHAR* path = BuildLanguageLibraryPath(ctx_, u"QVEXUIUS.DLL");
    std::u16string library = path;
    EXPECT_NE(GetModuleHandleW(library.c_str()), nullptr);
    DisposeSettingsContext(ctx_, kReleaseDestroy);
    ctx_ = nullptr;
    EXPECT_EQ(GetModuleHandleW(library.c_str()), nullptr);
}

using ModuleMessageTexts = ModuleTest;

TEST_F(ModuleMessageTexts, ProfileNamesComeFromTheFeatureModules) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    UseResourceLibrary(ctx, 1);
    gRecorder.answeredEvent[2] = kEventMessageTextLoaded;
    gRecorder.onEvent = [](SettingsContext*, int row, DWORD event) {
        if (row != 2 || event != kEventMessageTextLoaded) return;
        auto* record = static_cast<MessageTextEvent*>(gRecorder.calls.back().record);
        if (record->stringId == 566) std::memcpy(record->text, u"Vivid", 6 * sizeof(WCHAR));
    };
    WCHAR text[64];
    LoadMessageText(ctx, 566, text, 64, TRUE);
    EXPECT_EQ(std::u16string(text), u"Vivid");
    LoadMessageText(ctx, 565, text, 64, TRUE);
    EXPECT_EQ(std::u16string(text), u"Profile 1");
    // Each text walks the rows up to the one that answers.
    EXPECT_EQ(gRecorder.RowsThatSaw(true, kEventMessageTextLoaded), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

using BitmapFiles = StoreTest;

TEST_F(BitmapFiles, OnlyStandardInfoHeadersAreKeptOpen) {
    auto header = [](BYTE infoSize) {
        std::string bytes(54, '\0');
        bytes[0] = 'B';
        bytes[1] = 'M';
        bytes[14] = static_cast<char>(infoSize);
        return bytes;
    };
    struct { std::u16string path; std::string bytes; int opened; } cases[] = {
        {u"C:\\pictures\\logo.bmp", header(40), 1},
        {u"C:\\pictures\\\u0424\u043e\u0442\u043e.bmp", header(40), 1},  // a name outside the ANSI page
        {u"C:\\pictures\\core.bmp", header(12), 0},                       // an old core header
        {u"C:\\pictures\\short.bmp", std::string(16, '\0'), 0},
    };
    for (auto& c : cases) {
        PutFile(c.path, c.bytes);
        HANDLE file = nullptr;
        EXPECT_EQ(OpenBitmapFile(c.path.c_str(), &file), c.opened);
        if (c.opened) {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            EXPECT_TRUE(CloseHandle(file));
        } else {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        }
    }
    HANDLE file = nullptr;
    EXPECT_EQ(OpenBitmapFile(u"C:\\pictures\\missing.bmp", &file), 0);
}

}  // namespace
