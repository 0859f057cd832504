// Fuzz target: INI writes kept in a write batch, on files in either encoding the
// driver meets (ANSI, and UTF-16LE with its byte-order mark as the profile functions
// write it). The same writes go to two copies of one file: one by one to the first,
// inside a batch committed at the end to the second. The batch must leave the same
// text as the writes one by one, keep the file's encoding, and never crash, read
// outside a line or leak; a file it cannot decode it leaves as it was.
//
// Input: byte 0 bit 0 picks UTF-16; a 16-bit length and that many bytes of the
// file's text; then writes, each an opcode byte and its names and texts (texts end
// at a zero byte or the input's end).
//
// A section text is given as the engine builds one: its header line first (none for
// an empty name) and its last line ended. A text the engine never makes could put
// the two bytes that mark a UTF-16 file at the start of an ANSI one, and the file
// would then be another encoding for the writes that follow than for the batch,
// which keeps the encoding the file had.
//
// Speed: every write one by one rewrites its copy; the batch rewrites once.
// libFuzzer's leak check after each input that left the platform's caches changed
// (an eighth of the run) runs every kLeakCheckPeriod inputs instead. Rate per CPU
// second (libFuzzer with -seed=1 from an empty folder and the committed corpus,
// -runs=1000 and -runs=3000, the difference of their user and system CPU time over
// the 2,000 inputs between, so the set-up and the corpus are taken off): 183 to 424
// over three runs at a load of 8 or 9 on 8 processors (249 at 10 before), so not
// always 300. The runs differ in the inputs they make (a file written within the
// clock's tick takes other branches, and libFuzzer then keeps other inputs), and
// an input's cost runs with its file's length and its count of writes, each of
// which rewrites a copy. libFuzzer's own bookkeeping of the features an input
// reaches is a quarter of what is left.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace {

constexpr int kMostWrites = 16;
constexpr char16_t kOneByOne[] = u"C:\\_qvex\\batch_one.ini";
constexpr char16_t kBatched[] = u"C:\\_qvex\\batch_all.ini";

SettingsContext* Context() {
    static SettingsContext* ctx = [] {
        HANDLE printer = nullptr;
        return OpenLineoFuzzContext(0, &printer);
    }();
    return ctx;
}

std::u16string Widen(const std::string& text) {
    std::u16string wide;
    for (unsigned char c : text) wide.push_back(c);
    return wide;
}

// The file's bytes: the input's text, as UTF-16LE with its mark when asked.
std::string FileBytes(const std::string& text, bool utf16) {
    if (!utf16) return text;
    std::string bytes = "\xFF\xFE";
    for (unsigned char c : text) bytes += std::string{static_cast<char>(c), '\0'};
    return bytes;
}

struct Write {
    int kind = 0;
    std::u16string section, key, value;
    std::string text;
};

void Apply(SettingsContext* ctx, LPCWSTR path, const Write& w) {
    switch (w.kind) {
    case 0: WriteIniString(w.section.c_str(), w.key.c_str(), w.value.c_str(), path); break;
    case 1: WriteIniString(w.section.c_str(), w.key.c_str(), nullptr, path); break;
    case 2: WriteIniString(w.section.c_str(), nullptr, nullptr, path); break;
    case 3: WriteIniInt(path, w.section.c_str(), static_cast<int>(w.value.size()) - 3, w.key.c_str()); break;
    default:
        WriteIniTextSection(ctx, path, w.section.c_str(), w.text.c_str(), static_cast<DWORD>(w.text.size()));
        break;
    }
}

// `lines` as the text of section `section` that the engine writes: the header it
// begins a section with, the lines, and a line end after the last. A text with no
// header that would begin with the UTF-16 mark loses its first byte.
std::string SectionText(const std::u16string& section, const std::string& lines) {
    IniTextBuffer buffer{};
    std::string text;
    DWORD length = 0;
    if (AllocIniTextBuffer(&buffer) && IniTextBeginSection(&length, section.c_str(), &buffer))
        text.assign(buffer.text, length);
    FreeIniTextBuffer(&buffer);
    text += lines;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') text.erase(0, 1);
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    return text;
}

std::string HostBytes(LPCWSTR path) {
    std::string host;
    return QvexMapPath(path, &host) ? ReadHostFileText(host) : std::string();
}

}  // namespace

// The heap an input leaves changed (the INI files and folder listings the platform
// keeps) sets off libFuzzer's leak check, a rerun of the input and a scan of the
// heap, after many inputs: the check runs every kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    SettingsContext* ctx = Context();
    if (ctx == nullptr || size < 1) return 0;
    FuzzReader in(data, size);
    const bool utf16 = (in.Byte() & 1) != 0;
    const std::vector<uint8_t> text = in.Bytes(in.Word(2) % 4096);
    const std::string bytes = FileBytes(std::string(text.begin(), text.end()), utf16);
    WriteFuzzInput(kOneByOne, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    WriteFuzzInput(kBatched, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

    Write writes[kMostWrites];
    int count = 0;
    for (; count < kMostWrites && !in.AtEnd(); ++count) {
        Write& w = writes[count];
        w.kind = in.Byte() % 5;
        w.section = Widen(in.Text(40));
        w.key = Widen(in.Text(40));
        if (w.kind == 4) w.text = SectionText(w.section, in.Text(400));
        else w.value = Widen(in.Text(80));
    }
    for (int i = 0; i < count; ++i) Apply(ctx, kOneByOne, writes[i]);
    {
        IniWriteBatch batch(ctx, kBatched);
        for (int i = 0; i < count; ++i) Apply(ctx, kBatched, writes[i]);
        batch.Commit();
    }

    // The same text, in the same encoding.
    const std::string one = HostBytes(kOneByOne), all = HostBytes(kBatched);
    const bool oneWide = one.size() >= 2 && one[0] == '\xFF' && one[1] == '\xFE';
    const bool allWide = all.size() >= 2 && all[0] == '\xFF' && all[1] == '\xFE';
    if (oneWide != allWide) std::abort();
    char* a = LoadIniText(kOneByOne);
    char* b = LoadIniText(kBatched);
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && std::string(a) != std::string(b))) std::abort();
    FreeIniText(a);
    FreeIniText(b);
    DeleteFileW(kOneByOne);
    DeleteFileW(kBatched);
    return 0;
}
