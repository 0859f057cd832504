// Fuzz target: the INI keys the advanced and presets dialog modules read while their
// dialogs are open, on a printer-interface context of an installed Lineo 520 whose
// version dialog and basic page stay open for the whole run. From the package INI:
// the version dialog's stand-in version ("DummyVersion" of [common]), shown while
// the dialog is open and taken back whole when it closes. From the user INI: the
// preset names the basic page's preset choice lists. The version must be put back
// byte for byte, each listed name must end inside its room, no key may crash a
// reader, and the context's settings and both INI files are put back after every
// input.
//
// Input: byte 0 (low four bits) the preset whose name the user INI gives (the list
// holds four; the others lie beyond it); then the stand-in version and the preset's
// name, each up to a zero or a line end (at most 600 bytes); the rest is added to
// the user INI as it stands (its own sections and lines).
//
// Coverage (libFuzzer's count over the committed corpus; most edges left are the
// sanitizers' own checks): of ui64/modules/advanced_module.cpp AdvancedDialogProc (3
// of 38 edges) and VersionDialog (7 of 21: the stand-in shown and put back, none
// given); of ui64/modules/presets_module.cpp PresetsDialogHook (3 of 44),
// HandlePresetChoicePage (2 of 14) and FillPresetChoice (6 of 24: the names listed,
// a name missing). Not reached here: a settings file loaded as a preset, whose Load
// button opens no file dialog on any shipped model; the preset_file target feeds the
// take-in (TakeInPresetFile) itself.
//
// Speed: the dialogs are opened once for the run; an input writes an INI file only
// when it gives it a key or lines: 600 to 970 inputs a second per CPU second
// (libFuzzer from the committed corpus, 2,000 and 3,000 inputs, the set-up's CPU
// time taken off) at a load of 18 to 21 on 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/feature_modules.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/dialogs.h"
#include "platform/machine.h"
#include "platform/responder.h"
#include "platform/winuser.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/features/preset_slots.h"
#include "ui64/modules/advanced_module.h"
#include "ui64/modules/module_rows.h"

namespace {

constexpr size_t kMostValueBytes = 600;

void Fail(const char* what) {
    std::fprintf(stderr, "dialog_module_keys: %s\n", what);
    std::abort();
}

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

struct Run {
    SettingsContext* ctx = nullptr;
    HWND version = nullptr, basic = nullptr;
    std::string userIni, packageIni;           // host paths
    std::string userText, packageText;         // as they were before any input
    std::string listSection;
};

// Opens dialog `id` modelessly as the sheets open a page, in a plain pop-up that
// holds the pages.
HWND OpenDialog(SettingsContext* ctx, WORD id) {
    static HWND host = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
    ctx->currentDialogId = id;
    HWND window = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(id), host, &GenericDialogProc,
                                     reinterpret_cast<LPARAM>(ctx));
    MSG message;
    for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&message);
    if (window == nullptr || FindDialogByWindow(ctx, window) == nullptr) Fail("a dialog could not be opened");
    return window;
}

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr || !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni) ||
            !QvexMapPath(GetDriverIniPath(made->ctx), &made->packageIni))
            Fail("the printer, its context or its INI files could not be made");
        // Four presets in the list, as a user who saved some has it: the choice lists
        // the stored names (a fresh install has none).
        for (const char16_t* name : {u"First", u"Second", u"Third", u"Fourth"})
            AppendPresetListEntry(made->ctx, u"", name, u"");
        made->userText = ReadHostFileText(made->userIni);
        made->packageText = ReadHostFileText(made->packageIni);
        made->listSection = Narrow(GetPrinterListSection(made->ctx));
        made->version = OpenDialog(made->ctx, kIdd_DIALOG_VERSION);
        made->basic = OpenDialog(made->ctx, kIdd_BASIC);
        return made;
    }();
    return run;
}

std::string Value(FuzzReader* in) {
    std::string value;
    while (!in->AtEnd() && value.size() < kMostValueBytes) {
        const uint8_t b = in->Byte();
        if (b == 0 || b == '\n') break;
        value.push_back(char(b));
    }
    return value;
}

// The field's stored bytes.
std::vector<BYTE> FieldBytes(SettingsContext* ctx, WORD id) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    const BYTE* value = field != nullptr ? GetFieldAddress(ctx, field) : nullptr;
    if (value == nullptr) return {};
    return std::vector<BYTE>(value, value + GetPackedSize(field->packed));
}

// Every entry of `combo` ends inside a preset text's room.
void CheckEntries(HWND combo, UINT countMessage, UINT lengthMessage, const char* what) {
    const LRESULT count = SendMessageW(combo, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(combo, lengthMessage, WPARAM(i), 0);
        if (length < 0 || length >= qvexui::kPresetTextLength) Fail(what);
    }
}

void RunDialogHook(const FeatureModule& module, SettingsContext* ctx, HWND window, void* row, UINT message,
                   UINT_PTR wParam) {
    module.dialog(ctx, window, row, message, wParam, 0, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    SettingsContext* ctx = run->ctx;
    FuzzReader in(data, size);
    const uint8_t how = in.Byte();
    const std::string dummy = Value(&in);
    const std::string listedName = Value(&in);
    std::string rest;
    while (!in.AtEnd()) rest.push_back(char(in.Byte()));

    // The stand-in version in the package INI, the preset's name in the user INI.
    std::string package = run->packageText;
    if (!dummy.empty()) {
        InsertIniLines(&package, "common", "DummyVersion=" + dummy + "\r\n");
        WriteHostFileText(run->packageIni, package);
    }
    std::string user = run->userText;
    WCHAR key[kUserListKeyLength];
    if (!listedName.empty())
        InsertIniLines(&user, run->listSection,
                    Narrow(FormatPresetKey(key, how & 15, kPresetKeyName)) + "=" + listedName + "\r\n");
    const bool userChanged = !listedName.empty() || !rest.empty();
    if (userChanged) WriteHostFileText(run->userIni, user + "\r\n" + rest);
    PushSettingsSnapshot(ctx);

    // The version dialog shows the stand-in while open and puts the real one back.
    const std::vector<BYTE> version = FieldBytes(ctx, kId_wdmDriverVersion);
    AdvancedDialogProc(ctx, run->version, nullptr, WM_INITDIALOG, 0, 0);
    AdvancedDialogProc(ctx, run->version, nullptr, WM_COMMAND, IDCANCEL, 0);
    if (FieldBytes(ctx, kId_wdmDriverVersion) != version) Fail("the version was not put back whole");

    // The basic page's preset choice lists the stored names.
    DialogControlRow* choice = FindControlById(ctx, FindDialogByWindow(ctx, run->basic), kIdc_BASIC_CHOICE_PRESETNAME);
    if (choice == nullptr || GetControlWindow(choice) == nullptr) Fail("the basic page has no preset choice");
    RunDialogHook(kUiPresetsModuleRow, ctx, run->basic, choice, WM_INITDIALOG, 0);
    CheckEntries(GetControlWindow(choice), CB_GETCOUNT, CB_GETLBTEXTLEN, "a preset's name does not end in its room");

    PopSettingsSnapshot(ctx, TRUE);
    if (!dummy.empty()) WriteHostFileText(run->packageIni, run->packageText);
    if (userChanged) WriteHostFileText(run->userIni, run->userText);
    return 0;
}
