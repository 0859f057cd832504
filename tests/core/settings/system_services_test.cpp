// The core's build switches, resolution table, text converters and system tests.

#include "core/settings/build_switches.h"
#include "core/settings/core_locks.h"
#include "core/settings/platform_checks.h"
#include "core/settings/resolution_table.h"
#include "core/settings/text_buffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

#include "core/settings/settings_context.h"
#include "platform/codepage.h"
#include "platform/machine.h"

namespace {

// Numbers 3, 5, 21 and 28 are in neither list, so a change to them passes this test.
TEST(BuildSwitches, AnswerTheConfiguredFeatureBitmap) {
    for (int on : {2, 6, 7, 9, 11, 14, 16, 17, 18, 20, 22, 23, 24, 25, 26, 27, 30}) EXPECT_EQ(IsBuildSwitchOn(on), 1) << on;
    for (int off : {0, 1, 4, 8, 10, 12, 13, 15, 19, 29, 31}) EXPECT_EQ(IsBuildSwitchOn(off), 0) << off;
    // A shift of a 32-bit word by 32 or more is undefined in C++ and wraps on x86, where 34 would
    // answer as switch 2, which is on. The loop demands 0 for the whole upper half.
    for (int high = 32; high < 64; ++high) EXPECT_EQ(IsBuildSwitchOn(high), 0) << high;
    EXPECT_EQ(IsBuildSwitchOn(-1), 0);
    EXPECT_EQ(IsBuildSwitchOn(64), 0);
}

// The one list of names states each switch's state; the bitmap answers it.
TEST(BuildSwitches, EachNamedSwitchAnswersItsStatedState) {
    struct Named {
        int number;
        int on;
        const char* name;
    };
    // The .inc file is included twice, each time with one of its two macros defined here, so it
    // has to supply an empty definition for the other one.
    const Named switches[] = {
#define BUILD_SWITCH(name, number, on) {number, on, #name},
#include "core/settings/build_switch_names.inc"
#undef BUILD_SWITCH
    };
    for (const Named& s : switches) EXPECT_EQ(IsBuildSwitchOn(s.number), s.on) << s.name;
    const Named features[] = {
#define OPTIONAL_FEATURE(name, number) {number, 1, #name},
#include "core/settings/build_switch_names.inc"
#undef OPTIONAL_FEATURE
    };
    // Ties the list to the six numbers 0 to 5 that the next test asks for.
    EXPECT_EQ(std::size(features), 6u);
    for (const Named& f : features) EXPECT_EQ(IsFeatureCompiledIn(nullptr, f.number), 1) << f.name;
}

TEST(BuildSwitches, FixedAnswers) {
    for (int feature = 0; feature <= 5; ++feature) EXPECT_EQ(IsFeatureCompiledIn(nullptr, feature), 1);
    EXPECT_EQ(IsFeatureCompiledIn(nullptr, 6), 0);
    EXPECT_EQ(IsFeatureCompiledIn(nullptr, -1), 0);
    EXPECT_EQ(GetBuildSwitchOn(), 1);
    EXPECT_EQ(GetBuildSwitchOff(), 0);
    EXPECT_EQ(GetSystemFlagsWord(), 8u);
}

TEST(ResolutionTable, FindsCodeByDpi) {
    // Both axes have to match: 600 by 600 is code 3, but 600 by 300 answers 0, the answer for no
    // row.
    struct { WORD x, y, code; } cases[] = {
        {600, 600, 3}, {600, 300, 0}, {150, 150, 33}, {2400, 2400, 5}, {0, 600, 0}, {600, 0, 0}, {100, 100, 0}};
    for (auto c : cases) EXPECT_EQ(FindResolutionCodeByDpi(c.x, c.y), c.code) << c.x << "x" << c.y;
}

TEST(ResolutionTable, FindsRowsByCodeAndXDpi) {
    ASSERT_NE(FindResolutionByCode(37), nullptr);
    EXPECT_EQ(FindResolutionByCode(37)->xDpi, 1200);
    EXPECT_EQ(FindResolutionByCode(0), nullptr);
    EXPECT_EQ(FindResolutionByCode(7), nullptr);
    EXPECT_EQ(FindResolutionCodeByXDpi(300), 1);
    EXPECT_EQ(FindResolutionCodeByXDpi(0), 0);
    EXPECT_EQ(FindResolutionCodeByXDpi(500), 0);
}

TEST(ResolutionTable, FindsNextCodeAfterAGivenRow) {
    // The starting row need not have the dpi searched for: code 33 is the 150 by 150 row, yet the
    // search for 300 goes on from it to 34, then 35, then 0. An unknown start such as 99 also
    // gives 0.
    struct { WORD x, after, code; } cases[] = {
        {300, 33, 34}, {300, 34, 35}, {300, 35, 0}, {600, 3, 17}, {600, 23, 0}, {600, 99, 0}, {0, 3, 0}, {1200, 4, 37}};
    for (auto c : cases) EXPECT_EQ(FindResolutionCodeAfter(c.x, c.after), c.code) << c.x << " after " << c.after;
}

class TextConverters : public ::testing::Test {
protected:
    // The code page is state shared by the tests, so it is reset on both sides; a page of 932 left
    // behind would change how the byte E9 converts.
    void SetUp() override { QvexResetPlatform(); }
    void TearDown() override { QvexResetPlatform(); }
};

TEST_F(TextConverters, AnsiToWideTruncatesAndTerminates) {
    WCHAR out[16];
    std::memset(out, 0x55, sizeof(out));
    // The count includes the terminator: 5 leaves room for four characters.
    AnsiToWide(out, "ABCDEFGHI", 5);
    EXPECT_EQ(std::u16string(out), u"ABCD");

    AnsiToWide(out, "caf\xE9", 0);  // count 0: the source's own length
    EXPECT_EQ(std::u16string(out), u"caf\u00E9");
}

TEST_F(TextConverters, AnsiToWideReadsNoFurtherThanTheCountNeeds) {
    // An unterminated source: with count 3 at most two characters are consumed.
    auto source = std::make_unique<char[]>(2);
    source[0] = 'x';
    source[1] = 'y';
    WCHAR out[3];
    AnsiToWide(out, source.get(), 3);
    EXPECT_EQ(std::u16string(out), u"xy");
}

TEST_F(TextConverters, AnsiToWideOnADoubleBytePage) {
    QvexSetAnsiCodePage(932);
    WCHAR out[8];
    // The count is in characters, not bytes: four source bytes become two kana, and the terminator
    // takes the third place. The literal is split because A would otherwise be read as part of the
    // hex escape.
    AnsiToWide(out, "\x82\xA0\x82\xA2" "A", 3);  // two kana and a letter into 3 characters
    EXPECT_EQ(std::u16string(out), u"\u3042\u3044");
}

TEST_F(TextConverters, WideToAnsiFillsEveryByteWithoutTerminatorWhenFull) {
    char out[9];
    std::memset(out, 0x55, sizeof(out));
    // Unlike AnsiToWide, a full buffer gets no terminator, so callers must go by the count. The
    // ninth byte is a guard.
    WideToAnsi(out, u"ABCDEFGH", 8);
    EXPECT_EQ(std::memcmp(out, "ABCDEFGH", 8), 0);
    EXPECT_EQ(out[8], 0x55);  // nothing written past the count

    WideToAnsi(out, u"ABC", 8);
    EXPECT_STREQ(out, "ABC");
    EXPECT_EQ(out[7], 0);  // the rest is cleared

    WideToAnsi(out, u"\u00E9t\u00E9", 0);
    EXPECT_STREQ(out, "\xE9t\xE9");
}

TEST_F(TextConverters, WideToAnsiDoesNotSplitADoubleByteCharacter) {
    QvexSetAnsiCodePage(932);
    char out[4];
    // The second kana needs two bytes and only one is left, so that byte is cleared instead of
    // taking half a character.
    WideToAnsi(out, u"\u3042\u3044", 3);
    EXPECT_EQ(std::memcmp(out, "\x82\xA0\0", 3), 0);
}

// A core lock nests in its thread and keeps another thread out until the last leave;
// a number that names no lock neither blocks nor fails.
TEST(CoreLocks, NestInOneThreadAndExcludeOthers) {
    EnterCoreLock(1);
    EnterCoreLock(1);
    // Two enters and one leave keep the lock held once.
    LeaveCoreLock(1);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCoreLock(1);
        entered = true;
        LeaveCoreLock(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered) << "another thread entered a lock still held once";
    // This leave has to come before the join, or both threads would wait for each other.
    LeaveCoreLock(1);
    other.join();
    EXPECT_TRUE(entered);
    EnterCoreLock(3);
    LeaveCoreLock(0);
}

TEST(VersionTests, ModernWorkstationByDefault) {
    QvexResetPlatform();
    EXPECT_EQ(IsNt5OrLater(), 1);
    EXPECT_EQ(IsServer2003OrVistaOrLater(), 1);
    EXPECT_EQ(IsWin9xPlatform(), 0);
    EXPECT_EQ(IsWin9xMinorPlatform(), 0);
}

}  // namespace
