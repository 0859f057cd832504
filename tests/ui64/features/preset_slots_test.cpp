// Presets by slot on the dialog side: applying one with its name and comment, the
// fallback for a file of another version, file names of the preset folder, saving
// only where the list may write, and the rewrite that keeps a read-only mark.

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings/field_helpers.h"
#include "core/settings/snapshot_stack.h"
#include "platform/codepage.h"
#include "tests/support/user_list_fixture.h"
#include "ui64/features/preset_slots.h"

using namespace qvexui;

namespace {

inline constexpr char16_t kFirst[] = u"C:\\_qvex\\first.qst";
inline constexpr char16_t kSecond[] = u"C:\\_qvex\\second.qst";

using PresetSlots = UserListServices;

TEST_F(PresetSlots, IndexOutsideTheSlotsOnlyEmptiesNameAndComment) {
    PutSettingsFile(kFirst, "qdmNUPLine=1\r\n");
    PutIni(ctx_, u"PresetList15", kFirst);
    // Slot 16 gets an entry with a good file, so that only the bound on the index can keep it from
    // being applied. The slots run from 0 to 15.
    PutIni(ctx_, u"PresetList16", kFirst);
    for (int index : {16, -1}) {
        SetFieldText(ctx_, Field(ctx_, kId_wdmPresetName), u"Mine");
        SetFieldText(ctx_, Field(ctx_, kId_wdmPresetComment), u"Note");
        // The file holds 1, so a 0 that is still there afterwards shows that no file was applied.
        SetFieldValue(ctx_, kId_qdmNUPLine, 0);
        ApplyPresetByIndex(ctx_, index);
        EXPECT_EQ(Text(kId_wdmPresetName), u"") << index;
        EXPECT_EQ(Text(kId_wdmPresetComment), u"") << index;
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 0u) << index;
    }
    // The last valid index applies the same file, which proves that the file and the entry were
    // good all along.
    ApplyPresetByIndex(ctx_, 15);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 1u);
}

TEST_F(PresetSlots, LongNamesEndTerminatedInsideTheirSetting) {
    PutSettingsFile(kFirst, "qdmNUPLine=1\r\n");
    PutIni(ctx_, u"PresetList0", kFirst);
    PutIni(ctx_, u"PresetList0Name", std::u16string(40, u'A').c_str());
    PutIni(ctx_, u"PresetList0Comment", u"Two-up");
    ApplyPresetByIndex(ctx_, 0);
    const BYTE* name = GetPresetNameBuffer(ctx_);
    ASSERT_NE(name, nullptr);
    // Of the 40 characters 36 are kept, and the terminator follows at index 36.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name)), std::string(36, 'A'));
    EXPECT_EQ(name[36], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(GetPresetCommentBuffer(ctx_)), "Two-up");

    // On a double-byte page the cut falls between characters, never inside one.
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    // In code page 932 this character takes two bytes, so the full name needs 1 + 20 * 2 = 41.
    // After "A" there are 35 of the 36 bytes left, which hold 17 whole characters, or 34 bytes.
    // The last byte stays unused, because half a character would not be valid text.
    std::u16string wide = u"A" + std::u16string(20, u'\x3042');
    PutIni(ctx_, u"PresetList1", kFirst);
    PutIni(ctx_, u"PresetList1Name", wide.c_str());
    ApplyPresetByIndex(ctx_, 1);
    name = GetPresetNameBuffer(ctx_);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(name)), 35u);  // "A" and 17 two-byte characters
    EXPECT_EQ(name[35], 0);
    // The code page is set without a context, so the test puts it back itself rather than leave
    // the double-byte page on.
    QvexSetAnsiCodePage(1252);
}

TEST_F(PresetSlots, FileOfAnotherVersionLeavesItsSlotAndPresetZeroStandsIn) {
    PutSettingsFile(kFirst, "qdmNUPLine=1\r\n");
    // The third argument makes this a file of another version; the other calls leave it at its
    // default.
    PutSettingsFile(kSecond, "qdmNUPLine=0\r\n", 999);
    PutIni(ctx_, u"PresetList0", kFirst);
    PutIni(ctx_, u"PresetList3", kSecond);
    PutIni(ctx_, u"PresetList3Name", u"Old");
    // Starts at the value the second file holds, so that a 1 afterwards can only have come from
    // preset 0.
    SetFieldValue(ctx_, kId_qdmNUPLine, 0);
    ApplyPresetByIndex(ctx_, 3);
    EXPECT_EQ(Ini(ctx_, u"PresetList3"), u"");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 1u);
    EXPECT_EQ(MessageBoxes(), 1u);
    // The status reads 0 once preset 0 has stood in, although the file first asked for was
    // refused.
    EXPECT_EQ(GetLastFileStatus(ctx_), 0);
    // The name is that of the slot asked for, not of preset 0, whose settings were taken.
    EXPECT_EQ(Text(kId_wdmPresetName), u"Old");
}

// A damaged preset file is not taken either, but its slot keeps naming it, so that
// the entry holds once the file is mended.
TEST_F(PresetSlots, ADamagedFileKeepsItsSlotAndPresetZeroStandsIn) {
    PutSettingsFile(kFirst, "qdmNUPLine=1\r\n");
    // The first line is whole and readable. If the file were taken as far as it goes, qdmNUPLine
    // would be 0 and not the 1 of preset 0.
    PutSettingsFile(kSecond, "qdmNUPLine=0\r\nqdmNUPTy");  // cut inside its last line
    PutIni(ctx_, u"PresetList0", kFirst);
    PutIni(ctx_, u"PresetList3", kSecond);
    SetFieldValue(ctx_, kId_qdmNUPLine, 0);
    ApplyPresetByIndex(ctx_, 3);
    // The entry is what differs from a file of another version, where the same call empties the
    // slot.
    EXPECT_EQ(Ini(ctx_, u"PresetList3"), kSecond);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 1u);
    EXPECT_EQ(MessageBoxes(), 1u);
}

TEST_F(PresetSlots, NewFileNamesSkipFilesInUseAndTakeLeftovers) {
    PutSettingsFile(u"C:\\_qvex\\user0000.qst", "");
    PutSettingsFile(u"C:\\_qvex\\user0001.qst", "");
    WCHAR name[kPresetTextLength];
    ASSERT_EQ(MakeNewPresetFileName(ctx_, name), 1);
    EXPECT_EQ(std::u16string(name), u"C:\\_qvex\\user0002.qst");
    // This text has neither a QstVersion nor a QstMachine line, and the name is given out again
    // although the file exists. user0000 is still skipped, so the lowest number that can be taken
    // is 1.
    PutFile(u"C:\\_qvex\\user0001.qst", "[VORNA Lineo 520 QVEX]\r\nqdmNUPLine=1\r\n");
    ASSERT_EQ(MakeNewPresetFileName(ctx_, name), 1);
    EXPECT_EQ(std::u16string(name), u"C:\\_qvex\\user0001.qst");
}

TEST_F(PresetSlots, ShippedListFileGetsAUserFileBeforeItIsWritten) {
    PutFile(u"C:\\_qvex\\shipped.qsr", "[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=121\r\n");
    PutIni(ctx_, u"PresetList2", u"C:\\_qvex\\shipped.qsr");
    // Saving comes first on purpose: it fails until AssignPresetFileName has pointed the slot at a
    // file of the user's own.
    EXPECT_EQ(SavePresetByIndex(ctx_, 2), 0) << "a shipped list file is never written";
    ASSERT_EQ(AssignPresetFileName(ctx_, 2), 1);
    EXPECT_EQ(Ini(ctx_, u"PresetList2"), u"C:\\_qvex\\user0000.qst");
    SetFieldText(ctx_, Field(ctx_, kId_wdmPresetName), u"Booklet");
    EXPECT_EQ(SavePresetByIndex(ctx_, 2), 1);
    EXPECT_NE(Key(u"C:\\_qvex\\user0000.qst", u"QstMachine"), u"<none>");
    EXPECT_EQ(Ini(ctx_, u"PresetList2Name"), u"Booklet");
    // The whole text is compared, so even an added line in the shipped file would fail.
    EXPECT_EQ(FileText(u"C:\\_qvex\\shipped.qsr"), "[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=121\r\n");
    // An empty slot gets a name too; one with a file keeps it.
    EXPECT_EQ(AssignPresetFileName(ctx_, 4), 1);
    // The save above created user0000.qst, so the next free number is 1.
    EXPECT_EQ(Ini(ctx_, u"PresetList4"), u"C:\\_qvex\\user0001.qst");
    EXPECT_EQ(AssignPresetFileName(ctx_, 2), 1);
    EXPECT_EQ(Ini(ctx_, u"PresetList2"), u"C:\\_qvex\\user0000.qst");
}

TEST_F(PresetSlots, EntriesNamingOtherFilesAreNeverWritten) {
    const std::string system = "[boot]\r\nshell=explorer.exe\r\n";
    PutFile(u"C:\\Windows\\system.ini", system);
    // The first path names the system file outright. The next two start in the preset folder but
    // climb out of it with "..", one of them with mixed slashes, and the last has no folder at
    // all. A check of the path's beginning alone would let the middle two through.
    struct {
        const char16_t* path;
    } refused[] = {{u"C:\\Windows\\system.ini"}, {u"C:\\_qvex\\..\\Windows\\system.ini"},
                   {u"C:\\_qvex\\sub/../../Windows/system.ini"}, {u"relative.qst"}};
    for (auto c : refused) {
        PutIni(ctx_, u"PresetList1", c.path);
        // Narrows the first five characters for the failure message, so each path in the table has
        // to be at least that long.
        EXPECT_EQ(IsPresetWritableByIndex(ctx_, 1), 0) << std::string(c.path, c.path + 5);
        EXPECT_EQ(SavePresetByIndex(ctx_, 1), 0);
        EXPECT_EQ(SavePresetFileByIndex(ctx_, 1), 0);
    }
    EXPECT_EQ(FileText(u"C:\\Windows\\system.ini"), system);
    // Four paths times the two save calls make 8; asking IsPresetWritableByIndex raises no
    // message.
    EXPECT_EQ(MessageBoxes(), 8u) << "each refusal tells the user";

    // A settings file taken in from elsewhere stays writable; an empty slot writes nothing.
    MakeFolder(u"C:\\Exports");
    PutSettingsFile(u"C:\\Exports\\mine.qst", "qdmNUPLine=0\r\n");
    PutIni(ctx_, u"PresetList1", u"C:\\Exports\\mine.qst");
    EXPECT_EQ(IsPresetWritableByIndex(ctx_, 1), 1);
    EXPECT_EQ(SavePresetByIndex(ctx_, 1), 1);
    PutIni(ctx_, u"PresetList5", u"");
    EXPECT_EQ(SavePresetByIndex(ctx_, 5), 0);
    // Still 8: neither the save that worked nor the empty slot, which returns 0, told the user
    // anything.
    EXPECT_EQ(MessageBoxes(), 8u);
}

TEST_F(PresetSlots, RewriteKeepsTheReadOnlyMarkAndTheSettings) {
    PutSettingsFile(kFirst, "qdmNUPLine=1\r\nReadonly=1\r\n");
    PutSettingsFile(kSecond, "qdmNUPLine=0\r\n");
    PutIni(ctx_, u"PresetList0", kFirst);
    PutIni(ctx_, u"PresetList1", kSecond);
    PutIni(ctx_, u"Count", u"2");
    EXPECT_EQ(IsPresetWritableByIndex(ctx_, 0), 0);
    EXPECT_EQ(IsPresetWritableByIndex(ctx_, 1), 1);
    // Neither file names the copies, so 7 is a value of the context alone. It and the snapshot
    // depth are compared after the rewrite, which must leave the context as it found it; a depth
    // that differs would mean a snapshot left behind or one taken too many.
    SetFieldValue(ctx_, kId_dmCopies, 7);
    const DWORD depth = ctx_->working->snapshots.depth;
    RewriteAllPresets(ctx_);
    EXPECT_EQ(Key(kFirst, u"Readonly"), u"1");
    // The mark must stay with its own file and not pass to the next one rewritten.
    EXPECT_EQ(Key(kSecond, u"Readonly"), u"<none>");
    EXPECT_EQ(Key(kFirst, u"qdmNUPLine"), u"1");
    EXPECT_EQ(IsPresetWritableByIndex(ctx_, 0), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 7u);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
}

}  // namespace
