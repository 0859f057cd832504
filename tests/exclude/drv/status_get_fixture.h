// A Lineo 520 opened through the driver interface at version 21, for the tests of
// the status get handlers: settings are prepared directly on the handle's context
// and read back through the export, as an outside program reads them.
#pragma once

#include <cstring>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "tests/exclude/drv/api_fixture.h"

extern "C" int QVEXDrvGetStatus(ApiHandle handle, unsigned id, void* record, unsigned recordVersion);
extern "C" int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data);

class StatusGetTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        name_ = Install();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ASSERT_EQ(Init(handle_, 21), 1);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_NE(ctx_, nullptr);
    }

    int Get(DWORD id, void* record, DWORD version = 1) { return QVEXDrvGetStatus(handle_, id, record, version); }
    int LastError() { return QVEXDrvGetLastError(handle_); }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    // Another version in force, with the enable bitmaps that go with it.
    void UseVersion(int version) {
        SetCurrentApiVersion(version);
        BuildEnableBitmaps();
    }
    std::vector<BYTE> SettingsRecordBytes() const {
        const BYTE* buffer = GetSettingsBuffer(ctx_);
        return std::vector<BYTE>(buffer, buffer + GetDevmodeTotalSize());
    }

    static DWORD Word(const std::vector<BYTE>& record, size_t offset) {
        DWORD value = 0;
        std::memcpy(&value, record.data() + offset, sizeof(value));
        return value;
    }
    static SHORT Short(const std::vector<BYTE>& record, size_t offset) {
        SHORT value = 0;
        std::memcpy(&value, record.data() + offset, sizeof(value));
        return value;
    }
    static std::string Text(const std::vector<BYTE>& record, size_t offset) {
        return std::string(reinterpret_cast<const char*>(record.data() + offset));
    }

    std::string name_;
    ApiHandle handle_ = 0;
    SettingsContext* ctx_ = nullptr;
};
