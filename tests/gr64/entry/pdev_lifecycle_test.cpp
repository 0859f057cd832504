// Device contexts on an installed printer: enabled from a job's settings record on
// every model with their surfaces, the settings they keep as plain values, the
// driver directory and the filter plug-ins, resets, and every failure of the enable
// giving no PDEV and leaking nothing.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/plugin_registry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/device_caps.h"
#include "gr64/pdev/pdev_settings.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/stream/document_flow.h"
#include "gr64/render/surfaces.h"
#include "platform/environment.h"
#include "platform/handles.h"
#include "platform/icm.h"
#include "platform/spooler.h"
#include "tests/support/allocation_points.h"
#include "tests/support/graphics_fixture.h"

namespace {

// The driver directory of the installed printer, without its final backslash.
std::u16string DriverDirectory(HANDLE printer) {
    // The first call has no buffer and only fetches the size; the second fills a buffer of exactly
    // that size.
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return u"";
    // The path pointer leads into the buffer, so the text is copied out before the buffer goes.
    // Cutting at the last backslash turns C:\a\b.dll into C:\a.
    std::u16string path(reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pDriverPath);
    return path.substr(0, path.rfind(u'\\'));
}

std::u16string PathVariable() {
    // The zeroed buffer makes an unset variable read as an empty string. Its 8192 characters leave
    // room for the 5000-character PATH set below plus the driver directory.
    WCHAR value[8192] = {};
    GetEnvironmentVariableW(u"PATH", value, 8192);
    return value;
}

size_t Occurrences(const std::u16string& text, const std::u16string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class PdevOnEveryModel : public GraphicsTest, public testing::WithParamInterface<LineoModel> {
protected:
    // The test parameter replaces the fixture's model, so the test body runs once for each model
    // in the instantiation below.
    LineoModel Model() const override { return GetParam(); }
};

TEST_P(PdevOnEveryModel, EnablesSurfacesAndDisablesWithoutALeak) {
    DRVENABLEDATA data{};
    ASSERT_TRUE(DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(data), &data));
    // The first PDEV compiles the model image, which stays for the process.
    Disable(Enable());
    // A disabled PDEV may leave its settings context in the cache. Flushing before the count, and
    // again before the final comparison, keeps cached contexts from looking like leaks.
    FlushContextCache(1);
    const size_t live = QvexLiveAllocations();

    const std::vector<BYTE> record = JobRecord();
    // The loop runs once without a job record and once with one. The cast gives both list entries
    // the same pointer type, without which the list's type could not be deduced.
    for (const std::vector<BYTE>* job : {static_cast<const std::vector<BYTE>*>(nullptr), &record}) {
        GDIINFO gdi{};
        DEVINFO dev{};
        Pdev* pdev = Enable(job, &gdi, &dev);
        ASSERT_NE(pdev, nullptr);
        EXPECT_TRUE(IsValidPdev(pdev));
        EXPECT_EQ(pdev->libraryModule, TestGraphicsModule());
        EXPECT_EQ(pdev->callerRecord != nullptr, job != nullptr);
        EXPECT_GT(gdi.ulHorzRes, 0u);
        EXPECT_EQ(gdi.ulLogPixelsX, pdev->resolution);
        EXPECT_EQ(dev.hpalDefault, pdev->defaultPalette);
        EXPECT_EQ(dev.cFonts, 0u);
        EXPECT_EQ(std::u16string(pdev->outputModuleName), u"ZQ6AC124.DLL");

        // The order follows the engine's: the engine device is created from the hook table and the
        // PDEV, DrvCompletePDEV stores its handle, and only then is the surface enabled. Teardown
        // runs backwards, with the surface first, then the PDEV, then the engine device.
        HDEV device = QvexCreateEngineDevice(&data, pdev);
        DrvCompletePDEV(pdev, device);
        EXPECT_EQ(pdev->engineDevice, device);
        HSURF surface = DrvEnableSurface(pdev);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(pdev->surface, surface);
        // The hook set of the surface follows the banding choice already made for the PDEV, so the
        // two must agree on every model.
        EXPECT_EQ(QvexSurfaceHooks(surface), pdev->banding ? kBandHooks : kDeviceHooks);
        DrvDisableSurface(pdev);
        EXPECT_EQ(pdev->surface, nullptr);
        Disable(pdev);
        QvexDeleteEngineDevice(device);
    }
    FlushContextCache(1);
    EXPECT_EQ(QvexLiveAllocations(), live);
}

INSTANTIATE_TEST_SUITE_P(Models, PdevOnEveryModel,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630));

using PdevTest = GraphicsTest;

TEST_F(PdevTest, PrintQualityZeroMeans600Dpi) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    // The PDEV works from plain values copied out of its settings, so a change to a setting shows
    // only after ReadPdevSettings has run again.
    SetFieldValue(pdev->settings, kId_dmPrintQuality, 0);
    ReadPdevSettings(pdev);
    EXPECT_EQ(pdev->resolution, 600);
    GDIINFO gdi{};
    FillGdiInfo(pdev, sizeof(gdi), &gdi);
    EXPECT_EQ(gdi.ulLogPixelsX, 600u);
    // The aspect is the diagonal of the two resolutions: the root of 600² + 600² is 848.5, cut to
    // 848.
    EXPECT_EQ(gdi.ulAspectXY, 848u);
    EXPECT_EQ(gdi.denStyleStep, 24);
    EXPECT_EQ(gdi.ulHTPatternSize, 7u);
}

TEST_F(PdevTest, PageWeaverModeNeverBands) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    // Banding is switched on first, so the zero below can only come from the page weaver setting.
    // The image print setting stays at 1 throughout.
    SetFieldValue(pdev->settings, kId_qdmImagePrint, 1);
    ReadPdevSettings(pdev);
    EXPECT_EQ(pdev->banding, 1);
    SetFieldValue(pdev->settings, kId_qdmPageWeaver, 1);
    ReadPdevSettings(pdev);
    EXPECT_EQ(pdev->pageWeaver, 1);
    EXPECT_EQ(pdev->banding, 0);
}

TEST_F(PdevTest, ColourProcessTwoForUnbandedJobsWithTheHiddenSwitch) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    SetFieldValue(pdev->settings, kId_qdmImagePrint, 0);
    SetFieldValue(pdev->settings, kId_qdmColorProcess, 0);
    SetFieldValue(pdev->settings, kId_qdmHidden2Func9, 1);
    ReadPdevSettings(pdev);
    EXPECT_EQ(pdev->colourProcess, 2);
    // Only the image print setting changes here. The hidden switch is still on, so the colour
    // process falling back from 2 to 0 is due to banding alone.
    SetFieldValue(pdev->settings, kId_qdmImagePrint, 1);
    ReadPdevSettings(pdev);
    EXPECT_EQ(pdev->colourProcess, 0) << "a banding job keeps its colour process";
}

// Each row changes one or two settings from a neutral page and says whether the direct image may
// still be used. An id of 0 means there is nothing to change. With the destination length at 100,
// a source length of 99 rules it out, as does a scale of 101 against 100. N-up by itself does not:
// kind 9 rules it out, kind 2 leaves it on.
TEST_F(PdevTest, DirectImageOnlyWhenNothingScalesOrShrinksThePage) {
    struct Case {
        const char* what;
        WORD id;
        ULONGLONG value;
        WORD id2;
        ULONGLONG value2;
        DWORD direct;
    } cases[] = {
        {"plain page", 0, 0, 0, 0, 1},
        {"source printable length shorter", kId_qdmSrcPaperPrnLengthDot, 99, 0, 0, 0},
        {"source printable width narrower", kId_qdmSrcPaperPrnWidthDot, 99, 0, 0, 0},
        {"booklet n-up", kId_qdmFuncSelectNup, 1, kId_qdmNUPPOSTKind, 9, 0},
        {"other n-up", kId_qdmFuncSelectNup, 1, kId_qdmNUPPOSTKind, 2, 1},
        {"horizontal scale", kId_qdmScaleH, 101, 0, 0, 0},
        {"vertical scale", kId_qdmScaleV, 101, 0, 0, 0},
        {"secure print", kId_qdmPrnMethod, 7, 0, 0, 0},
        {"print method 5", kId_qdmPrnMethod, 5, 0, 0, 0},
    };
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    SettingsContext* ctx = pdev->settings;
    for (const Case& c : cases) {
        const WORD base[][2] = {{kId_qdmSrcPaperPrnLengthDot, 100}, {kId_qdmDstPaperPrnLengthDot, 100},
                                {kId_qdmSrcPaperPrnWidthDot, 100},  {kId_qdmDstPaperPrnWidthDot, 100},
                                {kId_qdmFuncSelectNup, 0},          {kId_qdmNUPPOSTKind, 0},
                                {kId_qdmScaleH, 100},               {kId_qdmScaleV, 100},
                                {kId_qdmPrnMethod, 0}};
        // All cases share one PDEV, so every setting a case may touch is put back first; otherwise
        // the 99 from the second row would spoil the rows after it.
        for (const auto& b : base) SetFieldValue(ctx, b[0], b[1]);
        if (c.id != 0) SetFieldValue(ctx, c.id, c.value);
        if (c.id2 != 0) SetFieldValue(ctx, c.id2, c.value2);
        ReadPdevSettings(pdev);
        EXPECT_EQ(pdev->directImage, c.direct) << c.what;
    }
}

TEST_F(PdevTest, DriverDirectoryJoinsPathOnce) {
    const std::u16string directory = DriverDirectory(printer_);
    ASSERT_FALSE(directory.empty());
    SetEnvironmentVariableW(u"PATH", u"C:\\Windows\\system32");
    // The first enable appends the directory, and the second must find it there and leave PATH
    // alone.
    ASSERT_NE(Enable(), nullptr);
    ASSERT_NE(Enable(), nullptr);
    EXPECT_EQ(PathVariable(), u"C:\\Windows\\system32;" + directory);

    SetEnvironmentVariableW(u"PATH", nullptr);
    ASSERT_NE(Enable(), nullptr);
    // The separator is written even when nothing stands before it, so the value starts with a
    // semicolon.
    EXPECT_EQ(PathVariable(), u";" + directory) << "an unset PATH counts as empty";

    // A PATH longer than the local buffer is read into the pool.
    const std::u16string longPath(5000, u'x');
    SetEnvironmentVariableW(u"PATH", longPath.c_str());
    ASSERT_NE(Enable(), nullptr);
    ASSERT_NE(Enable(), nullptr);
    EXPECT_EQ(PathVariable(), longPath + u";" + directory);
    EXPECT_EQ(Occurrences(PathVariable(), directory), 1u);
}

TEST_F(PdevTest, DriverDirectoryWithTheOutputModuleName) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    WCHAR path[MAX_PATH] = {};
    // The last argument chooses between the directory with the output module's name and the
    // directory alone. That is why the missing name below fails the TRUE call but not the FALSE
    // one.
    ASSERT_TRUE(AddDriverDirectoryToPath(pdev, printer_, path, TRUE));
    EXPECT_EQ(std::u16string(path), DriverDirectory(printer_) + u"\\ZQ6AC124.DLL");
    pdev->outputModuleName = nullptr;
    EXPECT_FALSE(AddDriverDirectoryToPath(pdev, printer_, path, TRUE)) << "no module name";
    EXPECT_TRUE(AddDriverDirectoryToPath(pdev, printer_, path, FALSE));
    EXPECT_EQ(std::u16string(path), DriverDirectory(printer_));
}

TEST_F(PdevTest, DriverPathLongerThan240CharactersFails) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    const std::u16string folder = DriverDirectory(printer_) + u"\\";
    const std::u16string driver = DriverName(LineoModel::Lineo520, Brand::Vorna);
    // The two lengths stand on either side of the limit: 240 is the longest driver path accepted,
    // 241 the first refused.
    for (size_t length : {size_t{240}, size_t{241}}) {
        // The file name is padded so that folder, name and extension add up to the wanted length.
        // With a folder of 40 characters, 240 leaves 196 letters and the four of ".dll".
        const std::u16string file = std::u16string(length - folder.size() - 4, u'g') + u".dll";
        ASSERT_TRUE(WriteMachineFile(folder + file, "library\n"));
        std::u16string environment = u"Windows x64", dataFile = u"QVL520.QPD", config = kInterfaceLibraryFile;
        std::u16string name = driver, driverPath = file;
        DRIVER_INFO_2W info{3, name.data(), environment.data(), driverPath.data(), dataFile.data(), config.data()};
        // Adding the driver again under its existing name changes the driver path that is looked
        // up for the printer. The strings are local copies because the record takes writable
        // pointers.
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        WCHAR path[MAX_PATH] = {};
        // Only the directory is asked for, and it is the same in both rounds, so the limit applies
        // to the whole driver path and not to the text returned.
        EXPECT_EQ(AddDriverDirectoryToPath(pdev, printer_, path, FALSE), length <= 240 ? TRUE : FALSE) << length;
    }
}

TEST_F(PdevTest, FilterPluginsOfTheDriverDirectory) {
    // This PDEV is enabled before the ini file exists, which shows the state without plug-ins: not
    // in use and no list.
    Pdev* plain = Enable();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->filterInUse, 0);
    EXPECT_EQ(plain->filterPlugins, nullptr);

    const std::u16string ini = DriverDirectory(printer_) + u"\\QVEXPLUG.ini";
    // Each round rewrites the ini file and enables a new PDEV, which must pick up the new
    // contents. Stamp stays at ForceRAW=0, so the second round shows that one plug-in asking for
    // raw is enough to set it for the whole PDEV.
    for (int forceRaw : {0, 1}) {
        ASSERT_TRUE(WriteMachineFile(ini, "[iQVEXFilter]\nCount=2\nPluginID0=Stamp\nPluginID1=Archive\n"
                                          "[Stamp]\nName=Stamp\nForceRAW=0\n"
                                          "[Archive]\nName=Archive\nForceRAW=" + std::to_string(forceRaw) + "\n"));
        DEVINFO dev{};
        Pdev* pdev = Enable(nullptr, nullptr, &dev);
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(pdev->filterInUse, 1);
        ASSERT_NE(pdev->filterPlugins, nullptr);
        EXPECT_EQ(pdev->filterPlugins->count, 2u);
        EXPECT_EQ(pdev->filterForceRaw, forceRaw);
        // The merge turns EMF spooling on, so only a raw-spooling filter stops journalling.
        EXPECT_EQ((dev.flGraphicsCaps & GCAPS_DONTJOURNAL) != 0, forceRaw == 1);
    }
}

TEST_F(PdevTest, WithoutItsModuleHandleTheLibraryEnablesNothing) {
    // Detaching and attaching again with a null module takes away the handle that the library
    // otherwise holds.
    GraphicsLibraryEntry(TestGraphicsModule(), DLL_PROCESS_DETACH);
    GraphicsLibraryEntry(nullptr, DLL_PROCESS_ATTACH);
    const size_t live = QvexLiveAllocations();
    EXPECT_EQ(Enable(), nullptr);
    EXPECT_EQ(QvexLiveAllocations(), live);
    // The real module has to be put back, since the handle belongs to the library and not to this
    // test. The last enable proves that it works again.
    GraphicsLibraryEntry(nullptr, DLL_PROCESS_DETACH);
    GraphicsLibraryEntry(TestGraphicsModule(), DLL_PROCESS_ATTACH);
    EXPECT_NE(Enable(), nullptr);
}

TEST_F(PdevTest, MemoryRunningOutAtAnyStepLeavesNothingBehind) {
    const std::vector<BYTE> record = JobRecord();
    // One full round beforehand creates whatever stays for the process, so the count taken next is
    // a steady base.
    Disable(Enable(&record));
    FlushContextCache(1);
    const size_t live = QvexLiveAllocations();
    int refused = 0, enabled = 0;
    // Each round makes a later allocation fail, until n lies past the last one the enable makes.
    // If an enable made 40 allocations, n = 41 would not fire and the loop would end there.
    for (unsigned n = 1;; n = NextAllocationPoint(n)) {
        // The copy is made before the failure is armed, so the test's own allocation is not the
        // one refused. For the same reason the hook is called directly, with everything it needs
        // prepared.
        std::vector<BYTE> copy = record;
        GDIINFO gdi{};
        DEVINFO dev{};
        QvexFailNthAllocation(n);
        auto* pdev = static_cast<Pdev*>(DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(copy.data()), nullptr, 0, nullptr,
                                                      sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev,
                                                      nullptr, nullptr, printer_));
        // Zero pending means that the armed failure was used up. It must be read before the next
        // line disarms the counter, which would make it zero in any case.
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        // A PDEV can come back even though an allocation failed, if the enable can do without that
        // piece. It must then be fully valid, and disabling it must free everything.
        if (pdev != nullptr) {
            ++enabled;
            EXPECT_TRUE(IsValidPdev(pdev));
            DrvDisablePDEV(pdev);
        } else {
            ++refused;
        }
        FlushContextCache(1);
        ASSERT_EQ(QvexLiveAllocations(), live) << "allocation " << n;
        if (!fired) break;
    }
    // These bounds guard the test itself: without them, a loop that ended early or never enabled
    // anything would still pass.
    EXPECT_GT(refused, 10);
    EXPECT_GE(enabled, 1);
}

// Without PDEV_DOCUMENT_STARTED in the old PDEV's flags, the reset succeeds but copies neither
// page counter nor job id, and marks neither side as continuing.
TEST_F(PdevTest, ResetBeforeTheDocumentCarriesNothing) {
    Pdev* from = Enable();
    Pdev* to = Enable();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    from->pageCounter = 3;
    from->jobId = 17;
    EXPECT_TRUE(DrvResetPDEV(from, to));
    EXPECT_EQ(to->pageCounter, 0);
    EXPECT_EQ(to->jobId, 0u);
    EXPECT_EQ(to->flags, 0u);
    EXPECT_EQ(from->flags, 0u);
}

TEST_F(PdevTest, ResetDuringTheDocumentCarriesTheJob) {
    Pdev* from = Enable();
    Pdev* to = Enable();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    char name[] = "report.txt";
    // This flag is what makes the reset carry the job over; the values set below stand for a
    // document that is under way.
    from->flags |= PDEV_DOCUMENT_STARTED;
    from->pageCounter = 3;
    from->jobId = 17;
    from->jobName = name;
    from->jobNameLength = 10;
    from->glyphCacheGeneration = 5;
    from->filterInUse = 1;
    from->takeOver = 1;
    // The handle is an arbitrary number that is only compared, to show that the channel's job is
    // passed on unchanged.
    from->channel.job = reinterpret_cast<HANDLE>(0x44);
    EXPECT_TRUE(DrvResetPDEV(from, to));
    EXPECT_EQ(to->pageCounter, 3);
    EXPECT_EQ(to->jobId, 17u);
    EXPECT_TRUE(to->flags & PDEV_DOCUMENT_STARTED);
    EXPECT_TRUE(to->flags & PDEV_CONTINUES_AFTER_RESET);
    EXPECT_TRUE(from->flags & PDEV_CONTINUES_AFTER_RESET);
    ASSERT_NE(to->jobName, nullptr);
    EXPECT_NE(to->jobName, from->jobName) << "the new PDEV keeps its own copy";
    // The text is built from pointer and length together, so this checks the copied length as well
    // as the characters.
    EXPECT_EQ(std::string(to->jobName, to->jobNameLength), "report.txt");
    EXPECT_EQ(to->glyphCacheGeneration, 5);
    EXPECT_EQ(to->filterInUse, 1);
    EXPECT_EQ(to->takeOver, 1u);
    EXPECT_EQ(to->channel.job, reinterpret_cast<HANDLE>(0x44));
    // The name is a local array and not memory the PDEV may free, so the pointer is cleared before
    // the PDEV is torn down.
    from->jobName = nullptr;
}

// A record whose sizes do not reach past its own header is taken as no record: the
// device context keeps none, and its document starts without reading past it.
TEST_F(PdevTest, ARecordShorterThanItsHeaderIsKeptAsNone) {
    // The record is exactly 76 bytes long and its extra size stays 0, so 75 is one byte short of
    // the whole. Anything read past the header would lie outside the vector.
    for (WORD size : {WORD(0), WORD(70), WORD(75)}) {
        std::vector<BYTE> record(76, 0);
        std::memcpy(record.data() + offsetof(DEVMODEW, dmSize), &size, sizeof size);
        Pdev* pdev = Enable(&record);
        ASSERT_NE(pdev, nullptr) << size;
        EXPECT_EQ(pdev->callerRecord, nullptr) << size;
        SURFOBJ surface{};
        surface.dhpdev = pdev;
        // No result is checked here: the point is that starting the document copes with a PDEV
        // that has no record.
        DrvStartDoc(&surface, nullptr, 0);
        Disable(pdev);
    }
}

// A colour transform is the device context's own until it is replaced or deleted:
// one left at the disable goes with it, and one carried over by a reset during the
// document is the new context's, which the old one's disable leaves alone.
TEST_F(PdevTest, AColourTransformGoesWithTheDeviceThatUsesIt) {
    std::vector<BYTE> profile(128, 0);
    // An ICC profile starts with a 128-byte header that carries the signature "acsp" at byte 36,
    // so this is the least that looks like a profile.
    std::memcpy(profile.data() + 36, "acsp", 4);
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    auto create = [&](Pdev* pdev) {
        return DrvIcmCreateColorTransform(pdev, &space, nullptr, 0, profile.data(), ULONG(profile.size()), nullptr, 0,
                                          0);
    };
    // The first device opens what stays for the process.
    Disable(Enable());
    // The leak check here counts open handles, not allocations, because the transform and its
    // profile are held as handles.
    const size_t handles = QvexOpenHandleCount();

    Pdev* alone = Enable();
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(create(alone), nullptr);
    EXPECT_GT(QvexOpenHandleCount(), handles);
    Disable(alone);
    EXPECT_EQ(QvexOpenHandleCount(), handles) << "the transform and its profile went with the device";

    Pdev* from = Enable();
    Pdev* to = Enable();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    HANDLE transform = create(from);
    ASSERT_NE(transform, nullptr);
    // As with the job's values, the transform moves only if the document has started.
    from->flags |= PDEV_DOCUMENT_STARTED;
    EXPECT_TRUE(DrvResetPDEV(from, to));
    EXPECT_EQ(to->colourTransform, transform);
    // The transform is moved and not shared. If the old PDEV kept the handle, its disable would
    // delete the transform while the new one still needs it.
    EXPECT_EQ(from->colourTransform, nullptr);
    // The old PDEV goes first, while the new one still holds the transform; disabling the new one
    // then brings the handle count back to its start.
    Disable(from);
    EXPECT_NE(QvexLookupHandle(transform), nullptr) << "the new device still uses it";
    Disable(to);
    EXPECT_EQ(QvexOpenHandleCount(), handles);
}

TEST_F(PdevTest, HooksRefuseInvalidDevices) {
    Pdev* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    // A zeroed Pdev on the stack is readable memory but not a valid device, so the hooks must tell
    // the two apart by more than a null check.
    Pdev forged{};
    SetLastError(0);
    EXPECT_FALSE(DrvResetPDEV(&forged, pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // This hook and DrvDisablePDEV return nothing, so the last error is the only sign of their
    // refusal. The disable must also stop before it frees anything, as the forged device is a
    // local variable.
    DrvCompletePDEV(&forged, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(DrvEnableSurface(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    DrvDisablePDEV(&forged);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
