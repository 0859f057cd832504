// Whether the font a status record names is installed: TrueType families only, by
// their exact name, never a vertical-writing family.

#include <gtest/gtest.h>

#include <string>

#include "exclude/drv/support/api_file_checks.h"
#include "exclude/drv/support/api_fonts.h"
#include "platform/wingdi.h"
#include "tests/support/machine_fixture.h"

namespace {

class ApiFonts : public MachineTest {};

TEST_F(ApiFonts, OnlyTrueTypeFamiliesOfExactlyThatNameCount) {
    ASSERT_TRUE(QvexAddFontFamily(u"Serifa", FALSE, ANSI_CHARSET));
    ASSERT_TRUE(QvexAddFontFamily(u"@Gothic", TRUE, ANSI_CHARSET));
    ASSERT_TRUE(QvexAddFontFamily(u"Gothic", FALSE, ANSI_CHARSET));
    EXPECT_EQ(IsFontInstalled(nullptr, "Arial"), 1);
    EXPECT_EQ(IsFontInstalled(nullptr, "arial"), 0);
    EXPECT_EQ(IsFontInstalled(nullptr, "Serifa"), 0);    // not TrueType
    EXPECT_EQ(IsFontInstalled(nullptr, "@Gothic"), 0);   // vertical family
    EXPECT_EQ(IsFontInstalled(nullptr, "Gothic"), 0);    // only its raster family
    EXPECT_EQ(IsFontInstalled(nullptr, "System"), 0);
    EXPECT_EQ(IsFontInstalled(nullptr, std::string(40, 'A').c_str()), 0);
    EXPECT_EQ(IsFontInstalled(nullptr, nullptr), 0);
    ASSERT_TRUE(QvexAddFontFamily(u"Gothic Pro", TRUE, ANSI_CHARSET));
    EXPECT_EQ(IsFontInstalled(nullptr, "Gothic Pro"), 1);
}

}  // namespace
