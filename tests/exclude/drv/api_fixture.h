// A machine with printers installed, the interface library's process state as at
// load, and the printer-interface library reachable through DocumentPropertiesW, for
// the tests of the driver interface's frame and services. Handles a test opens
// through Enable are closed after it; ApiServices holds one open handle, its
// context and its printer.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/exc_process.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "tests/support/machine_fixture.h"

class ApiTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ExcProcessAttach();
        RegisterOwnLibraries();
        // A frozen clock keeps the printer-interface library's parked contexts alive
        // and reused, so that counts of live blocks compare like with like.
        QvexSetTickCount(100000);
    }
    void TearDown() override {
        QvexFailNthAllocation(0);
        for (ApiHandle handle : handles_) QVEXDrvDisable(handle);
        ExcProcessDetach();
        QvexUseRealTickCount();
        MachineTest::TearDown();
    }

    // Installs a printer of `model` (Vorna) and answers its name in ANSI.
    std::string Install(LineoModel model = LineoModel::Lineo520, const std::u16string& name = u"") {
        EXPECT_NE(InstallPrinter(model, Brand::Vorna, name), nullptr);
        const std::u16string wide = name.empty() ? DriverName(model, Brand::Vorna) : name;
        return std::string(wide.begin(), wide.end());
    }
    // Writes the driver INI the printers of this machine share.
    void WriteDriverIni(const std::string& text) {
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini", text));
    }
    // The driver INI as the install wrote it, to be put back whole with WriteDriverIni
    // after a test changed a value the package ships.
    static std::string InstalledDriverIni() {
        std::ifstream in(HostPath(std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Sets one value of the installed driver INI; everything else stays as shipped.
    void SetDriverIniValue(const char16_t* section, const char16_t* key, const char16_t* value) {
        const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini";
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, path.c_str()));
    }
    // Reads one value of the installed driver INI ("" when it is missing).
    static std::u16string DriverIniValue(const char16_t* section, const char16_t* key) {
        const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini";
        WCHAR value[64] = {};
        GetPrivateProfileStringW(section, key, u"", value, 64, path.c_str());
        return value;
    }
    // Switches the interface's optional functions, which the package ships off.
    void SwitchOptionalApiFunctions(const char16_t* word) { SetDriverIniValue(u"QVEXAPI", u"QVEXAPIFunc1", word); }
    // Enables `name`; the fixture disables the handle after the test.
    ApiHandle Enable(const std::string& name) {
        const ApiHandle handle = QVEXDrvEnable(name.c_str());
        if (handle != 0) handles_.push_back(handle);
        return handle;
    }
    // Disables `handle` now.
    void Disable(ApiHandle handle) {
        QVEXDrvDisable(handle);
        std::erase(handles_, handle);
    }
    // Init with the requested version in the record's second word.
    static int Init(ApiHandle handle, LONG requested) {
        const LONG record[2] = {0, requested};
        return QVEXDrvInit(handle, record);
    }

    std::vector<ApiHandle> handles_;
};

// One handle on a Lineo 520, its context and its printer open for the test, as a
// call of the interface has it.
class ApiServices : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        name_ = Install();
        handle_ = Enable(name_);
        ASSERT_NE(handle_, 0u);
        ctx_ = FindApiHandleContext(handle_);
        ASSERT_TRUE(OpenApiPrinter(ctx_, &printer_, nullptr));
    }
    void TearDown() override {
        CloseApiPrinter(printer_);
        ApiTest::TearDown();
    }

    std::string name_;
    ApiHandle handle_ = 0;
    SettingsContext* ctx_ = nullptr;
    HANDLE printer_ = nullptr;
};
