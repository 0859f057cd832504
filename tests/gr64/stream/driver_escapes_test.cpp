// Driver escapes on a device context of a Lineo 520 job: the standard escapes, the
// setting escapes, the text rows, and every bound against the sizes the engine passes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "gr64/pdev/memory_pool.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/command_templates.h"
#include "gr64/stream/driver_escapes.h"
#include "gr64/stream/option_text_table.h"
#include "tests/support/context_fixture.h"

namespace {

// Calls DrvEscape on a hand-built PDEV over an open settings context, with the output channel's
// write replaced by a recorder. An escape's effect is then looked up where it should land: in the
// settings, in PDEV fields, in the option text table, in the caller's output buffer or in the
// recorded bytes. Many cases pass sizes smaller or larger than the data needs, because the sizes
// are the hook's sole knowledge of its buffers. The recorded bytes, the failure switch and the
// text table live outside the fixture and are reset for each test.
std::vector<BYTE> g_written;
bool g_writeFails = false;

// Stands in for the channel's write. It appends, so several writes add up in g_written, and a
// failing write records nothing and leaves the written count alone.
BOOL RecordWrite(HANDLE, LPVOID bytes, DWORD length, DWORD* written) {
    if (g_writeFails) return FALSE;
    const auto* b = static_cast<const BYTE*>(bytes);
    g_written.insert(g_written.end(), b, b + length);
    *written = length;
    return TRUE;
}

// Builds the least PDEV that the escapes accept, without enabling a printer. The PDEV lives in the
// pool, so destroying the pool in TearDown releases it, before the base class closes the context
// it points to.
class DriverEscapeTest : public OpenContextTest {
protected:
    void SetUp() override {
        OpenContextTest::SetUp();
        if (HasFatalFailure()) return;
        pool_ = CreatePool();
        pdev_ = static_cast<Pdev*>(PoolAlloc(pool_, sizeof(Pdev)));
        ASSERT_NE(pdev_, nullptr);
        std::memset(static_cast<void*>(pdev_), 0, sizeof(Pdev));
        // Both signatures must match or DrvEscape refuses the PDEV, and the zero fill before this
        // would have wiped them.
        pdev_->signature = pdev_->endSignature = PDEV_SIGNATURE;
        pdev_->settings = ctx_;
        pdev_->pool = pool_;
        pdev_->copies = 1;
        pdev_->printableWidth = 4760;
        pdev_->printableLength = 6814;
        pdev_->offsetX = 100;
        pdev_->offsetY = 120;
        pdev_->outputModuleName = u"QVEXOUT.DLL";
        pdev_->channel.pdev = pdev_;
        // The channel is reset first, and the output side is filled in afterwards so that the
        // reset cannot clear it.
        ResetChannel(&pdev_->channel);
        pdev_->channel.outputModule = reinterpret_cast<HMODULE>(&g_written);  // any open output side
        pdev_->channel.write = RecordWrite;
        surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
        g_written.clear();
        g_writeFails = false;
        ResetOptionTextTable();
    }
    void TearDown() override {
        ResetOptionTextTable();
        if (pool_ != nullptr) DestroyPool(pool_);
        OpenContextTest::TearDown();
    }

    ULONG Escape(ULONG escape, const void* input, ULONG inputSize, void* output = nullptr, ULONG outputSize = 0) {
        // The hook takes each size ahead of its pointer, the reverse of this helper's order. The
        // cast is needed because the hook's input pointer is not const.
        return DrvEscape(&surface_, escape, inputSize, const_cast<void*>(input), outputSize, output);
    }
    ULONG Query(WORD escape) { return Escape(ESCAPE_QUERYESCSUPPORT, &escape, sizeof escape); }
    std::string Text(WORD id) {
        FieldDescriptor* field = FindFieldDescriptor(ctx_, id);
        const char* value = reinterpret_cast<const char*>(GetFieldAddress(ctx_, field));
        // The length is bounded by the field's packed size, because a setting filled to its end
        // has no terminator.
        return std::string(value, strnlen(value, GetPackedSize(field->packed)));
    }

    MemoryPool* pool_ = nullptr;
    Pdev* pdev_ = nullptr;
    SURFOBJ surface_{};
};

TEST_F(DriverEscapeTest, SupportQueryAnswersTheServedSet) {
    // This number is answered with 999, the top of the copy range, and not with a plain 1. Escape
    // 19 depends on pageWeaver and is asked once in either state.
    EXPECT_EQ(Query(17), 999u);
    EXPECT_EQ(Query(19), 0u);
    EXPECT_EQ(Query(122), 1u);
    EXPECT_EQ(Query(9), 0u);
    EXPECT_EQ(Query(141), 1u);
    EXPECT_EQ(Query(127), 0u);
    pdev_->pageWeaver = 1;
    EXPECT_EQ(Query(19), 1u);
    const BYTE one = 17;
    // The byte holds 17, a served number, but one byte is less than the two of an escape number,
    // so the answer is 0.
    EXPECT_EQ(Escape(ESCAPE_QUERYESCSUPPORT, &one, 1), 0u);  // shorter than its number
    EXPECT_EQ(Escape(9, nullptr, 0), 0u);
}

// The count is read as unsigned before it is limited: 0xFFFFFFFF becomes 999, where a signed
// reading of -1 would give 1. The limited value goes to three places, the answer, the PDEV and the
// dmCopies setting, which have to agree.
TEST_F(DriverEscapeTest, CopyCountIsHeldBetweenOneAnd999) {
    const struct {
        DWORD requested;
        SHORT set;
    } cases[] = {{0, 1}, {1, 1}, {5, 5}, {999, 999}, {5000, 999}, {0xFFFFFFFF, 999}};
    for (const auto& c : cases) {
        LONG answered = -7;
        EXPECT_EQ(Escape(ESCAPE_SETCOPYCOUNT, &c.requested, sizeof c.requested, &answered, sizeof answered), 1u);
        EXPECT_EQ(answered, c.set) << c.requested;
        EXPECT_EQ(pdev_->copies, c.set);
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), static_cast<ULONGLONG>(c.set));
    }
    EXPECT_EQ(Escape(ESCAPE_SETCOPYCOUNT, nullptr, 0), 0xFFFFFFFFu);
    const DWORD seven = 7;
    LONG untouched = -7;
    EXPECT_EQ(Escape(ESCAPE_SETCOPYCOUNT, &seven, 2), 0xFFFFFFFFu);                            // short input
    // An output that is too short does not fail the call. The count is set to 7 and the answer is
    // 1, but the buffer is left as it was.
    EXPECT_EQ(Escape(ESCAPE_SETCOPYCOUNT, &seven, sizeof seven, &untouched, 2), 1u);           // short output
    EXPECT_EQ(untouched, -7);
    EXPECT_EQ(pdev_->copies, 7);
}

TEST_F(DriverEscapeTest, AnswersNeedAnOutputBufferThatHoldsThem) {
    char text[32] = {};
    EXPECT_EQ(Escape(ESCAPE_GETTECHNOLOGY, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "QVEX");
    EXPECT_EQ(Escape(ESCAPE_GET_VERSION, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "VELCORE.LIB MASTER 1.72.03");
    EXPECT_EQ(Escape(ESCAPE_GET_OUTPUT_MODULE, nullptr, 0, text, sizeof text), 1u);
    EXPECT_STREQ(text, "QVEXOUT.DLL");
    // Four bytes hold the letters of QVEX but not its terminator, so even the shortest text is
    // refused. Nothing is copied in part, and a null buffer is refused although its stated size
    // would do.
    char small[4] = {'x', 'x', 'x', 'x'};
    for (ULONG escape : {ESCAPE_GETTECHNOLOGY, ESCAPE_GET_VERSION, ESCAPE_GET_OUTPUT_MODULE, ESCAPE_GETDEVICEUNITS}) {
        EXPECT_EQ(Escape(escape, nullptr, 0, small, sizeof small), 0u) << escape;
        EXPECT_EQ(Escape(escape, nullptr, 0, nullptr, 64), 0u) << escape;
    }
    EXPECT_EQ(std::string(small, 4), "xxxx");
}

TEST_F(DriverEscapeTest, DeviceUnitsCarryOffsetsOnlyInsideAPage) {
    // Four floats come back: printable width, printable length and the two offsets. The offsets
    // stay 0 until the page-open flag is set.
    float units[4] = {};
    EXPECT_EQ(Escape(ESCAPE_GETDEVICEUNITS, nullptr, 0, units, sizeof units), 1u);
    EXPECT_EQ(units[0], 4760.0f);
    EXPECT_EQ(units[1], 6814.0f);
    EXPECT_EQ(units[2], 0.0f);
    EXPECT_EQ(units[3], 0.0f);
    pdev_->flags |= PDEV_PAGE_OPEN;
    EXPECT_EQ(Escape(ESCAPE_GETDEVICEUNITS, nullptr, 0, units, sizeof units), 1u);
    EXPECT_EQ(units[2], 100.0f);
    EXPECT_EQ(units[3], 120.0f);
}

// One escape writes one text setting, and a null input clears it. Clearing comes after the write,
// so an escape that ignored a null input would leave 4711 behind.
TEST_F(DriverEscapeTest, SettingEscapesWriteTheirSettings) {
    const struct {
        ULONG escape;
        WORD id;
    } cases[] = {{111, kId_qdmUserCode},       {112, kId_qdmOwnerName},
                 {113, kId_wdmJOBPassword},    {114, kId_qdmUserID},
                 {115, kId_qdmDocumentName},   {116, kId_qdmTelNo},
                 {118, kId_wdmStoredPassword}, {123, kId_wdmAuthenticationUserName},
                 {124, kId_wdmAuthenticationNetworkKey}, {125, kId_wdmAuthenticationPassword}};
    for (const auto& c : cases) {
        // Just the text and its terminator: the rest of the setting is zero-filled.
        EXPECT_EQ(Escape(c.escape, "4711", 5), 1u);
        EXPECT_EQ(Text(c.id), "4711") << c.escape;
        EXPECT_EQ(Escape(c.escape, nullptr, 0), 1u);
        EXPECT_EQ(Text(c.id), "") << c.escape;
    }
    // A full-size input fills the whole setting, which may leave it without terminator.
    const std::string nine(64, '9');
    EXPECT_EQ(Escape(111, nine.data(), static_cast<ULONG>(nine.size())), 1u);
    EXPECT_EQ(Text(kId_qdmUserCode), std::string(GetPackedSize(FindFieldDescriptor(ctx_, kId_qdmUserCode)->packed), '9'));
}

// The digits are read within the given size, so "12" with size 1 gives 1. Leading spaces are
// skipped, reading stops at the first other character, and text without a number gives 0. The
// preset 99 shows that those zeros are really stored.
TEST_F(DriverEscapeTest, TelephoneLineIsTheNumberOfItsText) {
    const struct {
        const char* text;
        ULONG size;
        ULONGLONG stored;
    } cases[] = {{"12", 3, 12}, {"12", 1, 1}, {" 7x", 3, 7}, {"abc", 3, 0}, {nullptr, 0, 0}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmTelLine, 99);
        EXPECT_EQ(Escape(ESCAPE_SET_TEL_LINE, c.text, c.size), 1u);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTelLine), c.stored) << (c.text ? c.text : "none") << " " << c.size;
    }
}

TEST_F(DriverEscapeTest, ReadEscapesAnswerTheirSettings) {
    SetFieldValue(ctx_, kId_dmDefaultSource, 261);
    SetFieldValue(ctx_, kId_qdmPrnMethod, 8);
    SetFieldValue(ctx_, kId_qdmAPIUseFlag, 1);
    const struct {
        ULONG escape;
        WORD value;
    } cases[] = {{119, 261}, {120, 8}, {126, 1}};
    // The answer is a two-byte value; 261 needs both bytes. A null or one-byte output still
    // returns 1 and stays untouched, unlike the text escapes, which return 0 when the answer does
    // not fit.
    for (const auto& c : cases) {
        WORD value = 0xEEEE;
        EXPECT_EQ(Escape(c.escape, nullptr, 0, &value, sizeof value), 1u);
        EXPECT_EQ(value, c.value) << c.escape;
        EXPECT_EQ(Escape(c.escape, nullptr, 0, nullptr, 0), 1u);
        BYTE one = 0xEE;
        EXPECT_EQ(Escape(c.escape, nullptr, 0, &one, 1), 1u);
        EXPECT_EQ(one, 0xEE);
    }
}

TEST_F(DriverEscapeTest, UserIniPathIsTakenFromInsideItsInput) {
    const std::u16string path = u"D:\\Users\\qvex.ini";
    // The size counts bytes, so the path's units and its terminator are doubled. The second call
    // passes 6 bytes, which is 3 units, and must end the shorter path itself or the tail of the
    // earlier one would remain. The third is cut to 259 units.
    EXPECT_EQ(Escape(ESCAPE_SET_USER_INI_PATH, path.c_str(), static_cast<ULONG>((path.size() + 1) * 2)), 1u);
    EXPECT_EQ(std::u16string(ctx_->working->userIniPath), path);
    // Without a terminator inside the input only the units it holds are taken.
    EXPECT_EQ(Escape(ESCAPE_SET_USER_INI_PATH, path.c_str(), 6), 1u);
    EXPECT_EQ(std::u16string(ctx_->working->userIniPath), u"D:\\");
    const std::u16string longPath(400, u'a');
    EXPECT_EQ(Escape(ESCAPE_SET_USER_INI_PATH, longPath.c_str(), static_cast<ULONG>(longPath.size() * 2)), 1u);
    EXPECT_EQ(std::u16string(ctx_->working->userIniPath), std::u16string(259, u'a'));
}

TEST_F(DriverEscapeTest, TextRowsLandInArrivalOrder) {
    // The rows' numbers are deliberately out of order: 735 arrives first and is read back as row
    // 0, so a row's place comes from its position in the input and not from its numbers.
    EscapeTextRow rows[4] = {{735, 15002, u"third code first"}, {731, 15000, u"first code second"},
                             {733, 15001, u"second code third"}, {}};
    EXPECT_EQ(Escape(ESCAPE_SET_OPTION_TEXTS, rows, sizeof rows), 1u);
    WCHAR text[kEscapeTextUnits];
    ReadOptionTextRow(0, text);
    EXPECT_EQ(std::u16string(text), u"third code first");
    ReadOptionTextRow(2, text);
    EXPECT_EQ(std::u16string(text), u"second code third");
    // No input changes nothing; an input of one whole row and a part copies one row.
    EXPECT_EQ(Escape(ESCAPE_SET_OPTION_TEXTS, nullptr, 0), 1u);
    ReadOptionTextRow(1, text);
    EXPECT_EQ(std::u16string(text), u"first code second");
    EscapeTextRow empty[4] = {};
    // The size covers one whole row and 100 bytes of the next, so row 0 is emptied and row 1 keeps
    // its earlier text.
    EXPECT_EQ(Escape(ESCAPE_SET_OPTION_TEXTS, empty, sizeof(EscapeTextRow) + 100), 1u);
    ReadOptionTextRow(0, text);
    EXPECT_EQ(std::u16string(text), u"");
    ReadOptionTextRow(1, text);
    EXPECT_EQ(std::u16string(text), u"first code second");
    // A text without terminator is cut to the row's 260 units and a terminator.
    EscapeTextRow full{};
    for (WCHAR& c : full.text) c = u'x';
    EXPECT_EQ(Escape(ESCAPE_SET_OPTION_TEXTS, &full, sizeof full), 1u);
    ReadOptionTextRow(0, text);
    EXPECT_EQ(std::u16string(text), std::u16string(260, u'x'));
}

TEST_F(DriverEscapeTest, PassThroughWritesItsBytesUnframed) {
    // The first two bytes are the count, low byte first, so 3 bytes follow and D stays outside it.
    // An input of 4 bytes is refused because count and data need 2 + 3 = 5, and the recorded size
    // of 3 shows that refused calls wrote nothing.
    BYTE input[6] = {3, 0, 'A', 'B', 'C', 'D'};
    EXPECT_EQ(Escape(ESCAPE_PASSTHROUGH, input, sizeof input), 0u);  // not served outside PageWeaver mode
    pdev_->pageWeaver = 1;
    EXPECT_EQ(Escape(ESCAPE_PASSTHROUGH, input, sizeof input), 3u);
    EXPECT_EQ(std::string(g_written.begin(), g_written.end()), "ABC");
    EXPECT_EQ(Escape(ESCAPE_PASSTHROUGH, input, 4), 0u);  // shorter than its count
    EXPECT_EQ(Escape(ESCAPE_PASSTHROUGH, input, 1), 0u);
    EXPECT_EQ(g_written.size(), 3u);
    g_writeFails = true;
    // A failed write answers 0xFFFFFFFF, apart from the 0 of a refused input, and marks the job
    // failed on the PDEV.
    EXPECT_EQ(Escape(ESCAPE_PASSTHROUGH, input, sizeof input), 0xFFFFFFFFu);
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
}

TEST_F(DriverEscapeTest, BadPdevIsRefused) {
    SetLastError(0);
    // One broken signature is enough for a refusal. The last error is cleared before both calls,
    // so the code checked afterwards comes from that call.
    pdev_->endSignature = 0;
    EXPECT_EQ(Query(17), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(DrvEscape(nullptr, ESCAPE_QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverEscapeTest, EscapeValuesReachTheJobStartAsOneValueEach) {
    // The 8 bytes are 7 characters and the terminator. The line break inside the value must come
    // out as two spaces, otherwise the text after it would start a command line of its own.
    EXPECT_EQ(Escape(114, "1\r\n@PJL", 8), 1u);
    int length = 0;
    // Called first without room, the expansion answers 1 and reports the length it needs. The
    // second call gets a buffer of that length and answers 0.
    ASSERT_EQ(ExpandJobStartCommands(ctx_, 0, nullptr, &length), 1);
    std::string text(length + 1, '\0');
    ASSERT_EQ(ExpandJobStartCommands(ctx_, length, text.data(), &length), 0);
    text.resize(length);
    EXPECT_NE(text.find("@PJL SET USERID=\"1  @PJL\"\n"), std::string::npos) << text;
}

}  // namespace
