// Settings files: exporting a printer's settings and loading them into another
// printer of the driver, the header and lock checks with their statuses, the
// filters that keep passwords out of every file, the stamp and language sections,
// the device section text export and files of arbitrary bytes.

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/language_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_types.h"
#include "core/store/device_config.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "tests/support/persistence_fixture.h"

namespace {

// Drives settings through real files: a test fills a context, exports it to kFile or writes the
// text by hand, loads it back and compares fields, return value and last file status. The return
// value and the status are separate answers, as a load can return 0 with status 0 when it found
// nothing to read. The context's working printerName names the section a transfer uses, so tests
// that put a list entry's name there restore the old one afterwards. Fields are usually reset
// before a load, so that the value found later shows whether the file was read.
inline constexpr char16_t kFile[] = u"C:\\_qvex\\export.qst";
inline constexpr char16_t kOtherPrinter[] = u"Office copy";

// Adds helpers for contexts of a second printer, for acceptable headers and for text settings.
class SettingsFileTest : public PersistenceTest {
protected:
    // A context of another printer of the same driver.
    SettingsContext* MakeFor(HANDLE printer) {
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        EXPECT_NE(ctx, nullptr);
        // The fixture's list takes the context, so tests do not release it themselves.
        if (ctx != nullptr) made_.push_back(ctx);
        return ctx;
    }
    // The header a file needs to be taken by `ctx`, with `version`.
    static std::string Header(SettingsContext* ctx, int version = 334) {
        // Leaves out the section line, which callers put in front. The language comes from the
        // context itself, so the header matches whatever language that context runs in.
        return "QstVersion=" + std::to_string(version) + "\r\nQstMachine=121\r\nQstLanguage=" +
               std::to_string(GetFieldValue(ctx, 169)) + "\r\n";
    }
    static std::u16string Text(SettingsContext* ctx, WORD id) {
        WCHAR text[300] = {};
        GetFieldText(ctx, FindFieldDescriptor(ctx, id), text);
        return text;
    }
    static void SetText(SettingsContext* ctx, WORD id, const char16_t* text) {
        SetFieldText(ctx, FindFieldDescriptor(ctx, id), text);
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST(SettingsFileVersions, CompareDriverVersionsJudgesMajorAndMinor) {
    // Versions read as major times 100 plus minor. Against 334, the record 310 has the same major
    // and a lower minor and gives 1, 350 gives 0, and 299 has a lower major and gives 2. A higher
    // major does not settle it alone: 410 against 334 gives 0, but 250 against 150 gives 2.
    struct { DWORD record, driver; int verdict; } cases[] = {
        {310, 334, 1}, {334, 334, 0}, {350, 334, 0}, {410, 334, 0}, {299, 334, 2}, {150, 250, 2}, {250, 150, 2},
    };
    for (auto c : cases) EXPECT_EQ(CompareDriverVersions(c.record, c.driver), c.verdict) << c.record;
}

// The user's whole round trip: export from one printer, load into a fresh printer of
// another name, and find the same settings there.
TEST_F(SettingsFileTest, ExportThenLoadIntoAnotherPrinterGivesTheSameSettings) {
    SettingsContext* source = Make();
    SetFieldValue(source, 209, 3);       // qdmPrnMethod
    SetFieldValue(source, 116, 12);      // qdmHFFontPoint
    SetFieldValue(source, 12, 7);        // dmCopies
    SetFieldValue(source, 993, 5);       // wdmBrightnessText, a work-area setting
    SetFieldValue(source, 714, 1);       // two bits of one byte under one name
    SetFieldValue(source, 715, 0);
    SetFieldValue(source, 716, 1);
    SetText(source, 114, u"Draft copy");  // qdmHFString
    ASSERT_EQ(ExportSettingsFile(printer_, kFile, 0, source), 1);
    EXPECT_EQ(GetLastFileStatus(source), 0);

    const std::string file = FileText(kFile);
    // A search limited to position 0 finds the text just at the start, so this checks that the
    // file begins with the section line and its header keys.
    EXPECT_EQ(file.rfind("[VORNA Lineo 520 QVEX]\r\nQstVersion=334\r\nQstMachine=121\r\n", 0), 0u) << file.substr(0, 200);
    EXPECT_TRUE(Contains(file, "\r\nqdmPrnMethod=3\r\n"));
    EXPECT_TRUE(Contains(file, "\r\nqdmHFString=Draft copy\r\n"));

    HANDLE other = AddPrinter(kOtherPrinter);
    SettingsContext* target = MakeFor(other);
    // Keys with empty texts and qdmDiskSpace, which a plain export leaves out, keep
    // their settings: the file just exported loads with success.
    EXPECT_EQ(LoadSettingsFile(other, kFile, 0, target), 1);
    EXPECT_EQ(GetLastFileStatus(target), 0);
    // Only the low byte counts here: 255 in it means that no preset is selected.
    EXPECT_EQ(GetFieldValue(target, 37) & 0xFF, 255u);  // qdmPresetNo: no preset after a whole load
    EXPECT_EQ(Text(target, 114), u"Draft copy");
    EXPECT_EQ(GetFieldValue(target, 714), 1u);
    EXPECT_EQ(GetFieldValue(target, 715), 0u);
    EXPECT_EQ(GetFieldValue(target, 716), 1u);

    // Every transferred setting arrives, except those the load leaves out or sets itself
    // (the user's country defaults give qdmLocaleID; the chapter limits are each
    // printer's own, read from its user INI whenever the chapter settings load).
    auto keptApart = [](WORD id) {
        return id <= 6 || id == 27 || id == 28 || id == 37 || id == 130 || id == 172 || id == 207 || id == 208 || id == 564 ||
               id == 565 || (id >= 610 && id <= 612) || id == 684 || id == 685 || (id >= 720 && id <= 937) ||
               id == 1017 || id == 1018 || (id >= 1033 && id <= 1041) || (id >= 1054 && id <= 1064) || (id >= 1145 && id <= 1150) ||
               (id >= 1203 && id <= 1250);
    };
    // Compares by id, looking the descriptor up in each context, because addresses in one settings
    // buffer mean nothing in the other. Settings without a name have no key in the file and are
    // passed over.
    for (WORD id = 1; id <= 1336; ++id) {
        FieldDescriptor* a = FindFieldDescriptor(source, id);
        FieldDescriptor* b = FindFieldDescriptor(target, id);
        if (keptApart(id) || a == nullptr || GetFieldName(source, id) == nullptr) continue;
        const BYTE* x = GetFieldAddress(source, a);
        const BYTE* y = GetFieldAddress(target, b);
        // Numbers are compared by value because several can share a byte, as 714 to 716 do;
        // comparing raw bytes would blame one setting for its neighbour. Other types are compared
        // over their whole packed size, including what follows a text's terminator.
        if (IsNumericValueType(GetPackedType(a->packed))) EXPECT_EQ(ReadFieldValue(source, a), ReadFieldValue(target, b)) << id;
        else EXPECT_EQ(std::string(x, x + GetPackedSize(a->packed)), std::string(y, y + GetPackedSize(b->packed))) << id;
    }
}

TEST_F(SettingsFileTest, WholeLoadFindsItsSectionUnderTheDriverOrThePrinterName) {
    HANDLE other = AddPrinter(kOtherPrinter);
    SettingsContext* ctx = MakeFor(other);
    for (std::string section : {"VORNA Lineo 520 QVEX", "Office copy"}) {
        SetFieldValue(ctx, 209, 0);
        // The section in front carries a different value, 1, so reading 4 proves that the section
        // was chosen by its name and not by its position.
        PutFile(kFile, "[Elsewhere]\r\nqdmPrnMethod=1\r\n[" + section + "]\r\n" + Header(ctx) + "qdmPrnMethod=4\r\n");
        LoadSettingsFile(other, kFile, 0, ctx);
        EXPECT_EQ(GetLastFileStatus(ctx), 0) << section;
        EXPECT_EQ(GetFieldValue(ctx, 209), 4u) << section;
        // The load may put another section name into printerName while it searches, and later
        // transfers of this context depend on the original.
        EXPECT_EQ(std::u16string(ctx->working->printerName), kOtherPrinter) << "the section name is put back";
    }
}

TEST_F(SettingsFileTest, HeaderOfAnotherVersionMachineOrLanguageIsRejected) {
    SettingsContext* ctx = Make();
    const std::string language = std::to_string(GetFieldValue(ctx, 169));
    // The @ stands for the context's own language and is filled in below. Versions 300 to 399
    // share the driver's major and pass, while 299 and 400 do not. A header key that is missing
    // rejects the file just as a wrong one does.
    struct { const char* header; LONG status; } cases[] = {
        {"QstVersion=334\r\nQstMachine=121\r\nQstLanguage=@\r\n", 0},
        {"QstVersion=300\r\nQstMachine=121\r\nQstLanguage=@\r\n", 0},
        {"QstVersion=399\r\nQstMachine=121\r\nQstLanguage=@\r\n", 0},
        {"QstVersion=299\r\nQstMachine=121\r\nQstLanguage=@\r\n", 1},
        {"QstVersion=400\r\nQstMachine=121\r\nQstLanguage=@\r\n", 1},
        {"QstVersion=334\r\nQstMachine=120\r\nQstLanguage=@\r\n", 1},
        {"QstVersion=334\r\nQstMachine=121\r\nQstLanguage=7\r\n", 1},
        {"QstVersion=334\r\nQstLanguage=@\r\n", 1},
        {"QstMachine=121\r\nQstLanguage=@\r\n", 1},
    };
    for (auto c : cases) {
        std::string header = c.header;
        if (size_t at = header.find('@'); at != std::string::npos) header.replace(at, 1, language);
        // Reset to 0 so that the outcome is plain: 4 means the settings were read, 0 that they
        // were not.
        SetFieldValue(ctx, 209, 0);
        PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + header + "qdmPrnMethod=4\r\n");
        const int result = LoadSettingsFile(printer_, kFile, 0, ctx);
        EXPECT_EQ(GetLastFileStatus(ctx), c.status) << c.header;
        // A rejected file reads no key and answers failure; the status says why.
        if (c.status == 1) {
            EXPECT_EQ(result, 0) << c.header;
            EXPECT_EQ(GetFieldValue(ctx, 209), 0u) << c.header;
        } else {
            EXPECT_EQ(GetFieldValue(ctx, 209), 4u) << c.header;
        }
    }
}

// A refused file changes nothing: a whole load of a file of another version, or of
// a damaged file, leaves every setting (its last steps do not run either) and
// answers failure with the reason in the status.
TEST_F(SettingsFileTest, ARefusedFileAnswersFailureWithItsReasonAndChangesNothing) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 209, 3);
    SetFieldValue(ctx, kId_qdmPresetNo, 3);
    ASSERT_EQ(ExportSettingsFile(printer_, kFile, 0, ctx), 1);
    // The intact export from which most of the damaged variants are cut or edited.
    const std::string sound = FileText(kFile);
    const size_t body = sound.find("qdmPrnMethod=3\r\n");
    ASSERT_NE(body, std::string::npos);
    std::string random(4096, '\0');
    // Computed from the index and not drawn at random, so a failing run can be repeated with the
    // same bytes.
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string version = sound;
    version.replace(version.find("QstVersion=334"), 14, "QstVersion=450");
    std::string longLine = sound;
    // One line of 10 << 20, that is 10,485,760, characters, placed before the first setting
    // checked.
    longLine.insert(body, "qdmHFString=" + std::string(10 << 20, 'x') + "\r\n");
    std::string zeroed = sound;
    // Overwrites the r in qdmPrnMethod, so the zero byte sits inside a key name with intact lines
    // before and after it.
    zeroed[body + 4] = 0;
    // An empty file counts as a rejected header, but a single byte already counts as damage. At
    // the other end, losing just the final line feed is enough: a file cut there cannot be told
    // from one that lost more.
    const struct {
        const char* what;
        std::string text;
        LONG status;
    } cases[] = {
        {"empty", "", kFileStatusHeaderRejected},
        {"one byte", "[", kFileStatusDamaged},
        {"NUL-filled", std::string(sound.size(), '\0'), kFileStatusDamaged},
        {"random", random, kFileStatusDamaged},
        {"another version", version, kFileStatusHeaderRejected},
        {"cut before its settings", sound.substr(0, body + 5), kFileStatusDamaged},
        {"cut in half", sound.substr(0, sound.size() / 2), kFileStatusDamaged},
        {"cut at two thirds", sound.substr(0, sound.size() * 2 / 3), kFileStatusDamaged},
        {"last line cut", sound.substr(0, sound.size() - 3), kFileStatusDamaged},
        {"last line end cut", sound.substr(0, sound.size() - 1), kFileStatusDamaged},
        {"a 10 MB line", longLine, kFileStatusDamaged},
        {"a byte 0 among the settings", zeroed, kFileStatusDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These three values give the checks their meaning: the intact file holds 3 for setting
        // 209, a completed load sets the preset to 255, and the status must come from this load
        // and not from the one before.
        SetFieldValue(ctx, 209, 0);
        SetFieldValue(ctx, kId_qdmPresetNo, 3);
        SetLastFileStatus(ctx, 0);
        PutFile(kFile, c.text);
        // Snapshots the whole settings buffer, so a change to a setting that no check names is
        // caught too.
        const std::vector<BYTE> before(GetSettingsBuffer(ctx), GetSettingsBuffer(ctx) + GetSettingsBufferSize());
        EXPECT_EQ(LoadSettingsFile(printer_, kFile, 0, ctx), 0);
        EXPECT_EQ(GetLastFileStatus(ctx), c.status);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), GetSettingsBuffer(ctx)));
        EXPECT_EQ(FileText(kFile), c.text) << "the file is left as it was";
    }
    // The counter-check: after all the refusals the same context still takes the intact file, so
    // the refusals came from the damage and left nothing behind that blocks a load.
    PutFile(kFile, sound);
    EXPECT_EQ(LoadSettingsFile(printer_, kFile, 0, ctx), 1);
    EXPECT_EQ(GetLastFileStatus(ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 209), 3u);
    EXPECT_EQ(static_cast<BYTE>(GetFieldValue(ctx, kId_qdmPresetNo)), 255) << "the last steps ran";
}

// A whole load takes the user size and the stamp it selects into the user's lists
// only when they fit there: a size outside the model's limits or a stamp number
// past the list leaves what is stored as it was.
TEST_F(SettingsFileTest, WholeLoadStoresOnlyTheUserSizesAndStampsTheListsCanHold) {
    SettingsContext* ctx = Make();
    // The model's smallest custom width and length serve as a size that is sure to be within the
    // limits.
    const auto width = static_cast<LONG>(ctx->modelRecord->slots[kSlotCustomWidthMin].number);
    const auto length = static_cast<LONG>(ctx->modelRecord->slots[kSlotCustomLengthMin].number);
    SetFieldValue(ctx, kId_wdmFreeSizeWidth, static_cast<ULONGLONG>(width));
    SetFieldValue(ctx, kId_wdmFreeSizeLength, static_cast<ULONGLONG>(length));
    SetFieldValue(ctx, kId_wdmFreeSizeTray, 1);
    SetFieldValue(ctx, kId_wdmFreeSizeOrient, 1);
    SaveFreeSize(ctx, 0);
    SetFieldValue(ctx, kId_qdmWmKind, 2);
    // Stores stamps 0 and 1, which makes 2 the first number past the list.
    SaveStamp(ctx, 0);
    SaveStamp(ctx, 1);
    const std::u16string storedWidth = Ini(ctx, u"wdmFreeSizeWidth", u"FreeSize0us");
    // The later comparisons would prove nothing if the size had not been stored in the first
    // place.
    ASSERT_NE(storedWidth, u"<none>");

    // Writes a whole-load file that selects a user size and a stamp. Its qdmWmKind of 1 differs
    // from the stored 2, so a stamp entry that gets overwritten can be recognised. The load must
    // succeed either way: an entry that does not fit is skipped, not treated as an error.
    const auto load = [&](const std::string& size, const std::string& stamp) {
        PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx) + "qdmOutPaperSize=384\r\n" + size +
                           "qdmFuncSelectWaterMark=1\r\nqdmWmKind=1\r\n" + stamp);
        LoadSettingsFile(printer_, kFile, 0, ctx);
        EXPECT_EQ(GetLastFileStatus(ctx), 0);
    };
    // The largest 16-bit number, a negative one and the first number past the two stored stamps.
    for (const char* stamp : {"qdmWmID=65535\r\n", "qdmWmID=-1\r\n", "qdmWmID=2\r\n"}) {
        load("wdmFreeSizeWidth=4294967295\r\nwdmFreeSizeLength=4294967295\r\nwdmFreeSizeTray=65535\r\n"
             "wdmFreeSizeOrient=1\r\n",
             stamp);
        EXPECT_EQ(Ini(ctx, u"wdmFreeSizeWidth", u"FreeSize0us"), storedWidth) << stamp;
        EXPECT_EQ(Ini(ctx, u"wdmFreeSizeTray", u"FreeSize0us"), u"1") << stamp;
        // The refused width does not stay in the context either; the stored one replaces it.
        EXPECT_EQ(GetFieldValue(ctx, kId_wdmFreeSizeWidth), static_cast<ULONGLONG>(width)) << "taken back";
        EXPECT_EQ(GetStampCount(ctx), 2) << stamp;
        // A stamp number past the list must not create a section of its own.
        EXPECT_EQ(Ini(ctx, u"qdmWmKind", u"Stamp2us"), u"<none>") << stamp;
    }
    // A size within the limits and a stamp of the list are stored; the size's tray
    // named as the bypass tray was once stored (2) is stored as the bypass tray (4).
    load("wdmFreeSizeWidth=" + std::to_string(width + 1) + "\r\nwdmFreeSizeLength=" + std::to_string(length) +
             "\r\nwdmFreeSizeTray=2\r\nwdmFreeSizeOrient=2\r\n",
         "qdmWmID=1\r\n");
    EXPECT_EQ(Ini(ctx, u"wdmFreeSizeTray", u"FreeSize0us"), u"4");
    // Just the stamp the file selects is rewritten; its neighbour keeps kind 2.
    EXPECT_EQ(Ini(ctx, u"qdmWmKind", u"Stamp1us"), u"1");
    EXPECT_EQ(Ini(ctx, u"qdmWmKind", u"Stamp0us"), u"2");
    EXPECT_EQ(GetStampCount(ctx), 2);
}

// The settings-file fuzz target starts from these seeds on a machine like this one:
// each must pass the header of the load form its first byte picks, or fuzzing never
// reaches the transfer.
TEST_F(SettingsFileTest, FuzzSeedsPassTheHeaderOfTheirLoadForm) {
    SettingsContext* ctx = Make();
    // The order matters, because a seed's first byte indexes this array: '1' picks kQstStamp, and
    // '6' does too, since 6 % 5 is 1. Reordering the entries would send the seeds to other load
    // forms.
    const DWORD forms[] = {0, kQstStamp, kQstDeviceVariant, kQstExtended, kQstLanguageSection | kQstQualityList};
    struct { const char* seed; DWORD flags; ULONGLONG printMethod; } cases[] = {
        {"whole.qst", 0, 4}, {"whole_utf16.qst", 0, 4}, {"whole_310.qst", 0, 4},
        {"stamp_printer_section.qst", kQstStamp, 0}, {"extended.qst", kQstExtended, 0},
        {"language.qst", kQstDeviceVariant, 0}, {"language_quality.qst", kQstLanguageSection | kQstQualityList, 0},
    };
    for (auto c : cases) {
        const std::string bytes = ReadSourceFile(std::string("fuzz/corpus/settings_file/") + c.seed);
        // One byte picks the form, so a usable seed needs at least one more.
        ASSERT_GT(bytes.size(), 1u) << c.seed;
        EXPECT_EQ(forms[static_cast<BYTE>(bytes[0] - '0') % std::size(forms)], c.flags) << c.seed;
        // Drops the form byte, which is not part of the settings file.
        PutFile(kFile, bytes.substr(1));
        SetFieldValue(ctx, 209, 0);
        LoadSettingsFile(printer_, kFile, c.flags, ctx);
        EXPECT_EQ(GetLastFileStatus(ctx), 0) << c.seed;
        // The whole-file seeds set the print method to 4. The others are expected to leave it at
        // 0, so for them the status is what shows that the header passed.
        EXPECT_EQ(GetFieldValue(ctx, 209), c.printMethod) << c.seed;
    }
}

TEST_F(SettingsFileTest, AMissingKeyKeepsItsSettingWhileTheOtherKeysAreRead) {
    SettingsContext* ctx = Make();
    // The file below has no key for this setting, so the 9 has to survive a load that still
    // answers success.
    SetFieldValue(ctx, 116, 9);
    PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx) + "qdmPrnMethod=4\r\nwdmChapterMax=6\r\n");
    EXPECT_EQ(LoadSettingsFile(printer_, kFile, 0, ctx), 1);
    EXPECT_EQ(GetLastFileStatus(ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 209), 4u);
    EXPECT_EQ(GetFieldValue(ctx, 1017), 6u);
    EXPECT_EQ(GetFieldValue(ctx, 116), 9u) << "a missing key leaves its setting";
}

TEST_F(SettingsFileTest, FileThatCannotBeReadGivesStatusTwo) {
    SettingsContext* ctx = Make();
    // With no content there is no header to judge, so the status is the unreadable one and not the
    // rejected header.
    EXPECT_EQ(LoadSettingsFile(printer_, u"C:\\nowhere\\settings.qst", 0, ctx), 0);
    EXPECT_EQ(GetLastFileStatus(ctx), kFileStatusUnreadable);
    EXPECT_EQ(LoadSettingsFile(printer_, u"settings.qst", 0, ctx), 0) << "not a drive path";
}

TEST_F(SettingsFileTest, StampSectionWithoutVersionLoadsAndStampExportWritesOnlyTheVersion) {
    SettingsContext* ctx = Make();
    {
        // The stamp list names its own section before it transfers.
        std::u16string saved = ctx->working->printerName;
        std::u16string stamp = u"Stamp0us";
        // Copies the terminator as well. Without it the rest of the longer name would stay, and
        // the section would read "Stamp0usneo 520 QVEX".
        std::copy(stamp.c_str(), stamp.c_str() + stamp.size() + 1, ctx->working->printerName);
        // The section has no header keys at all, which a stamp load accepts although a whole load
        // rejects it. The last key belongs to no stamp and must be passed over.
        PutFile(kFile, "[Stamp0us]\r\nqdmWmKind=2\r\nwdmWmLinePitch=40\r\nqdmPrnMethod=4\r\n");
        LoadSettingsFile(printer_, kFile, kQstStamp, ctx);
        EXPECT_EQ(GetLastFileStatus(ctx), 0);
        EXPECT_EQ(GetFieldValue(ctx, 1054), 40u);
        EXPECT_EQ(GetFieldValue(ctx, 209), 0u) << "not a stamp member";

        // Exports over the file just loaded. The result has to gain the version line and lose the
        // foreign qdmPrnMethod key.
        ASSERT_NE(ExportSettingsFile(printer_, kFile, kQstStamp, ctx), 0);
        const std::string file = FileText(kFile);
        EXPECT_EQ(file.rfind("[Stamp0us]\r\nQstVersion=334\r\nqdmWmKind=2\r\n", 0), 0u) << file.substr(0, 80);
        EXPECT_FALSE(Contains(file, "QstMachine"));
        EXPECT_TRUE(Contains(file, "\r\nwdmWmLinePitch=40\r\n"));
        EXPECT_FALSE(Contains(file, "qdmPrnMethod"));
        std::copy(saved.c_str(), saved.c_str() + saved.size() + 1, ctx->working->printerName);
    }
}

TEST_F(SettingsFileTest, SectionOnlyTheProfileFunctionsFindIsStillReadKeyByKey) {
    SettingsContext* ctx = Make();
    std::u16string saved = ctx->working->printerName;
    std::u16string stamp = u"Stamp0us";
    std::copy(stamp.c_str(), stamp.c_str() + stamp.size() + 1, ctx->working->printerName);
    // Spaces inside the brackets hide the section from the text reader but not
    // from the profile functions, which trim section names.
    PutFile(kFile, "[ Stamp0us ]\r\nwdmWmLinePitch=40\r\n");
    // The text reader misses the section here, so the value 40 can arrive only through the slower
    // key-by-key reading.
    LoadSettingsFile(printer_, kFile, kQstStamp, ctx);
    EXPECT_EQ(GetFieldValue(ctx, 1054), 40u);
    // A file without the section reads every setting as missing: none changes.
    PutFile(kFile, "[Stamp1us]\r\nwdmWmLinePitch=25\r\n; [Stamp0us]\r\n");
    LoadSettingsFile(printer_, kFile, kQstStamp, ctx);
    EXPECT_EQ(GetFieldValue(ctx, 1054), 40u);
    std::copy(saved.c_str(), saved.c_str() + saved.size() + 1, ctx->working->printerName);
}

// A list loads many entry sections the file does not hold, so such a read skips its
// walk: it must still leave every setting, answer 0, clear the status and mark the
// watermark lines as stamp members, as the walk did.
TEST_F(SettingsFileTest, AReadOfASectionTheFileDoesNotHoldLeavesEverySettingAsTheWalkDid) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 1054, 31);
    SetText(ctx, 952, u"KEEP");
    FieldDescriptor* pitch = FindFieldDescriptor(ctx, 1054);
    ASSERT_NE(pitch, nullptr);
    // Three ways of holding nothing for Stamp0us: the section is absent, it is there without keys,
    // or the file is empty.
    const std::string files[] = {"[Stamp1us]\r\nwdmWmLinePitch=25\r\n", "[Stamp0us]\r\n[Stamp1us]\r\nqdmWmKind=2\r\n", ""};
    for (const std::string& file : files) {
        for (DWORD flags : {DWORD{kQstStamp}, DWORD{kQstUserPaperSize}, DWORD{kQstSourcePaperSize}}) {
            SCOPED_TRACE(file + " flags " + std::to_string(flags));
            PutFile(kFile, file);
            std::u16string saved = ctx->working->printerName;
            std::u16string entry = u"Stamp0us";
            std::copy(entry.c_str(), entry.c_str() + entry.size() + 1, ctx->working->printerName);
            // Clears the mark that an earlier load may have left on the descriptor, so that
            // finding it afterwards shows this load set it.
            pitch->flags &= ~static_cast<decltype(pitch->flags)>(kGroupStamp);
            // Starts from an error status, since a status that was already 0 could not show that
            // the load clears it.
            SetLastFileStatus(ctx, kFileStatusUnreadable);
            const std::vector<BYTE> before(GetSettingsBuffer(ctx), GetSettingsBuffer(ctx) + GetSettingsBufferSize());
            // The 0 means that nothing was read, not that the load failed; the cleared status
            // tells the two apart.
            EXPECT_EQ(LoadSettingsFile(printer_, kFile, flags, ctx), 0);
            EXPECT_EQ(GetLastFileStatus(ctx), 0);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), GetSettingsBuffer(ctx)));
            // The mark is a side effect of the stamp form alone, and it has to appear even though
            // no key was read.
            EXPECT_EQ((pitch->flags & kGroupStamp) != 0, flags == kQstStamp);
            std::copy(saved.c_str(), saved.c_str() + saved.size() + 1, ctx->working->printerName);
        }
    }
    EXPECT_EQ(GetFieldValue(ctx, 1054), 31u);
    EXPECT_EQ(Text(ctx, 952), u"KEEP");
}

// Settings files are kept in folders other users can read: no form of export
// carries a password, and the plain export leaves out the file names as well.
TEST_F(SettingsFileTest, NoExportCarriesAPassword) {
    SettingsContext* ctx = Make();
    // These settings hold passwords, and they share one text so that a single search of the file
    // covers them.
    for (WORD id : {207, 208, 612, 684, 1148, 1149}) SetText(ctx, id, u"secret");
    SetText(ctx, 610, u"pause.prn");
    for (DWORD flags : {0x0u, 0x8000u, 0x1000u, 0x10000u, 0x2000u, 0x4u | 0x2000u}) {
        // Removes the previous export, so that a key found below was written by this pass.
        DeleteFileW(kFile);
        ASSERT_NE(ExportSettingsFile(printer_, kFile, flags, ctx), 0) << flags;
        const std::string file = FileText(kFile);
        EXPECT_FALSE(Contains(file, "secret")) << flags;
        // Looks for the key names as well as the text, because a password written in some other
        // form would slip past the search for "secret".
        for (const char* key : {"qdmJOBPassword=", "qdmStoredPassword=", "qdmSavePrintPassword=",
                                "qdmPrintAndSavePassword=", "wdmJOBPassword=", "wdmStoredPassword="})
            EXPECT_FALSE(Contains(file, key)) << flags << " " << key;
        // The remaining keys are left out of the plain form only, so they are checked for flags 0
        // alone.
        if (flags == 0) {
            for (const char* key : {"qdmPausePrintFileName=", "qdmSavePrintFileName=", "qdmPrintAndSaveFileName=",
                                    "qdmDiskSpace=", "wdmWmLinePitch="})
                EXPECT_FALSE(Contains(file, key)) << key;
        }
    }
    // An older file that carries a password is still read.
    SetText(ctx, 207, u"");
    PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx) + "qdmJOBPassword=1234\r\n");
    LoadSettingsFile(printer_, kFile, kQstNotPlain, ctx);
    EXPECT_EQ(Text(ctx, 207), u"1234");
}

TEST_F(SettingsFileTest, PlainExportWritesTheDeviceSectionTextFile) {
    SettingsContext* ctx = Make();
    const ULONGLONG fontTable = GetFieldValue(ctx, 10005);
    // Makes sure that the context has a non-zero font table; otherwise the 0 expected in the file
    // would prove nothing.
    SetFieldValue(ctx, 10005, fontTable == 0 ? 77 : fontTable);
    SetFieldValue(ctx, 10427, 1);  // the header and footer lock
    SetFieldValue(ctx, 10386, 0);
    SetText(ctx, 114, u"Head");
    SetText(ctx, 115, u"Arial");
    ASSERT_EQ(ExportSettingsFile(printer_, kFile, 0, ctx), 1);
    const std::u16string text = std::u16string(kSharedDir) + u"\\" + kDeviceSectionTextFile;
    auto key = [&](const char16_t* name) {
        WCHAR value[64] = {};
        GetPrivateProfileStringW(kDeviceSectionName, name, u"<none>", value, 64, text.c_str());
        return std::u16string(value);
    };
    EXPECT_EQ(key(u"qdmFontTable"), u"0");
    EXPECT_EQ(key(u"qdmFontTableNum"), u"0");
    EXPECT_EQ(key(u"qdmLockInfoLockInfo"), u"1");
    // The plain export leaves this key out, whereas SaveDeviceSectionTextFile called with flags 0,
    // in the next test, writes it.
    EXPECT_EQ(key(u"qdmServerLogCode"), u"<none>");
    EXPECT_NE(key(u"qdmLock001InfoBitHeaderFooter"), u"<none>");
    // The zeros go into the file alone: the export must not clear the live values in the context
    // it is writing from.
    EXPECT_NE(GetFieldValue(ctx, 10005), 0u) << "the context keeps its font list";
    EXPECT_EQ(GetFieldValue(ctx, 10386), 0u);
}

TEST_F(SettingsFileTest, DeviceSectionReadsBackWithoutTouchingFontLists) {
    SettingsContext* source = Make();
    SetFieldValue(source, 10020, 1);
    SetText(source, 1545, u"Stacker");
    ASSERT_EQ(SaveDeviceSectionTextFile(kFile, 0, source), 1);
    const std::string file = FileText(kFile);
    EXPECT_TRUE(Contains(file, "qdmServerLogCode=")) << "without bit 0x8 the log-code settings go too";

    SettingsContext* target = Make();
    const ULONGLONG fontTable = GetFieldValue(target, 10005);
    PutFile(kFile, file + "[QVEXPrnSection]\r\nignored=1\r\n");
    // Plants a font table number in the file, which the read below has to ignore.
    WritePrivateProfileStringW(kDeviceSectionName, u"qdmFontTable", u"12345", kFile);
    // The device settings lie in two separate id ranges, and each has to be transferred: setting
    // 10020 falls in the first, 1545 in the second.
    TransferItemRange(kFile, kQstRead | kQstDeviceVariant, target, kDeviceSectionName, 10001, 10442);
    TransferItemRange(kFile, kQstRead | kQstDeviceVariant, target, kDeviceSectionName, 1540, 1630);
    EXPECT_EQ(GetFieldValue(target, 10020), 1u);
    EXPECT_EQ(Text(target, 1545), u"Stacker");
    EXPECT_EQ(GetFieldValue(target, 10005), fontTable) << "a file never names a font list";
}

TEST_F(SettingsFileTest, StrictHeaderCheckWantsTheVersionItself) {
    SettingsContext* ctx = Make();
    // The strict check takes 334 alone. The lenient one also takes 330 and 340, which share the
    // major, but still refuses 234.
    struct { int version; BOOL lenient; int accepted; } cases[] = {
        {334, FALSE, 1}, {330, FALSE, 0}, {330, TRUE, 1}, {340, TRUE, 1}, {234, TRUE, 0},
    };
    for (auto c : cases) {
        const std::string text = Header(ctx, c.version);
        EXPECT_EQ(CheckSettingsFileHeader(kFile, kPrinterSection, kQstRead, ctx, text.c_str(), nullptr, nullptr, c.lenient),
                  c.accepted)
            << c.version << " " << c.lenient;
    }
}

TEST_F(SettingsFileTest, LockedHeaderFooterThatDiffersFailsWithStatusThreeAndReadsNothing) {
    SettingsContext* ctx = Make();
    // With this lock on, a whole load first compares the file's header and footer settings with
    // those of the context, which are set just below.
    SetFieldValue(ctx, 10427, 1);
    SetText(ctx, 114, u"Head");
    SetText(ctx, 115, u"Arial");
    SetFieldValue(ctx, 116, 10);
    SetFieldValue(ctx, 209, 2);
    // Whole exports that are not the plain one: the same section without the device
    // section text file.
    ASSERT_EQ(ExportSettingsFile(printer_, kFile, kQstNotPlain, ctx), 1);
    // Changes a setting the lock does not cover, so the file still agrees on the locked ones and
    // the new value has to arrive.
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, u"qdmPrnMethod", u"4", kFile));

    // The file agrees with every locked setting: it loads.
    LoadSettingsFile(printer_, kFile, 0, ctx);
    EXPECT_EQ(GetLastFileStatus(ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 209), 4u);

    // A different number, a different font name and an empty value. The empty one counts as a
    // difference too, although a key that is merely missing otherwise just keeps its setting.
    for (const char16_t* change : {u"qdmHFFontPoint=14", u"qdmHFFontName=Times", u"qdmHFFontPoint="}) {
        // Exports afresh on each pass, so that one locked key at a time differs from the context.
        ASSERT_EQ(ExportSettingsFile(printer_, kFile, kQstNotPlain, ctx), 1);
        std::u16string line = change;
        const size_t eq = line.find(u'=');
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, line.substr(0, eq).c_str(),
                                               line.substr(eq + 1).c_str(), kFile));
        // Differs from the 4 in the context, so the check can see whether the load went on reading
        // after the mismatch.
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, u"qdmPrnMethod", u"1", kFile));
        // A completed whole load would turn this preset number into 255.
        SetFieldValue(ctx, 37, 3);
        EXPECT_EQ(LoadSettingsFile(printer_, kFile, 0, ctx), 0);
        EXPECT_EQ(GetLastFileStatus(ctx), kFileStatusLockMismatch);
        EXPECT_EQ(GetFieldValue(ctx, 209), 4u) << "no key is read";
        EXPECT_EQ(GetFieldValue(ctx, 37), 3u) << "no post-processing";
    }
}

TEST_F(SettingsFileTest, AuthenticationKeysReachPrinterDataOnlyFromAnAcceptedFile) {
    SettingsContext* ctx = Make();
    PutData(kBidiFlagValue, {1, 0, 0, 0});  // printer data is writable
    DropData(u"AuthenticationMode");
    // Version 450 fails the header check, and the key must then reach neither the setting nor the
    // printer data. Otherwise a refused file could still change how the printer authenticates.
    PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx, 450) + "qdmPrnFuncAuthenticationMode=1\r\n");
    EXPECT_EQ(LoadSettingsFile(printer_, kFile, 0, ctx), 0);
    EXPECT_EQ(GetLastFileStatus(ctx), kFileStatusHeaderRejected);
    EXPECT_FALSE(HasData(u"AuthenticationMode"));
    EXPECT_EQ(GetFieldValue(ctx, 10354), 0u);

    PutFile(kFile, "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx) + "qdmPrnFuncAuthenticationMode=1\r\n"
                   "qdmPrnFuncAuthenticationSecureMode=0\r\n");
    LoadSettingsFile(printer_, kFile, 0, ctx);
    EXPECT_EQ(GetLastFileStatus(ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10354), 1u);
    // The mode is stored as a four-byte number with its low byte first.
    EXPECT_EQ(Data(u"AuthenticationMode"), (std::vector<BYTE>{1, 0, 0, 0}));

    // Without write access to printer data the keys are not read.
    DropData(kBidiFlagValue);
    // The accepted file is still on disk, so what keeps the setting at 0 now is the missing write
    // access.
    SetFieldValue(ctx, 10354, 0);
    LoadSettingsFile(printer_, kFile, 0, ctx);
    EXPECT_EQ(GetFieldValue(ctx, 10354), 0u);
}

TEST_F(SettingsFileTest, LanguageExportWritesTheLanguageSectionThatALanguageLoadReads) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 209, 5);
    ASSERT_EQ(ExportSettingsFile(printer_, kFile, kQstLanguageExport, ctx), 1);
    const std::string file = FileText(kFile);
    // Builds the expected section name from the code of the context's language, so the test does
    // not depend on which language that is.
    std::string section = "[";
    for (const char16_t* c = GetLanguageCodeById(static_cast<WORD>(GetFieldValue(ctx, 169))); *c != 0; ++c)
        section += static_cast<char>(*c);
    EXPECT_EQ(file.rfind(section + "]\r\nQstVersion=334\r\n", 0), 0u) << file.substr(0, 60);
    // The export switches printerName to the language code for the write and has to undo that.
    EXPECT_EQ(std::u16string(ctx->working->printerName), kPrinterSection) << "the section name is put back";

    // Clears the value, so that the 5 can come from the file alone. Writing takes
    // kQstLanguageExport but reading takes kQstLanguageSection.
    SetFieldValue(ctx, 209, 0);
    LoadSettingsFile(printer_, kFile, kQstLanguageSection, ctx);
    EXPECT_EQ(GetFieldValue(ctx, 209), 5u);
}

TEST_F(SettingsFileTest, FailedWriteIsReportedWithTheSystemError) {
    SettingsContext* ctx = Make();
    PutFile(kFile, "[Other]\r\nkey=1\r\n");
    // The file exists already and is read-only, so the export fails at the write itself.
    ASSERT_TRUE(SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ExportSettingsFile(printer_, kFile, kQstPresets, ctx), 0);
    // For a failed write the status holds the system's error code, not one of the kFileStatus
    // values.
    EXPECT_EQ(GetLastFileStatus(ctx), static_cast<LONG>(ERROR_ACCESS_DENIED));
    // Lifts the attribute again, so that the file can be replaced or removed later.
    SetFileAttributesW(kFile, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FileText(kFile), "[Other]\r\nkey=1\r\n");
}

TEST_F(SettingsFileTest, ArbitraryBytesReadAsMissingKeysOrAMissingSection) {
    SettingsContext* ctx = Make();
    const std::string header = "[VORNA Lineo 520 QVEX]\r\n" + Header(ctx);
    std::string nul = header + "qdmPrnMethod=4";
    // The length of 24 is given because the literal contains zero bytes and would otherwise end at
    // the first. Behind them sits a well-formed key with the value 3, which must not replace the 9
    // set below.
    nul += std::string("\0\0[x]\0qdmHFFontPoint=3\r\n", 24);
    const std::string cases[] = {
        std::string("\0\0\0\0", 4),
        "[VORNA Lineo 520 QVEX",
        "no section at all\r\nqdmPrnMethod=4\r\n",
        header + std::string(12000, 'q') + "=1",
        header + "qdmPrnMethod" + std::string(6000, '7') + "\r\n=\r\n==\r\n[\r\n",
        nul,
        header + "qdmHFString=" + std::string(5000, 'x') + "\r\n",
    };
    // Loads the same bytes in three forms, since each takes its own way through the file. The
    // results are not checked here: what counts is that the calls return and that the font size,
    // which no case validly sets, stays at 9.
    for (const std::string& bytes : cases) {
        SetFieldValue(ctx, 116, 9);
        PutFile(kFile, bytes);
        LoadSettingsFile(printer_, kFile, 0, ctx);
        LoadSettingsFile(printer_, kFile, kQstStamp, ctx);
        LoadSettingsFile(printer_, kFile, kQstDeviceVariant, ctx);
        EXPECT_EQ(GetFieldValue(ctx, 116), 9u);
    }
    // However long the value in a file is, 5000 characters in the last case, the stored text stays
    // within 32.
    EXPECT_LE(Text(ctx, 114).size(), 32u);
}

}  // namespace
