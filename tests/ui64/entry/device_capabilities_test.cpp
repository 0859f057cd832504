// Device capabilities as applications and the spooler ask them: the driver's
// constants, the answers from printer data and the driver INI, and the lists of
// the model description on a context that a run of queries shares.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/locale_probes.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/support/context_fixture.h"
#include "ui64/entry/device_capabilities.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/intake/device_answers.h"

namespace {

constexpr DWORD kNoAnswer = static_cast<DWORD>(-1);

class DeviceCapabilities : public ContextTest {
protected:
    DWORD Ask(WORD index, void* output = nullptr, HANDLE printer = nullptr) {
        return DeviceCapabilitiesBody(printer != nullptr ? printer : printer_, nullptr, index, output, nullptr);
    }
    void SetData(const char16_t* name, DWORD type, const void* bytes, DWORD size) {
        ASSERT_EQ(SetPrinterDataW(printer_, name, type, static_cast<const BYTE*>(bytes), size), DWORD(ERROR_SUCCESS));
    }
    void SetLockByte(const char16_t* name, BYTE bits) { SetData(name, REG_BINARY, &bits, 1); }
    // Stores the printer's default record with the settings `change` makes.
    template <class Change>
    void StoreDefaultRecord(Change change) {
        SettingsContext* ctx = Create();
        ASSERT_NE(ctx, nullptr);
        change(ctx);
        std::vector<BYTE> record(ctx->settings, ctx->settings + kSettingsRecordSize);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        StorePrinterDefaultRecord(printer_, record);
        FlushContextCache(1);
    }
};

TEST_F(DeviceCapabilities, ConstantsOfTheDriver) {
    struct {
        WORD index;
        DWORD answer;
    } cases[] = {{DC_SIZE, 220},          {DC_EXTRA, 1016},         {DC_VERSION, 0x401},    {DC_DRIVER, 0x400},
                 {DC_ORIENTATION, 90},     {DC_FILEDEPENDENCIES, 0}, {DC_PRINTRATEUNIT, 1},
                 {DC_MANUFACTURER, kNoAnswer}, {DC_MODEL, kNoAnswer}, {DC_PRINTERMEM, kNoAnswer}};
    for (const auto& c : cases) EXPECT_EQ(Ask(c.index), c.answer) << c.index;
    // Indexes outside the table answer no answer without asking the printer (the
    // handle here is none the spooler knows) and leave no context behind.
    for (WORD index : {WORD(0), WORD(34), WORD(0xFFFF)})
        EXPECT_EQ(Ask(index, nullptr, reinterpret_cast<HANDLE>(0x5150)), kNoAnswer) << index;
    EXPECT_EQ(QvexCachedContext(1, 0), nullptr);
    // Answers that build a context first still give none.
    for (WORD index : {DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED}) EXPECT_EQ(Ask(index), kNoAnswer) << index;
    // The most copies are the model's, as the programming interface answers them.
    EXPECT_EQ(Ask(DC_COPIES), 999u);
    EXPECT_EQ(Ask(DC_COPIES, nullptr, reinterpret_cast<HANDLE>(0x5150)), kNoAnswer);
}

TEST_F(DeviceCapabilities, PersonalityFillsOneSlot) {
    std::vector<WCHAR> slots(40, 0xFFFF);
    EXPECT_EQ(Ask(DC_PERSONALITY), 1u);
    EXPECT_EQ(Ask(DC_PERSONALITY, slots.data()), 1u);
    EXPECT_EQ(std::u16string(slots.data()), u"QVEX");
    for (int i = 4; i < kPersonalityWidth; ++i) EXPECT_EQ(slots[i], 0) << i;
    EXPECT_EQ(slots[kPersonalityWidth], 0xFFFF) << "nothing past the slot";
}

// Two-sided printing: the "Duplex" printer data or the lock that keeps it on say 1;
// without either the model answers, and the shipped one supports the duplex unit,
// which no installed-options page offers to fit (so the printer is built with it).
TEST_F(DeviceCapabilities, DuplexFromThePrinterDataItsLockAndTheModel) {
    EXPECT_EQ(Ask(DC_DUPLEX), 1u) << "no \"Duplex\" printer data: the model's unit";
    EXPECT_EQ(Ask(DC_DUPLEX, nullptr, reinterpret_cast<HANDLE>(0x5150)), kNoAnswer) << "nothing to read";
    struct {
        DWORD duplex;
        BYTE lock;
        DWORD answer;
    } cases[] = {{1, 0, 1}, {0, 0, 1}, {0, 0x20, 1}, {0, 0xDF, 1}, {2, 0, 1}};
    for (const auto& c : cases) {
        SetData(u"Duplex", REG_DWORD, &c.duplex, 4);
        SetLockByte(u"qdmLock000InfoBit", c.lock);
        EXPECT_EQ(Ask(DC_DUPLEX), c.answer) << c.duplex << " lock " << int(c.lock);
    }
}

TEST_F(DeviceCapabilities, NupCountsFollowTheNupLock) {
    StoreDefaultRecord([](SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmNUPPOSTKind, 4); });
    struct {
        BYTE lock;
        std::vector<DWORD> counts;
    } cases[] = {{0, {1, 2, 4, 9, 16}}, {0x08, {1, 16}}, {0x18, {1, 2, 4, 9, 16}}, {0x10, {1, 2, 4, 9, 16}}};
    for (const auto& c : cases) {
        SetLockByte(u"qdmLock000InfoBit", c.lock);
        std::vector<DWORD> out(8, 0xAAAA);
        EXPECT_EQ(Ask(DC_NUP), c.lock == 0x08 ? 2u : 5u) << int(c.lock);
        ASSERT_EQ(Ask(DC_NUP, out.data()), c.counts.size()) << int(c.lock);
        out.resize(c.counts.size());
        EXPECT_EQ(out, c.counts) << int(c.lock);
    }
}

TEST_F(DeviceCapabilities, ColourDeviceFromTheStoredRecordAndTheColourLock) {
    struct {
        DWORD colourMachine;
        DWORD colour;
        BYTE lock;
        DWORD answer;
    } cases[] = {{1, 1, 0x01, 0}, {1, 1, 0x00, 1}, {1, 2, 0x01, 1}, {0, 2, 0x00, 0}};
    for (const auto& c : cases) {
        StoreDefaultRecord([&](SettingsContext* ctx) {
            SetFieldValue(ctx, kId_qdmMachineTypeColor, c.colourMachine);
            SetFieldValue(ctx, kId_dmColor, c.colour);
        });
        SetLockByte(u"qdmLock001InfoBit", c.lock);
        EXPECT_EQ(Ask(DC_COLORDEVICE), c.answer) << c.colourMachine << c.colour << int(c.lock);
    }
}

TEST_F(DeviceCapabilities, PrintRateFromTheDriverIni) {
    // The rate is the one the install put in the printer's driver section of the
    // driver INI (ShippedValues holds that to the list); a rate in the default section
    // is not read for a printer that has a driver name, and a missing one answers 0.
    const std::u16string ini = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\RI6RO172.ini";
    const std::u16string section = DriverName(LineoModel::Lineo520, Brand::Vorna);
    const UINT shipped = GetPrivateProfileIntW(section.c_str(), u"PPM", 0, ini.c_str());
    ASSERT_GT(shipped, 0u) << "the installed driver INI gives the Lineo 520 no rate";
    ASSERT_TRUE(WritePrivateProfileStringW(u"US", u"PPM", u"997", ini.c_str()));
    EXPECT_EQ(Ask(DC_PRINTRATE), shipped);
    EXPECT_EQ(Ask(DC_PRINTRATEPPM), shipped);
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"PPM", nullptr, ini.c_str()));
    EXPECT_EQ(Ask(DC_PRINTRATE), 0u);
}

TEST_F(DeviceCapabilities, MediaReadyListsEachPaperInTheTraysOnce) {
    // Trays 1 and 2 hold A4, tray 3 is empty, tray 4 is not fitted, tray 5 holds Letter.
    struct {
        const char16_t* field;
        const char16_t* paper;
        DWORD fitted;
        WORD code;
    } trays[] = {{u"Tray1Field", u"Tray1Paper", 1, 9},
                 {u"Tray2Field", u"Tray2Paper", 1, 9},
                 {u"Tray3Field", u"Tray3Paper", 1, 0},
                 {u"Tray4Field", u"Tray4Paper", 0, 5},
                 {u"Tray5Field", u"Tray5Paper", 1, 1}};
    for (const auto& t : trays) {
        SetData(t.field, REG_DWORD, &t.fitted, 4);
        SetData(t.paper, REG_BINARY, &t.code, 2);
    }
    FlushContextCache(1);
    EXPECT_EQ(Ask(DC_MEDIAREADY), 2u);
    std::vector<WCHAR> names(3 * kPaperNameWidth, 0xFFFF);
    ASSERT_EQ(Ask(DC_MEDIAREADY, names.data()), 2u);
    EXPECT_EQ(names[2 * kPaperNameWidth - 1], 0) << "each name fills its slot";
    EXPECT_EQ(names[2 * kPaperNameWidth], 0xFFFF) << "nothing past the papers";
}

TEST_F(DeviceCapabilities, AnswersOfTheModelAndTheSettings) {
    // Stapling: the Lineo 410 has no stapler; the Lineo 630 as installed offers no
    // staple position either (only "off", which does not count).
    HANDLE lineo410 = InstallPrinter(LineoModel::Lineo410, Brand::Vorna);
    HANDLE lineo630 = InstallPrinter(LineoModel::Lineo630, Brand::Vorna);
    ASSERT_NE(lineo410, nullptr);
    ASSERT_NE(lineo630, nullptr);
    EXPECT_EQ(Ask(DC_STAPLE, nullptr, lineo410), 0u);
    EXPECT_EQ(Ask(DC_STAPLE, nullptr, lineo630), 0u);

    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    const int sort = IsSortAvailable(ctx);
    const int resolutions = ListResolutionPairs(ctx, nullptr);
    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_EQ(Ask(DC_COLLATE), DWORD(sort ? 1 : 0));
    ASSERT_GT(resolutions, 0);
    std::vector<DWORD> pairs(2 * resolutions + 1, 7);
    EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, pairs.data()), DWORD(resolutions));
    EXPECT_EQ(pairs[0], 600u);
    EXPECT_EQ(pairs[2 * resolutions], 7u);
    EXPECT_NE(Ask(DC_FIELDS) & DM_PAPERSIZE, 0u);
}

TEST_F(DeviceCapabilities, TrueTypeFollowsTheStoredFontFunction) {
    for (DWORD front : {1u, 0u, 3u}) {
        StoreDefaultRecord([&](SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmFrontFunc, front); });
        EXPECT_EQ(Ask(DC_TRUETYPE), (front & 1) != 0 ? DWORD(DCTT_BITMAP | DCTT_SUBDEV) : DWORD(DCTT_BITMAP)) << front;
    }
}

TEST_F(DeviceCapabilities, RunOfQueriesSharesOneParkedContext) {
    FlushContextCache(1);
    ASSERT_NE(Ask(DC_COLLATE), kNoAnswer);
    SettingsContext* parked = QvexCachedContext(1, 0);
    ASSERT_NE(parked, nullptr);
    for (WORD index : {DC_STAPLE, DC_ENUMRESOLUTIONS, DC_FIELDS, DC_MEDIAREADY, DC_TRUETYPE}) {
        Ask(index);
        EXPECT_EQ(QvexCachedContext(1, 0), parked) << index;
        EXPECT_EQ(QvexCachedContext(1, 1), nullptr) << index;
    }
}

}  // namespace

namespace {

class DeviceCapabilityLists : public DeviceCapabilities {
protected:
    // A job's record as an application hands it in, with the paper `paper`.
    std::vector<BYTE> RecordWithSource(SHORT source) {
        SettingsContext* ctx = Create();
        EXPECT_NE(ctx, nullptr);
        std::vector<BYTE> record(ctx->settings, ctx->settings + kSettingsRecordSize);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        auto* header = reinterpret_cast<DEVMODEW*>(record.data());
        header->dmFields |= DM_DEFAULTSOURCE;
        header->dmDefaultSource = source;
        return record;
    }
    template <class Entry>
    std::vector<Entry> List(WORD index, size_t entryUnits, DEVMODEW* record = nullptr) {
        const DWORD count = DeviceCapabilitiesBody(printer_, nullptr, index, nullptr, record);
        EXPECT_NE(count, kNoAnswer) << index;
        if (count == kNoAnswer) return {};
        std::vector<Entry> entries((count + 1) * entryUnits, Entry(0x7777));
        EXPECT_EQ(DeviceCapabilitiesBody(printer_, nullptr, index, entries.data(), record), count) << index;
        for (size_t i = count * entryUnits; i < entries.size(); ++i)
            EXPECT_EQ(entries[i], Entry(0x7777)) << index << ": nothing past the entries";
        entries.resize(count * entryUnits);
        return entries;
    }
};

TEST_F(DeviceCapabilityLists, PaperNumbersNamesAndSizesDescribeTheSamePapers) {
    // From tray 2, which feeds A3 as well as A4, A5 and Letter.
    std::vector<BYTE> tray2 = RecordWithSource(3);
    auto* record = reinterpret_cast<DEVMODEW*>(tray2.data());
    const std::vector<WORD> codes = List<WORD>(DC_PAPERS, 1, record);
    const std::vector<WCHAR> names = List<WCHAR>(DC_PAPERNAMES, kPaperNameWidth, record);
    const std::vector<LONG> sizes = List<LONG>(DC_PAPERSIZE, 2, record);
    ASSERT_FALSE(codes.empty());
    ASSERT_EQ(names.size(), codes.size() * kPaperNameWidth);
    ASSERT_EQ(sizes.size(), codes.size() * 2);
    struct {
        WORD code;
        LONG width, length;
    } known[] = {{9, 2100, 2970}, {11, 1480, 2100}, {8, 2970, 4200}, {1, 2159, 2794}};
    for (const auto& k : known) {
        auto at = std::find(codes.begin(), codes.end(), k.code);
        ASSERT_NE(at, codes.end()) << k.code;
        const size_t i = static_cast<size_t>(at - codes.begin());
        EXPECT_EQ(sizes[2 * i], k.width) << k.code;
        EXPECT_EQ(sizes[2 * i + 1], k.length) << k.code;
    }
}

TEST_F(DeviceCapabilityLists, ListsLeaveOutWhatTheCallersSettingsDisable) {
    // A6 feeds from the bypass tray only: a job taking its paper from tray 1 is not
    // offered A6, one from the bypass tray (source 4) is; nor does tray 1 take A3,
    // Ledger, the custom size or the ten user sizes.
    std::vector<BYTE> tray1 = RecordWithSource(1), bypass = RecordWithSource(4);
    const std::vector<WORD> fromTray1 = List<WORD>(DC_PAPERS, 1, reinterpret_cast<DEVMODEW*>(tray1.data()));
    const std::vector<WORD> fromBypass = List<WORD>(DC_PAPERS, 1, reinterpret_cast<DEVMODEW*>(bypass.data()));
    EXPECT_EQ(std::count(fromTray1.begin(), fromTray1.end(), 70), 0);
    EXPECT_EQ(std::count(fromBypass.begin(), fromBypass.end(), 70), 1);
    EXPECT_EQ(std::count(fromTray1.begin(), fromTray1.end(), 8), 0);
    EXPECT_EQ(std::count(fromBypass.begin(), fromBypass.end(), 8), 1);
    EXPECT_EQ(fromTray1.size() + 2 + 1 + 11, fromBypass.size());
    // The names and sizes follow the same settings.
    EXPECT_EQ(List<WCHAR>(DC_PAPERNAMES, kPaperNameWidth, reinterpret_cast<DEVMODEW*>(tray1.data())).size(),
              fromTray1.size() * kPaperNameWidth);
    EXPECT_EQ(List<LONG>(DC_PAPERSIZE, 2, reinterpret_cast<DEVMODEW*>(tray1.data())).size(), fromTray1.size() * 2);
    // The three sources of the model, named in slots of their own.
    EXPECT_EQ(List<WORD>(DC_BINS, 1, reinterpret_cast<DEVMODEW*>(bypass.data())).size(), 3u);
    EXPECT_EQ(List<WCHAR>(DC_BINNAMES, kBinNameWidth).size(), 3u * kBinNameWidth);
}

TEST_F(DeviceCapabilityLists, CustomSizeExtentsInTenthsOfAMillimetre) {
    struct {
        WORD index;
        LONG width, length;
    } cases[] = {{DC_MINEXTENT, 1000, 1397}, {DC_MAXEXTENT, 3302, 4445}};  // held to the size fields' 444.5 mm
    for (const auto& c : cases) {
        POINT pair{-1, -1};
        EXPECT_EQ(Ask(c.index), DWORD(c.length) << 16 | DWORD(c.width)) << c.index;
        EXPECT_EQ(Ask(c.index, &pair), DWORD(c.length) << 16 | DWORD(c.width)) << c.index;
        EXPECT_EQ(pair.x, c.width) << c.index;
        EXPECT_EQ(pair.y, c.length) << c.index;
    }
}

}  // namespace
