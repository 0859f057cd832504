// The sheets' looks with the optional units a user installs: on every printer, with no
// unit, each unit of its installed-options list alone and all of them, in English and
// in German, every dialog opened as the engine fills it shows its words whole, puts no
// control over another outside a group box that encloses it, and keeps within its
// frame, draws a box that takes no typing on the button face and shows no scroll bar
// on a list whose entries all fit, leads each access key to one control and names the
// fields of one kind in a column of a group alike; the document property sheet fits a
// 1024 x 768 screen with its buttons, and a new printer's shipped presets are named in
// its language.
// With all units each dialog is saved as sheet-dialogs/all-units/Lineo<n>/[gm/]<id>.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/sheet_fixture.h"
#include "tools/printer_install.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/modules/option_list_module.h"
#include "ui64/modules/option_list_rules.h"

namespace {

constexpr DWORD kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
constexpr DWORD kEnglish = 1, kGerman = 4;
// The wait window is a window of its own, not a dialog the engine fills.
constexpr WORD kWaitWindow = 4006;

struct LookCase {
    LineoModel model;
    std::string printer;  // "410"
    std::string units;    // "none", "all" or the unit's option id
    std::vector<WORD> keys;  // the option ids of the units ticked, in list order
    bool german;
};

// The option ids of the units a printer's installed-options list offers, in its order,
// read from the list of its model description.
std::vector<WORD> UnitKeys(const std::string& printer) {
    std::ifstream model(std::string(QVEX_SOURCE_DIR) + "/models/QVL" + printer + ".QPD");
    std::vector<WORD> keys;
    static const std::regex word(R"(IDC_OPTION_CHOICE_OPTION_(\d+))");
    for (std::string line; std::getline(model, line);) {
        if (line.rfind("*QPD_IDC_OPTION_CHOICE_OPTION: IDList{", 0) != 0) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m)
            keys.push_back(static_cast<WORD>(std::stoi((*m)[1])));
    }
    return keys;
}

std::vector<LookCase> LookCases() {
    std::vector<LookCase> cases;
    const struct {
        LineoModel model;
        const char* name;
    } printers[] = {{LineoModel::Lineo410, "410"}, {LineoModel::Lineo520, "520"}, {LineoModel::Lineo630, "630"}};
    for (const auto& p : printers) {
        const std::vector<WORD> keys = UnitKeys(p.name);
        for (const bool german : {false, true}) {
            cases.push_back({p.model, p.name, "none", {}, german});
            for (WORD key : keys) cases.push_back({p.model, p.name, std::to_string(key), {key}, german});
            cases.push_back({p.model, p.name, "all", keys, german});
        }
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<LookCase>& info) {
    return "Lineo" + info.param.printer + "_" + info.param.units + (info.param.german ? "_gm" : "_us");
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

// The width in pixels `text` takes on one line in `window`'s font.
LONG TextWidth(HWND window, const std::u16string& text) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, reinterpret_cast<const WCHAR*>(text.c_str()), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return need.right - need.left;
}

// What of a label's, button's, box's or group caption's words its control cannot show
// whole: lines below its foot or a line past its right edge; empty when they fit.
std::string WordsCut(HWND control) {
    WCHAR buffer[512] = {}, cls[32] = {};
    GetWindowTextW(control, buffer, 512);
    GetClassNameW(control, cls, 32);
    const std::u16string text(buffer), kind(cls);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    const UINT type = static_cast<UINT>(style) & 0xF;
    const bool label = kind == u"STATIC" && type == SS_LEFT;
    if (text.empty() || (!label && kind != u"BUTTON") || (kind == u"BUTTON" && type == BS_OWNERDRAW)) return "";
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const bool box = kind == u"BUTTON" && (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON ||
                                           type == BS_CHECKBOX || type == BS_RADIOBUTTON);
    // Room for the words: a box's mark and gap (17 pixels), a group caption's indent.
    const LONG width = client.right - (box ? 17 : type == BS_GROUPBOX && !label ? 10 : 0);
    const bool wraps = label || (box && (style & BS_MULTILINE) != 0);
    RECT need{0, 0, width, 0};
    DrawTextW(dc, reinterpret_cast<const WCHAR*>(text.c_str()), -1, &need,
              DT_CALCRECT | (wraps ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (wraps && need.bottom > client.bottom)
        return std::to_string(need.bottom) + " pixels of lines in " + std::to_string(client.bottom);
    if (need.right > width) return std::to_string(need.right) + " pixels of words in " + std::to_string(width);
    return "";
}

// The entries of drop-down `combo` a field written or drawn by its module cannot show
// whole, beside its arrow button.
std::string EntriesCut(HWND combo) {
    const LONG_PTR style = GetWindowLongPtrW(combo, GWL_STYLE);
    if ((style & 0x3) != CBS_DROPDOWNLIST) return "";
    RECT client{};
    GetClientRect(combo, &client);
    // The field runs from 3 pixels in to the arrow button; written words start 2
    // pixels into it, drawn ones at its edge.
    const LONG room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 6 - ((style & CBS_OWNERDRAWFIXED) ? 0 : 2);
    std::string cut;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && i < 512; ++i) {
        WCHAR text[512] = {};
        if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 512) continue;
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const LONG width = TextWidth(combo, text);
        if (width > room)
            cut += " \"" + Narrow(text) + "\" (" + std::to_string(width) + " of " + std::to_string(room) + " pixels)";
    }
    return cut;
}

// The rows of list view `list` whose names its first column cannot show whole (2
// pixels in from the column's edge, as its rows are drawn) or that reach below it.
std::string RowsCut(HWND list) {
    WCHAR cls[32] = {};
    GetClassNameW(list, cls, 32);
    if (std::u16string(cls) != u"SysListView32") return "";
    const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    std::string cut;
    for (LRESULT i = 0; width > 0 && i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
        WCHAR text[256] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const LONG need = TextWidth(list, text) + 2;
        if (need > width) cut += " \"" + Narrow(text) + "\" (" + std::to_string(need) + " of " + std::to_string(width) + ")";
        // The view does not scroll: each row lies whole above its foot.
        RECT row{}, client{};
        GetClientRect(list, &client);
        if (SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row)) &&
            row.bottom > client.bottom)
            cut += " \"" + Narrow(text) + "\" (its foot " + std::to_string(row.bottom) + " below " +
                   std::to_string(client.bottom) + ")";
    }
    return cut;
}

// What is wrong with the ground of a box a user cannot type into (a read-only or
// greyed edit): it must be the button face the labels beside it stand on, not the
// white of a box that takes typing. Empty when it is.
std::string WhiteGround(HWND control) {
    WCHAR cls[32] = {};
    GetClassNameW(control, cls, 32);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (std::u16string(cls) != u"EDIT" || ((style & ES_READONLY) == 0 && IsWindowEnabled(control))) return "";
    RECT client{};
    GetClientRect(control, &client);
    HBITMAP picture = QvexRenderWindow(control);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    RECT window{};
    GetWindowRect(control, &window);
    int white = 0, face = 0;
    for (LONG y = 0; y < client.bottom; ++y)
        for (LONG x = 0; x < client.right; ++x) {
            const COLORREF pixel = GetPixel(dc, x + origin.x - window.left, y + origin.y - window.top);
            white += pixel == GetSysColor(COLOR_WINDOW);
            face += pixel == GetSysColor(COLOR_BTNFACE);
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    if (white < face) return "";
    return std::to_string(white) + " white pixels to " + std::to_string(face) + " of the button face";
}

// What shows a scroll bar though the list's entries all fit: a list box that holds no
// more entries than it shows keeps its bar's place in one colour, with no arrows or
// thumb that could scroll it. Empty when it does.
std::string NeedlessScrollBar(HWND control) {
    WCHAR cls[32] = {};
    GetClassNameW(control, cls, 32);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (std::u16string(cls) != u"LISTBOX" || (style & WS_VSCROLL) == 0 || (style & LBS_MULTICOLUMN) != 0) return "";
    RECT client{}, window{};
    GetClientRect(control, &client);
    GetWindowRect(control, &window);
    const LRESULT entries = SendMessageW(control, LB_GETCOUNT, 0, 0);
    const LRESULT rows = client.bottom / std::max<LRESULT>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0), 1);
    if (entries > rows) return "";
    HBITMAP picture = QvexRenderWindow(control);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    const LONG x0 = origin.x - window.left + client.right, y0 = origin.y - window.top;
    const COLORREF ground = GetPixel(dc, x0, y0);
    int others = 0;
    for (LONG y = y0; y < y0 + client.bottom; ++y)
        for (LONG x = x0; x < x0 + GetSystemMetrics(SM_CXVSCROLL) && x < window.right - window.left - 1; ++x)
            others += GetPixel(dc, x, y) != ground;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    if (others == 0) return "";
    return std::to_string(entries) + " entries fit its " + std::to_string(rows) + " rows, yet it shows a scroll bar";
}

// The cells of list view `list`'s rows that show nothing, as "row/column": a row
// leaves none of its columns blank (a tray shows its paper and media).
std::string BlankCells(HWND list) {
    WCHAR cls[32] = {};
    GetClassNameW(list, cls, 32);
    if (std::u16string(cls) != u"SysListView32") return "";
    RECT client{}, window{};
    GetClientRect(list, &client);
    GetWindowRect(list, &window);
    HBITMAP picture = QvexRenderWindow(list);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    const LONG dx = origin.x - window.left, dy = origin.y - window.top;
    std::string blank;
    for (LRESULT i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
        RECT row{};
        if (!SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row))) continue;
        LONG left = 0;
        for (int column = 0;; ++column) {
            const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0);
            if (width <= 0) break;
            // Inside the cell, clear of its edges and the row's foot line.
            const RECT cell{left + 2, row.top + 2, std::min<LONG>(left + static_cast<LONG>(width), client.right) - 2,
                            std::min(row.bottom, client.bottom) - 2};
            left += static_cast<LONG>(width);
            if (cell.right <= cell.left || cell.bottom <= cell.top) continue;
            const COLORREF ground = GetPixel(dc, cell.left + dx, cell.top + dy);
            int others = 0;
            for (LONG y = cell.top; y < cell.bottom; ++y)
                for (LONG x = cell.left; x < cell.right; ++x) others += GetPixel(dc, x + dx, y + dy) != ground;
            if (others == 0) blank += " " + std::to_string(i) + "/" + std::to_string(column);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    return blank;
}

// The key a control's words give it: the letter after a single '&' ("&&" shows an '&'),
// folded to one case (the Latin letters and those of the first page past them); 0
// where it has none or takes none (a static that draws a picture, a box of its own).
char16_t AccessKey(HWND control) {
    WCHAR buffer[512] = {}, cls[32] = {};
    GetWindowTextW(control, buffer, 512);
    GetClassNameW(control, cls, 32);
    const std::u16string text(buffer), kind(cls);
    const UINT type = static_cast<UINT>(GetWindowLongPtrW(control, GWL_STYLE));
    const bool takes = (kind == u"BUTTON" && (type & BS_TYPEMASK) != BS_OWNERDRAW) ||
                       (kind == u"STATIC" && (type & SS_TYPEMASK) <= SS_RIGHT);
    for (size_t i = 0; takes && i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const char16_t key = text[i + 1];
        if ((key >= u'a' && key <= u'z') || (key >= u'\u00E0' && key <= u'\u00FE' && key != u'\u00F7'))
            return static_cast<char16_t>(key - 0x20);
        return key;
    }
    return 0;
}

// The access keys that more than one shown, enabled control of `window` takes, each
// with the controls that share it; empty when every key leads to one control.
std::string RepeatedAccessKeys(const std::vector<HWND>& shown) {
    std::map<char16_t, std::vector<HWND>> takers;
    for (HWND control : shown) {
        const char16_t key = AccessKey(control);
        if (key != 0 && IsWindowEnabled(control)) takers[key].push_back(control);
    }
    std::string repeats;
    for (const auto& [key, controls] : takers) {
        if (controls.size() < 2) continue;
        repeats += " " + Narrow(std::u16string(1, key)) + ":";
        for (HWND control : controls) {
            WCHAR words[512] = {};
            GetWindowTextW(control, words, 512);
            repeats += " " + std::to_string(GetDlgCtrlID(control)) + " \"" + Narrow(words) + "\"";
        }
    }
    return repeats;
}

bool IsGroupBox(HWND control) {
    WCHAR cls[32] = {};
    GetClassNameW(control, cls, 32);
    return std::u16string(cls) == u"BUTTON" && (GetWindowLongPtrW(control, GWL_STYLE) & 0xF) == BS_GROUPBOX;
}
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Encloses(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The fields of `shown` whose labels stand otherwise than those of the fields of
// their kind in the same column of the same group: one label above its field and
// another beside its. A label names the field that follows it; fields of a kind are
// the drop-down lists, the one-line edit fields, and the taller boxes (lists, views,
// edits of many lines); a group's part across the dialog is a column of its own.
std::string LabelsPlacedUnlike(HWND window, const std::vector<HWND>& shown) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const LONG middle = (client.left + client.right) / 2;
    // (group, kind, column) -> the fields named from above, and from beside.
    std::map<std::tuple<HWND, std::u16string, int>, std::pair<std::vector<int>, std::vector<int>>> placed;
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        WCHAR cls[32] = {}, next[32] = {};
        GetClassNameW(shown[i], cls, 32);
        GetClassNameW(shown[i + 1], next, 32);
        const UINT style = static_cast<UINT>(GetWindowLongPtrW(shown[i], GWL_STYLE));
        if (std::u16string(cls) != u"STATIC" || (style & SS_TYPEMASK) != SS_LEFT || (style & SS_SUNKEN) != 0) continue;
        const std::u16string kind(next);
        if (kind != u"EDIT" && kind != u"COMBOBOX" && kind != u"LISTBOX" && kind != u"SysListView32") continue;
        RECT label{}, field{};
        GetWindowRect(shown[i], &label);
        GetWindowRect(shown[i + 1], &field);
        const bool above = label.bottom <= field.top, beside = label.right <= field.left && label.top < field.bottom;
        if (above == beside) continue;
        const bool tall = kind != u"COMBOBOX" && field.bottom - field.top > 20;
        HWND group = nullptr;
        for (HWND box : shown)
            if (IsGroupBox(box)) {
                RECT frame{};
                GetWindowRect(box, &frame);
                if (Encloses(frame, field)) group = box;
            }
        const int column = label.left < middle ? (field.right > middle ? 2 : 0) : 1;
        auto& named = placed[{group, tall ? u"tall" : kind, column}];
        (above ? named.first : named.second).push_back(GetDlgCtrlID(shown[i + 1]));
    }
    std::string unlike;
    for (const auto& [where, named] : placed) {
        if (named.first.empty() || named.second.empty()) continue;
        unlike += " above:";
        for (int id : named.first) unlike += " " + std::to_string(id);
        unlike += " beside:";
        for (int id : named.second) unlike += " " + std::to_string(id);
        unlike += ";";
    }
    return unlike;
}

class SheetLooks : public SheetTest, public ::testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam().model);
        if (HasFatalFailure()) return;
        SetFieldValue(ctx_, kId_qdmLanguageID, GetParam().german ? kGerman : kEnglish);
        FreeContextLibraries(ctx_);
    }
    // Unticks every unit the new printer has, then ticks the case's units in list order
    // as a user clicks them on the installed-options page, with what each requires.
    void InstallTheCasesUnits() {
        const std::vector<WORD> all = UnitKeys(GetParam().printer);
        for (WORD key : all) {
            const OptionListRule* rule = FindOptionListRule(key, 0);
            if (rule != nullptr && IsOptionUnitInstalled(ctx_, rule)) ToggleOptionUnit(ctx_, key);
        }
        for (WORD key : GetParam().keys) {
            const OptionListRule* rule = FindOptionListRule(key, 0);
            ASSERT_NE(rule, nullptr) << key << " has no rule";
            if (!IsOptionUnitInstalled(ctx_, rule)) ToggleOptionUnit(ctx_, key);
        }
        // A unit ticked alone stays ticked; of all units, each family keeps the last.
        if (GetParam().keys.size() == 1) {
            EXPECT_TRUE(IsOptionUnitInstalled(ctx_, FindOptionListRule(GetParam().keys[0], 0)));
        }
    }
    HWND Open(WORD id) {
        if (host_ == nullptr) {
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(kWaitWindow), nullptr, nullptr, 0);
            if (host_ != nullptr) {
                windows_.push_back(host_);
                // The host's own controls would cover the page drawn inside it.
                EnumChildWindows(host_, [](HWND child, LPARAM) -> BOOL { ShowWindow(child, SW_HIDE); return TRUE; }, 0);
            }
        }
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), host_, &GenericDialogProc,
                                         reinterpret_cast<LPARAM>(ctx_));
        if (window != nullptr) {
            windows_.push_back(window);
            // A page is shown as a sheet shows it: without a caption bar of its own,
            // in a host that holds it whole.
            if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
                SetWindowLongPtrW(window, GWL_STYLE,
                                  GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
                SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
                RECT rect{};
                GetWindowRect(window, &rect);
                SetWindowPos(host_, nullptr, 0, 0, rect.right - rect.left + 40, rect.bottom - rect.top + 80,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            ShowWindow(window, SW_SHOW);
        }
        Pump();
        return window;
    }

};

// Every dialog as the engine fills it for the printer with the case's units: every
// shown control's words whole (a label's lines, a button's, box's or group's line, each
// entry of a drop-down in its field), no two shown controls over each other unless a
// group box encloses the other, none outside its dialog, and no access key taken by
// two shown, enabled controls, and no labels of one kind of field in one column of a
// group placed some above their fields and some beside.
TEST_P(SheetLooks, EveryDialogShowsItsWordsWholeAndNothingOverlaps) {
    InstallTheCasesUnits();
    if (HasFatalFailure()) return;
    const DialogPageTable* table = ctx_->dialogPages;
    int checked = 0;
    // With all units each dialog is saved as a picture, to be looked at:
    // sheet-dialogs/all-units/Lineo<n>/<id>.png, the German ones in its "gm".
    std::string folder;
    if (GetParam().units == "all") {
        folder = std::string(QVEX_BINARY_DIR) + "/sheet-dialogs/all-units/Lineo" + GetParam().printer +
                 (GetParam().german ? "/gm" : "");
        std::filesystem::create_directories(folder);
    }
    for (SHORT p = 0; p < table->count; ++p) {
        const DialogPage& page = table->pages[p];
        if ((page.flags & kFileDialogFlags) || page.dialogId == kWaitWindow) continue;
        HWND window = Open(static_cast<WORD>(page.dialogId));
        ASSERT_NE(window, nullptr) << page.dialogId;
        WCHAR caption[128] = {};
        GetWindowTextW(window, caption, 128);
        SetWindowTextW(host_, caption);
        std::vector<HWND> shown;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(child, &rect);
            if (IsWindowVisible(child) && !IsRectEmpty(&rect)) shown.push_back(child);
        }
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        for (size_t i = 0; i < shown.size(); ++i) {
            WCHAR words[512] = {};
            GetWindowTextW(shown[i], words, 512);
            const std::string where = std::to_string(page.dialogId) + "/" + std::to_string(GetDlgCtrlID(shown[i]));
            const std::string cut = WordsCut(shown[i]);
            EXPECT_TRUE(cut.empty()) << where << " cuts \"" << Narrow(words) << "\": " << cut;
            const std::string entries = EntriesCut(shown[i]);
            EXPECT_TRUE(entries.empty()) << where << " cuts in its field" << entries;
            const std::string rows = RowsCut(shown[i]);
            EXPECT_TRUE(rows.empty()) << where << " cuts the names of its rows" << rows;
            const std::string white = WhiteGround(shown[i]);
            EXPECT_TRUE(white.empty()) << where << " takes no typing but is drawn as a box that does: " << white;
            const std::string bar = NeedlessScrollBar(shown[i]);
            EXPECT_TRUE(bar.empty()) << where << ": " << bar;
            const std::string cells = BlankCells(shown[i]);
            EXPECT_TRUE(cells.empty()) << where << " leaves cells of its rows blank (row/column):" << cells;
            RECT a{};
            GetWindowRect(shown[i], &a);
            EXPECT_TRUE(Encloses(client, a)) << where << " lies outside its dialog";
            for (size_t j = i + 1; j < shown.size(); ++j) {
                RECT b{};
                GetWindowRect(shown[j], &b);
                if (!Overlap(a, b)) continue;
                const bool enclosed = (IsGroupBox(shown[i]) && Encloses(a, b)) || (IsGroupBox(shown[j]) && Encloses(b, a));
                EXPECT_TRUE(enclosed) << where << " \"" << Narrow(words) << "\" overlaps " << page.dialogId << "/"
                                      << GetDlgCtrlID(shown[j]);
            }
        }
        // The fields of one kind in one column of a group are named alike.
        const std::string unlike = LabelsPlacedUnlike(window, shown);
        EXPECT_TRUE(unlike.empty()) << page.dialogId << " \"" << Narrow(caption)
                                    << "\" names fields of one kind in one column unlike:" << unlike;
        // Alt and a letter lead to one control only.
        const std::string repeats = RepeatedAccessKeys(shown);
        EXPECT_TRUE(repeats.empty()) << page.dialogId << " \"" << Narrow(caption) << "\" repeats access keys:" << repeats;
        // A dialog of its own lies whole on the screen and has one button Enter presses.
        if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) {
            RECT whole{};
            GetWindowRect(window, &whole);
            EXPECT_LE(whole.bottom - whole.top, 768) << page.dialogId << " is taller than the screen";
            EXPECT_LE(whole.right - whole.left, 1024) << page.dialogId << " is wider than the screen";
            int buttons = 0, defaults = 0;
            for (HWND child : shown) {
                WCHAR cls[32] = {};
                GetClassNameW(child, cls, 32);
                const auto type = GetWindowLongPtrW(child, GWL_STYLE) & 0xF;
                if (std::u16string(cls) != u"BUTTON" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) continue;
                ++buttons;
                defaults += type == BS_DEFPUSHBUTTON;
            }
            if (buttons > 0) {
                EXPECT_EQ(defaults, 1) << page.dialogId << " has " << defaults << " default buttons";
            }
        }
        ++checked;
        if (!folder.empty()) {
            const std::string path = folder + "/" + std::to_string(page.dialogId) + ".png";
            const bool child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
            EXPECT_TRUE(QvexSaveWindowPng(child ? host_ : window, path)) << path;
        }
        DestroyWindow(window);
        Pump();
    }
    EXPECT_GT(checked, 60);
}

INSTANTIATE_TEST_SUITE_P(UnitSets, SheetLooks, ::testing::ValuesIn(LookCases()), CaseName);

// ---- The document property sheet on the screen.

struct SheetCase {
    LineoModel model;
    const char* name;
    bool german;
};

class SheetOnScreen : public MachineTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        if (HasFatalFailure()) return;
        CoreProcessAttach();
        RegisterOwnLibraries();
        const std::u16string help = GetParam().german ? u"QVEX_GM.CHM" : u"QVEX_US.CHM";
        // The driver as the spooler installs it, then a printer of it set up in the
        // language of its help file, as a user of that language meets it.
        ASSERT_NE(InstallPrinterFromCopy(GetParam().model, Brand::Vorna, u"", PrinterSetup::Initialise), nullptr);
        ASSERT_TRUE(PutHelpFile(help.c_str()));
        ASSERT_TRUE(AddLineoDriver(GetParam().model, Brand::Vorna, help));
        std::u16string name = u"Lineo Screen", driver = DriverName(GetParam().model, Brand::Vorna), port = u"LPT1:",
                       processor = u"winprint", datatype = u"RAW";
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pPrintProcessor = processor.data();
        info.pDatatype = datatype.data();
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(added, nullptr);
        ClosePrinter(added);
        ASSERT_TRUE(QvexRaisePrinterEvent(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0));
        printer_ = OpenPrinter(name);
        ASSERT_NE(printer_, nullptr);
        name_ = name;
    }
    void TearDown() override {
        FlushContextCache(1);
        CoreProcessDetach();
        MachineTest::TearDown();
    }
    HANDLE printer_ = nullptr;
    std::u16string name_;
};

// The document property sheet, as an application opens it, lies whole on a 1024 x 768
// screen with its OK and Cancel buttons, on every printer in both languages.
TEST_P(SheetOnScreen, TheDocumentSheetFitsTheScreenWithItsButtons) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    std::vector<BYTE> output(kSettingsRecordSize, 0);
    bool seen = false;
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        seen = true;
        const RECT screen{0, 0, 1024, 768};
        RECT whole{};
        GetWindowRect(sheet, &whole);
        EXPECT_LE(whole.right - whole.left, 1024) << "the sheet is " << whole.right - whole.left << " pixels wide";
        EXPECT_LE(whole.bottom - whole.top, 768) << "the sheet is " << whole.bottom - whole.top << " pixels high";
        EXPECT_TRUE(Encloses(screen, whole)) << "the sheet lies at " << whole.left << "," << whole.top << "-"
                                             << whole.right << "," << whole.bottom;
        for (int button : {IDOK, IDCANCEL}) {
            RECT rect{};
            ASSERT_TRUE(GetWindowRect(GetDlgItem(sheet, button), &rect)) << button;
            EXPECT_TRUE(Encloses(screen, rect)) << button << " lies at " << rect.top << "-" << rect.bottom;
        }
        std::printf("[ sheet    ] Lineo %s %s: %ld x %ld pixels\n", GetParam().name, GetParam().german ? "gm" : "us",
                    static_cast<long>(whole.right - whole.left), static_cast<long>(whole.bottom - whole.top));
        QvexPressControl(sheet, IDCANCEL);
    });
    const LONG answer = DocumentPropertiesBody(nullptr, printer_, name_.data(),
                                               reinterpret_cast<DEVMODEW*>(output.data()), nullptr,
                                               DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_TRUE(seen) << "no sheet opened: " << answer << ", error " << GetLastError();
}

// The shipped presets a new printer lists are named in the language it is set up in:
// the names are stored with the list when the printer is set up (a later change of
// the display language keeps them), taken from that language's section of each
// shipped preset.
TEST_P(SheetOnScreen, TheShippedPresetsAreNamedInThePrintersLanguage) {
    SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    const std::vector<std::u16string> expected =
        GetParam().german
            ? std::vector<std::u16string>{u"Standardeinstellungen", u"Beidseitig", u"2 Seiten pro Blatt, beidseitig"}
            : std::vector<std::u16string>{u"Default Settings", u"Two-sided", u"2 pages per sheet, two-sided"};
    std::vector<std::u16string> names;
    for (int i = 0; i < GetPresetCount(ctx); ++i) {
        WCHAR key[kUserListKeyLength] = {}, name[kUserListTextLength] = {};
        ReadUserListText(ctx, FormatPresetKey(key, i, kPresetKeyName), name);
        names.emplace_back(name);
    }
    DisposeSettingsContext(ctx, kReleaseDestroy);
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Narrow(names[i]), Narrow(expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Printers, SheetOnScreen,
                         ::testing::Values(SheetCase{LineoModel::Lineo410, "410", false},
                                           SheetCase{LineoModel::Lineo410, "410", true},
                                           SheetCase{LineoModel::Lineo520, "520", false},
                                           SheetCase{LineoModel::Lineo520, "520", true},
                                           SheetCase{LineoModel::Lineo630, "630", false},
                                           SheetCase{LineoModel::Lineo630, "630", true}),
                         [](const ::testing::TestParamInfo<SheetCase>& info) {
                             return std::string("Lineo") + info.param.name + (info.param.german ? "_gm" : "_us");
                         });

}  // namespace
