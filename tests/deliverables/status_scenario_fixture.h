// A printer installed and opened through the loaded interface library at version 21,
// for the end-to-end scenarios that set and read statuses as an outside program does:
// every call goes through an export resolved by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "platform/eng_host.h"
#include "platform/eng_sample_document.h"
#include "platform/modules.h"
#include "tests/support/exc_library_fixture.h"
#include "tools/job_stream_reader.h"

using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetDevmodeFn = int (*)(DWORD, int, void*);
using SetStatusFn = int (*)(DWORD, unsigned, void*, unsigned char*, int);
using GetStatusFn = int (*)(DWORD, unsigned, void*, unsigned);
using LastErrorFn = int (*)(DWORD);

constexpr int kCurrentSettings = 4;
constexpr DWORD kBypassTray = 4;
constexpr DWORD kTray1 = 1;
// Tray 2, which feeds A3 and Ledger (tray 1 feeds A4, A5 and Letter only).
constexpr DWORD kTray2 = 3;
constexpr DWORD kPaperA6 = 70;
constexpr DWORD kStapleLeftTop = 50;

class StatusSetScenario : public LoadedExcLibraryTest {
protected:
    // Installs `model` (with `modelText` as its description when given), loads the
    // library and opens a handle at version 21; with `unit`, the printer reports that
    // optional unit (an installed-option setting) installed.
    void Open(LineoModel model, const std::string& modelText = "", WORD unit = 0) {
        HANDLE printer = InstallAndLoad(model, Brand::Vorna, u"Lineo Status");
        ASSERT_NE(printer, nullptr);
        if (unit != 0) StoreInstalledUnit(printer, unit);
        if (!modelText.empty()) {
            const char16_t* file = model == LineoModel::Lineo630 ? u"\\QVL630.QPD" : u"\\QVL520.QPD";
            ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + file, modelText));
        }
        OpenHandle();
    }
    // Opens a handle at version 21, the version the shipped driver INI offers, on the
    // printer "Lineo Status" installed before.
    void OpenHandle() {
        enable_ = Export<EnableFn>("QVEXDrvEnable");
        init_ = Export<InitFn>("QVEXDrvInit");
        disable_ = Export<DisableFn>("QVEXDrvDisable");
        getDevmode_ = Export<GetDevmodeFn>("QVEXDrvGetDevmode");
        setStatus_ = Export<SetStatusFn>("QVEXDrvSetStatus");
        getStatus_ = Export<GetStatusFn>("QVEXDrvGetStatus");
        lastError_ = Export<LastErrorFn>("QVEXDrvGetLastError");
        ASSERT_TRUE(enable_ && init_ && disable_ && getDevmode_ && setStatus_ && getStatus_ && lastError_);
        handle_ = enable_("Lineo Status");
        ASSERT_NE(handle_, 0u);
        const DWORD request[2] = {0, 21};
        ASSERT_EQ(init_(handle_, request), 1);
    }
    // Stores installed-option setting `unit` of `printer` as on, as the printer's own
    // configuration would, for the handles opened after.
    static void StoreInstalledUnit(HANDLE printer, WORD unit) {
        CoreProcessAttach();
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx, nullptr);
        SetFieldValue(ctx, unit, 1);
        EXPECT_EQ(SaveFieldToPrinterData(printer, ctx, FindFieldDescriptor(ctx, unit)), 1);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        FlushContextCache(1);
        CoreProcessDetach();
    }
    // The 630's shipped description with one rule more: choosing A6 also turns
    // stapling off (the shipped rules only restrict the staple positions on A6).
    static std::string DescriptionWhereA6StopsTheStaple() {
        std::string text = ReadSourceFile("models/QVL630.QPD");
        const std::string paper = "*Exclusive: { QPD_PaperSize NULL NULL PaperRules NULL NULL NULL NULL }";
        const size_t at = text.find(paper);
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return text;
        text.replace(at, paper.size(),
                     "*Action 3=StapleOff: { QPD_FuncSelectStaple False }\n"
                     "*Transact 3=A6StapleOff: { {IsA6 StapleOff} }\n"
                     "*Exclusive: { QPD_PaperSize NULL NULL PaperRules NULL A6StapleOff NULL NULL }");
        return text;
    }
    void TearDown() override {
        host_.reset();
        if (handle_ != 0 && disable_ != nullptr) disable_(handle_);
        LoadedExcLibraryTest::TearDown();
    }
    // Sets status `id` from a 32-byte record (the version, then the words from offset 4,
    // the switch at offset 28 on); the answer.
    int Set(unsigned id, std::initializer_list<DWORD> words) {
        DWORD record[8] = {1};
        int i = 1;
        for (DWORD w : words) record[i++] = w;
        record[7] = 1;
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, id, record, changed_.data(), 0);
    }
    // Sets status `id` as Set does, with the record's switch (offset 28) as given.
    int SetSwitched(unsigned id, std::initializer_list<DWORD> words, bool on) {
        DWORD record[8] = {1};
        int i = 1;
        for (DWORD w : words) record[i++] = w;
        record[7] = on ? 1 : 0;
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, id, record, changed_.data(), 0);
    }
    // Prints empty sample pages with the handle's current settings record through the
    // printer's own graphics library (loaded once per test); the stream as read.
    JobStream PrintCurrent() {
        JobStream stream;
        if (host_ == nullptr) {
            host_ = std::make_unique<QvexPrintHost>();
            if (!host_->LoadDriver(QvexPrintHost::DriverPathOf(u"Lineo Status"))) {
                ADD_FAILURE() << host_->Error();
                return stream;
            }
        }
        QvexJobSpec job;
        job.printerName = u"Lineo Status";
        job.settings = QvexSettingsSource::Given;
        job.settingsRecord = CurrentRecord();
        if (!QvexPrintSampleDocument(*host_, job, 0)) {
            ADD_FAILURE() << host_->Error();
            return stream;
        }
        const std::string spooled = host_->SpoolData();
        EXPECT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream,
                                  JobStreamDetail::Summary))
            << stream.error;
        return stream;
    }
    // The value of the stream's job-control line `key`, or "(none)".
    static std::string Line(const JobStream& stream, const std::string& key) {
        for (const StreamLine& line : stream.lines)
            if (line.hasValue && line.key == key) return line.value;
        return "(none)";
    }
    std::vector<BYTE> CurrentRecord() {
        std::vector<BYTE> record(static_cast<size_t>(getDevmode_(handle_, kCurrentSettings, nullptr)));
        EXPECT_EQ(getDevmode_(handle_, kCurrentSettings, record.data()), static_cast<int>(record.size()));
        return record;
    }
    // Reads status `id` in record version `version` into `record`, sized by the
    // library's own size answer; the answer of the read (or of the size query when
    // that already fails).
    int Get(unsigned id, std::vector<BYTE>* record, DWORD version = 1) {
        const int size = getStatus_(handle_, id, nullptr, version);
        if (size <= 0) return size;
        record->assign(static_cast<size_t>(size), 0);
        return getStatus_(handle_, id, record->data(), version);
    }
    static DWORD Word(const std::vector<BYTE>& record, size_t offset) {
        DWORD value = 0;
        if (offset + sizeof(value) <= record.size()) std::memcpy(&value, record.data() + offset, sizeof(value));
        return value;
    }
    bool Changed(unsigned id) const { return (changed_[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0; }

    EnableFn enable_ = nullptr;
    InitFn init_ = nullptr;
    DisableFn disable_ = nullptr;
    GetDevmodeFn getDevmode_ = nullptr;
    SetStatusFn setStatus_ = nullptr;
    GetStatusFn getStatus_ = nullptr;
    LastErrorFn lastError_ = nullptr;
    DWORD handle_ = 0;
    std::vector<BYTE> changed_ = std::vector<BYTE>(64, 0);
    std::unique_ptr<QvexPrintHost> host_;
};
