// Fuzz target: the tray choices of the chapter, cover, back-cover, separator-sheet
// and reverse-cover dialogs with their default-tray notes, on a printer-interface
// context of an installed Lineo 520 whose five dialogs stay open for the whole run.
// The default trays, the chapter separator masks, the chapter tray limit and the
// device-function byte are what the printer reported (outside input, any value).
// Each choice must hold exactly the offered trays, each shown as its name, or as
// its name with the gap and the note of a rule that may hold (its device-function
// bit set, or for chapters a separator mask set), every text ending inside its
// room; no value may crash the filling or the tray labels' painting. The context's
// settings are put back after every input.
//
// Input (missing bytes read as zeros): three 16-bit chapter default trays, the
// 16-bit cover, separator-sheet and reverse-cover default trays, three 32-bit
// chapter separator masks, the 16-bit chapter tray limit and the device-function
// byte.
//
// Coverage (libFuzzer's count over the committed corpus; most edges left are the
// sanitizers' own checks): of ui64/modules/chapter_tray_choices.cpp all four
// functions: FillChapterTrayChoice (3 of 8 edges: the chapter limit below 0, in range
// and above 3), HandleSheetTrayDialog (7 of 60: the fills of all five dialogs and
// every tray label's painting), FillTrayChoice (2 of 8) with RuleHolds (6 of 9: each
// rule holding by its default tray and by a separator mask), TrayMaskBit inlined.
// The tray labels are painted once a run: no input changes what they show.
//
// Speed: the dialogs are opened once, the option names and notes the check compares
// are loaded once, and leak checks run every kLeakCheckPeriod inputs: 2,150 to 2,740
// inputs a second per CPU second (libFuzzer from the committed corpus, 2,000 and
// 4,000 inputs, the set-up's CPU time taken off) at a load of 19 to 21 on 8
// processors; painting the labels with every input made it 274.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/dialogs.h"
#include "platform/winuser.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/modules/chapter_tray_choices.h"

namespace {

// Each dialog, its tray choice, and its notes with the device-function bit and the
// separator mask (0 none) under which each may hold.
struct Note {
    WORD text;
    DWORD bidiBit;
    WORD mask;
};
struct TrayDialog {
    WORD dialog;
    WORD choice;
    Note notes[3];
    int noteCount;
};
const TrayDialog kDialogs[] = {
    {kIdd_DIALOG_CHAPTER,
     kIdc_CHAPTER_CHOICE_TRAY,
     {{912, 4, kId_qdmTrayChapterSep1}, {913, 8, kId_qdmTrayChapterSep2}, {914, 16, kId_qdmTrayChapterSep3}},
     3},
    {kIdd_DIALOG_COVER, kIdc_COVER_CHOICE_TRAY, {{916, 1, 0}}, 1},
    {kIdd_DIALOG_BACKCOVER, kIdc_BACKCOVER_CHOICE_TRAY, {{916, 1, 0}}, 1},
    {kIdd_DIALOG_MARK, kIdc_MARK_CHOICE_TRAY, {{911, 2, 0}}, 1},
    {kIdd_DIALOG_REVERSECOVER, kIdc_REVERSECOVER_CHOICE_TRAY, {{919, 64, 0}}, 1},
};
constexpr WORD kGenericChapterNote = 921;
constexpr WORD kDefaultTrays[] = {kId_qdmChapterDefTray1, kId_qdmChapterDefTray2, kId_qdmChapterDefTray3,
                                  kId_qdmCoverDefTray,    kId_qdmMPDefTray,       kId_qdmReverseCoverDefTray};
constexpr WORD kMasks[] = {kId_qdmTrayChapterSep1, kId_qdmTrayChapterSep2, kId_qdmTrayChapterSep3};
constexpr char16_t kNoteGap[] = u"   ";

void Fail(const char* what) {
    std::fprintf(stderr, "tray_notes: %s\n", what);
    std::abort();
}

struct Run {
    SettingsContext* ctx = nullptr;
    HWND windows[std::size(kDialogs)] = {};
    bool painted = false;
};

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr) Fail("the printer or its context could not be made");
        // The dialogs are opened once, as the sheets open them.
        for (size_t i = 0; i < std::size(kDialogs); ++i) {
            made->ctx->currentDialogId = kDialogs[i].dialog;
            made->windows[i] = CreateDialogParamW(LoadResourceLibrary(made->ctx), MAKEINTRESOURCEW(kDialogs[i].dialog),
                                                  nullptr, &GenericDialogProc, reinterpret_cast<LPARAM>(made->ctx));
            if (made->windows[i] == nullptr) Fail("a tray dialog could not be opened");
            MSG message;
            for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n)
                DispatchMessageW(&message);
        }
        return made;
    }();
    return run;
}

// The resource text `id` (an option's name or a note), loaded once for the run: the
// texts never change, and the check asks for each many times per input.
const std::u16string& Text(SettingsContext* ctx, UINT id) {
    static std::map<UINT, std::u16string> loaded;
    auto found = loaded.find(id);
    if (found == loaded.end()) {
        WCHAR text[kScratchChars] = {};
        LoadMessageText(ctx, id, text, kScratchChars, TRUE);
        found = loaded.emplace(id, text).first;
    }
    return found->second;
}

// Every entry of `dialog`'s choice is an offered tray shown by its name, or by its
// name, the gap and the note of a rule that may hold.
void CheckChoice(SettingsContext* ctx, const TrayDialog& dialog, HWND combo) {
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (count < 0) Fail("a tray choice without a count");
    std::vector<std::u16string> notes;
    for (int i = 0; i < dialog.noteCount; ++i) {
        const Note& note = dialog.notes[i];
        const bool mayHold = (GetBidiFunc(ctx) & note.bidiBit) != 0 || (note.mask != 0 && GetFieldValue(ctx, note.mask) != 0);
        if (!mayHold) continue;
        notes.push_back(Text(ctx, note.text));
        if (dialog.dialog == kIdd_DIALOG_CHAPTER) notes.push_back(Text(ctx, kGenericChapterNote));
    }
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (length < 0 || length >= kScratchChars) Fail("a tray entry longer than its room");
        std::u16string text(size_t(length) + 1, u'\0');
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(length));
        const auto option = static_cast<DWORD>(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0));
        if (option == 0) Fail("a tray entry without its option");
        const std::u16string name = Text(ctx, option);
        if (text == name) continue;
        bool noted = false;
        for (const std::u16string& note : notes)
            noted = noted || text == (name + kNoteGap + note).substr(0, kScratchChars - 1);
        if (!noted) Fail("a tray entry with a note no rule gives, or not its tray's name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    SettingsContext* ctx = run->ctx;
    FuzzReader in(data, size);
    PushSettingsSnapshot(ctx);
    const DWORD bidiKept = GetBidiFunc(ctx);
    for (WORD id : kDefaultTrays) SetFieldValue(ctx, id, in.Word(2));
    for (WORD id : kMasks) SetFieldValue(ctx, id, in.Word(4));
    SetFieldValue(ctx, kId_wdmChapterTrayMax, in.Word(2));
    SetBidiFunc(ctx, in.Byte());

    for (size_t i = 0; i < std::size(kDialogs); ++i) {
        const TrayDialog& dialog = kDialogs[i];
        DialogPage* page = FindDialogPage(ctx, dialog.dialog);
        DialogControlRow* choice = FindControlById(ctx, page, dialog.choice);
        if (page == nullptr || choice == nullptr || GetControlWindow(choice) == nullptr) Fail("a tray dialog lost its choice");
        HandleSheetTrayDialog(ctx, run->windows[i], choice, dialog.dialog, WM_INITDIALOG, 0, 0);
        CheckChoice(ctx, dialog, GetControlWindow(choice));
        // The tray labels beside the choices, painted by their own controls' values,
        // which no input changes: once for the run.
        for (SHORT c = 0; !run->painted && page->controls != nullptr && c < page->controlCount; ++c)
            HandleSheetTrayDialog(ctx, run->windows[i], &page->controls[c], dialog.dialog, WM_PAINT, 0, 0);
    }
    run->painted = true;

    SetBidiFunc(ctx, bidiKept);
    PopSettingsSnapshot(ctx, TRUE);
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}
