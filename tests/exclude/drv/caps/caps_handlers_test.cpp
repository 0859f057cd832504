// The capability answers as an outside program gets them: a Lineo 520 whose model
// description adds the items the rows read (watermark, scale types, brightness with a
// negative minimum, adjustment and colour modes, mark sheets, shift margins), asked
// through the interface's export and, for the forms, through the handlers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/options/capability_getters.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/support/caps_support.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "tests/exclude/drv/api_fixture.h"
#include "tests/support/failure_loop.h"

extern "C" int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data);

namespace {

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Items the shipped description lacks. While A6 is chosen, the shipped scale kinds and the
// shipped mark paper type (blank or printed slip sheets) are disabled.
constexpr char kExtraItems[] = R"(
*OpenUI *QPD_FuncSelectWaterMark: Boolean
*DefaultQPD_FuncSelectWaterMark: False
*CloseUI: *QPD_FuncSelectWaterMark

*OpenUI *QPD_ShiftMarginX: Numeric
*NumericValue: 0 "1 0 -1200 1200 1 1 1 1"
*CloseUI: *QPD_ShiftMarginX

)";

// Their rules, which name the judges of the shipped description.
constexpr char kExtraRules[] = R"(*Item 40=ScaleRules: { {PAPERDEFSCALE IsA6 NULL NULL} {PAPERSCALE IsA6 NULL NULL} {ScaleType_3 IsA6 NULL NULL} }
*Exclusive: { QPD_ScaleType NULL NULL ScaleRules NULL NULL NULL NULL }
*Exclusive: { QPD_MarkPaperType IsA6 NULL NULL NULL NULL NULL NULL }
)";

constexpr char kShiftY[] = R"(
*OpenUI *QPD_ShiftMarginY: Numeric
*NumericValue: 0 "1 0 -600 600 1 1 1 1"
*CloseUI: *QPD_ShiftMarginY
)";

class CapsAnswers : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        name_ = Install();
        std::string text = ReadSourceFile("models/QVL520.QPD");
        Replace(text, "*Judge 1=IsA6:", std::string(kExtraItems) + (withShiftY_ ? kShiftY : "") + "*Judge 1=IsA6:");
        Replace(text, "*Item 1=PaperRules:", std::string(kExtraRules) + "*Item 1=PaperRules:");
        if (!withShiftY_) {
            // The shipped vertical image shift taken out.
            const size_t from = text.find("*OpenUI *QPD_ShiftMarginY: Numeric\n");
            const size_t to = text.find("*CloseUI: *QPD_ShiftMarginY\n");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
            text.erase(from, to + std::strlen("*CloseUI: *QPD_ShiftMarginY\n") - from);
        }
        ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD", text));
        FreeModelImageCache();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ASSERT_EQ(Init(handle_, 21), 1);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_NE(ctx_, nullptr);
    }

    int Caps(DWORD id, void* data = nullptr) { return QVEXDrvGetCaps(handle_, id, data); }
    // The list of capability `id` by the two calls.
    std::vector<DWORD> List(DWORD id) {
        const int count = Caps(id);
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0xEEEEEEEE);
        EXPECT_EQ(Caps(id, values.data()), count) << id;
        return values;
    }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    ULONGLONG Get(WORD id) { return GetFieldValue(ctx_, id); }
    void UseVersion(int version) {
        SetCurrentApiVersion(version);
        BuildEnableBitmaps();
    }

    bool withShiftY_ = true;
    std::string name_;
    ApiHandle handle_ = 0;
    SettingsContext* ctx_ = nullptr;
};

constexpr ULONGLONG kA6 = 70;

TEST_F(CapsAnswers, FlagsAndNumbersAnswerAsTheirRowsSay) {
    struct {
        DWORD id;
        int answer;
    } cases[] = {
        {1, 1},    {24, 1},   {9, 1},     // fixed answers; the shipped landscape angle is 90
        {17, 999},                        // the copies item's maximum
        {31, 1},   {42, 0},               // an enabled watermark; no output direction item
        {62, 1},   {63, 1},               // brightness and contrast present
        {258, 50}, {259, 0xFFCE},         // the minimum -50 as a 16-bit word
        {260, 50}, {261, 0xFFCE},
        {34, 1},   {35, 254}, {36, -254}, // shift margins in 0.1 mm
        {37, 127}, {38, -127},
        {26, 508}, {27, 0},               // binding margin 0-2400 dots
        {113, -1},                        // no creep margin item
        {20, 400 << 16 | 400}, {21, 25 << 16 | 25},
        {273, 0},                         // not in the build's supported ids
        {58, 0},   {68, 0},
        {74, 1},   {95, 1},   {118, 0},
        // The model's custom sizes held to the size fields' 444.5 mm length.
        {13, 4445 << 16 | 3302}, {14, 1397 << 16 | 1000},
    };
    for (auto c : cases) EXPECT_EQ(Caps(c.id), c.answer) << c.id;
    LONG sizes[2] = {};
    EXPECT_EQ(Caps(124, sizes), 1);
    EXPECT_EQ(sizes[0], 3302);
    EXPECT_EQ(sizes[1], 4445);
    WORD words[2] = {};
    EXPECT_EQ(Caps(21, words), 25 << 16 | 25);
    EXPECT_EQ(words[0], 25);
    // The offered resolutions, 600 and 1200 dpi, by their codes.
    EXPECT_EQ(List(54), (std::vector<DWORD>{3, 4}));
}

TEST_F(CapsAnswers, ExtendedIdsAnswerAtEveryVersion) {
    Set(kId_qdmMachineTypeColor, 1);
    UseVersion(0);
    EXPECT_EQ(Caps(0x30000), 1);
    EXPECT_EQ(Caps(0x40000), 0);
    EXPECT_EQ(Caps(17), 0);  // the low ids do not reach that far back
}

TEST_F(CapsAnswers, SignedMagnitudesFollowTheDisplayUnitExceptTheForeEdgeCut) {
    struct {
        ULONGLONG unit;
        DWORD id;
        int answer;
        DWORD sign;
    } cases[] = {
        {0, 131, 500, 1}, {0, 132, 500, 0}, {1, 131, 197, 1}, {1, 132, 197, 0},
        {0, 147, 200, 1}, {0, 148, 20, 1},  {1, 147, 200, 1}, {1, 148, 20, 1},
    };
    for (auto c : cases) {
        Set(kId_qdmDspUnit, c.unit);
        DWORD sign = 7;
        EXPECT_EQ(CallCapsHandler(ctx_, c.id, &sign), c.answer) << c.id << " unit " << c.unit;
        EXPECT_EQ(sign, c.sign) << c.id;
    }
    DWORD untouched = 7;
    EXPECT_EQ(CallCapsHandler(ctx_, 135, &untouched), -1);  // no cut position item
    EXPECT_EQ(untouched, 7u);
}

TEST_F(CapsAnswers, ScaleAnswersWhetherAScaleTypeCanBeChosen) {
    EXPECT_EQ(Caps(19), 1);
    Set(kId_dmPaperSize, kA6);
    EXPECT_EQ(Caps(19), 0);  // only Off left: no scaling
}

TEST_F(CapsAnswers, ListsOfTheStoredStampsPresetsAndTheKindsOffered) {
    // The interface's own slot, with an empty name, then the five stamps the package
    // ships, each with its name.
    EXPECT_EQ(List(32), (std::vector<DWORD>{256, 1, 2, 3, 4, 5}));
    char names[6 * 64];
    std::memset(names, 'x', sizeof(names));
    EXPECT_EQ(Caps(33, names), 6);
    EXPECT_EQ(names[0], 0);
    for (int i = 1; i < 6; ++i) EXPECT_NE(names[i * 64], 0) << i;
    // The three presets the package ships, each with its name.
    std::memset(names, 'x', sizeof(names));
    EXPECT_EQ(Caps(85), 3);
    EXPECT_EQ(Caps(86, names), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(names[i * 64], 0) << i;
    // The secure pattern needs switch 1 and version 3.
    EXPECT_EQ(List(30), (std::vector<DWORD>{1, 2, 3}));
    SwitchOptionalApiFunctions(u"1");
    EXPECT_EQ(List(30), (std::vector<DWORD>{1, 2, 3, 128}));
    UseVersion(2);
    EXPECT_EQ(List(30), (std::vector<DWORD>{1, 2, 3}));
}

// A record build reads the stamps and the function switches once for all its lists:
// its lists are those the capabilities give one by one, and a stamp saved or a switch
// set between two builds shows in the second.
TEST_F(CapsAnswers, ARecordBuildTakesTheStampsAndSwitchesAsTheyAreAtThatBuild) {
    const auto saveStamp = [&](int index, const char16_t* name) {
        Set(kId_qdmWmKind, 1);
        ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmWmCharName), name), nullptr);
        ASSERT_EQ(SaveStamp(ctx_, index), 1);
    };
    const auto entries = [](const BYTE* record, size_t count, size_t address, size_t width) {
        LONG n = 0;
        std::memcpy(&n, record + count, sizeof(n));
        uint64_t at = 0;
        std::memcpy(&at, record + address, sizeof(at));
        const auto* bytes = reinterpret_cast<const char*>(static_cast<uintptr_t>(at));
        return n > 0 && bytes != nullptr ? std::string(bytes, static_cast<size_t>(n) * width) : std::string();
    };
    const auto asked = [&](DWORD id, size_t width) {
        const int count = Caps(id);
        std::string bytes(count > 0 ? static_cast<size_t>(count) * width : 0, '\xEE');
        if (count > 0) {
            EXPECT_EQ(Caps(id, bytes.data()), count) << id;
        }
        return bytes;
    };
    saveStamp(0, u"Stamp A");
    saveStamp(1, u"Stamp B");
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        const int address = Caps(kAllCapsBuildId);
        ASSERT_GT(address, 0);
        const auto* record = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(static_cast<DWORD>(address)));
        const std::string ids = entries(record, 276, 280, 4), names = entries(record, 288, 296, 64);
        const std::string kinds = entries(record, 260, 264, 4);
        EXPECT_EQ(Caps(kAllCapsFreeId, const_cast<BYTE*>(record)), 1);
        EXPECT_EQ(ids, asked(32, 4));
        EXPECT_EQ(names, asked(33, 64));
        EXPECT_EQ(kinds, asked(30, 4));
        // The interface's slot and the five shipped stamps, the first three saved over.
        EXPECT_EQ(ids.size(), 6u * 4);
        EXPECT_EQ(names.substr(64 * 2, 7), build == 0 ? "Stamp B" : "Stamp D");
        EXPECT_EQ(kinds.size(), (build == 0 ? 3u : 4u) * 4);
        if (build == 1) {
            EXPECT_EQ(names.substr(64 * 3, 7), "Stamp C");
        }
        saveStamp(1, u"Stamp D");
        saveStamp(2, u"Stamp C");
        SwitchOptionalApiFunctions(u"1");
    }
}

// The stamp list and names read each stored stamp as a whole load of it leaves the
// context, each loaded on top of what the one before left: a stamp without a kind
// keeps the one before's, a stamp missing from the file keeps everything, and a
// stamp of an older version is converted before its keys are read.
TEST_F(CapsAnswers, StampListsAnswerAsWholeLoadsOfEachStampLeaveIt) {
    WCHAR ini[MAX_PATH] = {};
    std::u16string(GetUserIniPath(ctx_)).copy(ini, MAX_PATH - 1);
    Set(kId_qdmWmKind, 1);
    ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmWmCharName), u"First"), nullptr);
    ASSERT_EQ(SaveStamp(ctx_, 0), 1);
    WCHAR section[64];
    WCHAR version[16] = {};
    ASSERT_GT(GetPrivateProfileStringW(FormatStampSection(section, 0, ctx_), u"QstVersion", u"", version, 16, ini), 0u);
    // An older minor version of the same major, which a load converts.
    int own = 0;
    for (const WCHAR* c = version; *c != 0; ++c) own = own * 10 + (*c - u'0');
    ASSERT_GT(own % 100, 0);
    const std::string olderText = std::to_string(own - 1);
    const std::u16string older(olderText.begin(), olderText.end());
    struct {
        const char16_t* key;
        const char16_t* value;  // null: the key is removed
    } const stamps[][4] = {
        {{u"qdmWmKind", u"1"}, {u"wdmWmCharName", u"Alpha"}, {u"wdmWmImageName", u"Unseen"}, {}},
        {{u"qdmWmKind", nullptr}, {u"wdmWmCharName", u"Beta"}, {}, {}},
        {{u"qdmWmKind", u"2"}, {u"wdmWmCharName", nullptr}, {u"wdmWmImageName", u"Picture"}, {}},
        {},  // no section
        {{u"QstVersion", older.c_str()}, {u"qdmWmKind", u"128"}, {u"wdmWmCharName", u"Secure"}, {}},
        {{u"qdmWmKind", u"0"}, {u"wdmWmCharName", u"Gamma"}, {}, {}},
    };
    const int count = static_cast<int>(std::size(stamps));
    for (int i = 0; i < count; ++i) {
        FormatStampSection(section, i, ctx_);
        if (stamps[i][0].key == nullptr) {
            ASSERT_TRUE(WritePrivateProfileStringW(section, nullptr, nullptr, ini));
            continue;
        }
        if (i > 0) {
            ASSERT_EQ(SaveStamp(ctx_, i), 1);
        }
        for (const auto& key : stamps[i]) {
            if (key.key != nullptr) {
                ASSERT_TRUE(WritePrivateProfileStringW(section, key.key, key.value, ini));
            }
        }
    }
    ASSERT_TRUE(SetStampCount(ctx_, count));
    // What whole loads leave, one on top of the other.
    std::vector<DWORD> ids{256};
    std::string names(64, '\0');
    PushSettingsSnapshot(ctx_);
    for (int i = 0; i < count; ++i) {
        LoadStamp(ctx_, i);
        ids.push_back(static_cast<DWORD>(Get(kId_qdmWmID)) + 1);
        const ULONGLONG kind = Get(kId_qdmWmKind);
        const WORD nameId = kind == 1 || kind == 128 ? kId_wdmWmCharName
                            : kind == 2 || kind == 3  ? kId_wdmWmImageName
                                                      : 0;
        WCHAR text[1024] = {};
        if (nameId != 0) GetFieldText(ctx_, FindFieldDescriptor(ctx_, nameId), text);
        std::string entry(64, '\0');
        for (int c = 0; c < 63 && text[c] != 0; ++c) entry[static_cast<size_t>(c)] = static_cast<char>(text[c]);
        names += entry;
    }
    PopSettingsSnapshot(ctx_, TRUE);
    EXPECT_EQ(names.substr(64 * 2, 4), "Beta");
    EXPECT_EQ(names.substr(64 * 3, 7), "Picture");
    EXPECT_EQ(names.substr(64 * 4, 7), "Picture") << "a missing stamp keeps what the one before left";

    EXPECT_EQ(List(32), ids);
    std::string asked(names.size(), '\xEE');
    EXPECT_EQ(Caps(33, asked.data()), count + 1);
    EXPECT_EQ(asked, names);
    const int address = Caps(kAllCapsBuildId);
    ASSERT_GT(address, 0);
    const auto* record = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(static_cast<DWORD>(address)));
    uint64_t at = 0;
    std::memcpy(&at, record + 296, sizeof(at));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(at)), names.size()), names);
    EXPECT_EQ(Caps(kAllCapsFreeId, const_cast<BYTE*>(record)), 1);
}

TEST_F(CapsAnswers, MarkPaperTypesFallBackWhenTheItemIsDisabled) {
    EXPECT_EQ(Caps(23), 1);  // three trays besides the automatic one
    EXPECT_EQ(List(56), (std::vector<DWORD>{1, 2, 0}));
    Set(kId_dmPaperSize, kA6);
    EXPECT_EQ(List(56), (std::vector<DWORD>{1, 0}));
}

// The output-tray list leads with a 0 and holds the trays status 4 takes: the
// finisher's trays of the vocabulary, then the printer's own main and face-up trays,
// which the vocabulary has no word for.
TEST_F(CapsAnswers, OutputTraysLeadWithZeroAndHoldTheTraysTheStatusTakes) {
    EXPECT_EQ(List(6), (std::vector<DWORD>{0, 1, 2}));
    Set(kId_qdmOutputOption2TypeFIN1NA, 1);
    EXPECT_EQ(List(6), (std::vector<DWORD>{0, 39, 40, 41, 1, 2}));
}

TEST_F(CapsAnswers, FoldKindsAreThoseTheFoldStatusTakes) {
    // The dispatch asks the fold item first, which this model lacks.
    EXPECT_EQ(Caps(75), 0);
    DWORD kinds[4] = {};
    EXPECT_EQ(CallCapsHandler(ctx_, 75, kinds), 1);
    EXPECT_EQ(kinds[0], 0u);
    // A unit this model's description does not fold with adds no fold (the 630's
    // multi-folding unit is swept in tests/deliverables/caps_sweep_test.cpp).
    Set(kId_qdmOutputOption3TypeFoldingUnit, 1);
    EXPECT_EQ(CallCapsHandler(ctx_, 75, kinds), 1);
    EXPECT_EQ(kinds[0], 0u);
}

TEST_F(CapsAnswers, EmulationsDoNotApplyToThisModel) {
    EXPECT_EQ(Caps(45), -1);
    EXPECT_EQ(GetApiLastError(ctx_), 3);
}

TEST_F(CapsAnswers, ColourModesAreAskedWithTheAdjustmentModeOff) {
    for (ULONGLONG adjust : {0, 1}) {
        Set(kId_qdmAdjustMode, adjust);
        EXPECT_EQ(CallCapsHandler(ctx_, 61, nullptr), 3) << adjust;  // colour, greyscale, black
        EXPECT_EQ(Get(kId_qdmAdjustMode), adjust);
    }
}

TEST_F(CapsAnswers, PaperSizesComeWithNamesAndDimensionsInTheSameOrder) {
    const std::vector<DWORD> codes = List(10);
    // Tray 1 feeds A4, A5 and Letter: no A3, A6, Ledger, custom or user size.
    ASSERT_EQ(codes, (std::vector<DWORD>{9, 11, 1}));
    std::vector<char> names(codes.size() * 64);
    EXPECT_EQ(Caps(11, names.data()), 3);
    std::vector<LONG> sizes(codes.size() * 2);
    EXPECT_EQ(Caps(12, sizes.data()), 3);
    EXPECT_EQ(sizes[2], 1480);  // A5
    EXPECT_EQ(sizes[3], 2100);
}

TEST_F(CapsAnswers, AFailedAllocationChangesNoSettings) {
    const ULONGLONG funcDuplex = Get(kId_qdmFuncSelectDuplex);
    const ULONGLONG postKind = Get(kId_qdmNUPPOSTKind);
    Set(kId_qdmSourceOptionTypeDuplex, 1);
    const std::vector<BYTE> settings(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    for (DWORD id : {103u, 105u, 106u}) {
        const size_t live = QvexLiveAllocations();
        const int failedRuns = ForEachFailedAllocation(
            [] {}, [&] { return Caps(id); },
            [&](unsigned n, int answer, bool fired) {
                // With memory, the same query also leaves the settings as they were.
                if (!fired) {
                    EXPECT_GE(answer, 0) << id;
                }
                EXPECT_EQ(Get(kId_qdmFuncSelectDuplex), funcDuplex) << id << " " << n;
                EXPECT_EQ(Get(kId_qdmNUPPOSTKind), postKind) << id << " " << n;
                EXPECT_EQ(std::vector<BYTE>(ctx_->settings, ctx_->settings + settings.size()), settings) << id << " " << n;
                EXPECT_EQ(QvexLiveAllocations(), live) << id << " " << n;
            });
        EXPECT_GE(failedRuns, 1) << id;
    }
    // Builders answer -1 when their work arrays cannot be had; the output trays keep
    // their leading 0 and answer it alone.
    Set(kId_qdmOutputOption2TypeFIN1NA, 1);
    struct {
        DWORD id;
        int failing;  // the allocation that fails: the builder's own work array
        int answer;
    } builders[] = {{3, 2, -1}, {6, 2, 1}, {19, 1, -1}};
    for (auto b : builders) {
        std::vector<DWORD> buffer(8 * 64, 0xEEEEEEEE);
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(b.failing);
        EXPECT_EQ(CallCapsHandler(ctx_, b.id, buffer.data()), b.answer) << b.id;
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        if (b.id == 6) {
            EXPECT_EQ(buffer[0], 0u);  // only the leading 0 is written
            EXPECT_EQ(buffer[1], 0xEEEEEEEEu);
        }
    }
}

TEST_F(CapsAnswers, NamesAreCutInsideTheirEntryOnADoubleByteCodePage) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    std::u16string text(40, u'\u7528');  // 80 bytes in the double-byte page
    char entry[64];
    std::memset(entry, 'x', sizeof(entry));
    EXPECT_TRUE(WriteAnsiEntry(entry, 64, text.c_str()));
    EXPECT_EQ(std::strlen(entry), 62u);  // 31 whole characters and the terminator
    QvexSetAnsiCodePage(1252);
}

class CapsWithoutShiftY : public CapsAnswers {
    void SetUp() override {
        withShiftY_ = false;
        CapsAnswers::SetUp();
    }
};

TEST_F(CapsWithoutShiftY, EnableResetsTheShiftSettingsWhenShiftsCannotBeSet) {
    EXPECT_EQ(Caps(34), 0);
    Set(kId_qdmShiftMarginX, 600);
    ResetShiftWhenUnsupported(ctx_);
    EXPECT_EQ(Get(kId_qdmShiftMarginX), 0u);
}

}  // namespace
