// Public-field checks: each field of the table keeps a plausible value for its model
// item with its bit, or takes its default; the reset writes every default.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/intake/public_field_checks.h"
#include "core/store/locale_probes.h"
#include "tests/core/settings/intake/paper_context_fixture.h"

namespace {

using PublicFieldChecksTest = PaperContextTest;

// Put and Take reach a field through its byte offset, so a table row can name any field with
// offsetof. T has to match the field's width: a wider type would also touch the neighbouring
// field.
template <typename T>
void Put(DEVMODEW* r, size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(r) + offset, &value, sizeof(T));
}
template <typename T>
T Take(const DEVMODEW* r, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(r) + offset, sizeof(T));
    return value;
}

// Expected values follow from the fixture's model. Copies run from 1 to 9999, so 10000 falls back
// to 1; quality runs from 150 to 1200, so 100 becomes 600, yet the negative -3 is kept. A replaced
// value may still end with its bit set, as paper 119 does on becoming 9, while length -5 becomes 0
// and loses its bit.
TEST_F(PublicFieldChecksTest, ValuesAreKeptOrReplacedByTheirDefaults) {
    struct Case {
        const char* field;
        size_t offset;
        SHORT value;
        SHORT expected;
        DWORD bit;
        bool bitAfter;
    } cases[] = {
        {"orientation 3", offsetof(DEVMODEW, dmOrientation), 3, 1, 0x1, true},
        {"orientation 2", offsetof(DEVMODEW, dmOrientation), 2, 2, 0x1, true},
        {"paper 119", offsetof(DEVMODEW, dmPaperSize), 119, 9, 0x2, true},
        {"paper 256", offsetof(DEVMODEW, dmPaperSize), 256, 256, 0x2, true},
        {"length -5", offsetof(DEVMODEW, dmPaperLength), -5, 0, 0x4, false},
        {"scale 0", offsetof(DEVMODEW, dmScale), 0, 100, 0, false},
        {"scale 50", offsetof(DEVMODEW, dmScale), 50, 50, 0, false},
        {"copies 10000", offsetof(DEVMODEW, dmCopies), 10000, 1, 0x100, true},
        {"copies 5", offsetof(DEVMODEW, dmCopies), 5, 5, 0x100, true},
        {"quality -3", offsetof(DEVMODEW, dmPrintQuality), -3, -3, 0x400, true},
        {"quality 100", offsetof(DEVMODEW, dmPrintQuality), 100, 600, 0x400, true},
        {"colour 0", offsetof(DEVMODEW, dmColor), 0, 1, 0x800, false},
        {"duplex without item", offsetof(DEVMODEW, dmDuplex), 2, 1, 0x1000, true},
        {"source 7", offsetof(DEVMODEW, dmDefaultSource), 7, 7, 0x200, true},
        {"source 16", offsetof(DEVMODEW, dmDefaultSource), 16, 7, 0x200, true},
    };
    for (const Case& c : cases) {
        // record_ points into the context's own settings, so each row restores the public part to
        // keep its result out of the next one.
        DEVMODEW saved = *record_;
        record_->dmFields = 0x4 | 0x8;  // only the dimension bits, which the lengths ask for
        record_->dmPaperLength = 2970;
        record_->dmPaperWidth = 2100;
        // Written after the valid lengths above, so that the -5 row replaces 2970 while its width
        // stays usable.
        Put<SHORT>(record_, c.offset, c.value);
        CheckPublicFields(1, ctx_);
        EXPECT_EQ(Take<SHORT>(record_, c.offset), c.expected) << c.field;
        // A bit of 0 marks a row that checks the value only, as the two scale rows do.
        if (c.bit != 0) {
            EXPECT_EQ((record_->dmFields & c.bit) != 0, c.bitAfter) << c.field;
        }
        *record_ = saved;
    }
}

// The second half relies on the width still being 0 from the first: the length 2970 stays in the
// record, but its bit goes.
TEST_F(PublicFieldChecksTest, ZeroLengthIsLeftAloneAndAKeptLengthNeedsAWidth) {
    record_->dmPaperLength = 0;
    record_->dmPaperWidth = 0;
    record_->dmFields = 0x4;
    CheckPublicFields(1, ctx_);
    EXPECT_EQ(record_->dmPaperLength, 0);
    EXPECT_EQ(record_->dmFields & 0xC, 0x4u);

    record_->dmPaperLength = 2970;
    record_->dmFields = 0x4;
    CheckPublicFields(1, ctx_);
    EXPECT_EQ(record_->dmPaperLength, 2970);
    EXPECT_EQ(record_->dmFields & 0x4, 0u);  // no width beside it
}

TEST_F(PublicFieldChecksTest, EmptyFormNameBecomesTheDefaultWithoutItsBit) {
    std::memset(record_->dmFormName, 0, sizeof(record_->dmFormName));
    record_->dmFields = 0x10000;
    CheckPublicFields(1, ctx_);
    EXPECT_EQ(std::u16string(record_->dmFormName), u"A4");
    EXPECT_EQ(record_->dmFields & 0x10000, 0u);
}

bool gSortOffered = false;
// The count is written before anything else, so a call with no buffer returns 1 and still learns
// the size needed. The option's id is ignored, so every option gets the same answer.
int ListSortValues(SettingsContext*, WORD, int capacity, int* values, int* count) {
    *count = gSortOffered ? 1 : 0;
    if (!gSortOffered) return 0;
    if (values == nullptr || capacity < 1) return 1;
    values[0] = 2;
    return 0;
}

// A record that names its collation keeps it; one that does not takes the sort
// setting's; without a sort value to offer collation is off.
TEST_F(PublicFieldChecksTest, CollateFollowsTheSortSetting) {
    QvexUseOptionValueLister(ListSortValues);
    // With a value offered, the second row keeps its own collate 0 against sort 1 because its bit
    // is set. The last row lacks the bit, so sort 0 overrides its collate 1 and the bit is added.
    struct { bool offered; DWORD fields; SHORT collate; DWORD sort; SHORT expected; DWORD bit; } cases[] = {
        {false, 0x8000, 1, 1, 0, 0},
        {true, 0x8000, 0, 1, 0, 0x8000},
        {true, 0, 0, 1, 1, 0x8000},
        {true, 0, 1, 0, 0, 0x8000},
    };
    for (auto c : cases) {
        gSortOffered = c.offered;
        record_->dmFields = c.fields;
        record_->dmCollate = c.collate;
        Set(61, c.sort);  // qdmFuncSelectSort
        CheckPublicFields(1, ctx_);
        EXPECT_EQ(record_->dmCollate, c.expected) << c.offered << c.fields;
        EXPECT_EQ(record_->dmFields & 0x8000, c.bit) << c.offered << c.fields;
    }
    // The registration is not tied to the context, so it is undone here; the EXPECT checks above
    // don't leave the test early and skip it.
    QvexUseOptionValueLister(nullptr);
}

TEST_F(PublicFieldChecksTest, ResetWritesEveryDefault) {
    DEVMODEW r;
    // The fill makes a field the reset leaves out show up as 0x5A bytes instead of a believable
    // zero.
    std::memset(&r, 0x5A, sizeof(r));
    ValidatePublicFields(&r, 0, ctx_);
    EXPECT_EQ(r.dmSpecVersion, 1025);
    EXPECT_EQ(r.dmSize, 220);
    EXPECT_EQ(r.dmDriverExtra, 1016);
    // 0x7F03 lacks the bits of length, width, scale, collation and form name, though the checks
    // below find defaults such as scale 100 and form A4 written.
    EXPECT_EQ(r.dmFields, 0x7F03u);
    EXPECT_EQ(r.dmOrientation, 1);
    EXPECT_EQ(r.dmPaperSize, 9);
    EXPECT_EQ(r.dmPaperLength, 0);
    EXPECT_EQ(r.dmScale, 100);
    EXPECT_EQ(r.dmCopies, 1);
    EXPECT_EQ(r.dmDefaultSource, 7);
    EXPECT_EQ(r.dmPrintQuality, 600);
    EXPECT_EQ(r.dmYResolution, 600);
    EXPECT_EQ(r.dmTTOption, 3);
    EXPECT_EQ(r.dmCollate, 0);
    EXPECT_EQ(std::u16string(r.dmFormName), u"A4");
    EXPECT_EQ(r.dmLogPixels, 0);
    EXPECT_EQ(r.dmDitherType, 1u);
    EXPECT_EQ(r.dmPanningHeight, 0u);
    EXPECT_EQ(r.dmICCModel, 0x5A5A5A5Au);  // no default
    // The device name is left as the caller had it, like the field before it.
    EXPECT_EQ(r.dmDeviceName[0], 0x5A5A);
}

}  // namespace
