// The output module "ZQ6AC124.DLL": installed with the driver, it passes a job
// stream unchanged into the spooler job and logs its calls; its doubles leave out
// exports or fail a chosen write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/spooler.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/output_module_doubles.h"

namespace {

// Each test loads the module by its path, looks up its exports by name and drives them against a
// raw job that is already open. SetUp installs the printer and starts the job, and the test bodies
// share printer_ and jobId_. The handle that the start call returns is then passed to each later
// call. One test follows a stream through to the spooled data and the call log; the others
// register a double first, because the choice must be made before the module is loaded.
class OutputModule : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        printer_ = InstallPrinter(LineoModel::Lineo630, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        jobId_ = StartRawJob(printer_, u"stream");
        // A fatal failure in SetUp keeps the test body from running, so the tests use the printer
        // and job id unchecked.
        ASSERT_NE(jobId_, 0u);
    }
    // The caller names the function type and nothing checks it against the export. A missing
    // export comes back as null.
    template <typename F>
    F Export(HMODULE module, const char* name) {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
};

TEST_F(OutputModule, PassesAStreamUnchangedIntoTheJobAndLogsItsCalls) {
    HMODULE module = LoadLibraryW(OutputModulePath().c_str());
    ASSERT_NE(module, nullptr);
    auto startDoc = Export<DrvSplStartDocFn>(module, "DrvSplStartDocEx");
    auto write = Export<DrvSplWritePrinterFn>(module, "DrvSplWritePrinter");
    auto startPage = Export<DrvSplJobFn>(module, "DrvSplStartPage");
    auto endPage = Export<DrvSplJobFn>(module, "DrvSplEndPage");
    auto endDoc = Export<DrvSplJobFn>(module, "DrvSplEndDoc");
    auto close = Export<DrvSplJobFn>(module, "DrvSplClose");
    // Checked before the first call, since calling through a null pointer would crash the whole
    // test program.
    ASSERT_TRUE(startDoc && write && startPage && endPage && endDoc && close);
    ASSERT_NE(GetProcAddress(module, "DrvSplStartDoc"), nullptr);

    std::string stream(10000, '\0');
    // The pattern runs through all 256 byte values, because 7 is odd: index 0 gives 3, index 36
    // gives 255 and index 219 gives 0. A copy that stopped at a zero byte would therefore show.
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = char(i * 7 + 3);
    HANDLE job = startDoc(printer_, jobId_);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(startPage(job));
    // 4096 + 4096 + 1808 = 10000, so the last write is a partial block and must not be padded.
    DWORD pieces[] = {4096, 4096, 1808};
    size_t at = 0;
    for (DWORD piece : pieces) {
        DWORD written = 0;
        ASSERT_TRUE(write(job, stream.data() + at, piece, &written));
        EXPECT_EQ(written, piece);
        at += piece;
    }
    EXPECT_TRUE(endPage(job));
    EXPECT_TRUE(endDoc(job));
    EXPECT_TRUE(close(job));
    EXPECT_FALSE(startPage(job)) << "a closed job handle is gone";
    // The fixture started this job on the printer handle, so it is still open after the module's
    // own end and close calls and is ended here before its data is read.
    ASSERT_TRUE(EndDocPrinter(printer_));
    EXPECT_TRUE(FreeLibrary(module));

    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(jobId_, &spooled));
    EXPECT_EQ(spooled, stream);

    auto calls = QvexOutputModuleCalls();
    std::vector<std::string> entries;
    for (auto& call : calls) entries.push_back(call.entry);
    // The ninth entry is the refused DrvSplStartPage on the closed handle: failed calls are logged
    // too.
    EXPECT_EQ(entries, (std::vector<std::string>{"DrvSplStartDocEx", "DrvSplStartPage", "DrvSplWritePrinter",
                                                 "DrvSplWritePrinter", "DrvSplWritePrinter", "DrvSplEndPage",
                                                 "DrvSplEndDoc", "DrvSplClose", "DrvSplStartPage"}));
    // Fatal, unlike the comparison above, because the lines below index into the list.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].jobId, jobId_);
    for (auto& call : calls) EXPECT_EQ(call.job, reinterpret_cast<ULONGLONG>(job)) << call.entry;
    // Entry 4 is the third write, after the document start, the page start and two full blocks.
    EXPECT_EQ(calls[4].length, 1808u);
    EXPECT_EQ(calls[4].written, 1808u);
}

TEST_F(OutputModule, DoublesLeaveOutExports) {
    struct {
        OutputModuleDouble kind;
        std::vector<const char*> missing;
    } cases[] = {
        {OutputModuleDouble::NoStartDocEx, {"DrvSplStartDocEx"}},
        {OutputModuleDouble::NoStartOfDocument, {"DrvSplStartDocEx", "DrvSplStartDoc"}},
        {OutputModuleDouble::NoWritePrinter, {"DrvSplWritePrinter"}},
    };
    for (auto& c : cases) {
        RegisterOutputModuleDouble(c.kind);
        HMODULE module = LoadLibraryW(OutputModulePath().c_str());
        ASSERT_NE(module, nullptr);
        int present = 0;
        for (const char* name : {"DrvSplStartDocEx", "DrvSplStartDoc", "DrvSplWritePrinter", "DrvSplStartPage",
                                 "DrvSplEndPage", "DrvSplEndDoc", "DrvSplClose"})
            present += GetProcAddress(module, name) != nullptr;
        // The count catches a double that drops more than it should: NoStartOfDocument lacks two
        // names, so 7 - 2 = 5 must remain.
        EXPECT_EQ(present, 7 - int(c.missing.size()));
        for (const char* name : c.missing) EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
        FreeLibrary(module);
    }
    // The double of the last round stays registered until this reset.
    QvexResetModules();
    HMODULE module = LoadLibraryW(OutputModulePath().c_str());
    EXPECT_NE(GetProcAddress(module, "DrvSplStartDocEx"), nullptr) << "the reset puts the built-in back";
    FreeLibrary(module);
}

TEST_F(OutputModule, DoublesFailOrShortenTheNthWrite) {
    for (auto kind : {OutputModuleDouble::WriteFails, OutputModuleDouble::WriteShort}) {
        // Writes are counted from one, so with 2 the first write passes, the second is hit and the
        // third passes again.
        RegisterOutputModuleDouble(kind, 2);
        HMODULE module = LoadLibraryW(OutputModulePath().c_str());
        auto startDoc = Export<DrvSplStartDocFn>(module, "DrvSplStartDoc");
        auto write = Export<DrvSplWritePrinterFn>(module, "DrvSplWritePrinter");
        HANDLE job = startDoc(printer_, jobId_);
        char bytes[4096] = {};
        DWORD written = 0;
        EXPECT_TRUE(write(job, bytes, sizeof bytes, &written));
        EXPECT_EQ(written, 4096u);
        // The variable still holds 4096 from the first write, so the 0 expected after a failure
        // proves that the call sets it. A short write returns TRUE with 4095, so only the count
        // gives it away.
        BOOL second = write(job, bytes, sizeof bytes, &written);
        if (kind == OutputModuleDouble::WriteFails) {
            EXPECT_FALSE(second);
            EXPECT_EQ(written, 0u);
        } else {
            EXPECT_TRUE(second);
            EXPECT_EQ(written, 4095u);
        }
        EXPECT_TRUE(write(job, bytes, 10, &written));
        EXPECT_EQ(written, 10u);
        FreeLibrary(module);
    }
}

}  // namespace
