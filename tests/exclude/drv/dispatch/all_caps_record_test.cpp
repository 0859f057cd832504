// The all-capabilities record: which capabilities its build asks for and where their
// answers land, the lists that must answer before it is handed out, and that a failed
// build or a free leaves nothing allocated.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/low_block_pool.h"
#include "platform/virtual_memory.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"
#include "tests/support/allocation_points.h"
#include "tests/support/dispatch_row_doubles.h"

namespace {

// What the substitute capability handlers answer, by capability id, and how often
// each was asked; a list handler writes `count` entries 1, 2, ... into a buffer.
struct CapsScript {
    int answer[300] = {};
    int calls[300] = {};
};
CapsScript gScript;

int ScriptedValue(SettingsContext*, DWORD id, void*) {
    ++gScript.calls[id];
    return gScript.answer[id];
}
int ScriptedList(SettingsContext*, DWORD id, void* data) {
    ++gScript.calls[id];
    if (data != nullptr) {
        for (int i = 0; i < gScript.answer[id]; ++i) static_cast<DWORD*>(data)[i] = static_cast<DWORD>(i + 1);
    }
    return gScript.answer[id];
}
// Writes the two 16-bit words 210 and 297 and answers them packed.
int ScriptedWords(SettingsContext*, DWORD id, void* data) {
    ++gScript.calls[id];
    if (data != nullptr) {
        static_cast<WORD*>(data)[0] = 210;
        static_cast<WORD*>(data)[1] = 297;
    }
    return 210 | (297 << 16);
}

CapsDouble ScriptedRow(DWORD id, CapsHandler handler) { return CapsDouble{{id, 1, 1, 0}, handler}; }

// The record is handed out only when every list the printer's statuses offer can be
// named: the shipped Lineo 520 description has no media-type, output-tray or
// print-area item, so the printer here gains them. Its output paper size is an
// identity of the paper size, whose names the output-size names cannot list; the
// output paper size status is left unsupported.
class AllCapsRecordTest : public DispatchTest {
protected:
    std::string ExtraModelText() override {
        return "*OpenUI *QPD_qdmMediaType: PickOne\n*DefaultQPD_qdmMediaType: PLAIN\n"
               "*QPD_qdmMediaType PLAIN: \"@PJL SET MEDIATYPE=PLAIN<0A>\"\n"
               "*QPD_qdmMediaType THICK: \"@PJL SET MEDIATYPE=THICK<0A>\"\n*CloseUI: *QPD_qdmMediaType\n"
               "*OpenUI *QPD_OutputTrayID: PickOne\n*DefaultQPD_OutputTrayID: OUTBIN1\n"
               "*QPD_OutputTrayID OUTBIN1: \"@PJL SET OUTBIN=OUTBIN1<0A>\"\n"
               "*QPD_OutputTrayID OUTBIN2: \"@PJL SET OUTBIN=OUTBIN2<0A>\"\n*CloseUI: *QPD_OutputTrayID\n"
               "*OpenUI *QPD_ExtPrintArea: PickOne\n*DefaultQPD_ExtPrintArea: ExtPrintArea_0\n"
               "*QPD_ExtPrintArea ExtPrintArea_0: \"\"\n*QPD_ExtPrintArea ExtPrintArea_1: \"\"\n"
               "*CloseUI: *QPD_ExtPrintArea\n" + BooleanItem("QPD_Func2SelectPerfectBind") +
               BooleanItem("QPD_Func2SelectCutForeEdge");
    }
    static std::string BooleanItem(const std::string& key) {
        return "*OpenUI *" + key + ": Boolean\n*Default" + key + ": False\n*" + key + " True: \"\"\n*" + key +
               " False: \"\"\n*CloseUI: *" + key + "\n";
    }
    void SetUp() override {
        DispatchTest::SetUp();
        SetApiIdEnabled(1, 8, false);
        gScript = CapsScript{};
    }

    // Builds through the export; the record, or null when the build answered 0.
    BYTE* Build() {
        const int answer = QVEXDrvGetCaps(handle_, kAllCapsBuildId, nullptr);
        EXPECT_GE(answer, 0) << "a record's address is never negative";
        return reinterpret_cast<BYTE*>(static_cast<uintptr_t>(static_cast<DWORD>(answer)));
    }
    int Free(BYTE* record) { return QVEXDrvGetCaps(handle_, kAllCapsFreeId, record); }

    // Gives the context's first dialog page one control for each setting, bound to
    // its item, so that the settings are judged available.
    void BindControlsFor(std::initializer_list<WORD> settings) {
        DialogPage& page = ctx_->dialogPages->pages[0];
        GlobalFree(page.controls);
        page.controls = static_cast<DialogControlRow*>(AllocZeroedBuffer(settings.size() * sizeof(DialogControlRow)));
        page.controlCount = static_cast<decltype(page.controlCount)>(settings.size());
        SHORT controlId = 3000;
        DialogControlRow* row = page.controls;
        for (WORD setting : settings) {
            row->symbolKey = static_cast<SHORT>(FindFieldDescriptor(ctx_, setting)->symbolKey);
            row->controlId = controlId++;
            ++row;
        }
    }

    static LONG Value(const BYTE* record, size_t offset) { return static_cast<LONG>(ReadLe32(record, offset)); }
    static const BYTE* Address(const BYTE* record, size_t offset) {
        const uint64_t address = ReadLe32(record, offset) | (uint64_t{ReadLe32(record, offset + 4)} << 32);
        return reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(address));
    }
    // True when bytes [from, to) of the record are all 0.
    static bool ZeroFrom(const BYTE* record, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (record[i] != 0) return false;
        return true;
    }
};

TEST_F(AllCapsRecordTest, AtVersion3OnlyTheFieldsUpToCapability57AreFilled) {
    FrameDouble().version = 3;
    const size_t liveBefore = QvexLiveAllocations();
    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(record), uintptr_t{0x80000000});

    const BYTE* bitmap = Address(record, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GlobalSize(const_cast<BYTE*>(bitmap)), 32u);
    BYTE expected[64] = {};
    ASSERT_EQ(QVEXDrvGetCaps(handle_, 0, expected), 32);
    EXPECT_EQ(std::memcmp(bitmap, expected, 32), 0);
    EXPECT_EQ(Value(record, 8), 1);          // capability 1: settings files always
    EXPECT_GT(Value(record, 12), 0);         // the paper sources with their names
    EXPECT_NE(Address(record, 16), nullptr);
    EXPECT_EQ(Value(record, 24), Value(record, 12));
    EXPECT_TRUE(ZeroFrom(record, kAllCapsEarlyLayoutEnd + 4, sizeof(AllCapsRecord)));

    EXPECT_EQ(Free(record), 1);
    EXPECT_FALSE(IsLiveLowBlock(record));
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
}

TEST_F(AllCapsRecordTest, AtVersion21TheLaterFieldsFollowTheWiderBitmap) {
    SubstituteCapsRow maxEx(ScriptedRow(124, ScriptedWords));
    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GlobalSize(const_cast<BYTE*>(Address(record, 0))), 64u);
    EXPECT_EQ(Value(record, 8), 1);
    // A two-words field holds what the capability wrote into its buffer, not its answer.
    EXPECT_EQ(ReadLe16(record, 1112), 210);
    EXPECT_EQ(ReadLe16(record, 1114), 297);
    EXPECT_EQ(Value(record, 1116), 0);
    EXPECT_FALSE(ZeroFrom(record, kAllCapsEarlyLayoutEnd + 4, sizeof(AllCapsRecord)));
    EXPECT_TRUE(ZeroFrom(record, 1252, 1256));
    EXPECT_EQ(Free(record), 1);
}

TEST_F(AllCapsRecordTest, ValuesAreStoredAsAnsweredAndAnUnsupportedStatusLeavesItsFieldsAlone) {
    SubstituteCapsRow copies(ScriptedRow(9, ScriptedValue));
    SubstituteCapsRow pageSize(ScriptedRow(13, ScriptedWords));
    gScript.answer[9] = -1;
    SetApiIdEnabled(1, 7, false);  // the paper size status, which capability 13 describes
    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Value(record, 108), -1);
    EXPECT_EQ(gScript.calls[13], 0);
    EXPECT_TRUE(ZeroFrom(record, 112, 168));  // every field of status 7
    EXPECT_EQ(Free(record), 1);
}

TEST_F(AllCapsRecordTest, WatermarkListsFollowTheWatermarkCapability) {
    SubstituteCapsRow flag(ScriptedRow(31, ScriptedValue));
    SubstituteCapsRow ids(ScriptedRow(32, ScriptedList));
    SubstituteCapsRow names(ScriptedRow(33, ScriptedList));
    const size_t liveBefore = QvexLiveAllocations();
    struct Case {
        int watermark, ids, names;
        bool built;
    } cases[] = {
        {0, 3, 3, true},   // no watermark: the lists are never asked
        {1, 3, 3, true},
        {1, 0, 3, false},  // a watermark without any entry in its list
        {1, 3, 0, false},
        {1, 3, -1, false},
    };
    for (const Case& c : cases) {
        gScript = CapsScript{};
        gScript.answer[31] = c.watermark;
        gScript.answer[32] = c.ids;
        gScript.answer[33] = c.names;
        SetLastError(0);
        BYTE* record = Build();
        SCOPED_TRACE(testing::Message() << c.watermark << " " << c.ids << " " << c.names);
        ASSERT_EQ(record != nullptr, c.built);
        if (!c.built) {
            EXPECT_EQ(LastError(), 100);
            EXPECT_EQ(QvexLiveAllocations(), liveBefore);
            EXPECT_EQ(AnyLiveLowBlock(), nullptr);
            continue;
        }
        EXPECT_EQ(Value(record, 272), c.watermark);
        if (c.watermark == 0) {
            EXPECT_EQ(gScript.calls[32] + gScript.calls[33], 0);
            EXPECT_TRUE(ZeroFrom(record, 276, 304));
        } else {
            EXPECT_EQ(Value(record, 276), 3);
            const BYTE* entries = Address(record, 280);
            ASSERT_NE(entries, nullptr);
            EXPECT_EQ(GlobalSize(const_cast<BYTE*>(entries)), 12u);
            EXPECT_EQ(ReadLe32(entries, 8), 3u);
            EXPECT_EQ(Value(record, 288), 3);
            EXPECT_EQ(GlobalSize(const_cast<BYTE*>(Address(record, 296))), 3u * 64);
        }
        EXPECT_EQ(Free(record), 1);
        EXPECT_EQ(QvexLiveAllocations(), liveBefore);
    }
}

TEST_F(AllCapsRecordTest, ShiftMarginFieldsNeedTheShiftMarginCapability) {
    SubstituteCapsRow shiftMargin(ScriptedRow(34, ScriptedValue));
    SubstituteCapsRow firstRange(ScriptedRow(35, ScriptedValue));
    gScript.answer[35] = 35;
    for (int shift : {0, 1}) {
        gScript.answer[34] = shift;
        gScript.calls[35] = 0;
        BYTE* record = Build();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Value(record, 304), shift);
        if (shift == 0) {
            EXPECT_EQ(gScript.calls[35], 0);
            EXPECT_TRUE(ZeroFrom(record, 308, 324));
        } else {
            EXPECT_EQ(Value(record, 308), 35);
            for (DWORD id = 36; id <= 38; ++id)
                EXPECT_EQ(Value(record, 312 + (id - 36) * 4), QVEXDrvGetCaps(handle_, id, nullptr)) << id;
        }
        EXPECT_EQ(Free(record), 1);
    }
}

TEST_F(AllCapsRecordTest, AdjustmentAndCutRangesAreStoredAsMagnitudes) {
    BindControlsFor({549, 550});  // perfect binding and fore-edge cutting offered
    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(Value(record, 1144), 1);
    ASSERT_EQ(Value(record, 1232), 1);
    // Vertical and horizontal adjustment in a millimetre display: the minimum is
    // negative, the record holds its size only and no sign word follows it.
    EXPECT_EQ(Value(record, 1176), 500);
    EXPECT_EQ(Value(record, 1180), 500);
    EXPECT_EQ(Value(record, 1184), 500);
    EXPECT_EQ(Value(record, 1188), 500);
    for (size_t offset = 1176; offset <= 1228; offset += 4) {
        const DWORD id = static_cast<DWORD>(131 + (offset - 1176) / 4);
        EXPECT_EQ(Value(record, offset), QVEXDrvGetCaps(handle_, id, nullptr)) << id;
        EXPECT_GE(Value(record, offset), -1) << id;
    }
    EXPECT_EQ(Value(record, 1236), 200);
    EXPECT_EQ(Value(record, 1240), 20);
    EXPECT_EQ(Free(record), 1);
}

TEST_F(AllCapsRecordTest, EmulationsWithoutAnswerFailTheBuildUnlessTheModelHasNone) {
    SubstituteCapsRow emulations(ScriptedRow(45, ScriptedList));
    gScript.answer[45] = -1;
    ModelRecord* shipped = ctx_->modelRecord;
    ASSERT_EQ(shipped->slots[kSlotDriverType].number, 1u);
    ModelRecord withEmulations = *shipped;
    withEmulations.slots[kSlotDriverType].number = 0;
    const size_t liveBefore = QvexLiveAllocations();

    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(ZeroFrom(record, 380, 392));
    EXPECT_EQ(Free(record), 1);

    ctx_->modelRecord = &withEmulations;
    SetLastError(0);
    record = Build();
    ctx_->modelRecord = shipped;
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(LastError(), 100);
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
}

TEST_F(AllCapsRecordTest, FreeingTouchesOnlyLiveRecordsOfThePool) {
    EXPECT_EQ(Free(nullptr), 1);
    BYTE* record = Build();
    ASSERT_NE(record, nullptr);
    const size_t liveWithRecord = QvexLiveAllocations();
    BYTE elsewhere[sizeof(AllCapsRecord)] = {};
    std::memcpy(elsewhere, record, sizeof(elsewhere));  // the same addresses, not a pool record
    EXPECT_EQ(Free(elsewhere), 1);
    EXPECT_EQ(Free(record + 8), 1);
    EXPECT_EQ(QvexLiveAllocations(), liveWithRecord);
    EXPECT_TRUE(IsLiveLowBlock(record));

    EXPECT_EQ(Free(record), 1);
    EXPECT_LT(QvexLiveAllocations(), liveWithRecord);
    const size_t liveAfter = QvexLiveAllocations();
    EXPECT_EQ(Free(record), 1);  // a second free finds nothing to free
    EXPECT_EQ(QvexLiveAllocations(), liveAfter);
    EXPECT_EQ(QVEXDrvGetCaps(0, kAllCapsFreeId, nullptr), -1);
    EXPECT_EQ(QVEXDrvGetCaps(0, kAllCapsBuildId, nullptr), -1);
}

// A freed record's chunk is kept for the next record, which starts zeroed whatever a
// program wrote into the one before; the library's end gives every chunk back.
TEST_F(AllCapsRecordTest, ARecordFreedLeavesItsChunkForTheNextUntilTheLibraryGoes) {
    BYTE* first = Build();
    ASSERT_NE(first, nullptr);
    const int values[] = {Value(first, 8), Value(first, 108), Value(first, 272)};
    EXPECT_TRUE(ZeroFrom(first, 1252, 1256));
    std::memset(first, 0xA5, sizeof(AllCapsRecord));  // a program's own use of its record
    EXPECT_EQ(Free(first), 1);
    BYTE* second = Build();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Value(second, 8), values[0]);
    EXPECT_EQ(Value(second, 108), values[1]);
    EXPECT_EQ(Value(second, 272), values[2]);
    EXPECT_TRUE(ZeroFrom(second, 1252, 1256));
    EXPECT_EQ(Free(second), 1);
    EXPECT_EQ(AnyLiveLowBlock(), nullptr);

    FreeAllCapsRecordsLeft();
    void* window = VirtualAlloc(reinterpret_cast<LPVOID>(kLowPoolFirstAddress), kLowPoolWindowBytes,
                                MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
        EXPECT_TRUE(VirtualFree(window, 0, MEM_RELEASE));
    }
}

// A program that overwrote the addresses in its record (its own buffers, a bogus
// value, nothing) still frees exactly what the driver allocated for it.
TEST_F(AllCapsRecordTest, FreeingIgnoresAddressesTheProgramOverwrote) {
    const size_t liveBefore = QvexLiveAllocations();
    BYTE own[64] = {};
    const uint64_t overwrites[] = {0, 0xDEADBEEF, reinterpret_cast<uintptr_t>(own), 1};
    for (const uint64_t address : overwrites) {
        BYTE* record = Build();
        ASSERT_NE(record, nullptr);
        ASSERT_GT(QvexLiveAllocations(), liveBefore);
        // The bitmap's address and every list's: the 8-byte words that hold a heap
        // address.
        int overwritten = 0;
        for (size_t at = 0; at + 8 <= sizeof(AllCapsRecord); at += 8) {
            uint64_t held = 0;
            std::memcpy(&held, record + at, 8);
            if (at != 0 && held <= 0xFFFFFFFFu) continue;
            std::memcpy(record + at, &address, 8);
            ++overwritten;
        }
        EXPECT_GE(overwritten, 2);
        EXPECT_EQ(Free(record), 1);
        EXPECT_EQ(QvexLiveAllocations(), liveBefore) << std::hex << address;
        EXPECT_FALSE(IsLiveLowBlock(record));
    }
}

TEST_F(AllCapsRecordTest, AnAllocationFailureAnywhereFreesEverythingAndFailsWith100) {
    // Few supported statuses keep each build short: the paper sources with their
    // names, the watermark lists and the finishing lists of statuses 20 and 21.
    for (DWORD id = 1; id <= 512; ++id) SetApiIdEnabled(1, id, id == 2 || id == 17 || id == 20 || id == 21);
    SubstituteCapsRow flag(ScriptedRow(31, ScriptedValue));
    SubstituteCapsRow ids(ScriptedRow(32, ScriptedList));
    SubstituteCapsRow names(ScriptedRow(33, ScriptedList));
    gScript.answer[31] = 1;
    gScript.answer[32] = 2;
    gScript.answer[33] = 2;
    const size_t liveBefore = QvexLiveAllocations();
    int failedBuilds = 0;
    for (unsigned n = 1;; n = NextAllocationPoint(n)) {
        ASSERT_LT(n, 1000u);
        SetLastError(0);
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(n);
        BYTE* record = Build();
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        if (!fired) {
            // Every allocation of the build has failed once: this one runs through.
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(Free(record), 1);
            break;
        }
        if (record != nullptr) {  // a query that did without the block
            EXPECT_EQ(Free(record), 1);
        } else {
            ++failedBuilds;
            EXPECT_EQ(LastError(), 100) << n;
        }
        EXPECT_EQ(QvexLiveAllocations(), liveBefore) << n;
        EXPECT_EQ(AnyLiveLowBlock(), nullptr) << n;
    }
    // At the least the bitmap and the arrays of capabilities 2, 3, 32, 33, 40, 41,
    // 66 and 67.
    EXPECT_GE(failedBuilds, 9);
}

TEST_F(AllCapsRecordTest, NoBlockBelow2GbAnswersZeroWithoutLastError) {
    // The pool keeps one idle chunk after an earlier build in this process; give it back
    // so the window really is full, as in a process that never built a record.
    ReleaseIdleLowChunks();
    void* occupied = VirtualAlloc(reinterpret_cast<LPVOID>(kLowPoolFirstAddress), kLowPoolWindowBytes,
                                  MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(occupied, nullptr);
    SetLastError(7);
    const size_t liveBefore = QvexLiveAllocations();
    EXPECT_EQ(QVEXDrvGetCaps(handle_, kAllCapsBuildId, nullptr), 0);
    EXPECT_EQ(LastError(), 7);
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
    ASSERT_TRUE(VirtualFree(occupied, 0, MEM_RELEASE));
}

}  // namespace
