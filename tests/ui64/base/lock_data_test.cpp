// Lock data in the printer data as the device sheets store it, and the single
// printer-data and INI values the sheets read.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/admin_locks.h"
#include "core/store/bidi_switches.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"
#include "ui64/base/lock_data.h"

namespace {

using LockData = WithOpenContext<ContextTest>;

// A value counts as present only when it can be read whole. One longer than 600 bytes would make
// the read fail and be reported as absent, so this suits only the short lock values used here.
bool HasValue(HANDLE printer, const char16_t* name) {
    DWORD type = 0, needed = 0;
    BYTE data[600] = {};
    return GetPrinterDataW(printer, name, &type, data, sizeof(data), &needed) == ERROR_SUCCESS;
}

TEST_F(LockData, OnlyTheDuplexLockWritesOnlyItsValue) {
    // A lock has two halves: the info bit says that the setting is locked, and the field beside it
    // holds the value to lock it to. Only settings whose bit is set are written.
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDuplex, 1);
    SetFieldValue(ctx_, kId_qdmDuplexType, 2);
    EXPECT_EQ(WriteLockData(printer_, ctx_), 1);
    DWORD value = 0;
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, u"LockDuplexTypeData", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
              DWORD(ERROR_SUCCESS));
    // The stored number is the duplex field's value, 2, and not the lock bit, which is 1.
    EXPECT_EQ(value, 2u);
    // These locks were left off, so their values must not exist at all, not even as zeros.
    for (const char16_t* other : {u"LockTrayData", u"LockMediaData", u"LockColorData", u"LockNUPTypeData",
                                  u"LockHFChoiceStrStringData"})
        EXPECT_FALSE(HasValue(printer_, other));
}

TEST_F(LockData, StoredLocksComeBackThroughTheCoresReadOfThem) {
    SetFieldValue(ctx_, kId_qdmLock001InfoBitColor, 1);
    SetFieldValue(ctx_, kId_dmColor, 1);
    SetFieldValue(ctx_, kId_qdmLock001InfoBitHeaderFooter, 1);
    ASSERT_EQ(WriteLockData(printer_, ctx_), 1);
    // The header text was empty: its value is there, and empty.
    WCHAR text[130] = {1};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, u"LockHFChoiceStrStringData", &type, reinterpret_cast<BYTE*>(text),
                              sizeof(text), &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(text[0], 0);
    // The field is moved away from its locked value first, so reading 1 again shows that
    // ApplyLockedValues restored it from the printer data.
    SetFieldValue(ctx_, kId_dmColor, 2);
    EXPECT_EQ(ApplyLockedValues(printer_, ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmColor), 1u);
}

TEST_F(LockData, AFailingWriteEndsTheCall) {
    // Two locks are set so that there is more than one value to write when the first write is
    // refused.
    SetFieldValue(ctx_, kId_qdmLock000InfoBitTray, 1);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDuplex, 1);
    QvexSetPrinterDataWriteDenied(DriverName(LineoModel::Lineo520, Brand::Vorna), true);
    EXPECT_EQ(WriteLockData(printer_, ctx_), 0);
    // The denial is held by printer name outside the context, so it is lifted again as soon as the
    // call is done.
    QvexSetPrinterDataWriteDenied(DriverName(LineoModel::Lineo520, Brand::Vorna), false);
    EXPECT_FALSE(HasValue(printer_, u"LockDuplexTypeData"));
}

TEST_F(LockData, SingleValuesReadOnlyWhenPresent) {
    // A recognisable start value shows that a failed read leaves the caller's byte untouched.
    BYTE bits = 0x55;
    EXPECT_EQ(ReadLockInfoBits(nullptr, &bits, kLockInfoItem000), 0);
    EXPECT_EQ(bits, 0x55);
    BYTE stored = 0x21;
    ASSERT_EQ(SetPrinterDataW(printer_, u"qdmLock001InfoBit", REG_BINARY, &stored, 1), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(ReadLockInfoBits(printer_, &bits, kLockInfoItem001), 1);
    EXPECT_EQ(bits, 0x21);
    // An item number that matches no lock byte is refused even though the printer and buffer are
    // good; a null buffer is refused as well.
    EXPECT_EQ(ReadLockInfoBits(printer_, &bits, 10419), 0);
    EXPECT_EQ(ReadLockInfoBits(printer_, nullptr, kLockInfoItem001), 0);

    EXPECT_EQ(IsBidiExFlagSetInPrinterData(printer_), 0);
    // 3 and 2 differ only in the lowest bit, and only 3 reads back as set, so that bit decides and
    // the bit above it is ignored.
    EXPECT_EQ(WriteBidiExFlagPrinterData(printer_, 3), 1);
    EXPECT_EQ(IsBidiExFlagSetInPrinterData(printer_), 1);
    EXPECT_EQ(WriteBidiExFlagPrinterData(printer_, 2), 1);
    EXPECT_EQ(IsBidiExFlagSetInPrinterData(printer_), 0);
}

TEST_F(LockData, BidiExFlagOfTheIniCountsSevenAsAbsent) {
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(GetDeviceConfigIniPath(path, ctx_), 1);
    // No key has been written yet, and a missing key is not present.
    EXPECT_EQ(HasBidiExFlagInIni(ctx_), 0);
    // Presence and state are separate answers: "7" counts as absent yet reads as set, while "0" is
    // present and not set. A caller that needs both facts has to ask both functions.
    struct {
        const char16_t* text;
        int present;
        int set;
    } cases[] = {{u"7", 0, 1}, {u"0", 1, 0}, {u"1", 1, 1}};
    for (const auto& c : cases) {
        // Each round overwrites the same key in the printer's own section, so the cases do not add
        // up.
        WriteIniString(GetPrinterSectionName(ctx_), kBidiExFlagKey, c.text, path);
        EXPECT_EQ(HasBidiExFlagInIni(ctx_), c.present);
        EXPECT_EQ(IsBidiExFlagSetInIni(ctx_), c.set);
    }
}

}  // namespace
