// The interface library's helpers of the settings model: display texts of values,
// the characters of number fields, captions, font lists and the paths it builds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/table_fixups.h"
#include "core/settings/text_buffers.h"
#include "core/settings/units.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "tests/support/context_fixture.h"
#include "tests/support/own_model_fixture.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/ui_switches.h"
#include "ui64/controls/value_text.h"
#include "ui64/dialog/control_values.h"
#include "ui64/intake/font_accessors.h"

namespace {

// Exercises the helpers that turn settings into display texts, caption ids, accepted characters,
// font names and file paths, mostly by writing fields into an open context and checking the
// helper's answer. For the length tests, BindControl ties a control row to a setting and StoredFor
// searches for the raw value behind a displayed figure. Field writes stay in the context, so
// within a test their order decides what a later call sees. A second fixture changes the model
// text to reach a case the ordinary model does not give.
class InterfaceHelpers : public WithOpenContext<ContextTest> {
protected:
    // Binds a control row for setting `id` into the context's first page and answers it.
    DialogControlRow* BindControl(WORD id, WORD controlId, DWORD flags) {
        DialogPage& page = ctx_->dialogPages->pages[0];
        GlobalFree(page.controls);  // the context's own list, replaced by the test's row
        // The buffer starts zeroed, so whatever the lines below do not set stays 0 in the row.
        page.controls = static_cast<DialogControlRow*>(AllocZeroedBuffer(sizeof(DialogControlRow)));
        page.controlCount = 1;
        DialogControlRow* control = page.controls;
        // The id has to be one the context has a descriptor for, since the field is read straight
        // away.
        FieldDescriptor* field = FindFieldDescriptor(ctx_, id);
        control->symbolKey = static_cast<SHORT>(field->symbolKey);
        control->controlId = static_cast<SHORT>(controlId);
        SetControlBoundField(control, field);
        // kControlFlagsOffset counts from the start of the row while engineData begins at
        // kControlEngineStart, so the difference is the index within the array. Copying the bytes
        // avoids relying on the alignment of that position.
        std::memcpy(control->engineData + (kControlFlagsOffset - kControlEngineStart), &flags, sizeof(flags));
        return control;
    }
    // A stored value that shows as `shown` display units.
    LONG StoredFor(LONG shown) {
        // Inverts the conversion by trying raw values upwards; where several show as the same
        // figure, the smallest is taken. The result holds for the display unit set at the time of
        // the call.
        for (LONG v = 0; v < 100000; ++v)
            if (GetFieldInDisplayUnits(ctx_, 0, v) == shown) return v;
        // Records the failure without stopping, so the caller carries on with 0 and its own
        // comparison may fail as well.
        ADD_FAILURE() << "no stored value shows as " << shown;
        return 0;
    }
};

TEST_F(InterfaceHelpers, LengthTextsFollowTheDisplayUnitAndTheDecimalSeparator) {
    // The control carries no length mark: the setting's own mark, put there by the
    // table fix-up, makes the text a length.
    ASSERT_TRUE(FixUpContextTables(ctx_));
    DialogControlRow* control = BindControl(kId_qdmMarginOdd, 2500, 0);
    const WORD key = static_cast<WORD>(control->symbolKey);
    struct {
        DWORD unit;
        DWORD language;
        const char16_t* text;
    } cases[] = {{0, 1, u"123.4"}, {0, 2, u"123,4"}, {1, 1, u"12.34"}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmDspUnit, c.unit);
        SetFieldValue(ctx_, kId_qdmLanguageID, c.language);
        // The unit must already be written here, because StoredFor searches in it. The figure 1234
        // reads as 123.4 with unit 0 (one decimal) and as 12.34 with unit 1 (two decimals), so the
        // raw value differs between the cases.
        SetFieldValue(ctx_, kId_qdmMarginOdd, static_cast<ULONGLONG>(StoredFor(1234)));
        WCHAR text[64] = {};
        FormatSettingValueText(ctx_, key, text, 64);
        // The item's unit text follows the number.
        EXPECT_EQ(std::u16string(text).substr(0, std::u16string(c.text).size()), c.text) << c.unit << " " << c.language;
    }
    WCHAR tiny[4] = {};
    // The last case left unit 1 and language 1, so the full text starts with 12.34. Four
    // characters hold three of them and the terminator, which gives "12.".
    FormatSettingValueText(ctx_, key, tiny, 4);
    EXPECT_EQ(std::u16string(tiny), u"12.");
}

// The summary shows the margins, which no page control shows: the setting's own
// length mark puts them in the user's unit all the same.
TEST_F(InterfaceHelpers, LengthSettingsWithoutAControlShowInTheDisplayUnit) {
    FixUpContextTables(ctx_);  // as the binding of the dialogs does
    const FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_qdmMarginOdd);
    ASSERT_NE(field, nullptr);
    // Makes sure the premise holds: if a page control were bound to this setting, the text could
    // owe its unit to that control.
    ASSERT_EQ(FindControlByKey(ctx_, nullptr, static_cast<WORD>(field->symbolKey)), nullptr);
    for (auto [unit, text] : {std::pair{0u, u"123.4"}, std::pair{1u, u"12.34"}}) {
        SetFieldValue(ctx_, kId_qdmDspUnit, unit);
        SetFieldValue(ctx_, kId_qdmLanguageID, 1);
        SetFieldValue(ctx_, kId_qdmMarginOdd, static_cast<ULONGLONG>(StoredFor(1234)));
        WCHAR shown[64] = {};
        FormatSettingValueText(ctx_, static_cast<WORD>(field->symbolKey), shown, 64);
        EXPECT_EQ(std::u16string(shown).substr(0, std::u16string(text).size()), text) << unit;
    }
}

TEST_F(InterfaceHelpers, ChoiceValuesMapThroughTheValueTextRows) {
    // The last pair covers a value without a row: 77 comes back unchanged.
    struct {
        DWORD value, stringId;
    } cases[] = {{2284, 261}, {2431, 1012}, {2122, 60401}, {2001, 13376}, {3228, 13652}, {77, 77}};
    for (const auto& c : cases) EXPECT_EQ(MapValueToStringId(c.value), c.stringId) << c.value;
}

TEST_F(InterfaceHelpers, NumberFieldsAcceptTheirLanguagesCharacters) {
    // The decimal separator swaps with the language: 1 takes the point and refuses the comma, 2
    // does the reverse. Backspace has to pass, or the user could not delete, and a minus passes
    // only with the signed format on.
    struct {
        DWORD language, signedFormat;
        WCHAR character;
        int allowed;
    } cases[] = {{1, 0, u'7', 1}, {1, 0, u'\b', 1}, {1, 0, u'.', 1}, {1, 0, u',', 0}, {2, 0, u',', 1},
                 {2, 0, u'.', 0}, {1, 0, u'-', 0}, {1, 1, u'-', 1}, {1, 0, u'a', 0}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmLanguageID, c.language);
        // Written for every case, so the one signed case does not leave the minus allowed for the
        // next.
        ctx_->working->signedFormatSwitch = c.signedFormat;
        EXPECT_EQ(IsAllowedNumberChar(ctx_, c.character), c.allowed)
            << c.language << " " << c.signedFormat << " " << char(c.character);
    }
}

TEST_F(InterfaceHelpers, ButtonCaptionsComeFromTheCaptionRows) {
    struct {
        WORD controlId, caption;
    // 2037's empty caption leaves its face to pictures; a control without any keeps
    // its own words.
    } cases[] = {{2003, 13187}, {2037, 0}, {2803, 13196}, {2999, 0}};
    for (const auto& c : cases) {
        // Only the control id is filled in and the rest of the row is zero, so the caption is
        // found without a bound field.
        DialogControlRow control{};
        control.controlId = static_cast<SHORT>(c.controlId);
        EXPECT_EQ(LookUpButtonCaption(ctx_, &control), c.caption) << c.controlId;
    }
    EXPECT_EQ(LookUpButtonCaption(ctx_, nullptr), 0);
}

TEST_F(InterfaceHelpers, FontSubstituteOfAnUnknownFaceIsTheFirstDeviceFont) {
    const DWORD devices = AllocateFontList(2, sizeof(FontListEntry));
    // The list is known by a DWORD handle, which has to be resolved to a pointer before its rows
    // can be written.
    auto* rows = reinterpret_cast<FontListEntry*>(ResolveFontList(devices, nullptr));
    // The sizes are bytes and include the terminator: "Courier" is 7 + 1 characters of 2 bytes, so
    // 16, and "Letter" is 6 + 1, so 14.
    std::memcpy(rows[0].name, u"Courier", 16);
    std::memcpy(rows[1].name, u"Letter", 14);
    // The list the context already holds is freed before its handle is overwritten; afterwards
    // nothing would refer to it.
    FreeFontList(static_cast<DWORD>(GetFieldValue(ctx_, kId_qdmDeviceFont)));
    SetFieldValue(ctx_, kId_qdmDeviceFont, devices);
    // The count is a separate setting and has to match the two rows written above. With the option
    // font count at 0, only the device fonts are left to choose from.
    SetFieldValue(ctx_, kId_qdmDeviceFontNum, 2);
    SetFieldValue(ctx_, kId_qdmOptionFontNum, 0);
    FontSubstitutionRow substitution{};
    std::memcpy(substitution.trueTypeFace, u"Arial", 12);
    std::memcpy(substitution.deviceFont, u"Letter", 14);
    ASSERT_EQ(SetFontSubstitutionTable(ctx_, 1, &substitution), 1);
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Arial")), u"Letter");
    // Face names must match whole: neither the longer "Arial Black" nor the shorter "Aria" takes
    // the row for "Arial", so both fall back to the first device font.
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Arial Black")), u"Courier");
    EXPECT_EQ(std::u16string(FindFontSubstitute(ctx_, u"Aria")), u"Courier");
    EXPECT_EQ(GetDeviceFontCount(ctx_), 2);
    EXPECT_EQ(std::u16string(GetDeviceFontName(ctx_, 1)), u"Letter");
    // Indexes start at 0, so 2 is one past the last font and gives an empty name instead of a null
    // pointer.
    EXPECT_EQ(std::u16string(GetDeviceFontName(ctx_, 2)), u"");
}

TEST_F(InterfaceHelpers, UserDataPathsNeverComeOutCut) {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(GetUserDataFolder(folder, MAX_PATH, printer_));
    const int exact = static_cast<int>(std::u16string(folder).size()) + 1 + 8 + 1;  // "\" + "data.ini" + NUL
    std::u16string buffer(exact, u'#');
    BuildUserDataFilePath(buffer.data(), exact, u"data.ini", printer_);
    EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(folder) + u"\\data.ini");
    // The buffer still holds the full path from the call before, so a terminator in its first
    // place shows that the helper emptied it when one character was missing.
    BuildUserDataFilePath(buffer.data(), exact - 1, u"data.ini", printer_);
    EXPECT_EQ(buffer[0], 0);

    WCHAR ini[MAX_PATH] = {};
    ASSERT_EQ(BuildUserSettingsIniPath(ini, MAX_PATH, 2, printer_, nullptr), 1);
    const int needed = static_cast<int>(std::u16string(ini).size()) + 1;
    // The marker in the first place makes the check for an empty result meaningful, since the rest
    // of the array is zero anyway.
    WCHAR small[MAX_PATH] = {u'#'};
    EXPECT_EQ(BuildUserSettingsIniPath(small, needed - 1, 2, printer_, nullptr), 0);
    EXPECT_EQ(small[0], 0);

    // With room for 16 characters the folder cannot be put in front, and the name stays as it was;
    // the larger buffer below gets the whole path.
    WCHAR relative[16] = u"a.dat";
    ResolveDriverRelativePath(relative, 16, ctx_);
    EXPECT_EQ(std::u16string(relative), u"a.dat");  // the driver folder does not fit
    WCHAR resolved[MAX_PATH] = u"a.dat";
    ResolveDriverRelativePath(resolved, MAX_PATH, ctx_);
    EXPECT_EQ(std::u16string(resolved), std::u16string(kDriverFilesFolder) + u"\\a.dat");
}

TEST_F(InterfaceHelpers, FilesNamedOutsideTheAnsiPageAreReadable) {
    const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\\u8a2d\u5b9a.qst";
    ASSERT_TRUE(WriteMachineFile(path, "x"));
    EXPECT_EQ(IsFileReadable(path.c_str()), 1);
    EXPECT_EQ(IsFileReadable((std::u16string(kDriverFilesFolder) + u"\\??.qst").c_str()), 0);
    EXPECT_EQ(IsFileReadable(nullptr), 0);
}

TEST_F(InterfaceHelpers, CommonResourceLibraryNeedsANameOfTheExpectedForm) {
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(BuildCommonResourcePath(ctx_, path, MAX_PATH), 1);
    // "QVEXUIUS.DLL": the eighth-last character becomes C, the sixth- and fifth-last X.
    EXPECT_EQ(std::u16string(path), std::u16string(kDriverFilesFolder) + u"\\QVEXCIXX.DLL");
}

TEST_F(InterfaceHelpers, ListedSettingsFilesAreThoseThePresetListNames) {
    const std::u16string listed = std::u16string(kDriverFilesFolder) + u"\\mine.qst";
    const std::u16string other = std::u16string(kDriverFilesFolder) + u"\\other.qst";
    ASSERT_TRUE(WriteMachineFile(listed, "[QVEX]\r\n"));
    // Both files have the same content, so only the entry in the preset list can tell them apart.
    ASSERT_TRUE(WriteMachineFile(other, "[QVEX]\r\n"));
    AppendPresetListEntry(ctx_, listed.c_str(), u"Mine", u"");
    EXPECT_EQ(IsListedSettingsFile(ctx_, listed.c_str()), 1);
    EXPECT_EQ(IsListedSettingsFile(ctx_, other.c_str()), 0);
    // The marks are taken back afterwards.
    WCHAR used[8] = {};
    // The file was written with a bare section and the default here is empty, so "0" shows that
    // the key was really written and then set back.
    GetPrivateProfileStringW(u"QVEX", u"USED", u"", used, 8, listed.c_str());
    EXPECT_EQ(std::u16string(used), u"0");
}

// A Lineo 520 whose resource library has a name too short for the common library's
// positions counted from its end.
class ShortResourceName : public OwnModelContextTest {
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        // The quotes are part of the search, so only the complete quoted name matches, and only
        // its first occurrence is replaced.
        const std::string from = "\"QVEXUIUS.DLL\"";
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), "\"QUS.DLL\"");
        return text;
    }
};

TEST_F(ShortResourceName, HasNoCommonResourceLibrary) {
    WCHAR path[MAX_PATH] = {u'#'};
    // "QUS.DLL" has 7 characters, so there is no eighth-last one to replace; the helper answers 0
    // and empties the path.
    EXPECT_EQ(BuildCommonResourcePath(ctx_, path, MAX_PATH), 0);
    EXPECT_EQ(path[0], 0);
}

TEST_F(InterfaceHelpers, ExplorerIsKnownByItsProgramPath) {
    EXPECT_EQ(IsExplorerProcess(), 0);
    // The mixed case shows that letter case does not matter, while the System32 path below shows
    // that the folder does: the same file name there is refused.
    QvexSetProcessImagePath(u"C:\\WINDOWS\\Explorer.EXE");
    EXPECT_EQ(IsExplorerProcess(), 1);
    QvexSetProcessImagePath(u"C:\\Windows\\System32\\explorer.exe");
    EXPECT_EQ(IsExplorerProcess(), 0);
}

TEST_F(InterfaceHelpers, FilledAuthenticationFieldsNeedAuthenticationOn) {
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmAuthenticationUserName), u"kim");
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmAuthenticationNetworkKey), u"k");
    // Both texts are filled, yet no bit is reported while the authentication mode is off.
    EXPECT_EQ(GetFilledAuthFields(ctx_, 7), 0u);
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    EXPECT_EQ(GetFilledAuthFields(ctx_, 7), 1u);
    // The second argument masks the answer: 6 is 2 + 4, which leaves out bit 1, the only one set
    // at this point.
    EXPECT_EQ(GetFilledAuthFields(ctx_, 6), 0u);
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode, 1);
    // With the secure mode on as well, bit 4 joins bit 1 and gives 5; bit 2 stays clear.
    EXPECT_EQ(GetFilledAuthFields(ctx_, 7), 5u);
    EXPECT_EQ(IsRefreshSwitchOn(1), 1);
    EXPECT_EQ(IsRefreshSwitchOn(2), 0);
    EXPECT_EQ(IsRefreshSwitchOn(9), 0);
}

}  // namespace
