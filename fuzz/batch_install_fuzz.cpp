// Fuzz target: an administrator's batch-install bundle as arbitrary bytes, taken by a
// Lineo 520 whose user already has two stamps and a user paper size. The input's
// parts, separated by a line "=====", are the batch INI of the system folder and
// then up to four settings packages "pkg0.qst" .. "pkg3.qst" of the driver folder
// (the batch INI names the one it installs; a package the input does not give is
// absent). No count a package claims may keep the
// install going past the lists' limits, and an entry of the user's lists that no part
// of the input names is kept as it was.
//
// Speed: each input is a bundle installed on the run's printer-interface context
// (made once): the package's settings and device items are read key by key from its
// INI files and the model defaults filled in, as an install does. In a profile
// under the sanitizers (two and a half minutes of a ten-minute run, from its second
// minute on) the INI key reads are a quarter of the time, each a look at
// its file (held open, the batch INI too although the install names its folder in
// another letter case) and a lookup in the kept parse; mapping the paths of files
// that are not held open (a file that is missing, the batch INI as the install
// opens it with the file calls, the harness's own writes) 5%; the model defaults
// filled in before each input a fifth; the install's message texts, each read from
// its library, 7%; the printer-data writes of the install 2%. Across the run the
// kernel is a quarter (file looks 17%), the comparison tracing 23%, the sanitizer's
// runtime 17% and libFuzzer's feature bookkeeping 3% (8% while a run reads its
// corpus in). libFuzzer's leak check after every input
// that left the caches changed is run every kLeakCheckPeriod inputs instead.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "fuzz/fuzz_machine.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tools/printer_install.h"
#include "ui64/install/batch_install.h"

namespace {

constexpr char kSeparator[] = "\n=====\n";
constexpr size_t kMaxPackages = 4;

std::string Ascii(const WCHAR* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Whether `part` names `word` (lower case) in ANSI or in UTF-16LE, in any letter case.
bool Names(const std::string& part, const std::string& word) {
    for (size_t step : {size_t{1}, size_t{2}}) {
        const size_t span = word.size() * step;
        for (size_t at = 0; at + span <= part.size(); ++at) {
            bool same = true;
            for (size_t k = 0; k < word.size() && same; ++k) {
                same = Lower(part[at + k * step]) == word[k] && (step == 1 || part[at + k * step + 1] == 0);
            }
            if (same) return true;
        }
    }
    return false;
}

bool AnyNames(const std::vector<std::string>& parts, const std::string& word) {
    for (const std::string& part : parts)
        if (Names(part, word)) return true;
    return false;
}

std::u16string Read(const std::u16string& section, const WCHAR* key, const WCHAR* file) {
    WCHAR text[300] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"<none>", text, 300, file);
    return text;
}

// Writes a file the profile functions then read afresh.
bool Write(const std::u16string& path, const std::string& bytes) {
    const bool written = WriteFuzzInput(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    return written;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

// The heap an input leaves changed (caches of files and contexts) made libFuzzer's
// leak check after such an input a large part of the run: the check runs every
// kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    SettingsContext* ctx = OpenInterfaceFuzzContext();
    if (ctx == nullptr) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t next = input.find(kSeparator, at);
        parts.push_back(input.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos || parts.size() > kMaxPackages) break;
        at = next + sizeof kSeparator - 1;
    }

    // The same settings and the same user lists before every input.
    BuildDefaultSettings(ctx);
    const std::u16string lang = GetLanguageSection(ctx);
    const std::string l = Ascii(lang.c_str());
    const WCHAR* stampKey = GetFieldName(ctx, kId_wdmWmCharName);
    const WCHAR* sizeKey = GetFieldName(ctx, kId_wdmFreeSizeName);
    const std::u16string userIni = GetUserIniPath(ctx);
    if (stampKey == nullptr || sizeKey == nullptr ||
        !Write(userIni, "[" + l + "]\r\nStampCount=2\r\n[Stamp0" + l + "]\r\n" + Ascii(stampKey) + "=Mine0\r\n[Stamp1" +
                            l + "]\r\n" + Ascii(stampKey) + "=Mine1\r\n[FreeSize0" + l + "]\r\n" + Ascii(sizeKey) +
                            "=MySize0\r\n"))
        return 0;
    if (!Write(GetBatchIniPath(ctx), parts[0])) return 0;
    // The packages of this input only: one an earlier input left is removed. Only a
    // package written before is there to remove (the install reads packages and
    // writes none): a removal of a missing name looks through the driver folder's
    // two thousand entries for another spelling of it.
    static bool written[kMaxPackages] = {};
    for (size_t p = 0; p < kMaxPackages; ++p) {
        const std::u16string package =
            std::u16string(kDriverFilesFolder) + u"\\pkg" + static_cast<char16_t>(u'0' + p) + u".qst";
        if (p + 1 < parts.size()) {
            Write(package, parts[p + 1]);
            written[p] = true;
        } else if (written[p]) {
            DeleteFileW(package.c_str());
            written[p] = false;
        }
    }

    PrepareBatchInstall(ctx);
    RunBatchInstall(0, ctx, 0);

    Check(ReadIniInt(lang.c_str(), u"StampCount", 0, userIni.c_str()) <= kMaxStampCount);
    for (int i = 0; i < 2; ++i) {
        const std::string digit(1, static_cast<char>('0' + i));
        if (!AnyNames(parts, "stamp" + digit))
            Check(Read(u"Stamp" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + lang, stampKey,
                       userIni.c_str()) == (i == 0 ? u"Mine0" : u"Mine1"));
    }
    if (!AnyNames(parts, "freesize0")) Check(Read(u"FreeSize0" + lang, sizeKey, userIni.c_str()) == u"MySize0");
    return 0;
}
