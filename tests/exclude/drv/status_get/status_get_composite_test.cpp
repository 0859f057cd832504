// Reading the statuses whose records are built from files, lists, texts and
// sub-questions: a settings file's preset texts, paper sizes, the job type with its
// texts, the watermark being edited, the driver information, stored presets, a
// tray's paper and margins.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/options/option_listing.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"
#include "exclude/drv/support/status_paper_units.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/virtual_memory.h"
#include "tests/exclude/drv/status_get_fixture.h"

namespace {

// Reads composite statuses back through the export and checks the raw bytes of their records. A
// test first prepares fields, lists, INI rows or settings files for the handle's context, then
// passes Get a byte buffer and picks fields out by offset with Word and Text. Buffers pre-filled
// with a marker byte show which parts a get leaves alone. A refused get answers -1, and LastError
// then tells the refusals apart. Where a get has to look into a file or a stored stamp, the whole
// settings record is compared before and after, because reading must not change it.
class StatusGetComposite : public StatusGetTest {
protected:
    void TearDown() override {
        // The code page outlives a single test, so the 932 that the double-byte test sets is put
        // back here before the base class cleans up.
        QvexSetAnsiCodePage(1252);
        StatusGetTest::TearDown();
    }
    // An 824-byte settings-file record naming `path`.
    static std::vector<BYTE> FileRecord(const std::string& path) {
        std::vector<BYTE> record(824, 0);
        // The path goes in behind the first four bytes together with its terminator. Nothing
        // checks the length, so path and terminator have to fit the 820 bytes that remain.
        std::memcpy(record.data() + 4, path.c_str(), path.size() + 1);
        return record;
    }
    // A settings file for this printer, with the header the settings model takes
    // from `version` on.
    void PutSettingsFile(const std::u16string& path, int version, const std::string& body) {
        // The language is read from the handle's own settings, so the header matches this printer
        // and a case varies only by version and body.
        const std::string header = "[" + name_ + "]\r\nQstVersion=" + std::to_string(version) +
                                   "\r\nQstMachine=121\r\nQstLanguage=" + std::to_string(GetFieldValue(ctx_, 169)) +
                                   "\r\n";
        ASSERT_TRUE(WriteMachineFile(path, header + body));
    }
};

TEST_F(StatusGetComposite, SettingsFileGivesItsPresetTextsAndLeavesTheSettings) {
    Set(kId_dmCopies, 3);
    // The files below say dmCopies=9 while the settings hold 3, so a file that was really loaded
    // would show up in the final comparison.
    const std::vector<BYTE> before = SettingsRecordBytes();

    std::vector<BYTE> relative = FileRecord("presets\\draft.qst");
    EXPECT_EQ(Get(1, relative.data()), -1);
    EXPECT_EQ(LastError(), 10);

    // The file exists and its lines are complete, so the refusal is for its header: 299 is refused
    // where 334 is taken further down. The error is 1001, not the 10 of a path that cannot be
    // used.
    PutSettingsFile(u"C:\\_qvex\\old.qst", 299, "dmCopies=9\r\nwdmPresetName=Old\r\n");
    std::vector<BYTE> refused = FileRecord("C:\\_qvex\\old.qst");
    EXPECT_EQ(Get(1, refused.data()), -1);
    EXPECT_EQ(LastError(), 1001);
    // A damaged file (here cut inside its last line) gives no texts either.
    PutSettingsFile(u"C:\\_qvex\\cut.qst", 334, "dmCopies=9\r\nwdmPresetName=Cu");
    std::vector<BYTE> cut = FileRecord("C:\\_qvex\\cut.qst");
    EXPECT_EQ(Get(1, cut.data()), -1);
    EXPECT_EQ(LastError(), 1001);

    PutSettingsFile(u"C:\\_qvex\\draft.qst", 334,
                    "dmCopies=9\r\nwdmPresetName=Draft\r\nwdmPresetComment=Two lines\\nof comment\r\n");
    std::vector<BYTE> taken = FileRecord("C:\\_qvex\\draft.qst");
    ASSERT_EQ(Get(1, taken.data()), 824);
    EXPECT_EQ(Text(taken, 264), "Draft");
    // The file holds a backslash and the letter n as two characters, and the get turns them into a
    // carriage return and a line feed. The name field runs from 264 to 300, so the comment starts
    // at 301.
    EXPECT_EQ(Text(taken, 301), "Two lines\r\nof comment");
    EXPECT_EQ(SettingsRecordBytes(), before) << "the file was only looked at";
}

TEST_F(StatusGetComposite, OutputPaperSizeOfTheFirstRecordHasNoCustomSize) {
    // Size 448 cannot be told in a first-layout record, so the get refuses it with error 6, the
    // code also used for record versions that cannot be served. Size 1024 needs no extra fields
    // and passes.
    Set(kId_qdmOutPaperSize, 448);
    std::vector<BYTE> record(32, 0xEE);
    EXPECT_EQ(Get(8, record.data(), 1), -1);
    EXPECT_EQ(LastError(), 6);

    Set(kId_qdmOutPaperSize, 1024);
    std::vector<BYTE> first(32, 0xEE);
    ASSERT_EQ(Get(8, first.data(), 1), 32);
    EXPECT_EQ(Word(first, 4), 1024u);
    // Width and length sit at 8 and 12 in the third layout. A first-layout get must leave these 24
    // bytes at the marker, since a caller with the older record does not expect them.
    EXPECT_EQ(std::vector<BYTE>(first.begin() + 8, first.end()), std::vector<BYTE>(24, 0xEE));
}

TEST_F(StatusGetComposite, UserPaperSizesReadInTheDisplayUnit) {
    Set(kId_qdmDspUnit, 1);  // inch
    // With this switch on and paper size 385, the size comes from the wdmFreeSize fields. The next
    // test has the switch off and size 256, and there it comes from the public record.
    Set(kId_qdmFuncSelectFreeShortOver, 1);
    Set(kId_dmPaperSize, 385);
    Set(kId_wdmFreeSizeWidth, 10200);   // 8.5 inch in 1/1200 inch
    Set(kId_wdmFreeSizeLength, 13200);  // 11 inch
    Set(kId_wdmSrcFreeSizeOrient, 2);
    std::vector<BYTE> record(32, 0);
    ASSERT_EQ(Get(7, record.data(), 2), 32);
    EXPECT_EQ(Word(record, 4), 385u);
    // The inch display counts hundredths of an inch: 10200 / 1200 is 8.5 inches and reads as 850,
    // and 13200 / 1200 is 11 inches and reads as 1100.
    EXPECT_EQ(Word(record, 8), 850u);
    EXPECT_EQ(Word(record, 12), 1100u);
    EXPECT_EQ(Word(record, 16), 2u);
}

TEST_F(StatusGetComposite, CustomPaperOfThePublicRecordReadsBackInTheInchDisplay) {
    // What a set of 8.50 x 11.00 inches leaves in the public record.
    Set(kId_qdmDspUnit, 1);
    Set(kId_qdmFuncSelectFreeShortOver, 0);
    Set(kId_dmPaperSize, 256);
    // The display unit has to be set before this, because 850 means 8.50 inches only in the inch
    // display. That is 215.9 mm, or 2159 tenths, a whole number, so reading it back gives exactly
    // 850 again.
    Set(kId_dmPaperWidth, static_cast<ULONGLONG>(DisplayUnitsToPublicPaper(ctx_, 850)));
    Set(kId_dmPaperLength, static_cast<ULONGLONG>(DisplayUnitsToPublicPaper(ctx_, 1100)));
    ASSERT_NE(GetFieldValue(ctx_, kId_dmPaperWidth), 850u) << "the public record holds tenths of a millimetre";
    std::vector<BYTE> paper(32, 0);
    ASSERT_EQ(Get(7, paper.data(), 2), 32);
    EXPECT_EQ(Word(paper, 8), 850u);
    EXPECT_EQ(Word(paper, 12), 1100u);

    // No separate output size is set here. For 1024 the third layout reports the width and length
    // of the custom paper itself.
    Set(kId_qdmOutPaperSize, 1024);
    std::vector<BYTE> output(32, 0);
    ASSERT_EQ(Get(8, output.data(), 3), 32);
    EXPECT_EQ(Word(output, 4), 1024u);
    EXPECT_EQ(Word(output, 8), 850u);
    EXPECT_EQ(Word(output, 12), 1100u);
}

TEST_F(StatusGetComposite, PrintMethodOfTheFirstRecordStaysInsideIt) {
    Set(kId_qdmPrnMethod, 2);
    SetText(kId_qdmOwnerName, u"Accounts");
    SetText(kId_qdmDocumentName, u"Ledger");
    // The buffer has the full 484 bytes of the third layout although version 1 fills only 392, so
    // a write past the first layout lands on the 92 marker bytes checked below.
    std::vector<BYTE> record(484, 0xCD);
    ASSERT_EQ(Get(10, record.data(), 1), 392);
    EXPECT_EQ(Word(record, 8), 0x7Fu);
    EXPECT_EQ(Text(record, 31), "Accounts");
    EXPECT_EQ(Text(record, 48), "Ledger");
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 392, record.end()), std::vector<BYTE>(92, 0xCD));

    std::vector<BYTE> third(484, 0xCD);
    ASSERT_EQ(Get(10, third.data(), 3), 484);
    // The third layout reports bits 0x8 to 0x4000 as well, but 0x2 and 0x4, which the first layout
    // sets, are clear here.
    EXPECT_EQ(Word(third, 8), 0x7FF9u);
    // All three offsets lie beyond 392, so only the longer record can carry these further copies
    // of the document name.
    for (size_t offset : {408, 425, 451}) EXPECT_EQ(Text(third, offset), "Ledger") << offset;
}

TEST_F(StatusGetComposite, WatermarkBeingEditedShowsOnlyTheTextsOfItsKind) {
    // Without the interface's stamp slot there is nothing being edited; a size
    // query does not look at it.
    WCHAR section[kEntrySectionLength];
    FormatStampSection(section, 256, ctx_);
    // A null key removes the whole section, which leaves slot 256 without a stamp whatever was
    // there before.
    WritePrivateProfileStringW(section, nullptr, nullptr, GetUserIniPath(ctx_));
    std::vector<BYTE> missing(420, 0);
    EXPECT_EQ(Get(16, missing.data(), 3), -1);
    EXPECT_EQ(LastError(), 9);
    EXPECT_EQ(Get(16, nullptr, 3), 420);

    // Text, font and image path are all filled in, so the get has to choose by kind and cannot
    // pass merely because a field was empty.
    Set(kId_qdmWmKind, 1);
    SetText(kId_wdmWmChar, u"CONFIDENTIAL");
    SetText(kId_wdmWmFontName, u"Arial");
    SetText(kId_wdmWmImage, u"C:\\_qvex\\logo.bmp");
    Set(kId_wdmWmFontPoint, 48);
    SaveStamp(ctx_, 256);
    // The live kind is moved away from 1 after the save. The 1 read below can then come only from
    // the slot, not from the current settings.
    Set(kId_qdmWmKind, 0);
    const std::vector<BYTE> before = SettingsRecordBytes();
    // The filler makes the empty strings meaningful: Text at 109 is empty only if the get wrote a
    // terminator over the 'x'.
    std::vector<BYTE> text(420, 'x');
    ASSERT_EQ(Get(16, text.data(), 3), 420);
    EXPECT_EQ(Word(text, 4), 1u);
    EXPECT_EQ(Word(text, 36), 48u);
    EXPECT_EQ(Text(text, 44), "CONFIDENTIAL");
    EXPECT_EQ(Text(text, 77), "Arial");
    EXPECT_EQ(Text(text, 109), "");
    EXPECT_EQ(SettingsRecordBytes(), before) << "the stamp was loaded inside a snapshot";

    // Only the kind changes before the slot is saved again. Text and font are still set, yet they
    // must read as empty for an image.
    Set(kId_qdmWmKind, 2);
    SaveStamp(ctx_, 256);
    std::vector<BYTE> image(420, 'x');
    ASSERT_EQ(Get(16, image.data(), 3), 420);
    EXPECT_EQ(Word(image, 4), 2u);
    EXPECT_EQ(Text(image, 44), "");
    EXPECT_EQ(Text(image, 77), "");
    EXPECT_EQ(Text(image, 109), "C:\\_qvex\\logo.bmp");
}

TEST_F(StatusGetComposite, DriverInformationAnswersItsSubIds) {
    std::vector<BYTE> versions(300, 0);
    ASSERT_EQ(Get(50, versions.data()), 300);
    EXPECT_EQ(Text(versions, 8), "7.99");
    EXPECT_EQ(Text(versions, 40), "7.224rb");

    std::vector<BYTE> stamp(300, 0);
    // The sub-id is a four-byte number at offset 4. A value up to 255 fits its lowest byte, while
    // 256 below needs all four bytes copied, also to clear the filler.
    stamp[4] = 247;
    EXPECT_EQ(Get(50, stamp.data()), -1);
    EXPECT_EQ(LastError(), 13);

    SetText(kId_qdmTrackID, u"TRACK-0001");
    std::vector<BYTE> track(300, 'x');
    const DWORD trackSubId = 256;
    std::memcpy(track.data() + 4, &trackSubId, 4);
    ASSERT_EQ(Get(50, track.data()), 300);
    EXPECT_EQ(Text(track, 40), "TRACK-0001");
}

TEST_F(StatusGetComposite, PunchTextsAreFetchedOnlyIntoTheSizeTheHandleWasTold) {
    Set(kId_qdmOutputOption2TypeFIN3NA, 1);  // a finisher that punches two or three holes
    std::vector<BYTE> record(300, 0);
    record[4] = 248;
    // A fetch before any size call is refused.
    void* low = VirtualAlloc(reinterpret_cast<LPVOID>(uintptr_t{0x34560000}), 0x10000, MEM_RESERVE | MEM_COMMIT,
                             PAGE_READWRITE);
    ASSERT_NE(low, nullptr);
    // The record has only four bytes for an address. The block was asked for at a fixed place
    // below 4 GB, so this cast loses nothing.
    const auto address = static_cast<DWORD>(reinterpret_cast<uintptr_t>(low));
    // Byte 24 is the mode: 0 asks for the size and 1 fetches the texts. Offset 28 takes the
    // address on a fetch and returns the size on a size call.
    record[24] = 1;
    std::memcpy(record.data() + 28, &address, 4);
    // The expected bytes come straight from the option listing and are kept by length, not up to
    // the first zero byte. The list must fit the 256 bytes offered.
    const std::string expected = [&] {
        DWORD needed = 0;
        std::vector<char> texts(256, 0);
        ListOptionValueTexts(ctx_, 746, static_cast<DWORD>(texts.size()), texts.data(), &needed);
        return std::string(texts.data(), needed);
    }();
    ASSERT_GT(expected.size(), 2u) << "the shipped model offers punch holes";
    EXPECT_EQ(Get(50, record.data()), -1);
    EXPECT_EQ(LastError(), 7);
    // Newly committed pages are filled with zeros, so a first byte of 0 means the refused fetch
    // did not start copying.
    EXPECT_EQ(static_cast<BYTE*>(low)[0], 0) << "nothing written";

    // The size call, then the fetch.
    record[24] = 0;
    ASSERT_EQ(Get(50, record.data()), 300);
    EXPECT_EQ(Word(record, 28), expected.size());
    record[24] = 1;
    // The size call has replaced the address at offset 28 with the size, so the address must be
    // put in again before the fetch.
    std::memcpy(record.data() + 28, &address, 4);
    ASSERT_EQ(Get(50, record.data()), 300);
    EXPECT_EQ(std::string(static_cast<char*>(low), expected.size()), expected);

    // Another mode, or a fetch without an address, is refused.
    for (auto [mode, at] : {std::pair<BYTE, DWORD>{2, address}, {1, 0}}) {
        // The size call has already been made on this handle, so these refusals are due to the
        // mode or the missing address alone.
        record[24] = mode;
        std::memcpy(record.data() + 28, &at, 4);
        EXPECT_EQ(Get(50, record.data()), -1);
        EXPECT_EQ(LastError(), 7);
    }
    VirtualFree(low, 0, MEM_RELEASE);
}

TEST_F(StatusGetComposite, PresetIsTheRecordsNumberOrTheCurrentOne) {
    // The two presets follow the ones the package ships.
    const int shipped = GetPresetCount(ctx_);
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\a.qsd", u"Draft", u"Fast\\nand light");
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\b.qsd", u"Final", u"Best");
    std::vector<BYTE> record(824, 0);
    ASSERT_EQ(Get(56, record.data(), 2), 824) << "qdmPresetNo 0 is the first preset";
    // The stored number counts from 0 and the record's from 1. With 3 shipped presets, a stored 4
    // is the fifth entry, Final, while 4 in the record below is the fourth, Draft.
    Set(kId_qdmPresetNo, shipped + 1);
    ASSERT_EQ(Get(56, record.data(), 2), 824);
    EXPECT_EQ(Text(record, 264), "Final");
    EXPECT_EQ(Text(record, 301), "Best");

    std::vector<BYTE> numbered(824, 0);
    numbered[816] = static_cast<BYTE>(shipped + 1);
    ASSERT_EQ(Get(56, numbered.data(), 2), 824);
    EXPECT_EQ(Text(numbered, 301), "Fast\r\nand light");
    // This is one past the last entry. A number given in the record is refused when no preset has
    // it, unlike the stored number in the loop below, which gets a full answer with the texts
    // untouched.
    numbered[816] = static_cast<BYTE>(shipped + 3);
    EXPECT_EQ(Get(56, numbered.data(), 2), -1);
    EXPECT_EQ(LastError(), 7);

    // 254 + 1 is no preset; so is the 255 that a status change leaves.
    for (ULONGLONG stored : {254, 255}) {
        Set(kId_qdmPresetNo, stored);
        std::vector<BYTE> none(824, 'x');
        // The number field must be 0 for the get to turn to the stored number. Left at the filler,
        // it would count as a number of its own.
        std::memset(none.data() + 816, 0, 4);
        ASSERT_EQ(Get(56, none.data(), 2), 824);
        EXPECT_EQ(none[264], 'x') << stored;
    }

    UseVersion(13);
    EXPECT_EQ(Get(56, record.data(), 0), -1) << "the current preset came with version 14";
    EXPECT_EQ(LastError(), 7);
}

TEST_F(StatusGetComposite, DoubleBytePresetNameIsCutAtItsField) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    std::u16string name(37, u'\u3042');  // 37 double-byte characters
    AppendPresetListEntry(ctx_, u"C:\\_qvex\\a.qsd", name.c_str(), u"c");
    std::vector<BYTE> record(824, 'x');
    std::memset(record.data() + 816, 0, 4);
    record[816] = static_cast<BYTE>(GetPresetCount(ctx_));  // the last, after the shipped presets
    ASSERT_EQ(Get(56, record.data(), 2), 824);
    // The name needs 74 bytes in code page 932, but its field has 37, from 264 to 300. One byte
    // goes to the terminator, and a longer copy would run into the comment at 301.
    EXPECT_EQ(Text(record, 264).size(), 36u) << "18 whole characters and the terminator";
    EXPECT_EQ(Text(record, 301), "c") << "the comment is where it belongs";
}

TEST_F(StatusGetComposite, TrayTheModelDoesNotListIsRefused) {
    std::vector<BYTE> record(56, 0);
    record[4] = 0xFE;  // no tray of the model
    EXPECT_EQ(Get(63, record.data()), -1);
    EXPECT_EQ(LastError(), 7);

    Set(kId_dmDefaultSource, 1);
    Set(kId_qdmTray1Paper, 9);
    record[4] = 1;
    ASSERT_EQ(Get(63, record.data()), 56);
    EXPECT_EQ(Word(record, 8), 9u);
}

TEST_F(StatusGetComposite, TrayMarginsComeFromTheSizeLimitRowsOfEachKind) {
    std::vector<BYTE> record(56, 0xEE);
    const DWORD tray = 3;  // tray 2, listed by the model, with a row of each kind
    // All four bytes are copied because the record is filled with 0xEE. Setting the lowest byte
    // alone would ask for a different tray.
    std::memcpy(record.data() + 4, &tray, 4);
    ASSERT_EQ(Get(63, record.data()), 56);
    // Kind 1, then kind 2, in the printer's display unit: 139.7 and 330.2 mm, or
    // 5.50 and 13.00 inches where it shows inches.
    const bool metric = GetFieldValue(ctx_, kId_qdmDspUnit) == 0;
    const DWORD shortSide = metric ? 1397u : 550u, longSide = metric ? 3302u : 1300u;
    EXPECT_EQ(Word(record, 28), shortSide);
    EXPECT_EQ(Word(record, 32), longSide);
    // The order turns round here: the long side comes first in each pair, so limits taken from the
    // row of the wrong kind show up as swapped values.
    for (size_t offset : {40, 48}) EXPECT_EQ(Word(record, offset), longSide) << offset;
    for (size_t offset : {44, 52}) EXPECT_EQ(Word(record, offset), shortSide) << offset;
}

}  // namespace

namespace {

TEST_F(StatusGetComposite, ResolutionAndHeaderFooterReadTheirSettings) {
    Set(kId_qdmDstResolutionW, 600);
    std::vector<BYTE> resolution(32, 0);
    ASSERT_EQ(Get(34, resolution.data()), 32);
    // The record holds a code for the resolution and not the dpi figure itself.
    EXPECT_EQ(Word(resolution, 4), 3u) << "600 x 600 dpi";

    Set(kId_qdmHFFuncSelectDate, 1);
    Set(kId_qdmHFFuncSelectPage, 0);
    Set(kId_qdmHFFuncSelectString, 1);
    Set(kId_qdmHFStrForm, 2);
    Set(kId_qdmHFFontPoint, 10);
    SetText(kId_qdmHFString, u"Internal use");
    SetText(kId_qdmHFFontName, u"Arial");
    std::vector<BYTE> record(108, 'x');
    ASSERT_EQ(Get(47, record.data(), 2), 108);
    // Three switches are folded into one mask. Date and string are on, which gives 1 and 4, and
    // the bit between them stays clear because the page number is off.
    EXPECT_EQ(Word(record, 4), 5u);
    EXPECT_EQ(Text(record, 8), "Arial");
    EXPECT_EQ(Word(record, 40), 10u);
    EXPECT_EQ(Word(record, 64), 2u);
    EXPECT_EQ(Text(record, 68), "Internal use");
    EXPECT_EQ(Word(record, 104), 1u) << "the lines lie over the document, as the model sets them first";
}

TEST_F(StatusGetComposite, ChapterRowIsReadAsTheUserIniHoldsIt) {
    // The printer's chapter limit lives in the user INI beside the rows.
    WritePrivateProfileStringW(GetPrinterSectionName(ctx_), u"ChapterMax", u"10", GetUserIniPath(ctx_));
    Set(kId_wdmChapterMax, 10);
    Set(kId_wdmChapterNum, 1);
    // Rows count from 0 here, while the record's chapter number at offset 16 counts from 1, so row
    // 0 is read back as chapter 1.
    ChapterRow* row = GetChapterRow(ctx_, 0);
    ASSERT_NE(row, nullptr);
    row->page = 5;
    row->tray = 3;
    row->kind = 0;
    row->print = 1;
    // The row was changed in memory only. Saving it puts it into the user INI, which is where the
    // get reads it.
    SaveChapterSettings(ctx_);
    std::vector<BYTE> record(40, 0);
    record[16] = 1;
    ASSERT_EQ(Get(67, record.data(), 2), 40);
    EXPECT_EQ(Word(record, 12), 1u);
    EXPECT_EQ(Word(record, 20), 5u);
    EXPECT_EQ(Word(record, 24), 0u);
    EXPECT_EQ(Word(record, 28), 3u);
    EXPECT_EQ(Word(record, 32), 1u);
    // There is one chapter, so number 2 is past the end and is refused.
    record[16] = 2;
    EXPECT_EQ(Get(67, record.data(), 2), -1);
    EXPECT_EQ(LastError(), 7);
}

}  // namespace
