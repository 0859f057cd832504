// Fuzz target: the job-type dialog's INI keys, read when its OK is pressed, on a
// printer-interface context of an installed Lineo 520 whose model offers the merge
// file's name (the shipped models grey that box; a model that offers it is made by
// adding the setting and its box to the installed description). The user INI is the
// user's own text: the merge folder ("DrvDefJobMergePath", "<OS>" and "<OSDRIVE>"
// standing for the Windows folder and its drive) and the merge file's extension
// ("DrvDefJobMergeFileExt") may hold anything, of any length, with any path in it.
// OK must keep the dialog open (with its one message) exactly when the name holds a
// character a file name may not, or names a file that is there, and close it
// otherwise; an empty name is never checked. No key may crash the check or make it
// read outside its texts. The context's settings and the user INI are put back
// after every input.
//
// Input: byte 0 the job type (modulo 11); then the merge folder's value up to a zero,
// the extension's up to a zero, and the merge file's name up to a zero (at most 64
// bytes each value up to 600; a line end ends a value). A file "taken.qmp" lies in
// "<OS>\Temp\Qmp", the default merge folder, for the whole run.
//
// Coverage (libFuzzer's count over the committed corpus; most edges left are the
// sanitizers' own checks): of ui64/modules/entry_checks.cpp HandleEntryChecks (3 of
// 37 edges: OK of the job-type dialog), AcceptJobType (17 of 61, the job types'
// texts), CheckMergeFile (12 of 35: the name refused, the file there, not there, the
// keys absent, empty and long), MergeFolder (7 of 21: both stand-ins and a plain
// folder) and ReadSettingText; the rest of the file judges typed and pasted
// characters and the authentication dialogs, which read no INI key.
//
// Speed: the model is changed and the context built once for the run; an input
// writes the user INI only when it gives a key: 520 to 1,280 inputs a second per CPU
// second (libFuzzer from the committed corpus, 2,000 and 3,000 inputs, the set-up's
// CPU time taken off) at a load of 17 to 21 on 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/dialogs.h"
#include "platform/machine.h"
#include "platform/responder.h"
#include "platform/system.h"
#include "platform/winuser.h"
#include "tools/printer_install.h"
#include "ui64/modules/entry_checks.h"

namespace {

constexpr size_t kMostValueBytes = 600;
constexpr size_t kMostNameBytes = 64;
constexpr char16_t kForbidden[] = u"\\/:;,*?\"<>|";

void Fail(const char* what) {
    std::fprintf(stderr, "job_type_keys: %s\n", what);
    std::abort();
}

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

struct Run {
    SettingsContext* ctx = nullptr;
    std::string userIni, userText, section;
};

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        HANDLE printer = OpenLineoFuzzPrinter();
        if (printer == nullptr) Fail("the printer could not be installed");
        // The installed description with the merge file's name offered through its box.
        const std::u16string model = std::u16string(kDriverFilesFolder) + u"\\QVL520.QPD";
        std::string host;
        if (!QvexMapPath(model.c_str(), &host)) Fail("no model description");
        std::string text = ReadHostFileText(host);
        text += "\n*OpenUI *QPD_MergeFileName: String\n*StringValue: 64 MultiByte\n*CloseUI: *QPD_MergeFileName\n"
                "*OpenUI *QPD_IDC_PRINTTYPE_EDIT_NAME: Identity *QPD_MergeFileName\n"
                "*CloseUI: *QPD_IDC_PRINTTYPE_EDIT_NAME\n";
        if (!WriteFuzzInput(model.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size()))
            Fail("the model description could not be written");
        FlushContextCache(1);
        FreeModelImageCache();
        made->ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        if (made->ctx == nullptr || FindFieldDescriptor(made->ctx, kId_qdmMergeFileName) == nullptr)
            Fail("no context offering the merge file");
        if (!QvexMapPath(GetUserIniPath(made->ctx), &made->userIni)) Fail("no user INI");
        made->userText = ReadHostFileText(made->userIni);
        made->section = Narrow(GetPrinterSectionName(made->ctx));
        // A merge file already in the default merge folder.
        WCHAR windows[MAX_PATH + 1] = {};
        GetWindowsDirectoryW(windows, MAX_PATH + 1);
        const std::u16string taken = std::u16string(windows) + u"\\Temp\\Qmp\\taken.qmp";
        const uint8_t nothing = 0;
        if (!WriteFuzzInput(taken.c_str(), &nothing, 0)) Fail("the merge file could not be made");
        return made;
    }();
    return run;
}

// A value of the input: up to a zero or a line end (which is taken), at most `most`.
std::string Value(FuzzReader* in, size_t most) {
    std::string value;
    while (!in->AtEnd() && value.size() < most) {
        const uint8_t b = in->Byte();
        if (b == 0 || b == '\n') break;
        value.push_back(char(b));
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    SettingsContext* ctx = run->ctx;
    FuzzReader in(data, size);
    const DWORD method = in.Byte() % 11;
    const std::string folder = Value(&in, kMostValueBytes);
    const std::string extension = Value(&in, kMostValueBytes);
    const std::string name = Value(&in, kMostNameBytes);
    std::string text = run->userText;
    std::string lines;
    if (!folder.empty()) lines += "DrvDefJobMergePath=" + folder + "\r\n";
    if (!extension.empty()) lines += "DrvDefJobMergeFileExt=" + extension + "\r\n";
    if (!lines.empty()) {
        InsertIniLines(&text, run->section, lines);
        WriteHostFileText(run->userIni, text);
    }

    PushSettingsSnapshot(ctx);
    SetFieldValue(ctx, kId_qdmPrnMethod, method);
    std::u16string wide;
    for (char c : name) wide.push_back(char16_t(uint8_t(c)));
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmMergeFileName), wide.c_str());
    // The name as the setting keeps it (cut to its room, in the system's code page).
    WCHAR kept[kEntryTextChars] = {};
    ReadSettingText(ctx, kId_qdmMergeFileName, kept);

    QvexResetDialogArea();
    DialogPage page{};
    page.dialogId = kIdd_DIALOG_PRINTTYPE;
    const int open = HandleEntryChecks(ctx, &page, nullptr, WM_COMMAND, IDOK, 0);
    const size_t messages = QvexModalRunsOf(QvexModalKind::MessageBox).size();
    if (open != 0 && open != 1) Fail("OK answered neither close nor stay open");
    if (messages != size_t(open)) Fail("the dialog stays open without its one message, or closes with one");
    if (method == 5) {
        bool forbidden = false;
        for (const WCHAR* c = kept; *c != 0; ++c)
            forbidden = forbidden || std::u16string_view(kForbidden).find(*c) != std::u16string_view::npos;
        if (kept[0] == 0 && open != 0) Fail("an empty merge file name kept the dialog open");
        if (forbidden && open != 1) Fail("a merge file name no file may have was taken");
    } else if (open != 0) {
        Fail("a job type without a merge file kept the dialog open");
    }
    QvexResetDialogArea();
    PopSettingsSnapshot(ctx, TRUE);
    if (!lines.empty()) WriteHostFileText(run->userIni, run->userText);
    return 0;
}
