// wsprintfW: the conversions the driver passes, and the 1,024-character bound.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/format.h"

namespace {

// Checks both results of wsprintfW, the text left in the buffer and the length returned, first
// over a table of calls and then with a source longer than the function may write.
TEST(WideFormat, ConversionsTheDriverPasses) {
    WCHAR out[1100];
    struct {
        // Kept as a callable because the cases share one buffer: each call must run just before
        // its own text is compared.
        std::function<int()> format;
        std::u16string expected;
    } cases[] = {
        {[&] { return wsprintfW(out, u"%%SystemDrive%%\\_qvex\\%ws", u"ZQ00C171.ini"); },
         u"%SystemDrive%\\_qvex\\ZQ00C171.ini"},
        {[&] { return wsprintfW(out, u"%04d%02d%02d%02d%02d%02d", 2026, 12, 3, 9, 5, 0); }, u"20261203090500"},
        {[&] { return wsprintfW(out, u"PresetList%d|%u|%s|%05d|%-3d|", -7, 4294967295u, u"x", -42, 5); },
         u"PresetList-7|4294967295|x|-0042|5  |"},
        {[&] { return wsprintfW(out, u"%s and %ws", nullptr, u"y"); }, u"(null) and y"},
        {[&] { return wsprintfW(out, u"100%"); }, u"100%"},  // a lone '%' at the end stands
    };
    for (const auto& c : cases) {
        int length = c.format();
        EXPECT_EQ(std::u16string(out), c.expected);
        EXPECT_EQ(length, int(c.expected.size()));
    }
}

TEST(WideFormat, NeverWritesPast1024Characters) {
    std::u16string longText(2000, u'a');
    WCHAR out[1100];
    // A marker just past the bound. The 2,000-character source is cut to 1,023 characters, and the
    // terminator takes index 1023.
    out[1024] = u'#';
    EXPECT_EQ(wsprintfW(out, u"%ws", longText.c_str()), 1023);
    EXPECT_EQ(out[1023], 0);
    EXPECT_EQ(out[1024], u'#');
    EXPECT_EQ(std::u16string(out), longText.substr(0, 1023));
}

}  // namespace
