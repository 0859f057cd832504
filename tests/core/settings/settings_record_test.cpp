// The settings record and SettingsBuffer: sizes, the area start words and the
// addresses they give, the fixed-field accessors and the text checks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/system.h"

namespace {

// A context over a zeroed SettingsBuffer whose area words the driver wrote.
struct BufferContext {
    // The vector starts zeroed, so a field a test has not written reads as 0 and the byte after a
    // text field ends that text.
    std::vector<BYTE> buffer = std::vector<BYTE>(kCurrentSettingsBufferSize);
    SettingsContext ctx{};
    BufferContext() {
        // Together the two sizes give 220 + 1016 = 1236, the offset where the extension area
        // starts. The private part is found through dmSize, so it must be set before a test asks
        // for that address.
        WriteLe16(buffer.data(), offsetof(DEVMODEW, dmSize), 220);
        WriteLe16(buffer.data(), offsetof(DEVMODEW, dmDriverExtra), 1016);
        WriteAreaOffsets(buffer.data());
        // The context borrows the vector's storage. Resizing the vector would leave this pointer
        // dangling, and a copied BufferContext would still point into the original's buffer.
        ctx.settings = buffer.data();
    }
    BYTE* at(size_t offset) { return buffer.data() + offset; }
};

TEST(SettingsRecord, CurrentLayoutSizes) {
    EXPECT_EQ(GetDevmodePublicSize(), 220u);
    EXPECT_EQ(GetDevmodePrivateSize(), 1016u);
    EXPECT_EQ(GetDevmodeTotalSize(), 1236u);
    EXPECT_EQ(GetExtensionAreaSize(), 5264u);
    EXPECT_EQ(GetWorkAreaSize(), 4144u);
    // The buffer is the sum of the three areas: 1236 + 5264 + 4144 = 10644.
    EXPECT_EQ(GetSettingsBufferSize(), 10644u);
}

// On the Windows 9x platform the record has the older sizes and the areas follow it.
TEST(SettingsRecord, OlderLayoutOnTheWin9xPlatform) {
    // The version is process-wide state, so the whole structure is kept to be put back at the end.
    // The checks after the switch are EXPECTs, which let a failing test still reach that restore.
    OSVERSIONINFOEXW saved{};
    saved.dwOSVersionInfoSize = sizeof saved;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&saved)));
    OSVERSIONINFOEXW win9x = saved;
    win9x.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    win9x.dwMajorVersion = 4;
    win9x.dwMinorVersion = 10;
    QvexSetVersion(win9x);
    EXPECT_EQ(GetDevmodePublicSize(), 148u);
    EXPECT_EQ(GetDevmodePrivateSize(), 1024u);
    EXPECT_EQ(GetDevmodeTotalSize(), 1172u);
    EXPECT_EQ(GetExtensionAreaSize(), 5264u);
    EXPECT_EQ(GetWorkAreaSize(), 4144u);
    // Only the record shrinks, by 64 bytes, so the sum becomes 1172 + 5264 + 4144 = 10580.
    EXPECT_EQ(GetSettingsBufferSize(), 10580u);
    std::vector<BYTE> buffer(10580);
    // No dmSize was written into this zeroed buffer, so the offsets must come from the platform's
    // sizes and not from the record. The work area starts at 1172 + 5264 = 6436.
    WriteAreaOffsets(buffer.data());
    EXPECT_EQ(ReadLe16(buffer.data(), 363), 1172);
    EXPECT_EQ(ReadLe16(buffer.data(), 365), 6436);
    QvexSetVersion(saved);
    // The old total is back at once, so the sizes follow the version in force at the call.
    EXPECT_EQ(GetDevmodeTotalSize(), 1236u);
}

TEST(SettingsRecord, AreaWordsAddressTheSettings) {
    BufferContext b;
    // Three 16-bit words at 361, 363 and 365 hold the starts of areas 1 to 3: the record, the
    // extension area and the work area.
    EXPECT_EQ(ReadLe16(b.at(0), 361), 0);
    EXPECT_EQ(ReadLe16(b.at(0), 363), 1236);
    EXPECT_EQ(ReadLe16(b.at(0), 365), 6500);
    EXPECT_EQ(GetSettingsBuffer(&b.ctx), b.at(0));
    EXPECT_EQ(GetAreaStart(b.at(0), 1) + 368, b.at(368));  // qdmMachineID
    // The extension area starts at 1236, so its offset 861 is buffer offset 1236 + 861 = 2097.
    EXPECT_EQ(GetExtensionArea(&b.ctx) + 861, b.at(2097));  // first extension setting
    EXPECT_EQ(GetWorkArea(&b.ctx), b.at(6500));             // first work value
    EXPECT_EQ(GetPrivatePart(&b.ctx), b.at(220));
    // Area numbers run from 1 to 3; the numbers just outside give null instead of an address made
    // from a neighbouring word.
    EXPECT_EQ(GetAreaStart(b.at(0), 0), nullptr);
    EXPECT_EQ(GetAreaStart(b.at(0), 4), nullptr);
    // The private part starts where the record's own dmSize says.
    WriteLe16(b.at(0), offsetof(DEVMODEW, dmSize), 148);
    EXPECT_EQ(GetPrivatePartOfContext(&b.ctx), b.at(148));
    // Without a settings buffer the answer is null, not an offset added to null.
    SettingsContext empty{};
    EXPECT_EQ(GetPrivatePart(&empty), nullptr);
    EXPECT_EQ(GetWorkArea(&empty), nullptr);
}

// Outside bytes copied over the record bring their own area words; the driver's
// words are restored before the buffer is addressed again.
TEST(SettingsRecord, AreaWordsAreRestoredAfterOutsideBytes) {
    BufferContext b;
    // The filler 0xEE makes any byte written later stand out. The third area word is left as
    // 0xEEEE, or 61166, far past the buffer, so the work area is not asked for until the words are
    // restored.
    std::vector<BYTE> outside(kCurrentRecordSize, 0xEE);
    WriteLe16(outside.data(), 361, 148);
    WriteLe16(outside.data(), 363, 1172);
    std::memcpy(b.at(0), outside.data(), outside.size());
    // Proves that the foreign word 1172 took effect; otherwise the checks after the restore would
    // pass without showing anything.
    ASSERT_NE(GetExtensionArea(&b.ctx), b.at(1236));
    WriteAreaOffsets(b.at(0));
    EXPECT_EQ(GetAreaStart(b.at(0), 1), b.at(0));
    EXPECT_EQ(GetExtensionArea(&b.ctx), b.at(1236));
    EXPECT_EQ(GetWorkArea(&b.ctx), b.at(6500));
    EXPECT_EQ(b.buffer[360], 0xEE);  // neighbours untouched
    EXPECT_EQ(b.buffer[367], 0xEE);
}

TEST(SettingsRecord, EnvironmentBytesThroughContextAndRecord) {
    BufferContext b;
    // Each row pairs a setter that goes through the context with a getter that takes the record
    // and its size; both must reach the byte at the given offset.
    struct Case { void (*set)(SettingsContext*, DWORD); DWORD (*get)(const void*, DWORD); size_t offset; } cases[] = {
        {SetCallSrc, GetDmCallSrc, 1219},         {SetOSKind, GetDmOSKind, 1220},
        {SetBatchInst, GetDmBatchInst, 1221},     {SetPrintLog, GetDmPrintLog, 1222},
        {SetBiDirect, GetDmBiDirect, 1223},       {SetNoPermission, GetDmNoPermission, 1224},
        {SetServerClientMode, GetDmServerClientMode, 1227},
        {SetPropertyType, GetDmPropertyType, 1231}, {SetTSEFlag, GetDmTSEFlag, 1233},
        {SetAdminFlag, GetDmAdminFlag, 1234},     {SetBidiFunc, GetDmBidiFunc, 1235},
    };
    // Starting above 0xFF shows that just the low byte is stored: 0x101 is kept as 0x01. Counting
    // up gives each row a value of its own.
    DWORD v = 0x101;
    for (const Case& c : cases) {
        c.set(&b.ctx, v);
        EXPECT_EQ(b.buffer[c.offset], static_cast<BYTE>(v)) << c.offset;
        EXPECT_EQ(c.get(b.at(0), kCurrentRecordSize), v & 0xFF) << c.offset;
        ++v;
    }
    EXPECT_EQ(GetCallSrc(&b.ctx), b.buffer[1219]);
    EXPECT_EQ(GetBidiFunc(&b.ctx), b.buffer[1235]);
    SetPLInstalled(&b.ctx, 9);
    SetUserCodeDLL(&b.ctx, 8);
    EXPECT_EQ(b.buffer[1218], 9);
    EXPECT_EQ(b.buffer[1232], 8);
    // The opposite direction: a write through the record is seen through the context, since both
    // address the same bytes.
    SetDmCallSrc(b.at(0), kCurrentRecordSize, 3);
    EXPECT_EQ(GetCallSrc(&b.ctx), 3u);
    SettingsContext empty{};
    // With no settings buffer the setter drops the value and the getter answers 0.
    SetAdminFlag(&empty, 1);
    EXPECT_EQ(GetAdminFlag(&empty), 0u);
}

TEST(SettingsRecord, WordFieldsOfTheRecord) {
    BufferContext b;
    BYTE* r = b.at(0);
    const DWORD n = kCurrentRecordSize;
    // These three words fill bytes 349 to 360, right up to the area words at 361. The text reads
    // as the little-endian number 0x76697270.
    std::memcpy(b.at(349), "priv", 4);
    WriteLe32(r, 353, 1016);
    WriteLe32(r, 357, 334);
    EXPECT_EQ(GetDmFormatWord(r, n), ReadLe32("priv", 0));
    EXPECT_EQ(GetDmPrivateSizeWord(r, n), 1016u);
    EXPECT_EQ(GetDmFormatVersion(r, n), 334u);
    SetDmHidden2Func(r, n, 0x80000001);
    EXPECT_EQ(GetDmHidden2Func(r, n), 0x80000001u);
    SetDmFrontFunc(r, n, 0xCAFEF00D);
    EXPECT_EQ(GetDmFrontFunc(r, n), 0xCAFEF00Du);
    // The field is 16 bits wide, so 0x18001 loses its top bit and becomes 0x8001. Bit 15 is set to
    // show that the value is not sign-extended on reading.
    SetDmQualityFunc(r, n, 0x18001);
    EXPECT_EQ(GetDmQualityFunc(r, n), 0x8001u);
    SetDmLockPrnMethod(r, n, 2);
    EXPECT_EQ(b.buffer[1178], 2);
    SetDmHFFuncSelect(r, n, 0x81);
    SetDmHFPageForm(r, n, 4);
    EXPECT_EQ(GetDmHFFuncSelect(r, n), 0x81u);
    EXPECT_EQ(b.buffer[466], 4);
    EXPECT_EQ(b.buffer[465], 0);  // qdmHFPagePosi lies between and is not touched
}

TEST(SettingsRecord, JobBitsChangeOnlyTheirOwnBit) {
    BufferContext b;
    BYTE* r = b.at(0);
    const DWORD n = kCurrentRecordSize;
    // The high bits are set beforehand so that a setter which replaced the whole word would be
    // noticed.
    WriteLe32(r, 1020, 0xF0000001);
    SetDmJobErrBit(r, n, 2);
    EXPECT_EQ(GetDmSupportFunc2Select(r, n), 0xF0000003u);
    // For this setter 2 sets bit 1 and 1 clears it, taking the low digit from 3 back to 1.
    SetDmJobErrBit(r, n, 1);
    EXPECT_EQ(GetDmSupportFunc2Select(r, n), 0xF0000001u);
    // Here 2 clears bit 0, the reverse of what 2 does in SetDmJobErrBit.
    SetDmJobCompleteBit(r, n, 2);
    EXPECT_EQ(GetDmSupportFunc2Select(r, n), 0xF0000000u);
}

TEST(SettingsRecord, HFStringIsCopiedWholeAndZeroFilled) {
    BufferContext b;
    BYTE* r = b.at(0);
    const DWORD n = kCurrentRecordSize;
    std::memset(b.at(469), 'z', 33);
    SetDmHFString(r, n, "Page");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.at(469)), 33), std::string("Page") + std::string(29, '\0'));
    // A text of 33 characters fills bytes 469 to 501 and leaves no terminator; the 8 further
    // characters are cut off.
    const std::string full(33, 'A');
    SetDmHFString(r, n, (full + "overflow").c_str());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.at(469)), 33), full);
    EXPECT_EQ(b.buffer[502], 0);  // the next field is not reached
    char out[33];
    // The filler shows that the getter writes the full 33 bytes. The result may lack a terminator,
    // so it is compared by length.
    std::memset(out, 'q', sizeof out);
    SetDmHFString(r, n, "Hi");
    GetDmHFString(r, n, out);
    EXPECT_EQ(std::string(out, 33), std::string("Hi") + std::string(31, '\0'));
}

TEST(SettingsRecord, TextChecksLookThroughTheWindow) {
    BufferContext b;
    BYTE* r = b.at(0);
    const DWORD n = kCurrentRecordSize;
    std::memset(b.at(469), 'A', 33);  // fills qdmHFString, no terminator
    // The window reaches one byte past the field: the letters end at 501 and the zero at 502
    // closes the text.
    EXPECT_TRUE(IsDmHFStringValid(r, n));
    b.buffer[502] = 'B';  // text goes on into the next field
    EXPECT_FALSE(IsDmHFStringValid(r, n));

    // The limit is the longest accepted text. For the first row, letters at 228 to 243 pass, and
    // one more at 244 fails.
    struct Case { BOOL (*check)(const void*, DWORD); size_t offset; size_t limit; } cases[] = {
        {IsDmIniFileNameValid, 228, 16}, {IsDmCdcVersionValid, 244, 16},
        {IsDmQpjlVersionValid, 260, 16}, {IsDmTrackIdValid, 1040, 21},
        {IsDmCopyProtectFontNameValid, 975, 32}, {IsDmHFFontNameValid, 502, 32},
    };
    for (const Case& c : cases) {
        // Some fields adjoin, such as 228 + 16 = 244, so a shared buffer would carry one row's
        // letters into the next.
        BufferContext fresh;
        EXPECT_TRUE(c.check(fresh.at(0), n)) << c.offset;
        std::memset(fresh.at(c.offset), 'x', c.limit);
        EXPECT_TRUE(c.check(fresh.at(0), n)) << c.offset;
        fresh.buffer[c.offset + c.limit] = 'x';
        EXPECT_FALSE(c.check(fresh.at(0), n)) << c.offset;
    }
}

// A record shorter than a field is neither read nor written past its end; each
// record lives in a block of exactly its size so that an overrun shows.
TEST(SettingsRecord, ShortRecordsAreNotReadPastTheirEnd) {
    // The sizes fall at field edges: 368 stops just before the byte at 368, 370 includes it, 480
    // ends inside the text at 469 to 501, and 1230 stops short of the byte at 1235.
    for (DWORD size : {0u, 100u, 368u, 370u, 480u, 1230u}) {
        auto record = std::make_unique<BYTE[]>(size ? size : 1);
        std::memset(record.get(), 0x7F, size);
        BYTE* r = record.get();
        EXPECT_EQ(GetDmMachineID(r, size), size > 368 ? 0x7Fu : 0u) << size;
        EXPECT_EQ(GetDmFormatVersion(r, size), size >= 361 ? 0x7F7F7F7Fu : 0u) << size;
        EXPECT_EQ(GetDmBidiFunc(r, size), 0u) << size;
        EXPECT_EQ(GetDmHidden2Func(r, size), size >= 900 ? 0x7F7F7F7Fu : 0u) << size;
        // The byte at 1235 lies outside each of these records, so this write must do nothing. The
        // other two setters find their fields only in the 1230-byte record.
        SetDmBidiFunc(r, size, 1);
        SetDmJobErrBit(r, size, 2);
        SetDmHFString(r, size, "text");
        EXPECT_EQ(IsDmHFStringValid(r, size), size >= 502 ? TRUE : FALSE) << size;
        char out[33];
        GetDmHFString(r, size, out);
        // At size 480 eleven bytes of the field exist, yet no partial text is returned. The array
        // is uninitialised, so the getter must clear it even when the field is missing.
        EXPECT_EQ(out[0], size >= 502 ? 't' : 0) << size;
    }
}

}  // namespace
