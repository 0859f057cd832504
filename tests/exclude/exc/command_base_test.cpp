// The command base: a job description of "@PJL SET" lines applied to a handle of a
// printer, one line changed at a time, and what the driver answers about the lines
// that did not take.

#include "exclude/exc/command_items.h"
#include "tests/exclude/exc/command_base_fixture.h"

namespace {

// Applies job descriptions to printer handles, changes single lines and reads back the base and
// the list of lines that did not take. Setting a base comes first, since updates and the change
// list work against it. A negative answer means refusal, 0 means nothing to report, and 1 means
// that text is waiting or the buffer is too small. Several tests also look into the handle's
// record, where item values and a settings context stand behind the text. The last test needs no
// printer and checks the punch and binding arithmetic on a handle built by hand.
TEST_F(CommandBase, TheRequiredLinesComeBackInTheCallersOrder) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = -1;
    ASSERT_EQ(ExcSetCommandBase(handle, kRequired, &size), 0) << Changes(handle);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(Base(handle), kRequired);
    int needed = 0;
    EXPECT_EQ(ExcGetCommandBase(handle, 3, nullptr, &needed), 1);
    // The size counts the terminating zero, hence one more than the text's length.
    EXPECT_EQ(needed, static_cast<int>(std::string(kRequired).size()) + 1);
}

TEST_F(CommandBase, ABaseWithoutARequiredLineOrMalformedIsRefused) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = 0;
    // Cutting after the first line feed drops the TRAY line, which stands first in kRequired.
    const std::string withoutTray = std::string(kRequired).substr(std::string(kRequired).find('\n') + 1);
    EXPECT_EQ(ExcSetCommandBase(handle, withoutTray.c_str(), &size), -2);
    int needed = -1;
    EXPECT_EQ(ExcGetCommandBase(handle, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(ExcSetCommandBase(handle, "", &size), -2);
    EXPECT_EQ(ExcSetCommandBase(handle, nullptr, &size), -2);
    // The added line ends in a lone line feed, so the text is malformed and answers -1, although
    // no required line is missing. The missing-line cases above answer -2.
    EXPECT_EQ(ExcSetCommandBase(handle, (std::string(kRequired) + "@PJL SET TRAY = TRAY1\n").c_str(), &size), -1);
    EXPECT_EQ(Base(handle), "");
    // Unknown keywords are skipped and leave the base.
    ASSERT_EQ(ExcSetCommandBase(handle, (std::string(kRequired) + Line("NOSUCHKEY", "X")).c_str(), &size), 0);
    EXPECT_EQ(Base(handle), kRequired);
}

TEST_F(CommandBase, UpdatesReportOnlyWhatDidNotTake) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = 0;
    ASSERT_EQ(ExcSetCommandBase(handle, kRequired, &size), 0);
    // A keyword the base does not have, and the value it already holds: nothing.
    EXPECT_EQ(ExcUpdateCommand(handle, Line("DUPLEX", "ON").c_str(), &size), 0);
    EXPECT_EQ(ExcUpdateCommand(handle, Line("TRAY", "TRAY1").c_str(), &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ExcUpdateCommand(handle, "@PJL SET TRAY = TRAY2\n", &size), -1);
    // No text means no change and answers 0, whereas the null handle below is an error.
    EXPECT_EQ(ExcUpdateCommand(handle, nullptr, &size), 0);
    // A change that takes is merged into the base and not reported.
    EXPECT_EQ(ExcUpdateCommand(handle, Line("TRAY", "TRAY2").c_str(), &size), 0) << Changes(handle);
    EXPECT_NE(Base(handle).find(Line("TRAY", "TRAY2")), std::string::npos) << Base(handle);
    EXPECT_EQ(ExcUpdateCommand(nullptr, Line("TRAY", "TRAY2").c_str(), &size), -1);
}

TEST_F(CommandBase, SortingOffReadsAsCollateOff) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = 0;
    // At least 0 is asked rather than exactly 0, because an answer of 1 only says that some line
    // was reported back.
    ASSERT_GE(ExcSetCommandBase(handle, (std::string(kRequired) + Line("COLLATE", "SORT")).c_str(), &size), 0);
    EXPECT_NE(Base(handle).find(Line("COLLATE", "SORT")), std::string::npos) << Base(handle);
    ASSERT_GE(ExcUpdateCommand(handle, Line("COLLATE", "OFF").c_str(), &size), 0);
    // Checked in both forms: the sort item must hold 0, and the base text must show that 0 as the
    // word OFF.
    EXPECT_EQ(Record(handle)->itemValues[kId_qdmFuncSelectSort], 0u);
    EXPECT_NE(Base(handle).find(Line("COLLATE", "OFF")), std::string::npos) << Base(handle);
}

TEST_F(CommandBase, ForcedFeedCannotBeChosen) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = 0;
    const std::string base = std::string(kRequired) + Line("STAPLE", "OFF") + Line("FORCEFEED", "ALL");
    ASSERT_EQ(ExcSetCommandBase(handle, base.c_str(), &size), 0) << Changes(handle);
    ASSERT_EQ(ExcUpdateCommand(handle, Line("FORCEFEED", "SEF").c_str(), &size), 1);
    // The change list carries the value that remains in force, ALL, not the SEF that was asked
    // for.
    EXPECT_EQ(Changes(handle), Line("FORCEFEED", "ALL"));
    EXPECT_NE(Base(handle).find(Line("FORCEFEED", "ALL")), std::string::npos) << Base(handle);
    // Reading the change list empties it.
    int needed = -1;
    EXPECT_EQ(ExcGetCommandChange(handle, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(CommandBase, APunchHoleKindCarriesThePunchPosition) {
    // Open() would install the printer and take the handle in one step, leaving no moment to store
    // the option between them. The handle is therefore taken by hand and added to open_ so that
    // TearDown frees it.
    name_ = Install(LineoModel::Lineo520);
    Store(kId_qdmOutputOption2TypeFIN3EU, 1);
    ExcHandleValue handle = ExcGetExclusive(name_.c_str());
    ASSERT_NE(handle, nullptr);
    open_.push_back(handle);
    int size = 0;
    const std::string base = std::string(kRequired) + Line("PUNCH", "TOP") + Line("PUNCHHOLE", "JP2");
    ASSERT_GE(ExcSetCommandBase(handle, base.c_str(), &size), 0) << Changes(handle);
    ASSERT_EQ(Record(handle)->itemValues[kId_qdmPunchType], 1u);
    const int answer = ExcUpdateCommand(handle, Line("PUNCHHOLE", "EU4").c_str(), &size);
    ASSERT_GE(answer, 0);
    // Only the PUNCHHOLE line was sent, yet the punch value moves too: position 1 with hole kind 4
    // becomes 1 + 32 = 33.
    EXPECT_EQ(Record(handle)->itemValues[kId_qdmPunchType], 33u);
    EXPECT_EQ(Record(handle)->itemValues[kPunchHoleItem], 4u);
    // 1 and 33 both read TOP: the punch line is not reported.
    EXPECT_EQ(Changes(handle).find("PUNCH ="), std::string::npos);
    EXPECT_NE(Base(handle).find(Line("PUNCH", "TOP")), std::string::npos) << Base(handle);
    EXPECT_NE(Base(handle).find(Line("PUNCHHOLE", "EU4")), std::string::npos) << Base(handle);
}

TEST_F(CommandBase, SettingsChangedThroughTheBaseAreNeverStored) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    int size = 0;
    const std::string base = std::string(kRequired).replace(std::string(kRequired).find("TRAY1"), 5, "TRAY2");
    ASSERT_EQ(ExcSetCommandBase(handle, base.c_str(), &size), 0) << Changes(handle);
    EXPECT_EQ(GetFieldValue(Record(handle)->ctx, kId_dmDefaultSource), 3u);
    // Opened while the first handle still holds its changed settings, so a change that had reached
    // the printer's stored settings would show here.
    ExcHandleValue fresh = ExcGetExclusive(name_.c_str());
    ASSERT_NE(fresh, nullptr);
    open_.push_back(fresh);
    EXPECT_NE(GetFieldValue(Record(fresh)->ctx, kId_dmDefaultSource), 3u);
}

TEST(CommandPunchValues, KindAndPositionCombine) {
    // The handle only points to these arrays, so they must outlive its use. They have one slot
    // more than the item count because items are indexed by id and id 0 is not used.
    BYTE isSet[kCommandItemCount + 1] = {};
    DWORD values[kCommandItemCount + 1] = {};
    ExcHandle handle{};
    handle.itemSet = isSet;
    handle.itemValues = values;
    // Without a hole kind the value stays.
    EXPECT_EQ(CombinePunchValue(&handle, 2), 2u);
    // The combined value is a position plus an offset for the kind. Kind 4 turns 1 into 33, and
    // kind 5 takes 34, which is position 2 of kind 4, to 48 + 2 = 50. A value already in its
    // kind's range stays, as do the value 0 and a value with the unknown kind 9.
    struct {
        DWORD kind, value, combined;
    } cases[] = {
        {4, 1, 33}, {4, 2, 34}, {4, 3, 35}, {3, 19, 19}, {5, 34, 50}, {6, 2, 66}, {7, 69, 69}, {9, 2, 2}, {4, 0, 0},
    };
    for (const auto& c : cases) {
        SetHandleItem(&handle, kPunchHoleItem, c.kind);
        EXPECT_EQ(CombinePunchValue(&handle, c.value), c.combined) << c.kind << " " << c.value;
    }
    SetHandleItem(&handle, kPunchHoleItem, 2);
    EXPECT_EQ(HoleKindOfPunch(&handle, 2), 2u);   // kinds 1 and 2 share their values
    SetHandleItem(&handle, kPunchHoleItem, 5);
    // Value 3 belongs to kinds 1 and 2. The handle's kind 5 is neither, so the answer is 1.
    EXPECT_EQ(HoleKindOfPunch(&handle, 3), 1u);
    EXPECT_EQ(HoleKindOfPunch(&handle, 35), 4u);
    EXPECT_EQ(HoleKindOfPunch(&handle, 99), 5u);  // no row: the handle's kind
    SetHandleItem(&handle, kBookletItem, 1);
    // With the booklet item set, binding value 3 is raised by 16.
    EXPECT_EQ(CombineBindingValue(&handle, 3), 19u);
    EXPECT_EQ(SetHandleItem(&handle, 748, 1), -1);
    EXPECT_EQ(SetHandleItem(&handle, 0, 1), -1);
}

}  // namespace
