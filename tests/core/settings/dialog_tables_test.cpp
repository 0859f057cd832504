// The dialog table's control lists, the templates of the resource libraries they
// name, the lookups by window and the one-time table fix-up of a
// context.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/table_fixups.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/resource_script.h"
#include "platform/resources.h"
#include "platform/winuser.h"
#include "tests/support/context_fixture.h"

namespace {

// With no context passed, the lookup reads the template table itself, not a context's copy, so
// changes written through the answer would show up in the tests that follow.
DialogPage* Page(WORD id) { return FindDialogPage(nullptr, id); }
DialogControlRow* Row(WORD dialog, WORD control) { return FindControlById(nullptr, Page(dialog), control); }

// The mask covers bits 8 to 13 and bit 15 but leaves out bit 14, so a page whose only high flag is
// 0x4000 does not count as a file dialog.
bool IsFileDialog(const DialogPage& page) { return (page.flags & 0xBF00) != 0; }

// The window classes a kind's control may have in a template.
bool ClassFits(WORD kind, const std::u16string& cls, DWORD style) {
    // A button's type is a number in the low four bits, not a set of flags, so it has to be
    // compared whole: BS_AUTOCHECKBOX is 3 and shares bits with BS_CHECKBOX, 2, and BS_GROUPBOX,
    // 7.
    const DWORD type = style & 0xF;
    switch (kind) {
        case 1: case 2: case 3: return cls == u"STATIC";
        case 4: return cls == u"BUTTON" && type == BS_GROUPBOX;
        // BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1, so the comparison takes just these two,
        // with owner-drawn buttons added by name.
        case 21: case 24: return cls == u"BUTTON" && (type <= BS_DEFPUSHBUTTON || type == BS_OWNERDRAW);
        case 22: return cls == u"BUTTON" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
        case 41: return cls == u"BUTTON" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
        case 42: case 47: case 49: case 50: return cls == u"LISTBOX";
        // CBS_DROPDOWNLIST is 3, which is CBS_SIMPLE and CBS_DROPDOWN together. Both bits must be
        // set, as a test for nonzero would also let in the two styles with an edit field.
        case 43: case 48: return cls == u"COMBOBOX" && (style & 0x3) == CBS_DROPDOWNLIST;
        case 61: case 62: case 63: return cls == u"EDIT";
        case 23: case 81: return cls == u"SCROLLBAR" && (style & SBS_VERT);
        // SBS_HORZ is 0 and cannot be tested for, so a horizontal bar is one without SBS_VERT.
        case 82: case 84: return cls == u"SCROLLBAR" && !(style & SBS_VERT);
        case 85: return cls == u"msctls_trackbar32";
        case 104: return cls == u"SysTabControl32";
        case 105: return cls == u"SysTreeView32";
        // A kind without a case here fits no class, so a new kind in the table fails the template
        // test until it is added to this switch.
        default: return false;
    }
}

// A parse error is recorded with EXPECT because ASSERT needs a function returning void. The script
// is returned even then, and the caller's ASSERT on each dialog stops the test if the dialog is
// absent.
ResourceScript ReadScript(const std::string& lang) {
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/resources/qvexui_" + lang + ".rc", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ResourceScript script;
    std::string error;
    EXPECT_TRUE(QvexParseResourceScript(bytes.str(), &script, &error)) << lang << ": " << error;
    return script;
}

TEST(DialogTables, CountsAndTellingRows) {
    // These totals pin the shape of the table: adding or removing a page or row means changing the
    // numbers here too.
    ASSERT_EQ(kDialogPageTable.count, 83);
    EXPECT_EQ(CountTemplateControlRows(), 1291);
    const std::map<WORD, int> counts = {{1001, 46}, {1002, 58}, {1003, 45}, {1004, 31}, {1042, 30},
                                        {1005, 22}, {1006, 39}, {1011, 27}, {1017, 40}, {1021, 36},
                                        {1024, 68}, {4019, 12}, {4006, 1}};
    for (auto [dialog, count] : counts) EXPECT_EQ(Page(dialog)->controlCount, count) << dialog;
    int fileDialogs = 0, actions = 0, notes = 0, lockNotes = 0;
    for (int i = 0; i < kDialogPageTable.count; ++i) {
        DialogPage& page = kDialogPageTable.pages[i];
        EXPECT_GT(page.controlCount, 0) << page.name;
        for (int c = 0; c < page.controlCount; ++c) {
            // Each comparison adds 0 or 1, so these are counts of rows, not sums of their values.
            // They stand before the file dialog check below and therefore cover the rows of every
            // page.
            actions += GetControlAction(&page.controls[c]) != 0;
            notes += GetControlWord(&page.controls[c], kControlNoteOffset) != 0;
            lockNotes += GetControlWord(&page.controls[c], kControlLockNoteOffset) == 10204;
        }
        // Dialog 4015 is passed over whatever its flags say, so it is not in the count of six and
        // need not have 12 to 15 controls or the two list controls asked for below.
        if (!IsFileDialog(page) || page.dialogId == 4015) continue;
        ++fileDialogs;
        EXPECT_EQ(page.helpId, 0u);
        EXPECT_TRUE(page.controlCount >= 12 && page.controlCount <= 15) << page.name;
        // In the terms of ClassFits, kind 42 is a list box and kind 43 a drop-down list, and each
        // file dialog needs both under these fixed ids.
        EXPECT_EQ(GetControlKind(FindControlById(nullptr, &page, 1120)), 42);
        EXPECT_EQ(GetControlKind(FindControlById(nullptr, &page, 1136)), 43);
    }
    EXPECT_EQ(fileDialogs, 6);
    EXPECT_EQ(actions, 57);
    EXPECT_EQ(notes, 17);
    EXPECT_GT(lockNotes, 0);

    // This row is fetched by its position, not its id, so it also pins that the preset list comes
    // first on its page.
    DialogControlRow* presets = GetPageControl(Page(1001), 0);
    EXPECT_EQ(presets->controlId, 2001);
    EXPECT_EQ(presets->symbolKey, 640);
    EXPECT_EQ(GetControlKind(presets), 50);
    EXPECT_EQ(GetControlHelpId(presets), 10101);
    EXPECT_EQ(GetControlAction(presets), 1);
    const WORD* marks = GetControlExtra(Row(1001, 2009), 4);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(GetControlKind(Row(1001, 2009)), 48);
    // The offsets given to ReadLe32 count bytes although the record is a WORD pointer: offset 4 is
    // the third WORD and offset 8 the fifth.
    EXPECT_EQ(ReadLe32(reinterpret_cast<const BYTE*>(marks), 4), 1u);
    EXPECT_EQ(ReadLe32(reinterpret_cast<const BYTE*>(marks), 8), 7005u);
    // The same row answers a request for 8 and gives null for 1, so the number passed must match
    // the sort of record the row carries, and callers have to check for null.
    for (WORD dialog : {1002, 1003, 1004, 1005, 1022, 1023}) {
        EXPECT_EQ(GetControlKind(Row(dialog, 2039)), 2) << dialog;
        EXPECT_NE(GetControlExtra(Row(dialog, 2039), 8), nullptr) << dialog;
        EXPECT_EQ(GetControlExtra(Row(dialog, 2039), 1), nullptr) << dialog;
    }
    struct { WORD dialog, control, action; } acted[] = {
        {1001, 2017, 1}, {1021, 2256, 100}, {4010, 2634, 109}, {1021, 2632, 107}, {1017, 2680, 205},
        {1011, 2706, 250}, {1044, 2792, 300}, {1044, 2803, 302}};
    for (auto a : acted) EXPECT_EQ(GetControlAction(Row(a.dialog, a.control)), a.action) << a.control;
    EXPECT_EQ(GetControlWord(Row(4031, 3233), kControlNoteOffset), 10210);
    // The last index read is 95, so this record must hold at least 96 words.
    const WORD* checks = GetControlExtraRecord(FindControlBySymbolName(nullptr, Page(1065), "QPD_IDC_HIDDEN_FUNC"));
    ASSERT_NE(checks, nullptr);
    EXPECT_EQ(checks[0], 351);
    EXPECT_EQ(checks[32], 449);
    EXPECT_EQ(checks[95], 648);
}

// Each language has its own script, so a control added to the table must be put into both. The
// check runs from table to template: controls that exist only in a template are not reported.
TEST(DialogTables, EveryRowNamesAControlOfItsTemplateWithAFittingClass) {
    for (const std::string lang : {"us", "gm"}) {
        const ResourceScript script = ReadScript(lang);
        for (int i = 0; i < kDialogPageTable.count; ++i) {
            const DialogPage& page = kDialogPageTable.pages[i];
            auto found = script.dialogs.find(static_cast<WORD>(page.dialogId));
            ASSERT_NE(found, script.dialogs.end()) << lang << " " << page.name;
            for (int c = 0; c < page.controlCount; ++c) {
                const DialogControlRow& row = page.controls[c];
                EXPECT_NE(FindSymbolByKey(static_cast<WORD>(row.symbolKey)), nullptr) << page.name << " " << row.controlId;
                const DialogControlTemplate* control = nullptr;
                // The loop does not stop at a match, so if a template repeats an id the last
                // control with it is the one judged. The pointer leads into the script and is good
                // only while that lives.
                for (const auto& t : found->second.controls)
                    if (t.id == static_cast<WORD>(row.controlId)) control = &t;
                ASSERT_NE(control, nullptr) << lang << " " << page.name << " " << row.controlId;
                // The installed-options dialog's unit list and tray list are drawn and
                // answered by their module, so their templates are the module's classes.
                const bool moduleOwned = page.dialogId == 1011 &&
                                         ((row.controlId == 2164 && control->className == u"LISTBOX") ||
                                          (row.controlId == 2166 && control->className == u"SysListView32"));
                // The settings summaries are the summary module's text in a read-only
                // multi-line edit, whatever the row's kind.
                const bool summary = control->className == u"EDIT" &&
                                     ((page.dialogId == 1007 && row.controlId == 2148) ||
                                      (page.dialogId == 1020 && row.controlId == 2248) ||
                                      (page.dialogId == 4027 && row.controlId == 3086) ||
                                      (page.dialogId == 1025 && row.controlId == 3086));
                // The exceptions are tried first because their classes differ from what the row's
                // kind would ask for; every other row is judged by ClassFits alone.
                EXPECT_TRUE(moduleOwned || summary || ClassFits(GetControlKind(&row), control->className, control->style))
                    << lang << " " << page.name << " " << row.controlId << " kind " << GetControlKind(&row);
            }
        }
    }
}

TEST(DialogTables, SearchOverAllDialogsAnswersTheFirstInTableOrder) {
    // Ids repeat between dialogs: 2039 is also on 1002 to 1005, yet the search without a page must
    // answer the row on 1001. Comparing row addresses tells the pages apart where equal ids could
    // not.
    struct { WORD control, dialog; } cases[] = {{1, 1014}, {2, 1014}, {9, 1014}, {2039, 1001}};
    for (auto c : cases) {
        DialogControlRow* row = FindControlById(nullptr, nullptr, c.control);
        ASSERT_NE(row, nullptr) << c.control;
        EXPECT_EQ(row, Row(c.dialog, c.control)) << c.control;
    }
}

TEST(DialogLookups, ItemSizesTrayLabelsAndModelessDialogs) {
    int rows = 0;
    // The table ends at a row with control id 0. That is why a search for id 0 below must give
    // null and not this end row.
    for (const ItemSizeRow* r = GetItemSizeTable(); r->controlId != 0; ++r) ++rows;
    EXPECT_EQ(rows, 139);
    struct { WORD id, width, height; } sizes[] = {{2001, 108, 107}, {2139, 108, 107}, {2087, 91, 51},
                                                    {2895, 49, 42}, {1121, 0, 0}, {1137, 0, 0}};
    // Ids 1121 and 1137 have rows of size zero, which is different from having no row: 4242 gives
    // null. Callers must test the pointer, not the size.
    for (auto s : sizes) {
        const ItemSizeRow* row = FindItemSize(s.id);
        ASSERT_NE(row, nullptr) << s.id;
        EXPECT_EQ(row->width, s.width) << s.id;
        EXPECT_EQ(row->height, s.height) << s.id;
    }
    EXPECT_EQ(FindItemSize(4242), nullptr);
    EXPECT_EQ(FindItemSize(0), nullptr);

    const std::set<WORD> trays = {0, 1, 2, 3, 4, 25, 27, 28, 29};
    rows = 0;
    // The row counter is shared with the loop above, so it is set back to 0 first and then
    // advanced together with the pointer.
    for (const TrayLabelRow* r = GetTrayLabelTable(); r->controlId != 0; ++r, ++rows)
        EXPECT_TRUE(trays.count(r->tray)) << r->controlId;
    EXPECT_EQ(rows, 58);
    EXPECT_EQ(FindTrayLabel(2540)->tray, 4);

    EXPECT_EQ(IsModelessSubDialog(1020), 0);
    EXPECT_EQ(IsModelessSubDialog(1025), 0);
    EXPECT_EQ(IsModelessSubDialog(1017), 1);
}

class ContextDialogTables : public OpenContextTest {};

// Returning 0 for every message, WM_INITDIALOG included, leaves all handling to the system's
// dialog manager, so the dialogs open from their templates alone.
INT_PTR NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(ContextDialogTables, EveryTemplateOpensThroughThePlatform) {
    HMODULE library = LoadResourceLibrary(ctx_);
    ASSERT_NE(library, nullptr);
    // Property pages are child windows: they open inside the progress window.
    HWND frame = CreateDialogParamW(library, MAKEINTRESOURCEW(4006), nullptr, NoDialogProc, 0);
    // This has to stop the test, as the pages opened below need the frame as their parent.
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < ctx_->dialogPages->count; ++i) {
        DialogPage& page = ctx_->dialogPages->pages[i];
        HWND dialog = CreateDialogParamW(library, MAKEINTRESOURCEW(static_cast<WORD>(page.dialogId)), frame,
                                         NoDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << page.name;
        for (int c = 0; c < page.controlCount; ++c)
            EXPECT_NE(GetDlgItem(dialog, static_cast<WORD>(page.controls[c].controlId)), nullptr)
                << page.name << " " << page.controls[c].controlId;
        // Each dialog is gone before the next one opens, so they do not pile up inside the frame.
        DestroyWindow(dialog);
    }
    // The frame goes last, because destroying a parent window destroys its children with it.
    DestroyWindow(frame);
}

TEST_F(ContextDialogTables, CopiedRowsAreBoundToTheContextsSettings) {
    DialogControlRow* presets = FindControlById(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 2001);
    ASSERT_NE(presets, nullptr);
    // Equal descriptor addresses show that the row is bound to this context's own field 37, not
    // just to one with the same number. Control 1 has no setting, and its binding stays null.
    EXPECT_EQ(GetControlBoundField(presets), FindFieldDescriptor(ctx_, 37));
    EXPECT_EQ(GetControlBoundField(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 1)), nullptr);
    EXPECT_NE(presets, Row(1001, 2001));  // the context's copy, not the template's
}

TEST_F(ContextDialogTables, AWindowOfOneContextIsNotSeenByAnother) {
    SettingsContext* other = Create();
    ASSERT_NE(other, nullptr);
    // No window is created for this value; it serves only as a handle for the lookups to compare.
    HWND window = reinterpret_cast<HWND>(0x5150);
    DialogPage* page = FindDialogPage(ctx_, kIdd_FINISH);
    // Page and row get the same handle, so one value tests both lookups: the dialog search must
    // answer the page and the control search the row.
    page->window = window;
    SetControlWindow(FindControlById(ctx_, page, 2099), window);
    EXPECT_EQ(FindDialogByWindow(ctx_, window), page);
    EXPECT_EQ(FindControlByWindow(ctx_, nullptr, window), FindControlById(ctx_, page, 2099));
    // The other context has its own pages and rows, which were not written to, so both searches
    // miss. A null context is searched as well and must not find the handle either.
    EXPECT_EQ(FindDialogByWindow(other, window), nullptr);
    EXPECT_EQ(FindControlByWindow(other, nullptr, window), nullptr);
    EXPECT_EQ(FindControlByWindow(nullptr, nullptr, window), nullptr);
    DisposeSettingsContext(other, kReleaseDestroy);
}

TEST_F(ContextDialogTables, AKeyWithoutAnItemHasNoNode) {
    // The row's key does have a symbol, as the template test demands of every row, but the model
    // holds no item for it. The answer is then 0, which callers must test before they read a node.
    const DialogControlRow* label = FindControlById(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 5200);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(FindItemNodeByKey(label->symbolKey, ctx_), 0u);
}

TEST_F(ContextDialogTables, FixUpGroupsMarksAndSharedStorage) {
    ASSERT_TRUE(FixUpContextTables(ctx_));
    // The address is kept to tell a second pass from a call that does nothing: the repeat must
    // still answer true while leaving the same block in place.
    BYTE* block = ctx_->dialogPages->fixUps;
    ASSERT_TRUE(FixUpContextTables(ctx_));  // once only
    EXPECT_EQ(ctx_->dialogPages->fixUps, block);

    // Flags already pending are cleared so that what is read afterwards comes from setting 46
    // alone. Adding 1 to its present value makes the write a real change whatever the default is.
    ClearUpdateFlags(ctx_, 0xFFFFFFFFu);
    SetFieldValue(ctx_, 46, GetFieldValue(ctx_, 46) + 1);
    const DWORD pending = GetUpdateFlags(ctx_);
    DialogPage* finish = FindDialogPage(ctx_, kIdd_FINISH);
    for (int c = 0; c < finish->controlCount; ++c) {
        DialogControlRow* row = &finish->controls[c];
        // The mask keeps bits 16 to 20 and bit 24. A row is refilled when one of these bits is set
        // both in its own flags and in the pending ones; here that must hold for exactly three
        // rows.
        const bool refilled = (GetControlFlags(row) & pending & 0x11F0000) != 0;
        EXPECT_EQ(refilled, row->controlId == 2099 || row->controlId == 2101 || row->controlId == 2895)
            << row->controlId;
    }

    // The value is written through field 92 and read through 977, so the two share one storage
    // place after the fix-up, and a write to either changes both.
    SetFieldValue(ctx_, 92, 1234);
    EXPECT_EQ(GetFieldValue(ctx_, 977), 1234u);

    const WORD* preview = GetControlExtra(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_EDIT), 2039), 8);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview[1], 952);
    EXPECT_EQ(preview[2], 968);
    EXPECT_EQ(preview[14], 964);
    // This compares addresses, not contents: the preset list and the preview use one and the same
    // record, so a change made through one row is seen by the other.
    EXPECT_EQ(GetControlExtraRecord(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 2001)), preview);
    EXPECT_NE(GetControlExtra(Row(1002, 2039), 8), preview);  // the template keeps its keys

    const WORD* sample = GetControlExtra(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_DIALOG_USER_BALANCE), 2249), 1);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample[6], 141);
    EXPECT_EQ(sample[8], 143);

    FieldDescriptor* preset = FindFieldDescriptor(ctx_, 37);
    // The value 0xFFFFFFFF is -1 when taken as signed, so one rule covers the whole range: the
    // option is 119 plus the value. That gives 118 for -1, 119 for 0 and 134 for 15.
    EXPECT_EQ(MapFieldValueToOption(ctx_, preset, 0xFFFFFFFFu), 118u);
    for (DWORD n = 0; n < 16; ++n) EXPECT_EQ(MapFieldValueToOption(ctx_, preset, n), 119 + n) << n;

    // This is bit 20, one of the bits in the refill mask used above. The comparison is for
    // equality, so the row may carry no other flag.
    EXPECT_EQ(GetControlFlags(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_PRESET), 2032)), 0x100000u);
    // Controls on two different dialogs must end up bound to the same descriptor, so that an edit
    // on either page changes one setting.
    EXPECT_EQ(GetControlBoundField(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_EDIT), 2078)),
              GetControlBoundField(FindControlById(ctx_, FindDialogPage(ctx_, kIdd_BASIC), 2036)));
}

TEST_F(ContextDialogTables, TheTemplatesPagesAreNeverFixedUp) {
    EXPECT_FALSE(FixUpContextTables(nullptr));
    // Copying the struct copies its pointers, not the tables behind them. A fix-up through this
    // copy could write into the template's own pages, so it has to be refused just like a null
    // context.
    SettingsContext copy = GetSettingsContextTemplate();
    EXPECT_FALSE(FixUpContextTables(&copy));
}

}  // namespace
