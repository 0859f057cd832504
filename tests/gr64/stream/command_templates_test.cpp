// The command templates of a small model description expanded against a job's
// settings: node types, value handlers, conditions, composed lines, the two passes
// and the safe form of values written into command lines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/font_lists.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/stream/command_templates.h"
#include "gr64/stream/command_values.h"
#include "gr64/stream/option_text_table.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tests/support/own_model_fixture.h"

namespace {

// Expands the job start, page start and page end templates of a small model description and checks
// the text line by line. The fixture fixes the clock and the destination resolution, so dates and
// lengths come out the same on each run. Tests store settings in the context, then Expand runs the
// size pass and the write pass and demands that they agree, and Line picks one command out of the
// result. RunHandler does the same two passes for a single value handler, on a command built by
// Command.
class CommandTemplateTest : public OwnModelContextTest {
protected:
    std::string ModelText() override { return ReadSourceFile("tests/fixtures/commands/command_templates.qpd"); }

    void SetUp() override {
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        SYSTEMTIME clock{};
        clock.wYear = 2026, clock.wMonth = 12, clock.wDay = 13;
        clock.wHour = 23, clock.wMinute = 59, clock.wSecond = 58;
        QvexSetLocalTime(clock);
        // Lengths are converted with this resolution: at 600 a stored 1200 is written as 600.
        Set(kId_qdmDstResolutionW, 600);
        // Rows are copied into this table without naming a context, so it is reset before and
        // after each test to keep rows from reaching the next one.
        ResetOptionTextTable();
    }
    void TearDown() override {
        ResetOptionTextTable();
        OwnModelContextTest::TearDown();
    }

    // Both passes of `expander`, as the block writer runs them; the write pass's text.
    std::string Expand(CommandExpander expander, int* sizeResult = nullptr) {
        int length = -1;
        // The size pass gets capacity 0 and no buffer. It answers a negative number on failure, 0
        // for an empty text and 1 when there is text to write.
        const int size = expander(ctx_, 0, nullptr, &length);
        if (sizeResult != nullptr) *sizeResult = size;
        if (size < 0) return "<failed>";
        // The extra byte takes the terminator, which the capacity does not count. The 0xEE filling
        // makes a missing terminator visible.
        std::string buffer(length + 1, '\xEE');
        int written = -1;
        // The write pass answers 0 on success, unlike the size pass, and has to report the length
        // that was measured.
        if (expander(ctx_, length, buffer.data(), &written) != 0 || written != length) return "<write pass differs>";
        // An empty text makes the second pass a size pass too: nothing is written.
        if (length > 0) {
            EXPECT_EQ(buffer[length], '\0');
        }
        return buffer.substr(0, length);
    }
    std::string JobStart() { return Expand(ExpandJobStartCommands); }

    // The line of the job start that begins with `prefix`, with its line end.
    std::string Line(const std::string& text, const std::string& prefix) {
        const size_t at = text.find(prefix);
        if (at == std::string::npos) return "<none>";
        // The + 1 takes the '\n' into the result, so a comparison also covers the line end.
        return text.substr(at, text.find('\n', at) + 1 - at);
    }

    // The command of setting `id` as the expansion sees it, with value-handler kind
    // `kind` and `value` (an option id or a number).
    SettingCommand Command(WORD id, ULONGLONG kind, ULONGLONG value) {
        SettingCommand s{};
        s.ctx = ctx_;
        s.field = FindFieldDescriptor(ctx_, id);
        // The kind is changed in the context's own descriptor, so later expansions in the same
        // test see it too.
        s.field->valueKind = kind;
        s.item = FindItemNodeById(id, ctx_);
        EXPECT_TRUE(ReadItemNode(ctx_, s.item, &s.node));
        s.value = value;
        return s;
    }
    // Both passes of the setting's value handler; "<not handled>" when it answers 0.
    std::string RunHandler(SettingCommand* s) {
        CommandOutput size{nullptr, 0, 0};
        // Any answer but 1 means that the handler declined, and then no write pass is run.
        if (RunValueHandler(&size, s) != 1) return "<not handled>";
        std::string text(size.position + 1, '\0');
        CommandOutput write{text.data(), static_cast<int>(size.position), 0};
        EXPECT_EQ(RunValueHandler(&write, s), 1);
        // Both passes must advance by the same amount, because the buffer was sized from the
        // first.
        EXPECT_EQ(write.position, size.position);
        text.resize(size.position);
        return text;
    }

    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    void SetPrinterText(const char16_t* name, const std::u16string& text) {
        // The registry size is in bytes and includes the terminator: "a\nb" has 3 units, so (3 +
        // 1) * 2 = 8 bytes are stored.
        SetPrinterDataW(printer_, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
};

TEST_F(CommandTemplateTest, JobStartWritesEachNodeTypeAndHandler) {
    Set(kId_dmCopies, 150);
    Set(kId_qdmMarginOdd, 1200);
    Set(kId_qdmShiftMarginX, 1200);
    SetText(kId_qdmUserID, u"AB\"12");
    SetPrinterText(u"LogFileName", u"C:\\Logs\\qvex.log");
    SetPrinterText(u"HelpFileName", u"QVEXHELP.CHM");
    const std::string text = JobStart();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with these two lines.
    EXPECT_EQ(text.rfind("@PJL JOB\r\n@PJL SET ORIENTATION=PORTRAIT\r\n", 0), 0u) << text;
    EXPECT_EQ(Line(text, "@PJL SET COPIES"), "@PJL SET COPIES=15\r\n");
    EXPECT_EQ(Line(text, "@PJL SET MARGIN"), "@PJL SET MARGIN=600\r\n");
    EXPECT_EQ(Line(text, "@PJL SET SHIFTX"), "@PJL SET SHIFTX=600\r\n");
    EXPECT_EQ(Line(text, "@PJL SET DATE"), "@PJL SET DATE = \"2026/12/13\" \r\n");
    EXPECT_EQ(Line(text, "@PJL SET TIME"), "@PJL SET TIME = \"23:59:58\" \r\n");
    // A quote inside a value stays: it cannot end the line.
    EXPECT_EQ(Line(text, "@PJL SET USERID"), "@PJL SET USERID=\"AB\"12\"\r\n");
    EXPECT_EQ(Line(text, "@PJL SET CHAPTER"), "@PJL SET CHAPTER = OFF\r\n");
    EXPECT_EQ(Line(text, "@PJL SET LOGFILE"), "@PJL SET LOGFILE = \"C:\\Logs\\qvex.log\" \r\n");
    // The help file's name supplies the base name and its extension is replaced: QVEXHELP.CHM
    // becomes QVEXHELP.DLL.
    EXPECT_EQ(Line(text, "@PJL SET DRIVERFILE"), "@PJL SET DRIVERFILE = \"QVEXHELP.DLL\" \r\n");
    EXPECT_NE(Line(text, "@PJL SET QVEXDRIVERNAME = \"VORNA Lineo 520 QVEX\" \r\n"), "<none>") << text;
    EXPECT_NE(Line(text, "@PJL SET PRINTERNAME = \"VORNA Lineo 520 QVEX\" \r\n"), "<none>") << text;
}

TEST_F(CommandTemplateTest, LengthsAreDotsAtTheDestinationResolutionAndShiftsPointBack) {
    Set(kId_qdmMarginOdd, 1200);
    Set(kId_qdmShiftMarginX, 1200);
    const struct {
        ULONGLONG direction;
        // Directions 2 and 4 turn the sign, the others leave it: the stored 1200 becomes 600 dots,
        // or -600.
        const char* shift;
    } cases[] = {{0, "600"}, {1, "600"}, {2, "-600"}, {3, "600"}, {4, "-600"}};
    for (const auto& c : cases) {
        Set(kId_qdmShiftDir, c.direction);
        EXPECT_EQ(Line(JobStart(), "@PJL SET SHIFTX"), std::string("@PJL SET SHIFTX=") + c.shift + "\r\n")
            << c.direction;
    }
    // A negative length stays negative instead of wrapping to a huge number.
    Set(kId_qdmShiftDir, 0);
    // The setting holds 16 bits, so -2400 is stored as 65536 - 2400 = 63136. The conversion has to
    // read it back as signed, which gives -1200 at 600 dots.
    Set(kId_qdmShiftMarginX, static_cast<ULONGLONG>(-2400) & 0xFFFF);
    EXPECT_EQ(Line(JobStart(), "@PJL SET SHIFTX"), "@PJL SET SHIFTX=-1200\r\n");
}

TEST_F(CommandTemplateTest, ValuesCannotStartACommandOfTheirOwn) {
    SetText(kId_qdmUserID, u"1\r\n@PJL");
    SetPrinterText(u"LogFileName", u"a\nb");
    const std::string text = JobStart();
    // CR and LF each turn into one space, so the two of them leave two spaces and the value stays
    // on its line.
    EXPECT_EQ(Line(text, "@PJL SET USERID"), "@PJL SET USERID=\"1  @PJL\"\r\n");
    EXPECT_EQ(Line(text, "@PJL SET LOGFILE"), "@PJL SET LOGFILE = \"a b\" \r\n");
    // The received "@PJL" is followed by the closing quote, so this pattern would appear only if a
    // line break had survived in front of it.
    EXPECT_EQ(text.find("\n@PJL\""), std::string::npos);
}

TEST_F(CommandTemplateTest, AnsiTextThatFillsItsFieldIsReadToTheFieldsEnd) {
    FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_qdmUserID);
    // The field's width comes from its packed size. Filling exactly that many bytes leaves no zero
    // to stop at, so the reader has to stop at the width.
    const UINT size = GetPackedSize(field->packed);
    BYTE* value = GetFieldAddress(ctx_, field);
    std::memset(value, 'Z', size);  // no terminator, as a setting escape may leave it
    EXPECT_EQ(Line(JobStart(), "@PJL SET USERID"), "@PJL SET USERID=\"" + std::string(size, 'Z') + "\"\r\n");
}

TEST_F(CommandTemplateTest, DeviceFontLineListsTheFontsWithAnId) {
    // The setting carries a handle to the list, not the rows. The test owns the list and frees it
    // after the last expansion that reads it.
    const DWORD handle = AllocateFontList(3, sizeof(FontListEntry));
    auto* rows = reinterpret_cast<FontListEntry*>(ResolveFontList(handle, nullptr));
    Set(kId_qdmDeviceFont, handle);
    Set(kId_qdmDeviceFontNum, 3);
    // 0xFFFF marks a row without a font id. Such rows are skipped, but as long as the count is not
    // 0 the line itself is written.
    for (int i = 0; i < 3; ++i) rows[i].fontId = 0xFFFF;
    EXPECT_EQ(Line(JobStart(), "@PJL SET DEVFONTID"), "@PJL SET DEVFONTID = \" \r\n");
    rows[0] = {7, u"Courier"};
    rows[2] = {12, u"Times"};
    // Row 1 still has no id, so the line joins rows 0 and 2 with a single '/' and leaves no gap
    // between them.
    EXPECT_EQ(Line(JobStart(), "@PJL SET DEVFONTID"), "@PJL SET DEVFONTID = \"7+Courier/12+Times\" \r\n");
    // A count of 0 drops the whole line, even though the handle still leads to filled rows.
    Set(kId_qdmDeviceFontNum, 0);
    EXPECT_EQ(Line(JobStart(), "@PJL SET DEVFONTID"), "<none>");
    FreeFontList(handle);
}

TEST_F(CommandTemplateTest, ChaptersWriteTheTrayListAndOneGroupOfLinesPerRow) {
    Set(kId_qdmFuncSelectChapter, 1);
    Set(kId_qdmFuncSelectDuplex, 1);
    Set(kId_wdmChapterMax, 8);
    // The tray list may hold two entries while the five rows use three different trays, which
    // forces the overflow case.
    Set(kId_wdmChapterTrayMax, 2);
    Set(kId_wdmChapterNum, 5);
    struct Row {
        WORD page, tray;
        // As the expected lines show, kind 0 writes a page number with COPY, kind 3 a start and an
        // end page, and kind 1 a page number with BREAK and no tray line.
        BYTE kind, print;
        const char16_t* range;
    } rows[] = {{3, 1, 0, 1, u""}, {0, 3, 3, 0, u"5-9"}, {0, 1, 3, 0, u"7"}, {12, 2, 0, 2, u""}, {20, 1, 1, 0, u""}};
    for (int i = 0; i < 5; ++i) {
        ChapterRow* row = GetChapterRow(ctx_, i);
        ASSERT_NE(row, nullptr);
        *row = {rows[i].page, rows[i].tray, rows[i].kind, rows[i].print, {}};
        // The range is copied without its terminator, which is enough because the assignment above
        // has just zeroed the row. The count is in bytes, so "5-9" copies 6.
        std::memcpy(row->pageRange, rows[i].range, std::char_traits<char16_t>::length(rows[i].range) * 2);
    }
    const std::string text = JobStart();
    const size_t at = text.find("@PJL SET CHAPTER = ON\r\n");
    ASSERT_NE(at, std::string::npos) << text;
    // The cut runs from the first chapter line to the next command of the template, so an extra or
    // missing line anywhere in the block fails the comparison.
    const std::string lines = text.substr(at, text.find("@PJL SET HFFORM") - at);
    // Tray 2 of row 3 finds the list full (at most two trays): its page names the
    // line one past the list.
    EXPECT_EQ(lines,
              "@PJL SET CHAPTER = ON\r\n"
              "@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n"
              "@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
              "@PJL SET CHAPTERPRINTTRAY2 = TRAY2 \r\n"
              "@PJL SET CHAPTERPRINTDUPLEX2 = OFF \r\n"
              "@PJL SET CHAPTERPAGENUMBER1 = 3 \r\n"
              "@PJL SET CHAPTERPAGE1 = COPY \r\n"
              "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
              "@PJL SET CHAPTERPAGESTART2 = 5 \r\n"
              "@PJL SET CHAPTERPAGEEND2 = 9 \r\n"
              "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY2 \r\n"
              "@PJL SET CHAPTERPAGESTART3 = 7 \r\n"
              "@PJL SET CHAPTERPAGEEND3 = 7 \r\n"
              "@PJL SET CHAPTERPAGETRAY3 = CHAPTERPRINTTRAY1 \r\n"
              "@PJL SET CHAPTERPAGENUMBER4 = 12 \r\n"
              "@PJL SET CHAPTERPAGE4 = COPY \r\n"
              "@PJL SET CHAPTERPAGETRAY4 = CHAPTERPRINTTRAY3 \r\n"
              "@PJL SET CHAPTERPAGENUMBER5 = 20 \r\n"
              "@PJL SET CHAPTERPAGE5 = BREAK \r\n");
}

TEST_F(CommandTemplateTest, ConditionsChooseTheBranchAndAFalseGroupGivesAnEmptyBlock) {
    EXPECT_EQ(Expand(ExpandPageStartCommands), "PORTRAIT PAGE\r\n");
    int sizeResult = -2;
    EXPECT_EQ(Expand(ExpandPageEndCommands, &sizeResult), "");
    // An empty block is a success: the size pass answers 0, not -1, and the length is 0.
    EXPECT_EQ(sizeResult, 0);
    Set(kId_dmOrientation, 2);
    EXPECT_EQ(Expand(ExpandPageStartCommands), "LANDSCAPE PAGE\r\n");
    // The orientation is still 2 here, so the resolution alone moves the page from the landscape
    // branch to the last one.
    Set(kId_qdmDstResolutionW, 1200);
    EXPECT_EQ(Expand(ExpandPageStartCommands), "OTHER PAGE\r\n");
}

TEST_F(CommandTemplateTest, ASettingWithoutItemFailsTheExpansion) {
    // Orientation 2 makes the page end group true, so the expansion now reaches the setting that
    // has no item in the model.
    Set(kId_dmOrientation, 2);
    // Starting from 7 shows that a failed expansion resets the length to 0 rather than leaving the
    // caller's value.
    int length = 7;
    EXPECT_EQ(ExpandPageEndCommands(ctx_, 0, nullptr, &length), -1);
    EXPECT_EQ(length, 0);
}

TEST_F(CommandTemplateTest, WritePassNeverPassesTheCapacity) {
    int length = 0;
    ASSERT_EQ(ExpandJobStartCommands(ctx_, 0, nullptr, &length), 1);
    std::string buffer(length + 1, '\xEE');
    // Capacity counts text bytes only: a cut text has cut bytes, then its terminator at
    // buffer[cut], and the byte after that keeps its 0xEE. The shortened write still answers 0.
    const int cut = length / 2;
    int written = -1;
    EXPECT_EQ(ExpandJobStartCommands(ctx_, cut, buffer.data(), &written), 0);
    EXPECT_EQ(written, cut);
    EXPECT_EQ(buffer[cut], '\0');
    EXPECT_EQ(buffer[cut + 1], '\xEE');
}

TEST_F(CommandTemplateTest, OptionTextsComeFromTheEscapeRowsResourceString) {
    Set(kId_qdmHFPageForm, 1);
    EXPECT_EQ(Line(JobStart(), "@PJL SET HFFORM"), "@PJL SET HFFORM = \"FORM1\" \r\n");
    // No option of the catalogue carries one of the rows' codes: run the handler on the
    // chapter tray list (a field wide enough for the code) with its first option given
    // the first row's code in the image itself.
    SettingCommand s = Command(kId_wdmChapterTray, 13, 3);
    EXPECT_EQ(RunHandler(&s), "TRAY2");
    // An id that no option has is handled with empty text, which is not the same as the handler
    // declining.
    s.value = 999;
    EXPECT_EQ(RunHandler(&s), "");
    const char* text = nullptr;
    // The answer is the option's offset inside the model image, with 0 for none, so it has to be
    // checked before it is used for writing.
    const ModelOffset option = FindNodeOption(&s, 2, &text);
    ASSERT_NE(option, 0u);
    auto* image = const_cast<BYTE*>(ImageBytes(ctx_->modelImage));
    const ULONGLONG code = 731;
    // This replaces option id 2 in the loaded image, so from here on the list finds this option
    // under 731 instead.
    std::memcpy(image + option + offsetof(OptionEntry, optionId), &code, sizeof code);
    s.value = 731;
    // A received text stays in the table; the command carries the resource string.
    EscapeTextRow rows[2] = {{731, 15000, u"received"}, {}};
    CopyEscapeTextRows(rows, 2);
    EXPECT_EQ(RunHandler(&s), "Header and footer: page form 1");
    WCHAR kept[kEscapeTextUnits];
    // The row is read back to show that running the handler left the received text in the table as
    // it was.
    ReadOptionTextRow(0, kept);
    EXPECT_EQ(std::u16string(kept), u"received");
}

TEST_F(CommandTemplateTest, IdentityNodeIsFoundByItsFirstKeyAlone) {
    const ModelOffset item = FindItemNodeById(kId_dmCopies, ctx_);
    ItemNode node;
    ASSERT_TRUE(ReadItemNode(ctx_, item, &node));
    EXPECT_EQ(FindItemNodeByKeyPair(ctx_, node.symbolKey, node.sharingKey), item);
    // Without the identity flag both keys have to match, so a sharing key that is off by 5 finds
    // nothing.
    EXPECT_EQ(FindItemNodeByKeyPair(ctx_, node.symbolKey, static_cast<SHORT>(node.sharingKey + 5)), 0u);
    const WORD type = static_cast<WORD>(node.uiType | kUiIdentity);
    auto* image = const_cast<BYTE*>(ImageBytes(ctx_->modelImage));
    // The flag has to go into the image itself, because the lookup reads the nodes there and not
    // the local copy.
    std::memcpy(image + item + offsetof(ItemNode, uiType), &type, sizeof type);
    EXPECT_EQ(FindItemNodeByKeyPair(ctx_, node.symbolKey, static_cast<SHORT>(node.sharingKey + 5)), item);
}

}  // namespace
