// The host program: it plays the print system's part. It stands up a machine root,
// installs a Lineo printer (by default the embedded "VORNA Lineo 520 QVEX") and sets
// it up through the printer event INITIALIZE as the spooler does, opens it and
// prints the stored state setup left and what the driver's core reports about it. With --print it prints the
// sample document through the printer's graphics library and saves the job's
// stream to a file; with --sheets it opens the printer's document sheets headless
// as an application does, saves each page as a picture and prints what OK returns;
// with --read-stream it prints the job-stream reader's summary of a saved job stream
// instead.

#include <cstddef>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/model_description_check.h"
#include "core/model/model_image_access.h"
#include "core/model/model_image_cache.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/resolution_table.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/field_persistence.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "platform/eng_sample_document.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/security.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/winddiui.h"
#include "platform/spooler.h"
#include "platform/unicode.h"
#include "tools/job_stream_reader.h"
#include "tools/machine_root.h"
#include "tools/print_command.h"
#include "tools/printer_install.h"
#include "tools/sheet_script.h"

namespace {

std::string Text(const WCHAR* text) {
    if (text == nullptr) return "(none)";
    size_t length = 0;
    while (text[length] != 0) ++length;
    std::string utf8;
    QvexUtf16ToUtf8(text, length, &utf8);
    return utf8;
}

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: qvexhost [--root DIR] [--model 410|520|630] [--brand NAME] [--printer NAME]\n"
                     "                [--print FILE] [--sheets FOLDER]\n"
                     "       qvexhost --read-stream FILE\n"
                     "       qvexhost --help\n");
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

// Makes host folder `folder` for the sheets' pictures when it is missing; false, with
// the reason on stderr, when it is no folder or cannot be made.
bool PrepareSheetsFolder(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    if (std::filesystem::exists(folder, error)) {
        std::fprintf(stderr, "qvexhost: --sheets %s is not a folder\n", folder.c_str());
        return false;
    }
    if (!std::filesystem::create_directories(folder, error) || error) {
        std::fprintf(stderr, "qvexhost: cannot make the folder %s for --sheets: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "not made");
        return false;
    }
    return true;
}

void ReportPrinter(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info != nullptr) {
        std::printf("printer          %s\n", Text(info->pPrinterName).c_str());
        std::printf("  server         %s\n", Text(info->pServerName).c_str());
        std::printf("  driver         %s\n", Text(info->pDriverName).c_str());
        std::printf("  port           %s\n", Text(info->pPortName).c_str());
        std::printf("  attributes     0x%08X\n", info->Attributes);
        GlobalFree(info);
    } else {
        std::printf("printer          (the spooler gives no information: error %u)\n", GetLastError());
    }
    auto* driver = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(printer, 3));
    if (driver != nullptr) {
        std::printf("driver files\n");
        std::printf("  graphics       %s\n", Text(driver->pDriverPath).c_str());
        std::printf("  interface      %s\n", Text(driver->pConfigFile).c_str());
        std::printf("  model          %s\n", Text(driver->pDataFile).c_str());
        std::printf("  help           %s\n", Text(driver->pHelpFile).c_str());
        for (const WCHAR* file = driver->pDependentFiles; file != nullptr && *file != 0;) {
            std::printf("  dependent      %s\n", Text(file).c_str());
            while (*file != 0) ++file;
            ++file;
        }
        GlobalFree(driver);
    }
    WCHAR folder[MAX_PATH];
    std::printf("  driver folder  %s\n", Text(GetDriverDirectoryOfPrinter(folder, MAX_PATH, printer)).c_str());
}

// The SID at `sid` as "S-1-<authority>-<sub>..." text.
std::string SidText(const BYTE* sid) {
    char part[16];
    std::snprintf(part, sizeof part, "S-%u-%u", unsigned{sid[0]}, unsigned{sid[7]});
    std::string text = part;
    for (BYTE i = 0; i < sid[1]; ++i) {
        DWORD sub = 0;
        std::memcpy(&sub, sid + 8 + 4 * i, 4);
        std::snprintf(part, sizeof part, "-%u", unsigned{sub});
        text.append(part);
    }
    return text;
}

// The owner and the allowed entries of a file's or folder's access list.
void ReportRights(const WCHAR* path) {
    DWORD needed = 0;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    GetFileSecurityW(path, parts, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 || !GetFileSecurityW(path, parts, bytes.data(), needed, &needed)) {
        std::printf("    rights       (none recorded)\n");
        return;
    }
    SECURITY_DESCRIPTOR_RELATIVE header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::printf("    owner        %s\n", header.Owner != 0 ? SidText(bytes.data() + header.Owner).c_str() : "(none)");
    if (header.Dacl == 0) {
        std::printf("    access list  (none: everyone has every right)\n");
        return;
    }
    ACL acl;
    std::memcpy(&acl, bytes.data() + header.Dacl, sizeof acl);
    size_t at = header.Dacl + sizeof(ACL);
    for (WORD i = 0; i < acl.AceCount && at + sizeof(ACCESS_ALLOWED_ACE) <= bytes.size(); ++i) {
        ACCESS_ALLOWED_ACE ace;
        std::memcpy(&ace, bytes.data() + at, sizeof ace);
        std::printf("    allowed      %s 0x%08X flags 0x%02X\n",
                    SidText(bytes.data() + at + offsetof(ACCESS_ALLOWED_ACE, SidStart)).c_str(), ace.Mask,
                    ace.Header.AceFlags);
        at += ace.Header.AceSize;
    }
}

// The lines of `section` of an INI file, or that it has none.
void ReportIniSection(const char* label, const WCHAR* section, const std::u16string& file) {
    std::vector<WCHAR> lines(32768);
    const DWORD length = GetPrivateProfileSectionW(section, lines.data(), static_cast<DWORD>(lines.size()), file.c_str());
    std::printf("  %s [%s] of %s:%s\n", label, Text(section).c_str(), Text(file.c_str()).c_str(),
                length == 0 ? " (no section)" : "");
    for (const WCHAR* line = lines.data(); length != 0 && *line != 0;) {
        std::printf("    %s\n", Text(line).c_str());
        while (*line != 0) ++line;
        ++line;
    }
}

// What setup left for the printer: its shared folder and rights, printer data, the
// keys of its INI sections and its model database entry.
void ReportSetupState(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr || info->pPrinterName == nullptr) {
        if (info != nullptr) GlobalFree(info);
        return;
    }
    std::u16string name = info->pPrinterName;
    GlobalFree(info);
    std::printf("setup state\n");
    WCHAR folder[MAX_PATH] = {};
    if (GetSettingsDataFolderOfPrinter(folder, MAX_PATH, printer)) {
        const bool exists = GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES;
        std::printf("  shared folder  %s%s\n", Text(folder).c_str(), exists ? "" : " (missing)");
        if (exists) ReportRights(folder);
    } else {
        std::printf("  shared folder  (none)\n");
    }
    std::printf("  printer data\n");
    for (const WCHAR* value : {u"QVEXPrinterName", u"DriverName", u"HelpFileName", u"SPLUserModePrinterDriver",
                               u"DriverIniFileName", u"DriverGRFileName", u"DriverEDFileName", u"LogFileName",
                               u"BidiFlag", u"BidiExFlag", u"BidiFunc"}) {
        DWORD type = 0, needed = 0;
        BYTE data[1024] = {};
        if (GetPrinterDataW(printer, value, &type, data, sizeof(data) - 2, &needed) != ERROR_SUCCESS) {
            std::printf("    %-26s (none)\n", Text(value).c_str());
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            std::printf("    %-26s \"%s\"\n", Text(value).c_str(), Text(reinterpret_cast<const WCHAR*>(data)).c_str());
        } else {
            DWORD number = 0;
            std::memcpy(&number, data, needed < 4 ? needed : 4);
            std::printf("    %-26s %u (%u bytes)\n", Text(value).c_str(), number, needed);
        }
    }
    std::u16string shared = folder;
    ReportIniSection("user settings", name.c_str(), shared + u"\\" + kModelRecord.slots[kSlotUserIniName].text);
    ReportIniSection("device settings", name.c_str(), shared + u"\\ZQ00C171.ini");
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::u16string database = std::u16string(system) + u"\\vrndb.ini";
    std::vector<WCHAR> sections(4096);
    const DWORD length = GetPrivateProfileSectionNamesW(sections.data(), static_cast<DWORD>(sections.size()),
                                                        database.c_str());
    std::printf("  model database %s:%s\n", Text(database.c_str()).c_str(), length == 0 ? " (no entry)" : "");
    for (const WCHAR* section = sections.data(); length != 0 && *section != 0;) {
        std::printf("    [%s]\n", Text(section).c_str());
        while (*section != 0) ++section;
        ++section;
    }
}

void ReportSwitches() {
    std::printf("build switches on:");
    for (int n = 0; n < 64; ++n) {
        if (IsBuildSwitchOn(n)) std::printf(" %d", n);
    }
    std::printf("\noptional features compiled in:");
    for (int n = 0; n < 8; ++n) {
        if (IsFeatureCompiledIn(nullptr, n)) std::printf(" %d", n);
    }
    std::printf("\nsystem flags word: %u\n", GetSystemFlagsWord());
}

void ReportResolutions() {
    std::printf("resolution codes:");
    for (WORD dpi : {150, 200, 300, 400, 600, 1200, 2400}) {
        std::printf(" %ux%u=%u", dpi, dpi, FindResolutionCodeByDpi(dpi, dpi));
    }
    std::printf("\n  600 dpi codes in table order:");
    for (WORD code = FindResolutionCodeByXDpi(600); code != 0; code = FindResolutionCodeAfter(600, code)) {
        std::printf(" %u", code);
    }
    std::printf("\n");
}

void ReportSystem(HANDLE printer) {
    std::printf("system\n");
    std::printf("  Windows 2000 or later       %d\n", IsNt5OrLater());
    std::printf("  Server 2003, Vista or later %d\n", IsServer2003OrVistaOrLater());
    std::printf("  Windows 9x platform         %d\n", IsWin9xPlatform());
    std::printf("  remote printer              %d\n", IsRemotePrinterHandle(printer));
    std::printf("  terminal services           %d\n", IsTerminalServicesPrinter(printer));
    std::printf("  administrator               %d\n", CheckAdministratorAccess());
}

void ReportModel(SettingsContext* ctx);

// What a settings context built for the printer holds: its model description's image
// and a few settings with the values the driver starts from.
void ReportSettings(HANDLE printer) {
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeCommandBase);
    if (ctx == nullptr) {
        std::printf("settings context  (none: the model description cannot be had)\n");
        return;
    }
    std::printf("settings context\n");
    std::printf("  driver section     %s\n", Text(ctx->working->driverName).c_str());
    if (ctx->modelImage != nullptr) {
        const ModelImageHeader& header = ctx->modelImage->header;
        int items = 0;
        for (DWORD item = PlainOffset(header.firstItem); item != 0 && items < 100000; ++items)
            item = PlainOffset(ImageRecord<ItemNode>(ctx->modelImage, item).next);
        std::printf("  model image        version %s, %u bytes, %d items\n", Text(header.fileVersion).c_str(),
                    header.totalSize, items);
    }
    for (WORD id : {WORD(7), WORD(8), WORD(12), WORD(13), WORD(15), WORD(16), WORD(35)}) {
        std::printf("  %-18s %llu\n", Text(GetFieldName(ctx, id)).c_str(),
                    static_cast<unsigned long long>(GetFieldValue(ctx, id)));
    }
    if (ctx->modelImage != nullptr) ReportModel(ctx);
    if (ctx != nullptr) DisposeSettingsContext(ctx, kReleaseDestroy);
}

// The name a value of setting `id` has in the model vocabulary, or its number.
std::string OptionName(WORD id, DWORD optionId) {
    const ValueSymbolRow* row = FindValueSymbolByOption(id, static_cast<WORD>(optionId));
    return row != nullptr ? row->name : std::to_string(optionId);
}

// What the model description offers: its trays with the papers each feeds, the
// finishing units the model supports, and one choice its rules refuse, with the
// reason the rule's alert gives.
void ReportModel(SettingsContext* ctx) {
    constexpr DWORD kJobHold = 8;
    std::printf("model\n  trays\n");
    for (ModelOffset at = GetItemData(kId_dmDefaultSource, ctx); at != 0;) {
        SlotOptionEntry tray;
        if (!ReadImageRecord(ctx->modelImage, at, &tray)) break;
        std::printf("    %-8s", OptionName(kId_dmDefaultSource, static_cast<DWORD>(tray.head.optionId)).c_str());
        const DWORD papers = PlainOffset(tray.papers);
        for (LONG n = 0; papers != 0 && n < tray.paperCount && n < 64; ++n) {
            const WORD paper = ImageRecord<WORD>(ctx->modelImage, papers + 2 * static_cast<DWORD>(n));
            std::printf(" %s", OptionName(kId_dmPaperSize, paper).c_str());
        }
        std::printf("\n");
        at = PlainOffset(tray.head.next);
    }
    std::printf("  finishing units the model supports:");
    int units = 0;
    for (WORD id : {WORD(318), WORD(319), WORD(320), WORD(321), WORD(291), WORD(414), WORD(424), WORD(425)}) {
        if (GetFieldValue(ctx, id) == 0) continue;
        std::printf(" %s", Text(GetFieldName(ctx, id)).c_str());
        ++units;
    }
    std::printf("%s\n", units == 0 ? " none" : "");

    // A held job without a user ID: the rules refuse it; the job-type alert says why.
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmUserID), u"");
    const int answer = IsFieldValueAllowed(kId_qdmPrnMethod, kJobHold, ctx);
    std::printf("  check: held job (qdmPrnMethod %u) without a user ID: %s\n", kJobHold,
                answer == kAnswerAllowed ? "allowed" : answer == kAnswerRefused ? "refused" : "not in the model");
    const ULONGLONG before = GetFieldValue(ctx, kId_qdmPrnMethod);
    SetFieldValue(ctx, kId_qdmPrnMethod, kJobHold);
    const MessageDefRow* message = FindMessageDef(ctx, GetActiveAlertId(FindItemNodeById(kId_qdmPrnMethod, ctx), ctx));
    SetFieldValue(ctx, kId_qdmPrnMethod, before);
    if (message != nullptr) {
        WCHAR reason[256] = {};
        LoadMessageText(ctx, message->textStringId, reason, 256, TRUE);
        std::printf("    reason: %s (%s)\n", Text(reason).c_str(), message->name);
    }
}

// 0 when the printer's model description can be used; otherwise says why, with the
// reader's first error, and answers 3.
// The line that names the file a model description's Windows path stands for on
// disk, so that a user can open it; empty when the path maps to none.
std::string OnDiskLine(const WCHAR* path) {
    std::string onDisk;
    if (path == nullptr || !QvexMapPath(path, &onDisk)) return {};
    return "  the file on disk: " + onDisk + "\n";
}

// Prints the reader's findings by kind: the count and the first reports of each.
void ReportModelFindings(const WCHAR* path, const ModelFindings& findings) {
    static const char* const kKinds[kModelFindingKinds] = {
        "statements dropped",
        "rules naming a label that no statement before them defines (the reference stays empty)",
        "list items whose default names no option or that offer none (the job carries no command for them)",
    };
    bool any = false;
    for (int kind = 0; kind < kModelFindingKinds; ++kind) {
        const DWORD count = findings.count[kind];
        if (count == 0) continue;
        if (!any)
            std::fprintf(stderr, "qvexhost: the model description %s has faults:\n%s", Text(path).c_str(),
                         OnDiskLine(path).c_str());
        any = true;
        std::fprintf(stderr, "  %u %s%s\n", static_cast<unsigned>(count), kKinds[kind],
                     count > kKeptModelFindings ? ", the first:" : ":");
        for (DWORD i = 0; i < count && i < kKeptModelFindings; ++i)
            std::fprintf(stderr, "    %s", findings.first[kind][i]);
    }
}

int CheckModelDescription(HANDLE printer) {
    LPWSTR path = GetModelDataFileName(printer);
    ModelParseTree* tree = path != nullptr ? ParseModelDescription(path) : nullptr;
    // The driver's own check, which every load of the description makes.
    char reason[512] = {};
    const std::string why = IsModelDescriptionUsable(path, tree, reason, sizeof reason) ? "" : reason;
    if (!why.empty())
        std::fprintf(stderr, "qvexhost: the model description %s is not usable: %s\n%s", Text(path).c_str(),
                     why.c_str(), OnDiskLine(path).c_str());
    // A usable description may still have lost a statement or what one says: every
    // kind of finding, with its count and first reports.
    if (why.empty() && tree != nullptr) ReportModelFindings(path, tree->findings);
    FreeModelParseTree(tree);
    if (path != nullptr) GlobalFree(path);
    return why.empty() ? 0 : 3;
}

void ReportLibraries() {
    std::printf("driver libraries\n");
    for (const char16_t* name : {kGraphicsLibraryFile, kInterfaceLibraryFile, kApiLibraryFile}) {
        std::u16string path = std::u16string(kDriverFilesFolder) + u"\\" + name;
        HMODULE module = LoadLibraryW(path.c_str());
        std::printf("  %-12s %s\n", Text(name).c_str(), module != nullptr ? "loads and unloads" : "does not load");
        if (module != nullptr) FreeLibrary(module);
    }
}

// Prints the summary of a job stream saved in host file `path`; 0 when it is well
// formed, 1 when it has a fault or is no job stream at all (a folder, an empty file,
// a file that cannot be read), with the reason.
int ReadStreamFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "qvexhost: %s is a folder, not a job stream\n", path.c_str());
        return 1;
    }
    // A pipe or device has no size to check the blocks against, and a read from one
    // may never end: only a saved stream is read.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "qvexhost: %s is not a regular file: --read-stream reads only a job stream saved in a "
                             "regular file\n", path.c_str());
        return 1;
    }
    // The stream is a file the user names on the command line, read and never written,
    // wherever it lies; reading a stream takes no machine root, so there is no root whose
    // opener could serve it.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "qvexhost: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    const auto expected = std::filesystem::file_size(path, error);
    if (error) {
        std::fclose(file);
        std::fprintf(stderr, "qvexhost: cannot read %s: %s\n", path.c_str(), error.message().c_str());
        return 1;
    }
    if (expected == 0) {
        std::fclose(file);
        std::fprintf(stderr, "qvexhost: %s is empty, not a job stream\n", path.c_str());
        return 1;
    }
    // The stream is read a piece at a time and only what the summary prints is kept:
    // no record outlives its count.
    JobStream stream;
    JobStreamReader reader(static_cast<size_t>(expected), &stream, JobStreamDetail::Summary);
    static BYTE chunk[65536];
    size_t total = 0;
    bool faulty = false;  // the reader found a fault: the rest is not read
    for (size_t n; !faulty && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        total += n;
        if (total > expected) break;
        faulty = !reader.Feed(chunk, n);
    }
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed || (!faulty && total != expected)) {
        std::fprintf(stderr, "qvexhost: cannot read %s: %s\n", path.c_str(),
                     readFailed ? "the read failed" : "the file changed while it was read");
        return 1;
    }
    const bool ok = reader.Finish();
    std::fputs(SummarizeJobStream(stream).c_str(), stdout);
    return ok ? 0 : 1;
}

// Removes the sheets' pictures an earlier run saved in host folder `folder`
// ("document-sheets-<n>.png"), so that none outlives a run that fails.
void RemoveSheetPictures(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "document-sheets-", suffix = ".png";
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (number.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code removeError;
        std::filesystem::remove(entry.path(), removeError);
    }
}

// Stores installed-option setting `unit` of `printer` as ticked, as the device
// settings' installed-options page stores it; false when it cannot be stored.
bool TickInstalledUnit(HANDLE printer, WORD unit) {
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    if (ctx == nullptr) return false;
    SetFieldValue(ctx, unit, 1);
    const bool stored = SaveFieldToPrinterData(printer, ctx, FindFieldDescriptor(ctx, unit)) == 1;
    DisposeSettingsContext(ctx, kReleaseDestroy);
    FlushContextCache(1);
    return stored;
}

// A choice the run makes on the document sheets as a user would: the drop-down whose
// entry it picks (or the check box it ticks, without an entry), and the job-control
// line the printer then gets.
struct SheetChoice {
    const char* what;
    INT pageControl;  // a control only its page holds: the page the choice is made on
    INT control;
    const char16_t* entry;
    const char* streamText;
    bool radio = false;  // a radio button, clicked like a check box
};
// The Basic page holds the output size list, the Edit page the layout list, the
// Finish page the staple list and the Print Quality page the print modes.
constexpr INT kBasicPage = 2053, kEditPage = 2086, kFinishPage = 2099, kQualityPage = 2122;
// The tray comes first, as a user picks it: tray 1, the default, feeds no A3.
constexpr SheetChoice kSheetChoices[] = {
    {"paper source", kBasicPage, 2007, u"Tray 2", "@PJL SET MEDIASOURCE=TRAY2"},
    {"paper size", kBasicPage, 2017, u"A3", "@PJL SET PAPER=A3"},
    {"two-sided", kBasicPage, 5242, nullptr, "@PJL SET DUPLEX=ON"},
    {"staple", kFinishPage, 2099, u"Top left", "@PJL SET STAPLE=LEFTTOP"},
    {"pages per sheet", kEditPage, 2086, u"2 in 1", "@PJL SET NUP=2"},
    {"print mode", kQualityPage, 3197, nullptr, "@PJL SET PRINTMODE=PRESENTATION", true},
    {"copy guard", kEditPage, 2928, nullptr, "@PJL SET COPYGUARD=ON"},
};
constexpr size_t kSheetChoiceCount = sizeof(kSheetChoices) / sizeof(kSheetChoices[0]);

std::string Narrow(const std::u16string& text) {
    std::string out;
    QvexUtf16ToUtf8(text.data(), text.size(), &out);
    return out;
}

// Makes one choice on the sheet; true when the page offered it.
bool MakeSheetChoice(HWND sheet, const SheetChoice& choice) {
    HWND page = ShowPageWithControl(sheet, choice.pageControl);
    return choice.entry != nullptr ? ChooseComboText(page, choice.control, choice.entry)
                                   : TickCheckBox(page, choice.control);
}

// Prints the settings of the record the sheets returned, read back through a settings
// context of the printer: what the graphics library will take from it.
void ReportReturnedRecord(HANDLE printer, const std::vector<BYTE>& record) {
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(record.data());
    std::printf("  returned record  paper size %d (%d x %d tenths of a mm), source %d, orientation %d, duplex %d, "
                "copies %d\n",
                devmode->dmPaperSize, devmode->dmPaperWidth, devmode->dmPaperLength, devmode->dmDefaultSource,
                devmode->dmOrientation, devmode->dmDuplex, devmode->dmCopies);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    if (ctx == nullptr || record.size() != GetDevmodeTotalSize()) {
        std::printf("                   (its private part cannot be read back: %s)\n",
                    ctx == nullptr ? "no settings context" : "the record has another size");
    } else {
        std::memcpy(GetSettingsBuffer(ctx), record.data(), record.size());
        std::printf("                   staple %s (type %llu), pages per sheet %s (type %llu)\n",
                    GetFieldValue(ctx, kId_qdmFuncSelectStaple) != 0 ? "on" : "off",
                    static_cast<unsigned long long>(GetFieldValue(ctx, kId_qdmStapleType)),
                    GetFieldValue(ctx, kId_qdmFuncSelectNup) != 0 ? "on" : "off",
                    static_cast<unsigned long long>(GetFieldValue(ctx, kId_qdmNUPType)));
    }
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

// Opens the document sheets of printer `name` as an application does and makes the
// run's choices through the pages (A3, tray 2, two-sided, stapling, two pages per
// sheet, the presentation print mode, the copy guard): saves each page, with the
// choices shown, as "document-sheets-<n>.png" in host folder `folder`, presses OK,
// prints the returned record's settings and keeps the record in *record. 0 when the
// sheets returned a record and their pictures were saved, 1 otherwise, with the reason.
int ShowDocumentSheets(const std::u16string& name, const std::string& folder, std::vector<BYTE>* record,
                       bool chosen[kSheetChoiceCount]) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) {
        std::fprintf(stderr, "qvexhost: cannot open the printer for its document sheets (error %u)\n", GetLastError());
        return 1;
    }
    std::u16string device = name;
    record->assign(GetDevmodeTotalSize(), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(record->data());
    int code = 1;
    if (DocumentPropertiesW(nullptr, printer, device.data(), devmode, nullptr, DM_OUT_BUFFER) == IDOK) {
        int saved = 0;
        QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
            for (size_t i = 0; i < kSheetChoiceCount; ++i) chosen[i] = MakeSheetChoice(sheet, kSheetChoices[i]);
            saved = SaveSheetPages(sheet, folder, "document-sheets");
            QvexPressControl(sheet, IDOK);
        });
        const LONG answer = DocumentPropertiesW(nullptr, printer, device.data(), devmode, devmode,
                                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
        std::printf("document sheets    %s, %d pages saved as %s/document-sheets-<n>.png\n",
                    answer == IDOK ? "closed with OK" : "not accepted", saved, folder.c_str());
        if (saved == 0) std::fprintf(stderr, "qvexhost: no page of the sheets could be saved in %s\n", folder.c_str());
        for (size_t i = 0; i < kSheetChoiceCount; ++i) {
            const SheetChoice& c = kSheetChoices[i];
            if (!chosen[i]) std::printf("  %-16s not offered by the pages\n", c.what);
            else if (c.entry == nullptr) std::printf("  %-16s %s\n", c.what, c.radio ? "selected" : "ticked");
            else std::printf("  %-16s \"%s\" chosen\n", c.what, Narrow(c.entry).c_str());
        }
        if (answer == IDOK) {
            ReportReturnedRecord(printer, *record);
            code = saved > 0 ? 0 : 1;
        } else {
            std::fprintf(stderr, "qvexhost: the document sheets did not return a record\n");
        }
    } else {
        std::fprintf(stderr, "qvexhost: the printer-interface library gives no settings record\n");
    }
    ClosePrinter(printer);
    QvexReleaseDocumentPropertiesLibrary();
    return code;
}

// Compares what the run chose on the sheets with what the job stream carries, one
// line each: "matches", or what the stream has instead; then how many arrived.
// Whether a page's printable area lies on the chosen paper: within it and at most
// kWidestMarginMm short of it on each axis, in either orientation.
constexpr double kWidestMarginMm = 20.0;
bool PageFitsPaper(const StreamPage& page, double paperWidthMm, double paperLengthMm) {
    if (!page.hasSetup || page.xDpi <= 0 || page.yDpi <= 0) return false;
    const double width = static_cast<double>(page.printableWidth) * 25.4 / static_cast<double>(page.xDpi);
    const double length = static_cast<double>(page.printableLength) * 25.4 / static_cast<double>(page.yDpi);
    auto fits = [](double printable, double paper) { return printable <= paper && printable >= paper - kWidestMarginMm; };
    return (fits(width, paperWidthMm) && fits(length, paperLengthMm)) ||
           (fits(width, paperLengthMm) && fits(length, paperWidthMm));
}


// Prints what the stream carries beside the chosen choices and the record's paper.
void ReportChoicesInStream(const JobStream& stream, const bool chosen[kSheetChoiceCount], const DEVMODEW& record) {
    std::printf("chosen on the sheets and carried by the stream:\n");
    int differ = 0;
    for (size_t i = 0; i < kSheetChoiceCount; ++i) {
        const SheetChoice& c = kSheetChoices[i];
        std::string found;
        bool matches = false;
        const std::string text = c.streamText;
        const std::string key = text.substr(0, text.find('=') + 1);
        for (const StreamLine& line : stream.lines) {
            if (line.text.rfind(key, 0) != 0) continue;
            found = line.text;
            matches = line.text == text;
            break;
        }
        if (found.empty()) found = "no " + key.substr(0, key.size() - 1) + " line";
        if (!chosen[i]) matches = false;
        differ += !matches;
        std::printf("  %-16s %s%s\n", c.what, matches ? "matches: " : "differs: ", found.c_str());
    }
    // The pages' size in dots: every page setup record's printable area on the chosen paper.
    const double paperWidth = record.dmPaperWidth / 10.0, paperLength = record.dmPaperLength / 10.0;
    size_t fitting = 0;
    for (const StreamPage& page : stream.pages) fitting += PageFitsPaper(page, paperWidth, paperLength) ? 1 : 0;
    const bool sizeMatches = !stream.pages.empty() && fitting == stream.pages.size();
    differ += !sizeMatches;
    std::printf("  %-16s %s%zu of %zu pages printable within %.1f x %.1f mm", "size in dots",
                sizeMatches ? "matches: " : "differs: ", fitting, stream.pages.size(), paperWidth, paperLength);
    if (!stream.pages.empty() && stream.pages[0].hasSetup)
        std::printf(" (page 1: %lld x %lld dots at %lld dpi)", static_cast<long long>(stream.pages[0].printableWidth),
                    static_cast<long long>(stream.pages[0].printableLength), static_cast<long long>(stream.pages[0].xDpi));
    std::printf("\n");
    // Copies are the document's own choice, not the sheets'.
    std::string copies = "no COPIES line";
    for (const StreamLine& line : stream.lines)
        if (line.text.rfind("@PJL SET COPIES=", 0) == 0) copies = line.text;
    const bool copiesMatch = copies == "@PJL SET COPIES=" + std::to_string(kQvexSampleCopies);
    differ += !copiesMatch;
    std::printf("  %-16s %s%s (the document asks for %d)\n", "copies", copiesMatch ? "matches: " : "differs: ",
                copies.c_str(), int{kQvexSampleCopies});
    const size_t total = kSheetChoiceCount + 2;
    std::printf("  %zu of %zu choices carried by the stream\n", total - static_cast<size_t>(differ), total);
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --read-stream stand alone: neither opens a printer or a machine root.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            if (argc != 2) {
                std::fprintf(stderr, "qvexhost: %s takes no other option\n", arg.c_str());
                return Usage();
            }
            PrintUsage(stdout);
            return 0;
        }
        if (arg != "--read-stream") continue;
        if (i != 1 || argc != 3) {
            std::fprintf(stderr, argc == 2 ? "qvexhost: --read-stream needs a value\n"
                                           : "qvexhost: --read-stream takes no other option: it reads a saved job "
                                             "stream without a printer or a machine root\n");
            return Usage();
        }
        return ReadStreamFile(argv[2]);
    }
    std::string root = std::string(QVEX_BINARY_DIR) + "/machine";
    LineoModel model = LineoModel::Lineo520;
    Brand brand = Brand::Vorna;
    std::string printerName;
    std::string printFile;
    std::string sheetsFolder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "qvexhost: %s needs a value\n", arg.c_str());
            return Usage();
        }
        std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--model") {
            if (!ParseLineoModel(value, &model)) {
                std::fprintf(stderr, "qvexhost: --model %s is not a model: choose 410, 520 or 630\n", value.c_str());
                return Usage();
            }
        } else if (arg == "--brand") {
            if (!ParseBrand(value, &brand)) {
                std::fprintf(stderr, "qvexhost: --brand %s is not a brand: choose one of %s (any letter case)\n",
                             value.c_str(), BrandChoices().c_str());
                return Usage();
            }
        } else if (arg == "--printer") {
            printerName = value;
        } else if (arg == "--print") {
            printFile = value;
        } else if (arg == "--sheets") {
            sheetsFolder = value;
        } else {
            std::fprintf(stderr, "qvexhost: unknown option %s\n", arg.c_str());
            return Usage();
        }
    }

    if (!sheetsFolder.empty() && !PrepareSheetsFolder(sheetsFolder)) return 1;
    std::string unusable;
    if (!PrepareMachineRoot(root, &unusable)) {
        std::fprintf(stderr, "qvexhost: cannot use the machine root: %s\n", unusable.c_str());
        return 1;
    }
    QvexSetMachineRoot(root);
    RegisterOwnLibraries(QVEX_BINARY_DIR);
    std::u16string name = printerName.empty() ? DriverName(model, brand) : QvexUtf8ToUtf16(printerName);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) {
        if (!InstallLineoPrinter(model, brand, name, PrinterSetup::Initialise) ||
            !OpenPrinterW(name.c_str(), &printer, nullptr)) {
            std::fprintf(stderr, "qvexhost: cannot install printer %s (error %u)\n", Text(name.c_str()).c_str(),
                         GetLastError());
            return 1;
        }
        std::printf("installed %s in machine root %s\n", Text(name.c_str()).c_str(), root.c_str());
        // Stapling needs its finisher: the 520 and 630 are set up with the large finisher
        // ticked, as an administrator ticks it on the installed-options page.
        if (model != LineoModel::Lineo410) {
            if (TickInstalledUnit(printer, kId_qdmOutputOption2TypeFIN1NA))
                std::printf("installed options  large finisher ticked\n");
            else
                std::fprintf(stderr, "qvexhost: cannot tick the large finisher\n");
        }
    } else {
        std::printf("using the installed printer in machine root %s\n", root.c_str());
        // The driver INI and the settings package of this build reach the printer as a
        // driver upgrade does.
        if (const int upgraded = UpgradeDriverPackage(name); upgraded > 0)
            std::printf("upgraded the driver to this build's settings package and driver INI\n");
        else if (upgraded < 0)
            std::fprintf(stderr, "qvexhost: cannot upgrade the driver's settings package\n");
        if (LPWSTR path = GetModelDataFileName(printer)) {
            const WCHAR* base = path;
            for (const WCHAR* p = path; *p != 0; ++p)
                if (*p == u'\\') base = p + 1;
            if (RefreshModelDescription(base)) std::printf("refreshed the model description %s\n", Text(base).c_str());
            if (!RefreshResourceLibraries(base))
                std::fprintf(stderr, "qvexhost: cannot install the resource libraries again\n");
            GlobalFree(path);
        }
    }

    if (!sheetsFolder.empty()) RemoveSheetPictures(sheetsFolder);
    if (!sheetsFolder.empty() || !printFile.empty()) {
        // The sheets and the print need the model description: one the driver cannot
        // use ends the run with what its reader said.
        if (const int modelStatus = CheckModelDescription(printer); modelStatus != 0) {
            ClosePrinter(printer);
            return modelStatus;
        }
    }
    std::vector<BYTE> record;
    bool chosen[kSheetChoiceCount] = {};
    if (!sheetsFolder.empty() && ShowDocumentSheets(name, sheetsFolder, &record, chosen) != 0) {
        ClosePrinter(printer);
        return 1;
    }
    if (!printFile.empty()) {
        ClosePrinter(printer);
        // An application prints with the record its sheets returned.
        std::string report;
        JobStream stream;
        int code = RunPrintCommand(PrintCommand{name, u"", printFile, record}, &report, &stream);
        std::fputs(report.c_str(), code == 0 ? stdout : stderr);
        if (code == 0 && record.size() >= sizeof(DEVMODEW))
            ReportChoicesInStream(stream, chosen, *reinterpret_cast<const DEVMODEW*>(record.data()));
        FlushContextCache(1);
        FreeModelImageCache();
        return code;
    }
    ReportPrinter(printer);
    ReportSetupState(printer);
    ReportSwitches();
    ReportResolutions();
    ReportSystem(printer);
    const int modelStatus = CheckModelDescription(printer);
    if (modelStatus == 0) ReportSettings(printer);
    ReportLibraries();
    ClosePrinter(printer);
    FlushContextCache(1);
    FreeModelImageCache();
    return modelStatus;
}
