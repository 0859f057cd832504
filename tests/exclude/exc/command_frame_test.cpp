// The command-base interface's frame: the user INI path and the default settings
// record in the ANSI layout, handles that open, fail and free cleanly, and the text
// buffer every returned text is built in.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/command_grammar.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/text_buffer.h"
#include "platform/devmode.h"
#include "tests/exclude/drv/api_fixture.h"
#include "tests/support/allocation_points.h"

namespace {

using CommandFrame = ApiTest;

TEST_F(CommandFrame, IniFileNameFollowsTheResultConvention) {
    const std::string name = Install();
    int needed = -5;
    ASSERT_EQ(ExcGetIniFileName(name.c_str(), 0, nullptr, &needed), 1);
    ASSERT_GT(needed, 1);
    std::vector<char> path(static_cast<size_t>(needed), 'x');
    int again = 0;
    EXPECT_EQ(ExcGetIniFileName(name.c_str(), needed - 1, path.data(), &again), 1);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(path[0], 'x');  // nothing copied
    ASSERT_EQ(ExcGetIniFileName(name.c_str(), needed, path.data(), &again), 0);
    EXPECT_EQ(std::strlen(path.data()) + 1, static_cast<size_t>(needed));
    EXPECT_NE(std::string(path.data()).find("ZQ6AE170.ini"), std::string::npos) << path.data();
    // A stray capacity with no buffer is a size query, never a write through null.
    EXPECT_EQ(ExcGetIniFileName(name.c_str(), 4096, nullptr, &again), 1);
    EXPECT_EQ(ExcGetIniFileName("No such printer", 260, path.data(), &again), -1);
    EXPECT_EQ(again, 0);
}

TEST_F(CommandFrame, DriverDevmodeIsTheDefaultsInTheAnsiLayout) {
    const std::string longName = "A printer whose name is longer than thirty-one bytes";
    const std::string name = Install(LineoModel::Lineo520, std::u16string(longName.begin(), longName.end()));
    const int expected = static_cast<int>(GetDevmodeTotalSize()) - 64;
    ASSERT_EQ(expected, 1172);
    std::vector<BYTE> record(2048, 0xAB);
    int needed = 0;
    EXPECT_EQ(ExcGetDriverDevmode(name.c_str(), 1, 0, nullptr, &needed), 1);
    EXPECT_EQ(needed, expected);
    EXPECT_EQ(ExcGetDriverDevmode(name.c_str(), 1, expected - 1, record.data(), &needed), 1);
    EXPECT_EQ(ExcGetDriverDevmode(name.c_str(), 2, expected, record.data(), &needed), -1);
    EXPECT_EQ(record[0], 0xAB);
    ASSERT_EQ(ExcGetDriverDevmode(name.c_str(), 1, expected, record.data(), &needed), 0);

    WORD size = 0, extra = 0;
    std::memcpy(&size, record.data() + 36, 2);   // dmSize of the ANSI layout
    std::memcpy(&extra, record.data() + 38, 2);  // dmDriverExtra
    EXPECT_EQ(size, 156);
    EXPECT_EQ(size + extra, expected);
    // The name is the caller's, cut to 31 bytes and terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data())), longName.substr(0, 31));
    EXPECT_EQ(record[expected], 0xAB);  // nothing past the record
    // The public fields sit 32 bytes earlier than in the UTF-16 record, the private
    // part 64 bytes earlier.
    SHORT orientation = 0;
    std::memcpy(&orientation, record.data() + 32 + offsetof(DEVMODEW, dmOrientation) - offsetof(DEVMODEW, dmSpecVersion),
                2);
    EXPECT_EQ(orientation, 1);
}

TEST_F(CommandFrame, HandlesOpenFailAndFreeWithoutLeaks) {
    const std::string name = Install();
    ExcFreeExclusive(nullptr);
    EXPECT_EQ(ExcGetExclusive("No such printer"), nullptr);
    EXPECT_EQ(ExcGetExclusive(nullptr), nullptr);

    // The first open loads what the process keeps (the model image); count after it.
    ExcFreeExclusive(ExcGetExclusive(name.c_str()));
    const size_t before = QvexLiveAllocations();
    ExcHandleValue handle = ExcGetExclusive(name.c_str());
    ASSERT_NE(handle, nullptr);
    ExcFreeExclusive(handle);
    EXPECT_EQ(QvexLiveAllocations(), before);
    // A freed handle names nothing.
    int size = 0;
    EXPECT_EQ(ExcSetCommandBase(handle, "@PJL SET TRAY = TRAY1 \r\n", &size), -1);
    EXPECT_EQ(ExcGetCommandBase(handle, 0, nullptr, &size), -1);

    // Whichever allocation fails, the open answers null and leaves nothing behind.
    for (unsigned n = 1; n < 400; n = NextAllocationPoint(n)) {
        QvexFailNthAllocation(n);
        ExcHandleValue tried = ExcGetExclusive(name.c_str());
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        if (tried != nullptr) {
            ExcFreeExclusive(tried);
            EXPECT_EQ(QvexLiveAllocations(), before) << n;
            if (!fired) break;  // every allocation of the open has been failed once
            continue;
        }
        EXPECT_TRUE(fired) << n;
        EXPECT_EQ(QvexLiveAllocations(), before) << n;
    }
}

TEST(CommandTextBuffer, GrowsPastItsFirstBlockKeepingItsContent) {
    TextBuffer buffer{};
    ASSERT_EQ(InitTextBuffer(&buffer), 0);
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        const std::string line = "@PJL SET X = " + std::to_string(i) + "\r\n";
        ASSERT_EQ(AppendText(&buffer, line.c_str()), 0);
        expected += line;
    }
    ASSERT_EQ(AppendByte(&buffer, 0), 0);
    EXPECT_GT(buffer.capacity, kTextBufferStep);
    EXPECT_EQ(buffer.capacity % kTextBufferStep, 0);
    EXPECT_EQ(std::string(buffer.data), expected);
    EXPECT_EQ(buffer.length, static_cast<LONG>(expected.size()) + 1);

    // A buffer that cannot grow keeps what it holds.
    const LONG capacity = buffer.capacity;
    QvexFailNthAllocation(1);
    EXPECT_EQ(ReserveTextBuffer(&buffer, capacity), -1);
    QvexFailNthAllocation(0);
    EXPECT_EQ(buffer.capacity, capacity);
    EXPECT_EQ(std::string(buffer.data), expected);
    FreeTextBuffer(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.length, 0);
}

TEST(CommandGrammar, ReadsWellFormedLinesAndRefusesTheRest) {
    const std::string longKeyword(272, 'K');
    struct Case {
        std::string text;
        int length;  // -1 malformed, 0 only blanks, else the line's bytes
        const char* keyword;
        const char* value;
    } cases[] = {
        {"@PJL SET TRAY = TRAY2 \r\nnext", 24, "TRAY", "TRAY2"},
        {"\t @PJLSET\tTRAY\t=TRAY2\r\n", 23, "TRAY", "TRAY2"},  // blanks may be absent
        {"@PJL SET TRAY = \r\n", 18, "TRAY", ""},               // an empty value
        {"  \t ", 0, "", ""},
        {"@PJL SET TRAY = TRAY2\n", -1, "", ""},                // a lone LF ends nothing
        {"@pjl set TRAY = TRAY2\r\n", -1, "", ""},
        {"@PJL SET STAPLE=LEFTTOP\r\n", -1, "", ""},            // one token: no equals sign follows
        {"@PJL SET NAME = A B\r\n", -1, "", ""},
        {"@PJL SET NAME = \"A B\"\r\n", -1, "", ""},           // quotes mean nothing
        {"@PJL SET " + longKeyword + " = X\r\n", -1, "", ""},
        {"@PJL SET " + longKeyword.substr(1) + " = X\r\n", 286, nullptr, "X"},
    };
    for (const Case& c : cases) {
        char keyword[kCommandTokenMax + 1], value[kCommandTokenMax + 1];
        EXPECT_EQ(ParseCommandLine(c.text.c_str(), keyword, value), c.length) << c.text;
        if (c.length <= 0) continue;
        if (c.keyword != nullptr) {
            EXPECT_STREQ(keyword, c.keyword) << c.text;
        }
        EXPECT_STREQ(value, c.value) << c.text;
    }
    char value[kCommandTokenMax + 1];
    const char* text = "@PJL SET A = 1 \r\n@PJL SET B = 2 \r\n@PJL SET B = 3 \r\n";
    EXPECT_EQ(FindCommandValue(text, "B", value), 1);
    EXPECT_STREQ(value, "2");
    EXPECT_EQ(FindCommandValue("@PJL SET A = 1 \r\nbad\r\n@PJL SET B = 2 \r\n", "B", value), 0);
    EXPECT_STREQ(value, "");
}

}  // namespace
