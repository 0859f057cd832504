// The starting settings record of a context: the field default table and its walk,
// the identity tests of a private part, and the adoption of the printer's stored
// default record.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"

namespace {

class DefaultSettingsTest : public OpenContextTest {
protected:
    void TearDown() override {
        CloseContext();
        for (HANDLE p : added_) ClosePrinter(p);
        OpenContextTest::TearDown();
    }
    DWORD Get(WORD id) { return static_cast<DWORD>(GetFieldValue(ctx_, id)); }
    // Runs the handler of the row at position id - 35 as the walk does for a setting
    // the model does not know; the answer of the handler, or -1 when the row has none.
    int RunRow(WORD id, int pass) {
        const FieldDefaultRow row = GetFieldDefaultTable()[id - 35];
        FieldDescriptor* field = FindFieldDescriptor(ctx_, id);
        if (row.handler == nullptr) return -1;
        return row.handler(id, static_cast<DWORD>(ReadFieldValue(ctx_, field)), field, row.parameter, pass, ctx_);
    }
    void Set(WORD id, DWORD v) { SetFieldValue(ctx_, id, v); }

    // A printer of this driver whose stored default record is `record`.
    HANDLE AddPrinterWithRecord(const std::u16string& name, std::vector<BYTE>& record) {
        std::u16string printerName = name, port = u"LPT1:", processor = u"winprint", datatype = u"RAW",
                       driver = u"VORNA Lineo 520 QVEX";
        PRINTER_INFO_2W info{};
        info.pPrinterName = printerName.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pPrintProcessor = processor.data();
        info.pDatatype = datatype.data();
        info.pDevMode = reinterpret_cast<LPDEVMODEW>(record.data());
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (printer != nullptr) added_.push_back(printer);
        return printer;
    }

    std::vector<HANDLE> added_;
};

TEST(FieldDefaultTable, RowsAreReadByPositionAndOnlyTheListedRowsCanAct) {
    const FieldDefaultRow* table = GetFieldDefaultTable();
    int named = 0;
    for (int i = 0; i < kFieldDefaultRowCount; ++i) {
        const FieldDefaultRow row = table[i];
        named += row.handler != nullptr;
    }
    EXPECT_EQ(named, 163);
    const FieldDefaultRow end = table[kFieldDefaultRowCount];
    const DWORD endId = end.id;
    const bool endHandler = end.handler != nullptr;
    EXPECT_EQ(endId, 0u);
    EXPECT_FALSE(endHandler);
    // The rows behind the walk carry their constants but are met by ids 618-650 only.
    const FieldDefaultRow nupLayout = table[584];
    const DWORD nupId = nupLayout.id, nupParameter = nupLayout.parameter;
    EXPECT_EQ(nupId, 681u);
    EXPECT_EQ(nupParameter, 3u);
}

TEST(FieldDefaultTable, TheRowsMetByIds618To650NameNoHandlerThatCouldAct) {
    // Position id - 35 for 618-650 reaches the rows stored for 649 and 681-712; only
    // 649 and 650 (rows of 711 and 712) could reach a handler, and they have none.
    const FieldDefaultRow* table = GetFieldDefaultTable();
    for (int id : {649, 650}) {
        const FieldDefaultRow row = table[id - 35];
        EXPECT_TRUE(row.handler == nullptr) << id;
    }
    const FieldDefaultRow first = table[618 - 35];
    const DWORD firstId = first.id;
    EXPECT_EQ(firstId, 649u);
}

TEST_F(DefaultSettingsTest, PassTwoKeepsPlausibleValuesAndResetsTheRest) {
    struct {
        WORD id;
        DWORD value;
        DWORD after;
    } cases[] = {
        {401, 9, 9},     {401, 0, 5},     {402, 10, 5},       {140, 0xFFFFFFCD, 0},  // saturation -51
        {141, 0xFFFFFFCE, 0xFFFFFFCE},  // -50 kept
        {134, 5, 0},     {134, 128, 128}, {131, 2, 2},        {131, 3, 0},
        {130, 1, 0},     {136, 1, 0},     {199, 1, 0},        {228, 1, 0},  // no list: always rewritten
        {35, 7, 121},    {35, 121, 121},  {235, 0, 16},       {447, 9, 2},
    };
    for (const auto& c : cases) {
        Set(c.id, c.value);
        RunRow(c.id, 2);
        EXPECT_EQ(Get(c.id), c.after) << c.id << "=" << static_cast<LONG>(c.value);
    }
    // Pass 1 writes the parameter whatever the value.
    Set(401, 9);
    EXPECT_EQ(RunRow(401, 1), 0);
    EXPECT_EQ(Get(401), 5u);
}

TEST_F(DefaultSettingsTest, ConstantsAreRewrittenAndTheTelephoneNumberNeverChanges) {
    Set(147, 0);  // qdmPlaneUseCMYKBlack
    const char tel[] = "0123456789";
    FieldDescriptor* telNo = FindFieldDescriptor(ctx_, 233);
    WriteFieldText(ctx_, telNo, tel);
    for (int pass : {1, 2}) {
        RunRow(147, pass);
        EXPECT_EQ(RunRow(233, pass), 1);
        ApplyFieldDefaultTable(nullptr, ctx_, pass);
        EXPECT_NE(Get(147), 0u) << pass;
        EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(GetFieldAddress(ctx_, telNo)), tel), 0) << pass;
    }
}

TEST_F(DefaultSettingsTest, TheWalkRunsTheRowsOfSettingsWithoutASymbolKeyOnly) {
    // Named for the model descriptions, but no catalogue row carries their keys.
    struct {
        const char* name;
        WORD id;
    } unlinked[] = {{"QPD_MachineID", 35}, {"QPD_ColorMatching", 130},     {"QPD_ColorMatchingMode", 133},
                    {"QPD_ColorMode", 134}, {"QPD_Saturation", 140},       {"QPD_GammaC", 401},
                    {"QPD_SkipCount", 447}, {"QPD_SpoolType", 614}};
    for (const auto& u : unlinked) {
        const SymbolRow* symbol = FindSymbolByName(u.name);
        ASSERT_NE(symbol, nullptr) << u.name;
        EXPECT_EQ(symbol->fieldId, u.id) << u.name;
        EXPECT_EQ(FindFieldDescriptor(ctx_, u.id)->symbolKey, 0) << u.name;
    }
    EXPECT_NE(FindFieldDescriptor(ctx_, 36)->symbolKey, 0);  // qdmUIModeChange stays linked
    struct {
        WORD id;
        DWORD value, after;
    } cases[] = {{401, 0, 5},  {402, 9, 9},   {140, 0xFFFFFFCD, 0}, {130, 1, 0},
                 {35, 7, 121}, {447, 9, 2},   {133, 216, 1},        {134, 5, 0}};
    for (const auto& c : cases) Set(c.id, c.value);
    ApplyFieldDefaultTable(nullptr, ctx_, 2);
    for (const auto& c : cases) EXPECT_EQ(Get(c.id), c.after) << c.id;
}

TEST_F(DefaultSettingsTest, TheRowsBehindTheWalkNeverApply) {
    // qdmGroupMediaType, qdmPrintMode and the folding type keep what they hold.
    for (WORD id : {689, 690, 695}) Set(id, 7);
    ApplyFieldDefaultTable(nullptr, ctx_, 2);
    for (WORD id : {689, 690, 695}) EXPECT_EQ(Get(id), 7u) << id;
}

TEST(FieldDefaultTable, NupKindsOfNupTypes) {
    struct {
        DWORD type, kind;
    } cases[] = {{1, 1},    {3, 1},    {33, 2},   {38, 2},   {65, 3},    {70, 3},    {97, 4},   {102, 4},
                 {129, 11}, {130, 11}, {161, 10}, {164, 10}, {32769, 9}, {32771, 9}, {4, 0},    {35, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetNupKindForNupType(c.type, nullptr), c.kind) << c.type;
    DWORD side = 0;
    GetNupKindForNupType(3, &side);
    EXPECT_EQ(side, 2u);
    GetNupKindForNupType(33, &side);
    EXPECT_EQ(side, 1u);
}

TEST_F(DefaultSettingsTest, ABuiltRecordCarriesTheDriversIdentity) {
    const BYTE* r = ctx_->settings;
    EXPECT_EQ(std::memcmp(r + 220, "QVEX", 4), 0);
    EXPECT_EQ(std::memcmp(r + 349, "priv", 4), 0);
    EXPECT_EQ(ReadLe32(r, 353), 1016u);
    EXPECT_EQ(ReadLe32(r, 357), 334u);
    EXPECT_EQ(ReadLe16(r, 363), 1236);
    EXPECT_EQ(ReadLe16(r, 365), 6500);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 228), "ZQ6AE170.ini");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 244), "01.00");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 260), "01.00");
    EXPECT_EQ(Get(35), 121u);
    EXPECT_EQ(ReadLe16(r, 68), 220);
    EXPECT_EQ(ReadLe16(r, 70), 1016);
    EXPECT_EQ(r[1219], 1);  // qdmCallSrc
    EXPECT_EQ(r[1220], 2);  // qdmOSKind
    EXPECT_EQ(r[1221], 1);  // qdmBatchInst
    EXPECT_EQ(IsPrivatePartWellFormed(r), 1);
    EXPECT_EQ(IsPrivatePartSameModel(r), r[811] == 1 ? 1 : 0);  // driver type 1 only from the model
    // The defaults count as built, not as written since.
    for (WORD id : {12, 35, 401}) EXPECT_EQ(FindFieldDescriptor(ctx_, id)->flags & kWriteStateMask, 0u) << id;
}

TEST_F(DefaultSettingsTest, PrivatePartsAreClassified) {
    std::vector<BYTE> own(ctx_->settings, ctx_->settings + GetSettingsBufferSize());
    own[811] = 1;  // qdmDriverType of this driver (the test models give no default)
    struct {
        const char* what;
        size_t at;
        int width;
        DWORD value;
        int verdict;
    } cases[] = {
        {"current", 0, 0, 0, 0},
        {"other machine", 368, 1, 120, 2},
        {"newer minor", 357, 4, 335, 0},
        {"older minor", 357, 4, 330, 1},
        {"older major", 357, 4, 299, 2},
        {"driver type 0", 811, 1, 0, 2},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> r = own;
        if (c.width == 1) r[c.at] = static_cast<BYTE>(c.value);
        if (c.width == 4) WriteLe32(r.data(), c.at, c.value);
        EXPECT_EQ(ClassifyPrivatePart(r.data()), c.verdict) << c.what;
    }
    std::vector<BYTE> r = own;
    std::memset(r.data() + 469, 'x', 33);  // qdmHFString of 33 characters, then a zero byte
    r[502] = 0;
    EXPECT_EQ(IsPrivatePartWellFormed(r.data()), 1);
    std::memset(r.data() + 228, 'x', 17);  // an over-long qdmIniFileName
    EXPECT_EQ(ClassifyPrivatePart(r.data()), 2);
    EXPECT_EQ(CheckDevmodeVersion(nullptr), -1);
    // A dmSize that would put the version word past a settings buffer is replaced, not read.
    std::vector<BYTE> wild = own;
    WriteLe16(wild.data(), 68, 0xFFFF);
    EXPECT_EQ(CheckDevmodeVersion(wild.data()), 2);
    EXPECT_EQ(IsPrivatePartCurrent(nullptr), 0);
}

TEST_F(DefaultSettingsTest, LevelZeroAdoptsAStoredRecordOfThisModelAndLevelThreeBuildsDefaults) {
    std::vector<BYTE> stored(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    stored[811] = 1;  // qdmDriverType of this driver (the test models give no default)
    WriteLe32(stored.data(), 357, 320);
    for (size_t at : {361u, 363u, 365u}) stored[at] = stored[at + 1] = 0xFF;  // wrong area words
    HANDLE printer = AddPrinterWithRecord(u"Stored", stored);
    ASSERT_NE(printer, nullptr);

    SettingsContext* level0 = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(ReadLe32(level0->settings, 357), 320u);  // adopted, not converted
    EXPECT_EQ(ReadLe16(level0->settings, 363), 1236);   // the driver's own area words
    EXPECT_EQ(ReadLe16(level0->settings, 365), 6500);
    EXPECT_EQ(std::memcmp(level0->settings + 367, stored.data() + 367, 1236 - 367), 0);
    DisposeSettingsContext(level0, kReleaseDestroy);

    SettingsContext* level3 = CreateSettingsContextEx(printer, printer, nullptr, 3, kModeCommandBase, 0, nullptr);
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(ReadLe32(level3->settings, 357), 334u);  // built: the stored one is not current
    DisposeSettingsContext(level3, kReleaseDestroy);
}

}  // namespace
