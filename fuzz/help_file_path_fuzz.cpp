// Fuzz target: the help file the dialogs' help names, on a printer-interface context
// of an installed Lineo 520. The printer's "HelpFileName" value is outside input (a
// print server may set it) of any type and length, with or without its terminator, a
// path with backslashes, slashes, dots and drive colons, or nothing at all; without
// a usable name the model's resource library with the help kind's extension stands
// in. Whatever the value, the path answered must end inside its buffer, lie right in
// the driver folder and name a file there (no separator, colon, "." or ".." after
// the folder), and the page help the help system is asked for must name that path.
//
// Input: byte 0: bits 0-1 the value's type (a string, an expandable string, binary or
// no value at all), bit 2 the help kind (WinHelp or HTML Help), bits 3-7 with byte 1
// the page's help context; the rest is the value's bytes (at most 4,200).
//
// Coverage (libFuzzer's count over the committed corpus): GetHelpFilePath (9 of 31
// edges: the value's name joined, a value refused or too long for the folder, no
// value, both help kinds' extensions) with SafeHelpFileName (11 of 19), and
// ShowDialogHelp (4 of 10: both help kinds, with and without a help context); the
// rest of ui64/dialog/control_help.cpp is the per-control and context-menu help,
// which reads nothing from outside beyond the path.
//
// Speed: an input sets one printer-data value and reads it back twice: 850 to 1,530
// inputs a second per CPU second (libFuzzer from the committed corpus, 3,000 and
// 4,000 inputs, the set-up's CPU time taken off) at a load of 17 to 21 on 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings/companion_tables.h"
#include "core/settings/settings_context.h"
#include "core/store/paths.h"
#include "core/store/printer_data_names.h"
#include "fuzz/fuzz_machine.h"
#include "platform/dialog_internal.h"
#include "platform/help_shell.h"
#include "platform/regtypes.h"
#include "platform/spooler.h"
#include "ui64/dialog/control_help.h"

namespace {

constexpr size_t kMostValueBytes = 4200;
constexpr DWORD kValueTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY};
// The model slot whose low bit chooses HTML Help over WinHelp.
constexpr int kHelpKindSlot = 6;

void Fail(const char* what) {
    std::fprintf(stderr, "help_file_path: %s\n", what);
    std::abort();
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/' || c == u':'; }

// `path` must lie right in `folder` (which ends in its separator) and name a file.
void CheckInFolder(const char16_t* path, const std::u16string& folder, const char* what) {
    size_t length = 0;
    while (length < MAX_PATH && path[length] != 0) ++length;
    if (length == MAX_PATH) Fail("the help file's path does not end inside its buffer");
    const std::u16string text(path, length);
    if (text.compare(0, folder.size(), folder) != 0) Fail(what);
    const std::u16string name = text.substr(folder.size());
    if (name.empty() || name == u"." || name == u"..") Fail(what);
    for (char16_t c : name)
        if (IsSeparator(c)) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SettingsContext* const ctx = OpenInterfaceFuzzContext();
    if (ctx == nullptr || ctx->modelRecord == nullptr) Fail("the printer or its context could not be made");
    if (size < 2) return 0;
    static const std::u16string folder = [] {
        WCHAR path[MAX_PATH] = {};
        GetDriverDirectoryOfPrinter(path, MAX_PATH, ctx->printer);
        return std::u16string(path);
    }();
    const unsigned how = data[0] & 3;
    const size_t length = size - 2 < kMostValueBytes ? size - 2 : kMostValueBytes;
    if (how == 3) DeletePrinterDataW(ctx->printer, kHelpFileNameValue);
    else SetPrinterDataW(ctx->printer, kHelpFileNameValue, kValueTypes[how], data + 2, DWORD(length));
    ULONGLONG& kind = ctx->modelRecord->slots[kHelpKindSlot].number;
    const ULONGLONG kept = kind;
    kind = (kept & ~ULONGLONG{1}) | ((data[0] >> 2) & 1);

    const WCHAR* path = GetHelpFilePath(ctx);
    if (path == nullptr) Fail("no help file path on a working context");
    CheckInFolder(path, folder, "the help file lies outside the driver folder");
    const std::u16string answered = path;

    QvexResetHelpAndShell();
    DialogPage page{};
    page.helpId = DWORD(data[0] >> 3 | data[1] << 5);
    ShowDialogHelp(ctx, &page, nullptr);
    for (const QvexHelpCall& call : QvexHelpCalls())
        if (call.file != answered) Fail("the page help names another file than the help file's path");
    QvexResetHelpAndShell();
    kind = kept;
    // The value stays as the input left it: every input sets it (or removes it) first.
    return 0;
}
