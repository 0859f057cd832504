// The spooler stand-in's forms and its own identity: the built-in forms in
// paper-index order with the two-call sizing, forms an administrator adds, and the
// switch to the spooler's identity and back that a driver makes around setup work.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "tests/support/machine_fixture.h"

namespace {

using SpoolerForms = MachineTest;

// The printer's forms by EnumFormsW level 1, asked for the size first.
std::vector<BYTE> FormsOf(HANDLE printer, DWORD* count) {
    DWORD needed = 0;
    *count = 7;
    SetLastError(0);
    // The count goes in as 7, so the zero checked below must have been written by the failing
    // call.
    EXPECT_FALSE(EnumFormsW(printer, 1, nullptr, 0, &needed, count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(*count, 0u);
    std::vector<BYTE> block(needed);
    // One byte less than the reported size is refused, which shows that the size is exact and not
    // a generous estimate.
    EXPECT_FALSE(EnumFormsW(printer, 1, block.data(), needed - 1, &needed, count));
    EXPECT_TRUE(EnumFormsW(printer, 1, block.data(), needed, &needed, count));
    // The names in the block are pointers into the block itself. Returning the vector keeps its
    // storage in place, but a copy of it would still point into the original.
    return block;
}

TEST_F(SpoolerForms, BuiltInFormsFollowThePaperIndexes) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    DWORD count = 0;
    std::vector<BYTE> block = FormsOf(printer, &count);
    ASSERT_EQ(count, 118u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(block.data());
    // Sizes are in thousandths of a millimetre: A4 is 210 x 297 mm, so 210000 by 297000, and
    // Letter's 8.5 inches are 215.9 mm, so 215900.
    struct {
        int paperIndex;
        const char16_t* name;
        LONG width, height;
    } cases[] = {{1, u"Letter", 215900, 279400},
                 {9, u"A4", 210000, 297000},
                 {11, u"A5", 148000, 210000},
                 {20, u"Envelope #10", 104775, 241300},
                 {70, u"A6", 105000, 148000},
                 {118, u"PRC Envelope #10 Rotated", 458000, 324000}};
    for (const auto& c : cases) {
        // Paper indexes start at 1 and the array at 0, so A4 with index 9 is element 8 and index
        // 118 is the last of the 118 forms.
        const FORM_INFO_1W& form = forms[c.paperIndex - 1];
        EXPECT_EQ(std::u16string(form.pName), c.name) << c.paperIndex;
        EXPECT_EQ(form.Flags, DWORD(FORM_BUILTIN)) << c.paperIndex;
        EXPECT_EQ(form.Size.cx, c.width) << c.paperIndex;
        EXPECT_EQ(form.Size.cy, c.height) << c.paperIndex;
        EXPECT_EQ(form.ImageableArea.right, c.width) << c.paperIndex;
        EXPECT_EQ(form.ImageableArea.bottom, c.height) << c.paperIndex;
        // The names lie inside the caller's block.
        EXPECT_GE(reinterpret_cast<const BYTE*>(form.pName), block.data() + count * sizeof(FORM_INFO_1W));
        // The + 1 takes in the terminator, so the whole name has to end inside the block.
        EXPECT_LE(reinterpret_cast<const BYTE*>(form.pName + std::char_traits<char16_t>::length(form.pName) + 1),
                  block.data() + block.size());
    }
    // The block is large enough for the full list, so these two calls can fail only for the level
    // and the handle.
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumFormsW(printer, 2, block.data(), DWORD(block.size()), &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumFormsW(reinterpret_cast<HANDLE>(0x1234), 1, block.data(), DWORD(block.size()), &needed, &returned));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerForms, AddedFormsFollowTheBuiltInOnesForEveryProcess) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    std::u16string name = u"Proof, 300 x 400";
    // A sheet of 300 x 400 mm with a 5 mm margin on each side: the right edge is 300000 - 5000 =
    // 295000 and the bottom edge 400000 - 5000 = 395000.
    FORM_INFO_1W form{FORM_USER, name.data(), SIZEL{300000, 400000}, RECTL{5000, 5000, 295000, 395000}};
    QvexSetIdentity(true, u"admin");
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));

    // Each row breaks a single rule, so its error code belongs to that rule. The first two names
    // differ from existing ones only in case, which shows that names are compared without regard
    // to it. The last row has a free name and a good size, so only the identity can refuse it.
    struct {
        const char* what;
        bool administrator;
        const char16_t* name;
        LONG width;
        DWORD error;
    } refused[] = {{"name in use", true, u"proof, 300 X 400", 300000, ERROR_FILE_EXISTS},
                   {"built-in name", true, u"a4", 210000, ERROR_FILE_EXISTS},
                   {"no name", true, u"", 300000, ERROR_INVALID_PARAMETER},
                   {"no size", true, u"Flat", 0, ERROR_INVALID_PARAMETER},
                   {"not an administrator", false, u"Other", 300000, ERROR_ACCESS_DENIED}};
    for (const auto& c : refused) {
        // The user is called clerk in every row; the flag, not the name, decides who may add a
        // form.
        QvexSetIdentity(c.administrator, u"clerk");
        std::u16string other = c.name;
        FORM_INFO_1W again{FORM_USER, other.data(), SIZEL{c.width, 100000}, RECTL{0, 0, c.width, 100000}};
        SetLastError(0);
        EXPECT_FALSE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&again))) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }

    // Another handle (as another process would open one) sees the form at the end.
    HANDLE other = OpenPrinter(DriverName(LineoModel::Lineo520, Brand::Vorna));
    // The last refused row left an identity that is no administrator, so listing the forms, unlike
    // adding one, works without those rights.
    ASSERT_NE(other, nullptr);
    DWORD count = 0;
    std::vector<BYTE> block = FormsOf(other, &count);
    // 118 built-in forms and one added: the refused attempts left nothing behind, and the new form
    // is element 118.
    ASSERT_EQ(count, 119u);
    const FORM_INFO_1W& added = reinterpret_cast<const FORM_INFO_1W*>(block.data())[118];
    EXPECT_EQ(std::u16string(added.pName), name);
    EXPECT_EQ(added.Flags, DWORD(FORM_USER));
    EXPECT_EQ(added.Size.cx, 300000);
    EXPECT_EQ(added.ImageableArea.left, 5000);
    EXPECT_EQ(added.ImageableArea.bottom, 395000);
}

TEST_F(SpoolerForms, DriverStepsIntoTheSpoolersIdentityAndBack) {
    QvexSetIdentity(false, u"clerk");
    // The returned token is the way back to the client's identity, so it has to be kept until
    // ImpersonatePrinterClient takes it.
    HANDLE client = RevertToPrinterSelf();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(QvexIdentityIsAdministrator());
    WCHAR name[32] = {};
    DWORD size = 32;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"SYSTEM");
    ASSERT_TRUE(ImpersonatePrinterClient(client));
    EXPECT_FALSE(QvexIdentityIsAdministrator());
    // GetUserNameW also writes to size, so the buffer's real length is set again before the next
    // call.
    size = 32;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"clerk");
    // The token went with the switch back.
    SetLastError(0);
    EXPECT_FALSE(ImpersonatePrinterClient(client));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    std::vector<QvexIdentitySwitch> switches = QvexIdentitySwitches();
    // Three switch calls were made after the first identity was set, but the refused one leaves no
    // entry. Each entry names the user in force after its switch.
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_TRUE(switches[0].toSpooler);
    EXPECT_EQ(switches[0].userName, u"SYSTEM");
    EXPECT_FALSE(switches[1].toSpooler);
    EXPECT_EQ(switches[1].userName, u"clerk");
}

}  // namespace
