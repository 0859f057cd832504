// The far side of the job stream: output filters announced in the registry or in
// QVEXPLUG.ini, chained in front of the output module, forwarding every call and
// every byte into the spooler job, where the job-stream reader reads it back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/store/plugin_registry.h"
#include "platform/codepage.h"
#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/spooler.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/output_filter_standin.h"
#include "tests/support/output_module_doubles.h"
#include "tools/job_stream_reader.h"

namespace {

constexpr char kDirectory[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr char kFilterA[] = "C:\\Program Files\\Filters\\A.dll";
constexpr char kFilterB[] = "C:\\Program Files\\Filters\\B.dll";

// Eight header bytes come before the payload: the type in byte 0, three zero bytes, then the
// payload length at offset 4 in host byte order. An empty payload gives a header alone with length
// 0.
std::string Block(BYTE type, const std::string& payload) {
    uint32_t length = uint32_t(payload.size());
    std::string header(8, '\0');
    header[0] = char(type);
    std::memcpy(&header[4], &length, 4);
    return header + payload;
}

// A one-page job whose display list carries a large glyph definition.
std::string SmallJob() {
    // The page setup record is 16 bytes, zero except for its type, and becomes record 0 of the
    // page.
    std::string list(16, '\0');
    list[0] = char(kDlPageSetup);
    std::string define(28 + 8800, '\0');
    define[0] = char(kDlGlyphDefine);
    // Two sizes are stored: 8828 for the whole record, header included, and 8800 for the glyph
    // bits alone. The bits match the dimensions at one bit per pixel: 64 / 8 * 1100 = 8800.
    uint32_t size = uint32_t(define.size()), length = 8800, width = 64, height = 1100;
    std::memcpy(&define[4], &size, 4);
    std::memcpy(&define[8], &length, 4);
    std::memcpy(&define[12], &width, 4);
    std::memcpy(&define[16], &height, 4);
    // The fill begins after the 28-byte record header, with 28 * 13 = 364, which as a byte is
    // 0x6C. Neighbouring bytes differ, so a dropped or doubled byte shows in the comparison.
    for (size_t i = 28; i < define.size(); ++i) define[i] = char(i * 13);
    // The brace list builds a four-byte string with its three zeros kept, where a plain C string
    // would end at the first zero.
    std::string end = {char(kDlPageEnd), 0, 0, 0};
    return Block(kBlockJobCommands, "@PJL SET RESOLUTION = 600\r\n") + Block(kBlockPageCommands, "") +
           Block(kBlockPageData, "") + Block(kBlockDisplayList, list + define + end) +
           Block(kBlockPageEndCommands, "");
}

class OutputChain : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        printer_ = InstallPrinter(LineoModel::Lineo630, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        jobId_ = StartRawJob(printer_, u"chain");
        ASSERT_NE(jobId_, 0u);
        // Kept as a member because the tests put a raw pointer to its characters into the chain,
        // so it must outlive every open job.
        modulePath_ = QvexWideToAnsiString(OutputModulePath());
        InstallOutputFilterStandin(0, QvexAnsiToWideString(kFilterA, std::strlen(kFilterA)));
        InstallOutputFilterStandin(1, QvexAnsiToWideString(kFilterB, std::strlen(kFilterB)));
    }
    // Loads the chain's first filter and binds its interface table.
    BYTE* Bind(const char* path) {
        // The caller must free first_ before binding again, since the next call overwrites the
        // handle.
        first_ = LoadLibraryA(path);
        EXPECT_NE(first_, nullptr);
        auto get = reinterpret_cast<FilterGetInterfaceFn>(GetProcAddress(first_, kFilterGetInterfaceExport));
        BYTE* table = nullptr;
        // A missing export or a refused version fails the expectation and leaves the table null.
        // The check is not a fatal one because gtest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(get != nullptr && get(kFilterInterfaceVersion, &table));
        return table;
    }
    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    std::string modulePath_;
    HMODULE first_ = nullptr;
};

TEST_F(OutputChain, AnnouncedFiltersAreListedInOrder) {
    // The third argument asks for raw data and comes back as forceRaw in the record; B is
    // announced without it.
    AnnounceOutputFilter("com.vorna.a", kFilterA, 1);
    AnnounceOutputFilter("com.vorna.b", kFilterB);
    // The INI entry gives a relative path, which the list completes with the directory passed to
    // LoadPluginList. Entries from the INI follow those of the registry.
    AnnounceOutputFiltersInIni({{"com.vorna.c", "Filters\\C.dll"}});
    PluginList* list = LoadPluginList(kFilterPluginKind, kDirectory);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3u);
    EXPECT_STREQ(list->records[0]->installPath, kFilterA);
    EXPECT_EQ(list->records[0]->forceRaw, 1u);
    EXPECT_STREQ(list->records[1]->installPath, kFilterB);
    EXPECT_STREQ(list->records[2]->installPath, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Filters\\C.dll");
    // The list belongs to the caller and is released only after the last look at its records.
    FreePluginList(list);
}

TEST_F(OutputChain, TwoFiltersAndTheModuleForwardEveryByte) {
    std::string stream = SmallJob();
    // The chain is an array of paths ended by a null pointer: first the filter being opened, then
    // whatever it must forward to. The casts are there because the entry takes non-const strings.
    std::vector<char*> chain = {const_cast<char*>(kFilterA), const_cast<char*>(kFilterB), modulePath_.data(), nullptr};
    // Only A is loaded here. B and the module are reached through the chain handed to A's open.
    BYTE* table = Bind(chain[0]);
    ASSERT_NE(table, nullptr);
    HANDLE job = nullptr;
    ASSERT_TRUE(FilterEntry<FilterOpenFn>(table, kFilterOpenAt)(&job, chain.data()));
    EXPECT_TRUE(FilterEntry<FilterStartDocFn>(table, kFilterStartDocAt)(job, printer_, jobId_));
    EXPECT_TRUE(FilterEntry<FilterJobFn>(table, kFilterStartPageAt)(job));
    // The stream is 35 + 8 + 8 + 8856 + 8 = 8915 bytes, so it goes out in pieces of 4096, 4096 and
    // 723. That is where the three writes expected further down come from.
    for (size_t at = 0; at < stream.size(); at += 4096) {
        DWORD piece = DWORD(std::min<size_t>(4096, stream.size() - at)), written = 0;
        ASSERT_TRUE(FilterEntry<FilterWriteFn>(table, kFilterWriteAt)(job, stream.data() + at, piece, &written));
        EXPECT_EQ(written, piece);
    }
    EXPECT_TRUE(FilterEntry<FilterJobFn>(table, kFilterEndPageAt)(job));
    EXPECT_TRUE(FilterEntry<FilterJobFn>(table, kFilterEndDocAt)(job));
    EXPECT_TRUE(FilterEntry<FilterJobFn>(table, kFilterCloseAt)(job));
    // The table has to go back while the library is still loaded, because the dispose function is
    // code inside that library.
    reinterpret_cast<FilterDisposeInterfaceFn>(GetProcAddress(first_, kFilterDisposeInterfaceExport))(table);
    EXPECT_TRUE(FreeLibrary(first_));
    // The fixture started this spooler job itself, so the test ends it, after the chain has closed
    // and before the data is read.
    ASSERT_TRUE(EndDocPrinter(printer_));

    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(jobId_, &spooled));
    EXPECT_EQ(spooled, stream);
    JobStream read;
    EXPECT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &read)) << read.error;
    ASSERT_EQ(read.pages.size(), 1u);
    // Record 0 is the page setup, so the glyph definition is record 1.
    EXPECT_EQ(read.pages[0].records[1].glyphBits.size(), 8800u);

    OutputFilterScript& a = OutputFilterStandin(0);
    OutputFilterScript& b = OutputFilterStandin(1);
    EXPECT_EQ(a.received, stream);
    EXPECT_EQ(b.received, stream);
    // A is opened with the full chain and B with the chain less its first entry, so each filter
    // finds itself at the front. One entry in each list means one open each.
    EXPECT_EQ(a.chains, (std::vector<std::string>{std::string(kFilterA) + "|" + kFilterB + "|" + modulePath_}));
    EXPECT_EQ(b.chains, (std::vector<std::string>{std::string(kFilterB) + "|" + modulePath_}));
    std::vector<std::string> entries;
    for (auto& call : b.calls) entries.push_back(call.entry);
    // Three separate writes show that A neither merges nor splits the pieces it forwards.
    EXPECT_EQ(entries, (std::vector<std::string>{"open", "start document", "start page", "write", "write", "write",
                                                 "end page", "end document", "close"}));
    EXPECT_EQ(a.disposes, 1);
    EXPECT_EQ(b.disposes, 1) << "A gives B's table back when it closes";
    std::vector<std::string> module;
    for (auto& call : QvexOutputModuleCalls()) module.push_back(call.entry);
    EXPECT_EQ(module, (std::vector<std::string>{"DrvSplStartDocEx", "DrvSplStartPage", "DrvSplWritePrinter",
                                                "DrvSplWritePrinter", "DrvSplWritePrinter", "DrvSplEndPage",
                                                "DrvSplEndDoc", "DrvSplClose"}));
    // The job number was given only to A's start document, so finding it here shows that it passed
    // through both filters.
    EXPECT_EQ(QvexOutputModuleCalls()[0].jobId, jobId_);
}

TEST_F(OutputChain, DoublesRefuseOpenOrEndPageOrLackDispose) {
    std::vector<char*> chain = {const_cast<char*>(kFilterA), modulePath_.data(), nullptr};
    OutputFilterStandin(0).opens = false;
    BYTE* table = Bind(chain[0]);
    HANDLE job = nullptr;
    EXPECT_FALSE(FilterEntry<FilterOpenFn>(table, kFilterOpenAt)(&job, chain.data()));
    FreeLibrary(first_);

    InstallOutputFilterStandin(0, QvexAnsiToWideString(kFilterA, std::strlen(kFilterA)), false);
    OutputFilterStandin(0).endPageAnswer = FALSE;
    table = Bind(chain[0]);
    EXPECT_EQ(GetProcAddress(first_, kFilterDisposeInterfaceExport), nullptr);
    ASSERT_TRUE(FilterEntry<FilterOpenFn>(table, kFilterOpenAt)(&job, chain.data()));
    EXPECT_TRUE(FilterEntry<FilterStartDocFn>(table, kFilterStartDocAt)(job, printer_, jobId_));
    // The false answer is the filter's own; the module's call list below shows that the call was
    // still forwarded.
    EXPECT_FALSE(FilterEntry<FilterJobFn>(table, kFilterEndPageAt)(job));
    EXPECT_TRUE(FilterEntry<FilterJobFn>(table, kFilterCloseAt)(job));
    FreeLibrary(first_);
    std::vector<std::string> module;
    for (auto& call : QvexOutputModuleCalls()) module.push_back(call.entry);
    // No page was started and nothing written, so these three are the complete list, which also
    // shows that the refused open added no call.
    EXPECT_EQ(module, (std::vector<std::string>{"DrvSplStartDocEx", "DrvSplEndPage", "DrvSplClose"}))
        << "the end page still reached the module";

    // A chain whose next library cannot be loaded cannot be opened.
    std::vector<char*> broken = {const_cast<char*>(kFilterA), const_cast<char*>("C:\\nowhere.dll"), nullptr};
    table = Bind(chain[0]);
    EXPECT_FALSE(FilterEntry<FilterOpenFn>(table, kFilterOpenAt)(&job, broken.data()));
    FreeLibrary(first_);
}

}  // namespace
