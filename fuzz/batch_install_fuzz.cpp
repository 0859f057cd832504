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
// (made once). Every input starts from the same settings: the model defaults are
// filled in once and kept as the context's bottom snapshot, which a pop with restore
// puts back before each input; one input in kDefaultsShare (64) fills the defaults in
// again over them. The roads that read whole sections key by key are sampled by a
// hash of the input, and the inputs that take the install run take the preparation
// too, in the order printer setup calls them:
// - the whole preparation (one input in kPrepareShare, 4): besides the batch keys it
//   refreshes the per-user copies of the package's lists and applies the driver
//   INI's spool folder keys; the other inputs apply the batch INI's user code,
//   identity, authentication and spool folder keys alone;
// - the whole install run (one input in kInstallShare, 16): the package's settings
//   and device items read key by key, its default lists, the job-control values and
//   the markers; the other inputs store the named package's custom sizes and stamps
//   in the user's lists alone, so the lists' limits are checked on every input.
// A package that holds the bytes the last input wrote is not written again. In a
// profile under the sanitizers (a one-minute run after its corpus was read in), the
// batch keys take a fifth of the time, the whole preparation 14%, the whole install
// run 13%, the sizes and stamps of the other inputs 13%, the harness's file writes
// 5%, putting the settings back 5% and its checks 7%; libFuzzer's own work outside
// the target is a fifth. By kind, the INI key reads are a fifth, the INI writes 15%
// and mapping file paths 14%; the kernel is a fifth, the comparison tracing a fifth
// and the sanitizer's runtime 8%. libFuzzer's leak check after every input that left
// the caches changed is run every kLeakCheckPeriod inputs instead.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "fuzz/fuzz_machine.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tools/printer_install.h"
#include "ui64/base/interface_paths.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/data_folders.h"

namespace {

constexpr char kSeparator[] = "\n=====\n";
constexpr size_t kMaxPackages = 4;
// One input in kDefaultsShare fills in the model defaults again over the kept
// settings; one in kPrepareShare runs the whole preparation, and one in kInstallShare
// the whole install run (see the head comment). kInstallShare is a multiple of
// kPrepareShare, so that an input that takes the run took the whole preparation.
constexpr unsigned kDefaultsShare = 64;
constexpr unsigned kPrepareShare = 4;
constexpr unsigned kInstallShare = 16;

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

// The settings every input starts from: the model defaults filled in once and kept
// as the context's bottom snapshot, put back by a pop with restore (which also lets
// go of a font table the install took) and pushed again. A stack the install left at
// another depth is built afresh; the inputs that take the road fill the defaults in
// over the kept settings as an install's context build does.
void StartFromDefaults(SettingsContext* ctx, const uint8_t* data, size_t size) {
    static bool kept = false;
    if (kept && ctx->working != nullptr && ctx->working->snapshots.depth == 1) {
        PopSettingsSnapshot(ctx, TRUE);
        if (TakesCostlyRoad(data, size, kDefaultsShare)) BuildDefaultSettings(ctx);
    } else {
        while (ctx->working != nullptr && ctx->working->snapshots.depth != 0) PopSettingsSnapshot(ctx, FALSE);
        BuildDefaultSettings(ctx);
    }
    PushSettingsSnapshot(ctx);
    kept = true;
}

// The parts of the preparation that the batch INI's keys steer: the user code, the
// identity and authentication keys and the spool folder keys, each applied and
// removed.
void ApplyBatchKeys(SettingsContext* ctx) {
    WCHAR ini[MAX_PATH] = {};
    wtext::Copy(ini, MAX_PATH, GetBatchIniPath(ctx));
    const WCHAR* section = GetSectionNameForPrinter(ctx);
    int codeFlag = 0;
    ApplyBatchUserCode(ini, section, &codeFlag, ctx);
    ApplyBatchIdentity(ini, section, ctx);
    ApplySpoolDirectorySetting(ini, section, ctx);
}

// The part of the install that stores the package's custom sizes and stamps in the
// user's lists, for the package the batch INI names: the install reaches it after
// the package's settings and device items are read.
void ImportPackageLists(SettingsContext* ctx) {
    WCHAR name[MAX_PATH] = {};
    if (!ReadBatchDefaultQst(name, ctx)) return;
    ResolveDriverRelativePath(name, MAX_PATH, ctx);
    const WCHAR* language = GetLanguageSection(ctx);
    if (language == nullptr || language[0] == 0 || !IsUsableSettingsFile(name)) return;
    ImportPackageCustomSizes(name, language, ctx);
    ImportPackageStamps(name, language, ctx);
}

}  // namespace

// The heap an input leaves changed (caches of files and contexts) made libFuzzer's
// leak check after such an input a large part of the run: the check runs every
// kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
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
    StartFromDefaults(ctx, data, size);
    const std::u16string lang = GetLanguageSection(ctx);
    const std::string l = Ascii(lang.c_str());
    const WCHAR* stampKey = GetFieldName(ctx, kId_wdmWmCharName);
    const WCHAR* sizeKey = GetFieldName(ctx, kId_wdmFreeSizeName);
    // The user INI's path is read from the driver's registry values, which no input changes.
    static const std::u16string userIni = GetUserIniPath(ctx);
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
    // A package that holds the same bytes as the one the last input wrote is left as
    // it is: nothing the install does writes to a package.
    static bool written[kMaxPackages] = {};
    static bool holds[kMaxPackages] = {};  // the package holds held[p]
    static std::string held[kMaxPackages];
    for (size_t p = 0; p < kMaxPackages; ++p) {
        const std::u16string package =
            std::u16string(kDriverFilesFolder) + u"\\pkg" + static_cast<char16_t>(u'0' + p) + u".qst";
        if (p + 1 < parts.size()) {
            if (holds[p] && held[p] == parts[p + 1]) continue;
            holds[p] = Write(package, parts[p + 1]);
            held[p] = parts[p + 1];
            written[p] = true;
        } else if (written[p]) {
            DeleteFileW(package.c_str());
            written[p] = false;
            holds[p] = false;
        }
    }

    if (TakesCostlyRoad(data, size, kPrepareShare)) PrepareBatchInstall(ctx);
    else ApplyBatchKeys(ctx);
    if (TakesCostlyRoad(data, size, kInstallShare)) RunBatchInstall(0, ctx, 0);
    else ImportPackageLists(ctx);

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
