// The checks a status set makes on a record's texts: name and path syntax with
// double-byte characters, overlay and image files and the probe of a writable path.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "exclude/drv/support/api_file_checks.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/support/machine_fixture.h"

namespace {

// Runs the text checks and the file checks against a machine whose Windows paths map to host
// files. The text checks are pure functions, compared row by row with tables of expected answers.
// The file checks look at the machine's state, so their tests write the needed files first and
// then ask CheckRecordFile or ProbeWritablePath. After a probe the machine is inspected again,
// because a right answer that leaves something behind still counts as a failure.
class ApiFileChecks : public MachineTest {};

// Opens in binary mode so the bytes come back unchanged. A file that cannot be opened yields an
// empty string, so a lost file fails a comparison with non-empty text.
std::string ReadMachineFileText(const std::u16string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ApiFileChecks, NamesAndPathsRefuseReservedCharactersButNotDoubleByteTrailBytes) {
    // Must come before the double-byte texts: only under code page 932 is 0x95 a lead byte that
    // claims the following 0x5C.
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    // 0x95 0x5C is one character whose trail byte is the backslash's.
    const char dbcsName[] = "\x95\x5C" "data.txt";
    // A backslash or a drive colon rules a text out as a file name but not as a path. Empty text
    // passes both checks.
    struct {
        const char* text;
        int fileName, path;
    } cases[] = {
        {"report.txt", 1, 1},
        {"dir\\report.txt", 0, 1},
        {dbcsName, 1, 1},
        {"C:\\dir\\sub\\file.txt", 0, 1},
        {"C:\\dir\\sub\\fi?le.txt", 0, 0},
        {"a|b", 0, 0},
        {"", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidFileNameText(c.text), c.fileName) << c.text;
        EXPECT_EQ(IsValidPathText(c.text), c.path) << c.text;
    }
    // Null is refused although empty text is accepted, so the two are not interchangeable.
    EXPECT_EQ(IsValidNameChars(nullptr, TRUE), 0);
    EXPECT_EQ(IsValidPathText(nullptr), 0);
    EXPECT_EQ(ContainsByteDbcs(dbcsName, '\\'), 0);
    EXPECT_EQ(ContainsByteDbcs("say \"hi\"", '"'), 1);
    // A trail byte is not a folder separator either.
    const char dbcsPath[] = "C:\\d\\\x95\x5C.qpo";
    // A search by single bytes would stop at the trail byte and return only ".qpo", leaving the
    // overlay path without a name before its extension.
    EXPECT_STREQ(AfterLastBackslash(dbcsPath), "\x95\x5C.qpo");
    EXPECT_EQ(IsOverlayFilePath(dbcsPath), 1);
}

TEST_F(ApiFileChecks, ExtensionsAndOverlayPathsNeedAFilePart) {
    // Starts at -1 so that the 0 expected below proves the function stored a length.
    int length = -1;
    const char folderStop[] = "C:\\dir.v2\\readme";
    // A dot in a folder name starts no extension. The result is then the text's own start,
    // compared here as a pointer, with length 0.
    EXPECT_EQ(ExtensionOf(folderStop, &length), folderStop);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(ExtensionOf("C:\\a\\b.tar.qpo", &length), "qpo");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(AfterLastBackslash("plain"), std::string("plain"));
    EXPECT_EQ(AfterLastBackslash(nullptr), nullptr);

    // An overlay path needs a folder and a file name without wildcards. The extension matches in
    // either case, but "qp" is not enough.
    struct {
        const char* text;
        int overlay;
    } cases[] = {{"x.qpo", 0}, {"C:\\d\\X.QPO", 1}, {"C:\\d\\x.qp", 0}, {"C:\\d\\", 0}, {"C:\\d\\x*.qpo", 0}};
    for (const auto& c : cases) EXPECT_EQ(IsOverlayFilePath(c.text), c.overlay) << c.text;
    EXPECT_EQ(IsAlphanumericText(""), 1);
    EXPECT_EQ(IsAlphanumericText("User01"), 1);
    EXPECT_EQ(IsAlphanumericText("user_01"), 0);
    for (DWORD kind : {0u, 1u, 2u, 3u, 4u, 17u}) EXPECT_EQ(UsesBindingMargin(kind), kind >= 1 && kind <= 3) << kind;
}

TEST_F(ApiFileChecks, RecordFilesMustBeFullPathsOfTheirKind) {
    // 54 bytes are a bitmap's 14-byte file header plus a 40-byte info header. Byte 14 is the low
    // byte of the info header's own size.
    std::string bitmap(54, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    bitmap[14] = 40;
    std::string oldBitmap = bitmap;
    // Size 12 marks the older core header, which the image check refuses even though the "BM"
    // signature is right.
    oldBitmap[14] = 12;
    ASSERT_TRUE(WriteMachineFile(u"C:\\img\\logo.bmp", bitmap));
    ASSERT_TRUE(WriteMachineFile(u"C:\\img\\old.bmp", oldBitmap));
    ASSERT_TRUE(WriteMachineFile(u"C:\\ovl\\form.QPO", "overlay"));
    ASSERT_TRUE(WriteMachineFile(u"C:\\ovl\\form.txt", "text"));
    // Relative names fail even where the full path passes, and none.qpo fails because it was never
    // written. Kind 4 is refused with a file that passes as an overlay.
    struct {
        int kind;
        const char* name;
        int ok;
    } cases[] = {
        {kRecordFileImage, "C:\\img\\logo.bmp", 1}, {kRecordFileImage, "C:\\img\\old.bmp", 0},
        {kRecordFileImage, "img\\logo.bmp", 0},     {kRecordFileOverlay, "C:\\ovl\\form.QPO", 1},
        {kRecordFileOverlay, "C:\\ovl\\form.txt", 0}, {kRecordFileOverlay, "C:\\ovl\\none.qpo", 0},
        {kRecordFileOverlay, "ovl\\form.QPO", 0},   {4, "C:\\ovl\\form.QPO", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckRecordFile(nullptr, c.kind, c.name), c.ok) << c.name;
    EXPECT_EQ(CheckRecordFile(nullptr, kRecordFileImage, nullptr), 0);
}

TEST_F(ApiFileChecks, ProbingAPathLeavesNothingBehindAndNeverTouchesAFile) {
    // Also brings C:\out into being, so the first probe lacks just one folder.
    ASSERT_TRUE(WriteMachineFile(u"C:\\out\\keep.txt", "precious"));
    char full[MAX_PATH];
    // A file in a missing last folder: the folder is made and removed again.
    EXPECT_EQ(ProbeWritablePath("C:\\out\\new\\job.prn", full), 1);
    EXPECT_STREQ(full, "C:\\out\\new\\job.prn");
    EXPECT_EQ(GetFileAttributesW(u"C:\\out\\new"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"C:\\out\\new\\job.prn"), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(ProbeWritablePath("C:\\out\\keep.txt", full), 1);
    // A probe that opened the file by creating it afresh would report success but empty it.
    EXPECT_EQ(ReadMachineFileText(u"C:\\out\\keep.txt"), "precious");
    EXPECT_EQ(ProbeWritablePath("C:\\out\\fresh.prn", nullptr), 1);
    EXPECT_EQ(GetFileAttributesW(u"C:\\out\\fresh.prn"), INVALID_FILE_ATTRIBUTES);

    // Two missing folders, or no folder part to make: refused.
    EXPECT_EQ(ProbeWritablePath("C:\\gone\\deeper\\job.prn", full), 0);
    // A refused probe must not leave the first of the two folders behind.
    EXPECT_EQ(GetFileAttributesW(u"C:\\gone"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ProbeWritablePath(nullptr, full), 0);

    char copy[MAX_PATH];
    EXPECT_EQ(GetApiShortPath("C:\\out\\keep.txt", copy), 1);
    EXPECT_STREQ(copy, "C:\\out\\keep.txt");
    EXPECT_EQ(GetApiShortPath(nullptr, copy), 0);
    // 300 characters cannot fit the MAX_PATH buffer of 260, so the text is refused.
    EXPECT_EQ(GetApiShortPath(std::string(300, 'a').c_str(), copy), 0);
}

}  // namespace
