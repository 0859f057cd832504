// User lists: a printer's presets, stamps and user paper sizes in its user INI, the
// preset value cache under a growing member set, and the paper rows and their slot
// lookups.

#include <cstring>
#include <string>

#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "tests/support/persistence_fixture.h"

namespace {

// Drives the user list code from both ends: a test seeds the user INI or a preset file, calls one
// list function on a shared settings context, then checks the field values or the INI text left
// behind. A preset test writes the preset file and the list key that names it before applying the
// entry by index. The display language held in the context picks the suffix of stamp and paper
// size sections, so it has to be set before those calls. The slot code test needs no context and
// runs outside the fixture.
inline constexpr char16_t kPresetFile[] = u"C:\\_qvex\\preset.qsr";

// kId_qdmFuncSelectNup: a preset member bit
// kId_qdmFuncSelectPoster: another bit of the same word
// kId_qdmNUPLine: a preset member
// kId_wdmWmLinePitch: a stamp member once a stamp was moved

class UserListTest : public PersistenceTest {
protected:
    SettingsContext* ctx_ = nullptr;
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use ctx_
        // without a null check of their own.
        ASSERT_NE(ctx_, nullptr);
    }
    // A preset file of this driver with `keys` (lines ending in CR LF).
    void PutPreset(const std::string& keys) {
        // The language line copies the context's value at this moment, so a test that changes the
        // language must do so before calling this. The keys follow the header lines directly and
        // so belong to the same section unless they open one themselves.
        PutFile(kPresetFile, "[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=121\r\nQstLanguage=" +
                                 std::to_string(GetFieldValue(ctx_, kId_qdmLanguageID)) + "\r\n" + keys);
    }
    std::u16string Lang(const std::u16string& key, const std::u16string& section = u"us") {
        return Ini(ctx_, key, section);
    }
};

// The current count is the index of the next entry: at count 0 the keys are PresetList0,
// PresetList0Name and PresetList0Comment and the count becomes 1, so the second append writes
// PresetList1.
TEST_F(UserListTest, AppendingToAnEmptyListWritesEntryZeroAndCountOne) {
    AppendPresetListEntry(ctx_, kPresetFile, u"Draft", u"Two-up draft");
    EXPECT_EQ(Ini(ctx_, u"PresetList0"), kPresetFile);
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Draft");
    EXPECT_EQ(Ini(ctx_, u"PresetList0Comment"), u"Two-up draft");
    EXPECT_EQ(Ini(ctx_, u"Count"), u"1");
    EXPECT_EQ(GetPresetCount(ctx_), 1);
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\b.qsr", u"B", u"");
    EXPECT_EQ(Ini(ctx_, u"PresetList1Name"), u"B");
    // Clearing resets the count and leaves the entry keys behind, so a leftover PresetList1Name
    // does not mean that the list has a second entry.
    ClearPresetList(ctx_);
    EXPECT_EQ(GetPresetCount(ctx_), 0);
    EXPECT_EQ(Ini(ctx_, u"PresetList1Name"), u"B") << "the numbered keys stay";
}

TEST_F(UserListTest, ApplyPresetByIndexServesOnlyTheFirstSixteen) {
    PutPreset("qdmNUPLine=1\r\ndmCopies=9\r\n");
    // Entries 15 and 16 name the same good file, so the index alone explains why one is applied
    // and the other is not. No Count is written, so serving index 15 does not depend on the stored
    // count.
    PutIni(ctx_, u"PresetList15", kPresetFile);
    PutIni(ctx_, u"PresetList16", kPresetFile);
    SetFieldValue(ctx_, kId_qdmNUPLine, 0);
    SetFieldValue(ctx_, kId_dmCopies, 2);
    ApplyPresetByIndex(ctx_, 16);
    ApplyPresetByIndex(ctx_, -1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 0u);
    ApplyPresetByIndex(ctx_, 15);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 2u) << "only preset members come from a preset";
}

// Stamps are numbered from 0, so a count of 5 covers 0 to 4. Stamp 7 lies outside, and both the
// watermark switch and the stamp number must end at 0 although the preset asks for 1 and 7.
TEST_F(UserListTest, PresetNamingAStampBeyondTheCountSwitchesTheWatermarkOff) {
    PutIni(ctx_, u"StampCount", u"5", u"us");
    SetFieldValue(ctx_, kId_qdmWmKind, 1);
    PutPreset("qdmFuncSelectWaterMark=1\r\nqdmWmID=7\r\n");
    PutIni(ctx_, u"PresetList0", kPresetFile);
    ApplyPresetByIndex(ctx_, 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectWaterMark), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmID), 0u);

    // A stamp below the count is loaded and selected.
    PutPreset("qdmFuncSelectWaterMark=1\r\nqdmWmID=3\r\n");
    // The line pitch stands only in the stamp's own section and not in the preset, so reading 44
    // afterwards shows that the stamp was loaded and not merely selected by number.
    PutIni(ctx_, u"wdmWmLinePitch", u"44", u"Stamp3us");
    ApplyPresetByIndex(ctx_, 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectWaterMark), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmID), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmWmLinePitch), 44u);
}

TEST_F(UserListTest, CacheRestoreTouchesOnlyMembersAndTheirOwnBits) {
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    SetFieldValue(ctx_, kId_qdmFuncSelectPoster, 0);
    SetFieldValue(ctx_, kId_dmCopies, 3);
    // A store answers 0 even when it filled the slot; 1 is the answer of a restore that found
    // something to put back.
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList2", kPresetCacheStore), 0);
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 0);
    SetFieldValue(ctx_, kId_qdmFuncSelectPoster, 1);
    SetFieldValue(ctx_, kId_dmCopies, 7);
    // All three fields were changed after the store. Restoring must bring back the N-up bit alone,
    // which means writing the word under a mask: copying the whole word would also reset the
    // poster bit to 0.
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList2", kPresetCacheRestore), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectNup), 1u) << "a member comes back";
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectPoster), 1u) << "a non-member bit of the same word stays";
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 7u) << "a non-member stays";

    // Keys past 15 have no slot; an empty slot restores nothing.
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList16", kPresetCacheStore), 0);
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList16", kPresetCacheRestore), 0);
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList3", kPresetCacheRestore), 0);
    // Freeing takes a null key. PresetList2 restored a moment ago, so the 0 it answers next shows
    // that its slot is gone.
    UpdatePresetCache(ctx_, nullptr, kPresetCacheFree);
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList2", kPresetCacheRestore), 0);
}

// A stamp transfer makes the tile fields stamp members for good: a slot taken before
// must be rebuilt, not overrun, when the preset is stored again (ASan watches).
TEST_F(UserListTest, CacheSlotFollowsAMemberSetThatGrew) {
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    // This slot is taken while the line pitch is not yet a member, so it is smaller than the
    // member set that LoadStamp leaves behind below.
    UpdatePresetCache(ctx_, u"PresetList0", kPresetCacheStore);
    PutIni(ctx_, u"wdmWmLinePitch", u"31", u"Stamp1us");
    LoadStamp(ctx_, 1);
    ASSERT_EQ(GetFieldValue(ctx_, kId_wdmWmLinePitch), 31u);
    // The old slot restores what it holds and never reads past its end.
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 0);
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList0", kPresetCacheRestore), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectNup), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmWmLinePitch), 31u) << "not a member when the slot was taken";
    // Storing again takes the new member too.
    UpdatePresetCache(ctx_, u"PresetList0", kPresetCacheStore);
    // The 5 makes the last check meaningful: the pitch can return to 31 only if the second store
    // rebuilt the slot with the new member in it.
    SetFieldValue(ctx_, kId_wdmWmLinePitch, 5);
    EXPECT_EQ(UpdatePresetCache(ctx_, u"PresetList0", kPresetCacheRestore), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmWmLinePitch), 31u);
}

TEST_F(UserListTest, StoringAStampRaisesTheCountExceptForTheScratchEntry) {
    SetStampCount(ctx_, 2);
    SetFieldValue(ctx_, kId_qdmWmKind, 1);
    // Saving raises the count to the stamp's number plus one when that is larger: 4 turns 2 into
    // 5, while saving stamp 1 later would need only 2 and leaves 5 alone. The numbers skipped get
    // no section, so a stamp within the count may be missing from the INI.
    SaveStamp(ctx_, 4);
    EXPECT_EQ(GetStampCount(ctx_), 5);
    EXPECT_EQ(Lang(u"qdmWmKind", u"Stamp4us"), u"1");
    EXPECT_EQ(Lang(u"qdmWmKind", u"Stamp2us"), u"<none>");
    // Entry 256 is written like another stamp but must not count, or the list would jump from 5 to
    // 257.
    SaveStamp(ctx_, 256);
    EXPECT_EQ(GetStampCount(ctx_), 5);
    EXPECT_EQ(Lang(u"qdmWmKind", u"Stamp256us"), u"1");
    SaveStamp(ctx_, 1);
    EXPECT_EQ(GetStampCount(ctx_), 5);
}

TEST_F(UserListTest, AStoredStampCountPastTheListsLimitReadsAsTheLimit) {
    // Stamps are numbered below the scratch entry 256, and named from 1 outside.
    ASSERT_EQ(kMaxStampCount, 255);
    // The last text does not fit in 32 bits, so an overflowing number must also end at the limit
    // and not wrap to a small or negative count.
    for (const char16_t* count : {u"256", u"2147483647", u"99999999999"}) {
        PutIni(ctx_, u"StampCount", count, u"us");
        // The message takes the first three characters, which every text here has and which tell
        // the three apart.
        EXPECT_EQ(GetStampCount(ctx_), 255) << std::string(count, count + 3);
    }
    PutIni(ctx_, u"StampCount", u"255", u"us");
    EXPECT_EQ(GetStampCount(ctx_), 255);
}

// The stamp count is kept in the language's section, the other two in the printer's list section,
// so both places are tried, down to the smallest 32-bit value.
TEST_F(UserListTest, ANegativeStoredCountReadsAsAnEmptyList) {
    PutIni(ctx_, u"StampCount", u"-3", u"us");
    PutIni(ctx_, u"Count", u"-1", GetPrinterListSection(ctx_));
    PutIni(ctx_, u"QualityCount", u"-2147483648", GetPrinterListSection(ctx_));
    EXPECT_EQ(GetStampCount(ctx_), 0);
    EXPECT_EQ(GetPresetCount(ctx_), 0);
    EXPECT_EQ(GetQualityListCount(ctx_), 0);
}

// A count edited far past any list the driver writes once hung the dialogs' walk of
// the preset list; over a list that long it reads as the longest list, and over a
// shorter one it is a damaged list, which holds no entry to walk.
TEST_F(UserListTest, AStoredCountPastTheLongestListReadsAsIt) {
    std::string section = "[VORNA Lineo 520 QVEX]\r\n";
    // With 300 entries present, more than the 256 that can be read, the results below come from
    // the limit and not from missing entries.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        section += "PresetList" + n + "=C:\\_qvex\\p" + n + ".qsr\r\nQualityList" + n + "=C:\\_qvex\\q" + n + ".qsr\r\n";
    }
    PutFile(GetUserIniPath(ctx_), section);
    const struct {
        const char16_t* stored;
        int read;
    } cases[] = {{u"255", 255}, {u"256", 256}, {u"257", 256}, {u"2147483647", 256}};
    for (const auto& c : cases) {
        PutIni(ctx_, u"Count", c.stored, GetPrinterListSection(ctx_));
        PutIni(ctx_, u"QualityCount", c.stored, GetPrinterListSection(ctx_));
        EXPECT_EQ(GetPresetCount(ctx_), c.read) << std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored));
        EXPECT_EQ(GetQualityListCount(ctx_), c.read);
    }
    // The same kind of huge count without any entry behind it must give 0, not 256, or a caller
    // would walk 256 entries that do not exist.
    PutFile(GetUserIniPath(ctx_), "[VORNA Lineo 520 QVEX]\r\nCount=2147483647\r\nQualityCount=99999999999\r\n");
    EXPECT_EQ(GetPresetCount(ctx_), 0);
    EXPECT_EQ(GetQualityListCount(ctx_), 0);
}

// A preset or quality list whose count or entries do not add up, or whose file is
// damaged, reads as holding no entry, with its reason in the debug output; no writer
// of the list changes the file, which is left to be mended. The sound list reads whole.
TEST_F(UserListTest, ADamagedListReadsAsEmptyAndNoWriterChangesIt) {
    for (int i = 0; i < 3; ++i) {
        // The index becomes a single digit character, which holds for 0 to 9 only.
        const std::u16string n(1, static_cast<char16_t>(u'0' + i));
        ASSERT_EQ(AppendPresetListEntry(ctx_, (u"C:\\_qvex\\p" + n + u".qsr").c_str(), (u"Preset " + n).c_str(),
                                        u"a comment"),
                  1);
    }
    PutIni(ctx_, u"QualityList0", u"C:\\_qvex\\q0.qsr");
    PutIni(ctx_, u"QualityList0Name", u"Fine");
    PutIni(ctx_, u"QualityList1", u"C:\\_qvex\\q1.qsr");
    PutIni(ctx_, u"QualityCount", u"2");
    const std::u16string ini = GetUserIniPath(ctx_);
    const std::string sound = FileText(ini);
    ASSERT_EQ(GetPresetCount(ctx_), 3);
    ASSERT_EQ(GetQualityListCount(ctx_), 2);
    // Works on a fresh copy of the sound text, so the cases do not build on one another. It uses
    // EXPECT and returns the text unchanged when nothing matches, because a googletest ASSERT
    // cannot be used in a function that returns a value.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = sound;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The key with its equals sign is 12 characters long, so adding 16 keeps four characters of
    // the path and ends the file in the middle of a line.
    const size_t path2 = sound.find("PresetList2=") + 16;
    // This cut ends on a complete line, so the damage shows only in the preset entries that are
    // missing. The quality keys are gone altogether, which is an empty list and not a damaged one.
    const size_t afterName1 = sound.find("\n", sound.find("PresetList1Name=")) + 1;
    std::string zero = sound;
    // Offset 14 is the third character of the path, after the 12 of the key and the drive letter
    // and colon.
    zero[sound.find("PresetList1=") + 14] = 0;
    // Damage to the file as a whole, such as a broken last line or a byte 0, is expected to spoil
    // both lists. A wrong count or an overlong path spoils only the list it belongs to.
    const struct {
        const char* what;
        std::string text;
        int presets, qualities;  // the counts read; -1: the list is damaged (0 read, no write)
    } cases[] = {
        {"cut inside an entry's path", sound.substr(0, path2), -1, -1},
        {"cut after a line, before its last entries", sound.substr(0, afterName1), -1, 0},
        {"cut inside the last line", sound.substr(0, sound.size() - 3), -1, -1},
        {"cut at its last line end", sound.substr(0, sound.size() - 1), -1, -1},
        {"a preset count larger than the list", replaced("Count=3", "Count=5"), -1, 2},
        {"a quality count larger than the list", replaced("QualityCount=2", "QualityCount=3"), 3, -1},
        {"a count that is no number", replaced("Count=3", "Count=3x"), -1, 2},
        {"a path longer than any path", replaced("C:\\_qvex\\p1.qsr", "C:\\" + std::string(300, 'p')), -1, 2},
        {"a byte 0 among the entries", zero, -1, -1},
        {"zero-filled", std::string(sound.size(), '\0'), -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(ini, c.text);
        EXPECT_EQ(GetPresetCount(ctx_), c.presets < 0 ? 0 : c.presets);
        EXPECT_EQ(GetQualityListCount(ctx_), c.qualities < 0 ? 0 : c.qualities);
        EXPECT_EQ(IsUserListDamaged(ctx_, kPresetListKind), c.presets < 0);
        EXPECT_EQ(IsUserListDamaged(ctx_, kQualityListKind), c.qualities < 0);
        if (c.presets < 0) {
            // The status is reset so that the damaged status read below must come from this append
            // and not from an earlier case.
            SetLastFileStatus(ctx_, 0);
            EXPECT_EQ(AppendPresetListEntry(ctx_, u"C:\\_qvex\\new.qsr", u"New", u""), 0);
            EXPECT_EQ(GetLastFileStatus(ctx_), kFileStatusDamaged);
            EXPECT_EQ(ClearPresetList(ctx_), 0);
        }
        EXPECT_EQ(FileText(ini), c.text) << "the file is left as it was";
    }
    // Putting the sound text back is enough to make the list readable and writable again, so the
    // context must not remember the damage.
    PutFile(ini, sound);
    EXPECT_EQ(GetPresetCount(ctx_), 3);
    EXPECT_EQ(GetQualityListCount(ctx_), 2);
    EXPECT_EQ(AppendPresetListEntry(ctx_, u"C:\\_qvex\\new.qsr", u"New", u""), 1);
    EXPECT_EQ(GetPresetCount(ctx_), 4);
}

TEST_F(UserListTest, EachDisplayLanguageKeepsItsOwnEntries) {
    SetFieldValue(ctx_, kId_qdmLanguageID, 0);  // jp
    WCHAR section[kEntrySectionLength];
    EXPECT_EQ(std::u16string(FormatStampSection(section, 0, ctx_)), u"Stamp0jp");
    EXPECT_EQ(std::u16string(FormatFreeSizeSection(section, 0, ctx_)), u"FreeSize0jp");
    SetFieldValue(ctx_, kId_qdmWmKind, 2);
    SaveStamp(ctx_, 0);
    SetFieldValue(ctx_, kId_wdmFreeSizeWidth, 5000);
    SaveFreeSize(ctx_, 0);
    SetFieldValue(ctx_, kId_qdmLanguageID, 1);  // us
    // The stamp saved under jp has raised the jp count alone; us still starts at 0.
    EXPECT_EQ(GetStampCount(ctx_), 0);
    SetFieldValue(ctx_, kId_qdmWmKind, 1);
    SaveStamp(ctx_, 0);
    EXPECT_EQ(Lang(u"qdmWmKind", u"Stamp0jp"), u"2");
    EXPECT_EQ(Lang(u"qdmWmKind", u"Stamp0us"), u"1");
    EXPECT_EQ(Lang(u"wdmFreeSizeWidth", u"FreeSize0jp"), u"5000");
    // The field still holds the 5000 saved for jp. Loading the missing us entry must overwrite it
    // with 0, or one language's size would appear in the other.
    LoadFreeSize(ctx_, 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmFreeSizeWidth), 0u) << "the us entry is missing and loads cleared";
}

TEST_F(UserListTest, LoadAllFreeSizesReadsTheIniOncePerContext) {
    PutIni(ctx_, u"wdmFreeSizeWidth", u"6000", u"FreeSize1us");
    PutIni(ctx_, u"wdmFreeSizeLength", u"8000", u"FreeSize1us");
    PutIni(ctx_, u"wdmFreeSizeName", u"Postcard", u"FreeSize1us");
    // Loading the rows passes through the same work fields that a dialog edits, so this marker
    // value must survive it.
    SetFieldValue(ctx_, kId_wdmFreeSizeWidth, 1234);
    LoadAllFreeSizes(ctx_);
    PaperRow row{};
    ASSERT_TRUE(ReadPaperRow(ctx_, 1, &row));
    EXPECT_EQ(row.width, 6000);
    EXPECT_EQ(row.length, 8000);
    EXPECT_STREQ(row.userName, "Postcard");
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmFreeSizeWidth), 1234u) << "the work fields come back";
    // Rows count from 0 but the setting's name counts from 1, so the width of row 1 lies four ids
    // past kId_wdmFreeSize1Width.
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmFreeSize1Width + 4), 6000u) << "slot 1 holds the row";

    PutIni(ctx_, u"wdmFreeSizeWidth", u"7000", u"FreeSize1us");
    LoadAllFreeSizes(ctx_);
    ASSERT_TRUE(ReadPaperRow(ctx_, 1, &row));
    EXPECT_EQ(row.width, 6000);
    // This flag marks the sizes as loaded. While it is set the changed INI is ignored and the row
    // stays at 6000; once it is cleared the next load reads 7000.
    ClearUpdateFlags(ctx_, 0x4000000);
    LoadAllFreeSizes(ctx_);
    ASSERT_TRUE(ReadPaperRow(ctx_, 1, &row));
    EXPECT_EQ(row.width, 7000);
}

TEST(PaperSlots, CodesAndRowsMapBothWays) {
    // Codes from 384 to 393 map to rows by their distance from 384, so 393 gives row 9. An unknown
    // code such as 500 also gives 0, so a result of row 0 does not prove that the code was 384.
    struct { DWORD code; int row; } codes[] = {{448, 11}, {256, 10}, {384, 0}, {393, 9}, {500, 0}, {0, 0}};
    for (auto c : codes) EXPECT_EQ(GetSlotOfPaperCode(nullptr, c.code), c.row) << c.code;
    // In this direction a row outside 0 to 11 gives code 0, which differs from row 0's code 384.
    struct { int row; DWORD code; } rows[] = {{11, 448}, {12, 0}, {-1, 0}, {0, 384}, {10, 256}};
    for (auto r : rows) EXPECT_EQ(GetPaperCodeOfSlot(nullptr, r.row), r.code) << r.row;
    EXPECT_EQ(GetPaperSlotCount(nullptr), 12);
    EXPECT_EQ(GetFreeSizeSlotFieldTable()[9].orientation, 1191);
    EXPECT_TRUE(IsFreeSizePaperCode(393));
    EXPECT_FALSE(IsFreeSizePaperCode(394));
}

// The custom sizes' UTF-16 names keep a terminator inside the row's 64 bytes.
TEST_F(UserListTest, CustomSizeRowNameIsCutToThirtyOneCharacters) {
    SetFieldValue(ctx_, 342, 9921);
    SetFieldValue(ctx_, 343, 14031);
    FillCustomSizePaperRow(ctx_, 10);
    PaperRow row{};
    ASSERT_TRUE(ReadPaperRow(ctx_, 10, &row));
    EXPECT_EQ(row.width, 9921);
    EXPECT_EQ(row.length, 14031);
    WCHAR raw[32];
    // The name is held as bytes, so it is copied into WCHARs for checking: 64 bytes make 32 units,
    // the last of which must be the terminator.
    std::memcpy(raw, row.displayName, sizeof(raw));
    EXPECT_EQ(raw[31], 0);
    WCHAR name[64];
    ReadPaperRowWideName(ctx_, 10, name, 64);
    EXPECT_EQ(std::u16string(name).rfind(u"Custom Paper Size", 0), 0u);
    EXPECT_LE(std::u16string(name).size(), 31u);

    // Whatever a row holds, the read stops inside it.
    std::memset(ctx_->working->paperRows[11], 0x41, 64);
    // The row is filled with 0x41 and has no terminator. The buffer has room for 64 characters, so
    // stopping at 31 must come from the row's own size.
    ReadPaperRowWideName(ctx_, 11, name, 64);
    EXPECT_EQ(std::u16string(name).size(), 31u);
    // Both start at 1 so that the width check proves a write: row 12 is one past the last row, and
    // the call answers 0 and clears the width.
    DWORD width = 1, length = 1;
    EXPECT_EQ(GetPaperRowSize(ctx_, 12, &width, &length), 0);
    EXPECT_EQ(width, 0u);
}

}  // namespace
