// Fuzz target: whole INI sections copied between files, and the rows of the preset
// list in the user INI, on a printer-interface context of an installed Lineo 520.
// Install steps, default packages and a printer rename carry sections over from
// files that other programs, packages and users write; the preset list's count,
// paths, names and comments are the user's own file, edited by hand as often as by
// the dialogs.
//
// Byte 0: bit 4 picks the road.
// - Copy (bit 4 clear): bits 0 and 1 make the source and target files UTF-16LE,
//   bits 2-3 the call (0 and 3: a whole copy, 1: a copy cut at a limit, 2: a whole
//   copy whose first read is small); then two 16-bit lengths and the two files'
//   texts, the two section names (ending at a zero byte) and the limit byte. A copy
//   that fails leaves the target file byte for byte as it was; a whole copy that
//   succeeds leaves the target section reading as the source section does, spelt
//   as the target can spell it (an ANSI file has stand-ins for the characters its
//   code page lacks), unless the source holds a zero byte, which splits a line
//   wherever it is read.
// - Preset rows (bit 4 set): bytes 1 and 2 pick the rows that are applied, swapped,
//   emptied or deleted; then a 16-bit length and the body of the printer's list
//   section of the user INI (after its "[printer]" line). The texts of the rows up
//   to one past the count (at most 17) are read, names met twice are looked for,
//   and one preset is applied. Every text read keeps its terminator inside its
//   buffer; a count of any size is walked in bounded time; the user INI and the
//   context's settings are put back after every input.
//
// Speed: every call reads and writes small files under the machine root; the
// context is made once and its settings put back through the snapshot stack. In a
// profile under the sanitizers the preset rows are 46% of an input's time and the
// copies 35%; the INI key reads are a fifth of all, the mapping of paths a tenth,
// the sanitizer's allocator two fifths, libFuzzer's own bookkeeping 15%. The inputs
// leave the heap changed (the context's caches), so leak checks run in a periodic
// pass rather than after each of them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "ui64/base/ini_sections.h"
#include "ui64/features/preset_rows.h"
#include "ui64/features/preset_slots.h"

namespace {

constexpr char16_t kSource[] = u"C:\\_qvex\\section_from.ini";
constexpr char16_t kTarget[] = u"C:\\_qvex\\section_to.ini";
// Rows of the preset list read per input at most: the 16 the dialogs show and one past.
constexpr int kRowsRead = 17;
// Characters a section is read back with for the comparison.
constexpr DWORD kReadBackChars = 1 << 17;

struct Run {
    SettingsContext* ctx = nullptr;
    std::string userIni;      // host path
    std::string userIniText;  // as the run found it
    std::string section;      // the printer's list section, ANSI
    std::vector<WCHAR> first, second;
};

Run* TheRun() {
    static Run* run = []() -> Run* {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr || !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni)) return nullptr;
        made->userIniText = ReadHostFileText(made->userIni);
        for (const WCHAR* c = GetPrinterListSection(made->ctx); c != nullptr && *c != 0; ++c)
            made->section.push_back(static_cast<char>(*c));
        made->first.resize(kReadBackChars);
        made->second.resize(kReadBackChars);
        return made;
    }();
    return run;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string FileBytes(const std::vector<uint8_t>& text, bool utf16) {
    if (!utf16) return std::string(text.begin(), text.end());
    std::string bytes = "\xFF\xFE";
    for (uint8_t c : text) bytes += std::string{static_cast<char>(c), '\0'};
    return bytes;
}

std::string HostBytes(LPCWSTR path) {
    std::string host;
    return QvexMapPath(path, &host) ? ReadHostFileText(host) : std::string();
}

// The section's lines as the profile functions read them, up to the double zero.
std::u16string SectionLines(std::vector<WCHAR>& buffer, std::u16string name, LPCWSTR file) {
    name.push_back(0);
    SanitiseSectionName(name.data());
    const DWORD read = GetPrivateProfileSectionW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), file);
    return std::u16string(buffer.data(), read);
}

void CopyRoad(Run* run, FuzzReader& in, uint8_t flags) {
    const size_t sourceLength = in.Word(2) % 8192, targetLength = in.Word(2) % 8192;
    const std::vector<uint8_t> sourceText = in.Bytes(sourceLength);
    // A zero inside a line ends that line's text where the profile functions read it,
    // and what follows it becomes a line of its own in the copy, as it would on any
    // copy through them: such a source is not compared.
    bool comparable = true;
    for (uint8_t c : sourceText) comparable = comparable && c != 0;
    const std::string source = FileBytes(sourceText, (flags & 1) != 0);
    const std::string target = FileBytes(in.Bytes(targetLength), (flags & 2) != 0);
    const std::u16string from = Widen(in.Text(300)), to = Widen(in.Text(300));
    const DWORD limit = in.Byte();
    WriteFuzzInput(kSource, reinterpret_cast<const uint8_t*>(source.data()), source.size());
    WriteFuzzInput(kTarget, reinterpret_cast<const uint8_t*>(target.data()), target.size());

    const int call = (flags >> 2) & 3;
    int copied = 0;
    if (call == 1) copied = CopyIniSection(kSource, from.c_str(), kTarget, to.c_str(), limit);
    else if (call == 2) copied = CopyWholeIniSection(kSource, from.c_str(), kTarget, to.c_str(), limit % 8 + 1);
    else copied = CopyIniSection(kSource, from.c_str(), kTarget, to.c_str(), 0);

    if (copied == 0) {
        if (HostBytes(kTarget) != target) std::abort();  // a refused copy changed the target
    } else if (call != 1 && comparable) {
        std::u16string wanted = SectionLines(run->first, from, kSource);
        if ((flags & 2) == 0) {
            const std::string ansi = QvexWideToAnsiString(wanted);
            wanted = QvexAnsiToWideString(ansi.data(), ansi.size());
        }
        if (wanted.size() + 2 < kReadBackChars && SectionLines(run->second, to, kTarget) != wanted) std::abort();
    }
    DeleteFileW(kSource);
    DeleteFileW(kTarget);
}

void CheckTerminated(const WCHAR* text, int capacity) {
    for (int i = 0; i < capacity; ++i)
        if (text[i] == 0) return;
    std::abort();
}

void PresetRoad(Run* run, FuzzReader& in) {
    SettingsContext* ctx = run->ctx;
    const uint8_t pick = in.Byte(), move = in.Byte();
    std::vector<uint8_t> body = in.Bytes(in.Word(2) % 16384);
    {
        std::ofstream file(run->userIni, std::ios::binary | std::ios::trunc);
        file << '[' << run->section << "]\r\n";
        file.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    }
    PushSettingsSnapshot(ctx);
    const int count = GetPresetCount(ctx);
    WCHAR text[qvexui::kPresetTextLength];
    // The rows of the count and the one past it.
    for (int row = 0; row <= count && row < kRowsRead; ++row) {
        for (int kind = 0; kind < 3; ++kind) {
            text[qvexui::kPresetTextLength - 1] = 1;
            qvexui::ReadPresetRowKey(ctx, row, kind, text);
            CheckTerminated(text, qvexui::kPresetTextLength);
        }
    }
    qvexui::FindDuplicatePresetName(ctx, nullptr, -1);
    qvexui::FindPresetIndexByName(ctx, u"NoName", pick % 20);
    qvexui::ApplyPresetByIndex(ctx, pick % 18 - 1);
    switch (move % 4) {
    case 1: qvexui::SwapPresetEntries(ctx, nullptr, pick % 17, move / 4 % 17); break;
    case 2:
        if (count > 0) qvexui::DeleteLastPresetEntry(ctx, nullptr, count - 1);
        break;
    case 3: qvexui::ClearPresetEntryTexts(ctx, nullptr, pick % 17); break;
    default: break;
    }
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    PopSettingsSnapshot(ctx, TRUE);
    std::ofstream(run->userIni, std::ios::binary | std::ios::trunc) << run->userIniText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    FuzzReader in(data, size);
    const uint8_t flags = in.Byte();
    if ((flags & 0x10) != 0) PresetRoad(run, in);
    else CopyRoad(run, in, flags);
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}
