// The user's locale: its id and country code as a test set them, with the buffer
// rules of GetLocaleInfoW.

#include <gtest/gtest.h>

#include "platform/locale.h"
#include "platform/machine.h"

namespace {

TEST(Locale, CountryCodeFollowsTheUsersLocale) {
    QvexResetPlatform();
    EXPECT_EQ(GetUserDefaultLCID(), LCID(0x0409));
    WCHAR text[7];
    // The count returned includes the terminator: "1" and its zero make 2.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 7), 2);
    EXPECT_EQ(std::u16string(text), u"1");

    QvexSetUserLocale(0x0407, u"49");
    EXPECT_EQ(GetUserDefaultLCID(), LCID(0x0407));
    // A null buffer of size 0 asks only for the room needed, which must equal what the copy below
    // reports: two digits and the terminator, 3.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_ICOUNTRY, nullptr, 0), 3);
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_ICOUNTRY, text, 7), 3);
    EXPECT_EQ(std::u16string(text), u"49");
    // Two units would hold "49" but not its terminator, so the call fails instead of cutting the
    // text.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_ICOUNTRY, text, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(0x0407, 0x1001, text, 7), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_ICOUNTRY, text, 7), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    QvexResetPlatform();
    EXPECT_EQ(GetUserDefaultLCID(), LCID(0x0409));
}

}  // namespace
