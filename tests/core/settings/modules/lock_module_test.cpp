// An administrator's locks: they are written into every stored preset and quality
// list (the user's own value kept under the setting's name + "Lock") and lifted again,
// and the locked header/footer font and lock-default values reach the settings.

#include <map>
#include <string>
#include <vector>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/lock_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tests/support/persistence_fixture.h"

namespace {

using Keys = std::map<std::u16string, std::u16string>;

class LockModule : public WithOpenContext<PersistenceTest> {
protected:
    // A fatal assertion in the base class only leaves the base function, so the failure is tested
    // here before the context is used.
    void SetUp() override {
        WithOpenContext<PersistenceTest>::SetUp();
        if (HasFatalFailure()) return;
        ini_ = GetUserIniPath(ctx_);
        section_ = GetPrinterSectionName(ctx_);
    }

    // Lists preset (or quality-list) files 0.. in the user INI, each with `keys`.
    void PutList(const char16_t* prefix, const char16_t* countKey, const std::vector<Keys>& files) {
        // Each file gets an entry in the user INI, such as PresetList0 with its path, and its keys
        // go into that file under the same section name. An empty list writes only a count of 0.
        for (size_t i = 0; i < files.size(); ++i) {
            const std::u16string path = FilePath(prefix, static_cast<int>(i));
            WritePrivateProfileStringW(section_.c_str(), (prefix + Digits(static_cast<int>(i))).c_str(), path.c_str(),
                                       ini_.c_str());
            for (const auto& [key, value] : files[i])
                WritePrivateProfileStringW(section_.c_str(), key.c_str(), value.c_str(), path.c_str());
        }
        WritePrivateProfileStringW(section_.c_str(), countKey, Digits(static_cast<int>(files.size())).c_str(),
                                   ini_.c_str());
    }
    static std::u16string FilePath(const char16_t* prefix, int i) {
        return u"C:\\_qvex\\" + std::u16string(prefix) + Digits(i) + u".qsr";
    }
    // The default text tells a deleted or absent key from one with an empty value. The buffer
    // holds 299 characters and the terminator, so longer values would be cut.
    std::u16string Key(const char16_t* prefix, int i, const std::u16string& key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(section_.c_str(), key.c_str(), u"<none>", text, 300, FilePath(prefix, i).c_str());
        return text;
    }
    std::u16string Preset(int i, const std::u16string& key) { return Key(u"PresetList", i, key); }
    std::u16string Quality(int i, const std::u16string& key) { return Key(u"QualityList", i, key); }

    // Sets lock setting `lock` to `on` and lets the modules carry the locks into the
    // stored lists by `event`.
    void Lock(WORD lock, ULONGLONG on, DWORD event = kEventLocksToPresets) {
        // The event carries no data, so the lock and the value to impose must be in the context
        // before it is sent.
        SetFieldValue(ctx_, lock, on);
        DispatchContextEvent(ctx_, event, nullptr);
    }
    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    std::u16string Text(WORD id) {
        FieldDescriptor* field = FindFieldDescriptor(ctx_, id);
        // The extra zeroed element ends a text that fills its whole field.
        std::vector<WCHAR> text(GetPackedSize(field->packed) + 1, 0);
        GetFieldText(ctx_, field, text.data());
        return text.data();
    }

    std::u16string ini_, section_;
};

// Follows one key through the cycle: the preset holds 3 and the context 5, so locking moves 3 to
// the Lock key and writes 5, and unlocking moves 3 back and deletes the Lock key.
TEST_F(LockModule, MediaLockKeepsTheUsersValueAndUnlockingBringsItBack) {
    PutList(u"PresetList", u"Count", {{{u"qdmMediaType", u"3"}}, {{u"qdmPrnMethod", u"1"}}});
    SetFieldValue(ctx_, kId_qdmMediaType, 5);
    Lock(kId_qdmLock000InfoBitMedia, 1);
    EXPECT_EQ(Preset(0, u"qdmMediaTypeLock"), u"3");
    EXPECT_EQ(Preset(0, u"qdmMediaType"), u"5");
    // A preset without the setting is left alone.
    EXPECT_EQ(Preset(1, u"qdmMediaType"), u"<none>");
    EXPECT_EQ(Preset(1, u"qdmMediaTypeLock"), u"<none>");

    // Locking again keeps the user's value that is already kept.
    WritePrivateProfileStringW(section_.c_str(), u"qdmMediaType", u"7", FilePath(u"PresetList", 0).c_str());
    // The preset was changed to 7 behind the lock. The 7 is overwritten with 5 but not kept, since
    // a Lock key already exists; keeping it would lose the user's 3.
    DispatchContextEvent(ctx_, kEventLocksToPresets, nullptr);
    EXPECT_EQ(Preset(0, u"qdmMediaTypeLock"), u"3");
    EXPECT_EQ(Preset(0, u"qdmMediaType"), u"5");

    Lock(kId_qdmLock000InfoBitMedia, 0);
    EXPECT_EQ(Preset(0, u"qdmMediaType"), u"3");
    EXPECT_EQ(Preset(0, u"qdmMediaTypeLock"), u"<none>");
}

// Both settings are locked alike and differ only on the way back, so the two keys need separate
// handling when the lock is lifted.
TEST_F(LockModule, UnlockingHeaderAndFooterRestoresTheFontNameButNotTheString) {
    PutList(u"PresetList", u"Count", {{{u"qdmHFString", u"Draft"}, {u"qdmHFFontName", u"Arial"}}});
    SetText(kId_qdmHFString, u"Company");
    SetText(kId_qdmHFFontName, u"Courier");
    Lock(kId_qdmLock001InfoBitHeaderFooter, 1);
    EXPECT_EQ(Preset(0, u"qdmHFString"), u"Company");
    EXPECT_EQ(Preset(0, u"qdmHFStringLock"), u"Draft");
    EXPECT_EQ(Preset(0, u"qdmHFFontName"), u"Courier");
    EXPECT_EQ(Preset(0, u"qdmHFFontNameLock"), u"Arial");

    Lock(kId_qdmLock001InfoBitHeaderFooter, 0);
    // The imposed text stays in the preset, and the kept Draft is dropped with its Lock key
    // instead of being written back.
    EXPECT_EQ(Preset(0, u"qdmHFString"), u"Company");
    EXPECT_EQ(Preset(0, u"qdmHFStringLock"), u"<none>");
    EXPECT_EQ(Preset(0, u"qdmHFFontName"), u"Arial");
    EXPECT_EQ(Preset(0, u"qdmHFFontNameLock"), u"<none>");
}

// Only the combined setting is put into the context, yet the width and height in the file must
// change with it: 1, 300, 300 becomes 3, 600, 600 and returns on unlocking. The three keys have to
// move together or the file would contradict itself.
TEST_F(LockModule, ResolutionLockMovesTheDotsPerInchAlongAndUnlockingDeletesEveryLockKey) {
    PutList(u"QualityList", u"QualityCount",
            {{{u"qdmDstResolutionBoth", u"1"}, {u"qdmDstResolutionW", u"300"}, {u"qdmDstResolutionH", u"300"}}});
    SetFieldValue(ctx_, kId_qdmDstResolutionBoth, 3);  // 600 x 600
    // Quality lists have an event of their own; the default event of Lock() addresses the presets.
    Lock(kId_qdmLock000InfoBitResolution, 1, kEventResolutionLockToQualityLists);
    EXPECT_EQ(Quality(0, u"qdmDstResolutionBoth"), u"3");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionBothLock"), u"1");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionW"), u"600");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionWLock"), u"300");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionH"), u"600");

    Lock(kId_qdmLock000InfoBitResolution, 0, kEventResolutionLockToQualityLists);
    EXPECT_EQ(Quality(0, u"qdmDstResolutionBoth"), u"1");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionW"), u"300");
    EXPECT_EQ(Quality(0, u"qdmDstResolutionH"), u"300");
    for (const char16_t* key : {u"qdmDstResolutionBothLock", u"qdmDstResolutionWLock", u"qdmDstResolutionHLock"})
        EXPECT_EQ(Quality(0, key), u"<none>") << std::string(key, key + 24);
}

TEST_F(LockModule, AQualityListWithoutTheResolutionKeyMakesTheLockFallBackToWidthAndHeight) {
    PutList(u"QualityList", u"QualityCount",
            {{{u"qdmDstResolutionW", u"300"}, {u"qdmDstResolutionH", u"300"}},
             {{u"qdmDstResolutionW", u"1200"}, {u"qdmDstResolutionH", u"1200"}}});
    // With no combined key in the files, the values to impose come from these two settings.
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 600);
    SetFieldValue(ctx_, kId_qdmDstResolutionH, 600);
    Lock(kId_qdmLock000InfoBitResolution, 1, kEventResolutionLockToQualityLists);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Quality(i, u"qdmDstResolutionW"), u"600") << i;
        EXPECT_EQ(Quality(i, u"qdmDstResolutionH"), u"600") << i;
        // The fallback must not add the key that the list did not have.
        EXPECT_EQ(Quality(i, u"qdmDstResolutionBoth"), u"<none>") << i;
    }
    // Every list keeps its own old value, here 1200 where the first list had 300.
    EXPECT_EQ(Quality(1, u"qdmDstResolutionWLock"), u"1200");
}

TEST_F(LockModule, ItemCommandsTakeTheLockDefaultValueOnlyUnderTheDefaultLock) {
    FieldDescriptor* machine = FindFieldDescriptor(ctx_, 35);
    *GetLockDefaultFieldAddress(ctx_, machine) = 9;
    FieldDescriptor* fonts = FindFieldDescriptor(ctx_, kId_qdmFontTableNum);
    // A value of 5 is planted in the lock default image for the font count, so that a restore
    // which wrongly read it would show at the end of the test.
    BYTE* stale = GetLockDefaultFieldAddress(ctx_, fonts);
    stale[0] = 5;
    const ULONGLONG fontCount = GetFieldValue(ctx_, kId_qdmFontTableNum);
    // The current value 2 and the lock default 9 differ, so the result shows which of them the
    // command left in place.
    SetFieldValue(ctx_, 35, 2);

    DispatchModuleCommand(ctx_, kCommandItemChangedFirst);
    EXPECT_EQ(GetFieldValue(ctx_, 35), 2u);

    SetFieldValue(ctx_, kId_qdmLock000InfoBitDefault, 1);
    // The answer tells whether the code has a row, not whether a value was changed: 11922 gives 0,
    // while 11417 below gives 1 although its setting stays as it was.
    EXPECT_EQ(RestoreLockedItem(ctx_, 11922), 0);  // a code without a row
    DispatchModuleCommand(ctx_, kCommandItemChangedFirst);
    EXPECT_EQ(GetFieldValue(ctx_, 35), 9u);
    // The font-list counts and handles never come from the image.
    EXPECT_EQ(RestoreLockedItem(ctx_, 11417), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTableNum), fontCount);
}

TEST_F(LockModule, LockedHeaderFooterFontIsTakenBoundedFromPrinterData) {
    SetText(kId_qdmHFFontName, u"Arial");
    // Without the lock the command is not answered and changes nothing.
    EXPECT_EQ(LoadLockedHFFont(ctx_), 0);
    SetFieldValue(ctx_, kId_qdmLock001InfoBitHeaderFooter, 1);
    EXPECT_EQ(LoadLockedHFFont(ctx_), 1);  // no printer data: unchanged
    EXPECT_EQ(Text(kId_qdmHFFontName), u"Arial");

    // Sixty characters are more than the field takes; the first 31 are kept and the rest is
    // dropped.
    const std::u16string longName(60, u'W');
    SetPrinterText(printer_, u"LockHFChoiceFontDataName", longName);
    // Goes through the command instead of calling the loader, which also proves that the command
    // reaches it.
    DispatchModuleCommand(ctx_, kCommandLockedHeaderFooterFont);
    EXPECT_EQ(Text(kId_qdmHFFontName), longName.substr(0, 31));
    const BYTE* field = GetFieldAddress(ctx_, FindFieldDescriptor(ctx_, kId_qdmHFFontName));
    // Text() supplies a terminator of its own, so the stored bytes are read directly here.
    EXPECT_EQ(field[31], 0);
}

TEST_F(LockModule, CaptureCopiesTheCurrentValuesIntoTheLockInformation) {
    SetFieldValue(ctx_, kId_dmDefaultSource, 7);
    SetFieldValue(ctx_, kId_qdmMediaType, 12);
    DispatchModuleCommand(ctx_, kCommandCaptureLockInfo);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmLock001Info), 7u);
    // The captured values lie under consecutive setting ids, the source first and the media type
    // one after it.
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmLock001Info + 1), 12u);
}

}  // namespace
