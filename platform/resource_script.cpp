// The resource script reader: a tokenizer for one line and a small state machine
// over the statements. Counts and depths are bounded so that a hostile script costs
// no more than its size.

#include "platform/resource_script.h"

#include <cstring>
#include <sstream>

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

namespace {

// A row pairs a spelling with its bits. StyleValue compares the spelling exactly, so upper and
// lower case differ.
struct StyleName {
    const char* name;
    DWORD value;
};
constexpr StyleName kStyleNames[] = {
#include "platform/resource_style_names.inc"
};
// The row count is fixed here, so adding or removing a row in the included list stops the build
// until this number is changed with it.
static_assert(sizeof(kStyleNames) / sizeof(kStyleNames[0]) == 88);

// These are the bits the parser applies by itself: starting styles for dialogs and controls, and
// the font bit that a FONT line brings.
constexpr DWORD kWsChild = 0x40000000u, kWsVisible = 0x10000000u, kWsPopup = 0x80000000u;
constexpr DWORD kWsBorder = 0x00800000u, kWsSysMenu = 0x00080000u, kDsSetFont = 0x40u;
// The block of MENU itself is depth 1, so seven POPUPs nested in one another reach depth 8 and
// pass, while an eighth is refused. This bounds the recursion of MenuItems.
constexpr int kMaxMenuDepth = 8;

enum class TokenKind { Number, Text, Name, Comma, Bar };
// The kind decides which field counts: number for Number, text for Text and Name, neither for
// Comma and Bar.
struct Token {
    TokenKind kind;
    long long number = 0;
    std::string text;
};

// The carriage return is trimmed too, because lines are split at the newline alone and a CRLF file
// would otherwise leave one at the end of each line. A blank line comes back empty.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
}

// Splits one line into tokens; false on a character or text it does not know.
bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            // Only reached outside quotes, since the text branch consumes its own characters:
            // "a//b" in quotes stays whole.
            break;
        } else if (c == ',') {
            tokens->push_back({TokenKind::Comma, 0, {}});
            ++i;
        } else if (c == '|') {
            tokens->push_back({TokenKind::Bar, 0, {}});
            ++i;
        } else if (c == '"') {
            ++i;
            std::string out;
            bool closed = false;
            while (i < line.size()) {
                char t = line[i++];
                if (t == '"') {
                    // A doubled quote stands for one quote and the text goes on: "a""b" in the
                    // script gives a"b. A single quote ends it.
                    if (i < line.size() && line[i] == '"') {
                        out += '"';
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (t == '\\' && i < line.size()) {
                    char e = line[i++];
                    if (e == 'n') out += '\n';
                    else if (e == 't') out += '\t';
                    else if (e == '\\') out += '\\';
                    else return (*why = "an unknown escape in a text"), false;
                    continue;
                }
                out += t;
            }
            if (!closed) return (*why = "a text without its closing quote"), false;
            // The text is still UTF-8 bytes here; the statements convert what they store as
            // UTF-16.
            tokens->push_back({TokenKind::Text, 0, out});
        } else if ((c >= '0' && c <= '9') || c == '-') {
            bool negative = c == '-';
            if (negative) ++i;
            long long value = 0;
            size_t digits = 0;
            // The prefix is looked for after the sign, so -0x10 reads as -16.
            bool hex = i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X');
            if (hex) i += 2;
            while (i < line.size()) {
                char d = line[i];
                int digit = d >= '0' && d <= '9' ? d - '0'
                            : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                            : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                if (digit < 0) break;
                value = value * (hex ? 16 : 10) + digit;
                // Checking after each digit keeps the 64-bit value from overflowing: before a step
                // it is at most 0xFFFFFFFF, and one more digit still fits. 4294967295 passes and
                // 4294967296 does not. The sign comes later, so callers must give the range they
                // accept.
                if (value > 0xFFFFFFFFLL) return (*why = "a number beyond 32 bits"), false;
                ++i;
                ++digits;
            }
            // No digits means a lone "-" or "0x". A name character right behind the digits is
            // refused as well, so 12ab or 1001DIALOG is not silently split into a number and a
            // name.
            if (digits == 0 || (i < line.size() && IsNameChar(line[i]))) return (*why = "a malformed number"), false;
            tokens->push_back({TokenKind::Number, negative ? -value : value, {}});
        } else if (IsNameChar(c)) {
            // A name may contain digits but cannot start with one, because the number branch comes
            // first.
            size_t start = i;
            while (i < line.size() && IsNameChar(line[i])) ++i;
            tokens->push_back({TokenKind::Name, 0, line.substr(start, i - start)});
        } else {
            // Braces end up here, so a brace works only when it has the line to itself; Tokens and
            // the block checks deal with that case.
            return (*why = "a character the script form does not know"), false;
        }
    }
    return true;
}

// A cursor over one line's tokens.
struct Line {
    // Comma, Number and Text step forward only when they succeed. After a failure the cursor still
    // stands on the same token, so a caller can try another form, as Style does with a number and
    // then a name.
    std::vector<Token> tokens;
    size_t at = 0;
    bool Done() const { return at >= tokens.size(); }
    bool Is(TokenKind kind) const { return !Done() && tokens[at].kind == kind; }
    bool IsName(const char* name) const { return Is(TokenKind::Name) && tokens[at].text == name; }
    bool Comma() {
        if (!Is(TokenKind::Comma)) return false;
        ++at;
        return true;
    }
    bool Number(long long low, long long high, long long* value) {
        // The range is checked on the wide value, which is what lets callers narrow the result to
        // WORD, SHORT or UINT without losing digits.
        if (!Is(TokenKind::Number) || tokens[at].number < low || tokens[at].number > high) return false;
        *value = tokens[at++].number;
        return true;
    }
    bool Text(std::string* text) {
        if (!Is(TokenKind::Text)) return false;
        *text = tokens[at++].text;
        return true;
    }
};

bool StyleValue(const std::string& name, DWORD* value) {
    for (const StyleName& row : kStyleNames) {
        if (name == row.name) {
            *value = row.value;
            return true;
        }
    }
    return false;
}

// A style expression: terms joined by "|", each a number, a style name or NOT and
// one of those. Answers the bits set and the bits taken away.
bool Style(Line& line, DWORD* set, DWORD* cleared) {
    *set = *cleared = 0;
    // The loop stops at the first token after a term that is not a bar and leaves it to the
    // caller, so an expression can be followed by a comma. A bar with no term behind it fails. For
    // 0x10 | NOT 0x20 the answer is set 0x10 and cleared 0x20.
    for (;;) {
        bool negate = false;
        if (line.IsName("NOT")) {
            // NOT covers the next term only. Callers take the cleared bits away after adding the
            // set ones, so NOT wins wherever it stands in the expression.
            negate = true;
            ++line.at;
        }
        DWORD value = 0;
        long long number;
        if (line.Number(0, 0xFFFFFFFFLL, &number)) value = static_cast<DWORD>(number);
        else if (line.Is(TokenKind::Name) && StyleValue(line.tokens[line.at].text, &value)) ++line.at;
        else return false;
        (negate ? *cleared : *set) |= value;
        if (!line.Is(TokenKind::Bar)) return true;
        ++line.at;
    }
}

bool Rectangle(Line& line, SHORT* x, SHORT* y, SHORT* cx, SHORT* cy) {
    long long v[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !line.Comma()) return false;
        // The limits are those of SHORT. The outputs are written only after four good numbers, so
        // a failure leaves them as they were.
        if (!line.Number(-32768, 32767, &v[i])) return false;
    }
    *x = SHORT(v[0]);
    *y = SHORT(v[1]);
    *cx = SHORT(v[2]);
    *cy = SHORT(v[3]);
    return true;
}

// The methods share one cursor over the lines. Run steps to a statement, and the method for its
// kind calls Next itself until it has consumed its block, so Run resumes behind the END. A method
// that fails leaves its reason in why_ and returns false up the chain, and Run adds the line
// number.
class Parser {
public:
    Parser(const std::string& bytes, ResourceScript* script) : script_(script) {
        // A byte-order mark left in place would stick to the first line, and the tokenizer would
        // refuse it as an unknown character.
        std::string text = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) lines_.push_back(raw);
    }

    bool Run(std::string* error) {
        // Set by whichever statement is accepted, the code_page line included. A file of blank
        // lines and comments alone is refused.
        bool any = false;
        while (Next()) {
            if (!Statement()) {
                *error = "line " + std::to_string(number_) + ": " + why_;
                return false;
            }
            any = true;
        }
        if (!any) {
            *error = "the script holds no resources";
            return false;
        }
        return true;
    }

private:
    // Moves to the next line that is not blank or a comment; keeps its raw text
    // and tokens. False at the end.
    bool Next() {
        while (index_ < lines_.size()) {
            raw_ = Trim(lines_[index_++]);
            // index_ has already moved on, so this is the line's number counted from one. Skipped
            // lines count too, and a missing END is reported at the last line of the script.
            number_ = index_;
            if (raw_.empty() || raw_.compare(0, 2, "//") == 0) continue;
            return true;
        }
        return false;
    }
    bool Fail(const char* why) {
        why_ = why;
        return false;
    }
    bool Tokens(Line* line) {
        line->tokens.clear();
        line->at = 0;
        std::string why;
        // The tokenizer does not know braces. Passing a lone one on as a name lets the caller
        // answer with its own message about what it expected there.
        if (raw_ == "{" || raw_ == "}") {
            line->tokens.push_back({TokenKind::Name, 0, raw_});
            return true;
        }
        if (Tokenize(raw_, &line->tokens, &why)) return true;
        why_ = why;
        return false;
    }
    // The whole trimmed line must match, so END with a comment behind it does not close a block.
    // The two styles are not paired: a block opened with BEGIN may close with a brace.
    bool IsEnd() const { return raw_ == "END" || raw_ == "}"; }
    bool IsBeginLine() const { return raw_ == "BEGIN" || raw_ == "{"; }
    // Expects the next line to open a block.
    bool Begin() {
        if (!Next() || !IsBeginLine()) return Fail("BEGIN expected");
        return true;
    }

    bool Statement() {
        // Compared as raw text because the tokenizer refuses parentheses. The line changes no
        // state; texts are converted from UTF-8 with or without it.
        if (raw_ == "#pragma code_page(65001)") return true;
        if (raw_ == "STRINGTABLE") return StringTable();
        Line line;
        if (!Tokens(&line)) return false;
        long long id;
        // LooksLikeScript in resources.cpp searches for this wording, and for "holds no resources"
        // from Run, to tell files that are not scripts from broken ones. Changing either text
        // changes which failures are reported.
        if (!line.Number(0, 0xFFFF, &id) || !line.Is(TokenKind::Name)) return Fail("a resource statement expected");
        std::string kind = line.tokens[line.at++].text;
        // Both spellings go through the same code and accept the same options.
        if (kind == "DIALOG" || kind == "DIALOGEX") return Dialog(UINT(id), line);
        if (kind == "BITMAP") return Bitmap(UINT(id), line);
        if (kind == "CURSOR") return Cursor(UINT(id), line);
        if (kind == "ICON") return Icon(UINT(id), line);
        if (kind == "MENU") return Menu(UINT(id), line);
        return Fail("an unknown resource kind");
    }

    bool StringTable() {
        if (!Begin()) return false;
        while (Next()) {
            if (IsEnd()) return true;
            Line line;
            if (!Tokens(&line)) return false;
            long long id;
            std::string text;
            if (!line.Number(0, 0xFFFF, &id)) return Fail("a string id of 0-65535 expected");
            // The comma is optional, so 30, "Tray 2" and 30 "Tray 2" read alike.
            line.Comma();
            if (!line.Text(&text) || !line.Done()) return Fail("one quoted text expected after the id");
            // emplace does not replace an existing entry, and the tables of a script share one
            // map, so an id must be unique across them.
            if (!script_->strings.emplace(UINT(id), QvexUtf8ToUtf16(text)).second) return Fail("a string id given twice");
        }
        return Fail("END expected");
    }

    bool Dialog(UINT id, Line& line) {
        DialogTemplate dialog;
        dialog.id = static_cast<WORD>(id);
        dialog.style = kWsPopup | kWsBorder | kWsSysMenu;
        if (!Rectangle(line, &dialog.x, &dialog.y, &dialog.cx, &dialog.cy) || !line.Done())
            return Fail("a dialog rectangle x, y, cx, cy expected");
        // Options may come in any order; a repeated CAPTION or EXSTYLE replaces the earlier one.
        while (Next() && !IsBeginLine()) {
            Line option;
            if (!Tokens(&option)) return false;
            if (!option.Is(TokenKind::Name)) return Fail("a dialog option or BEGIN expected");
            std::string name = option.tokens[option.at++].text;
            DWORD set, cleared;
            std::string text;
            long long points;
            if (name == "STYLE") {
                if (!Style(option, &set, &cleared)) return Fail("a style expression expected");
                // STYLE replaces the starting style, but keeps the font bit in case FONT came
                // first: FONT followed by STYLE 0x80000000 gives 0x80000040.
                dialog.style = (dialog.style & kDsSetFont) | set;
                dialog.style &= ~cleared;
            } else if (name == "EXSTYLE") {
                if (!Style(option, &set, &cleared)) return Fail("a style expression expected");
                dialog.exStyle = set & ~cleared;
            } else if (name == "CAPTION") {
                if (!option.Text(&text)) return Fail("a quoted caption expected");
                dialog.caption = QvexUtf8ToUtf16(text);
            } else if (name == "FONT") {
                // Starting at 1 keeps a point size of 0 free to mean that there was no FONT line.
                if (!option.Number(1, 72, &points) || !option.Comma() || !option.Text(&text))
                    return Fail("FONT points, \"face\" expected");
                dialog.pointSize = static_cast<WORD>(points);
                dialog.fontFace = QvexUtf8ToUtf16(text);
                dialog.style |= kDsSetFont;
            } else {
                return Fail("an unknown dialog option");
            }
            if (!option.Done()) return Fail("text after the dialog option");
        }
        // The loop above also ends when the script does. raw_ then holds the last line looked at,
        // which is no opening line, so this tells the two cases apart.
        if (!IsBeginLine()) return Fail("BEGIN expected");
        while (Next()) {
            if (IsEnd()) {
                // The dialog is stored only at its END, so an unfinished one never reaches the
                // script.
                if (!script_->dialogs.emplace(id, std::move(dialog)).second) return Fail("a dialog id given twice");
                return true;
            }
            Line control;
            if (!Tokens(&control)) return false;
            if (!control.IsName("CONTROL")) return Fail("CONTROL expected");
            ++control.at;
            DialogControlTemplate item;
            std::string text, className;
            long long controlId;
            DWORD set, cleared;
            // The text may be empty but the class may not. The id may be -1, which the cast to
            // WORD below turns into 65535.
            if (!control.Text(&text) || !control.Comma() || !control.Number(-1, 0xFFFF, &controlId) || !control.Comma() ||
                !control.Text(&className) || className.empty() || !control.Comma() || !Style(control, &set, &cleared) ||
                !control.Comma() || !Rectangle(control, &item.x, &item.y, &item.cx, &item.cy))
                return Fail("CONTROL \"text\", id, \"class\", style, x, y, cx, cy expected");
            // This comma alone announces an extended style, so a trailing comma with nothing
            // behind it is an error.
            if (control.Comma()) {
                DWORD exSet, exCleared;
                if (!Style(control, &exSet, &exCleared)) return Fail("an extended style expected");
                item.exStyle = exSet & ~exCleared;
            }
            if (!control.Done()) return Fail("text after the control");
            // Checked before adding, so the 1024th control is accepted and the next one refused.
            if (dialog.controls.size() >= 1024) return Fail("more than 1024 controls in a dialog");
            item.text = QvexUtf8ToUtf16(text);
            item.className = QvexUtf8ToUtf16(className);
            item.id = static_cast<WORD>(controlId);
            // The cleared bits go last so that NOT can remove a default: 0x10000 | NOT 0x10000000
            // turns the starting 0x50000000 into 0x40010000.
            item.style = ((kWsChild | kWsVisible) | set) & ~cleared;
            dialog.controls.push_back(std::move(item));
        }
        return Fail("END expected");
    }

    bool Bitmap(UINT id, Line& line) {
        std::string file;
        if (!line.Text(&file) || file.empty() || !line.Done()) return Fail("BITMAP \"file\" expected");
        if (!SafeFileName(file)) return Fail("a bitmap file must lie beside the script");
        // Only the name is kept here; the picture is read and decoded later, by ParseWithPictures.
        // Bitmaps, icons and cursors have separate maps, so the same id may be used once in each.
        if (!script_->bitmaps.emplace(id, file).second) return Fail("a bitmap id given twice");
        return true;
    }

    bool Icon(UINT id, Line& line) {
        std::string file;
        if (!line.Text(&file) || file.empty() || !line.Done()) return Fail("ICON \"file\" expected");
        if (!SafeFileName(file)) return Fail("an icon file must lie beside the script");
        if (!script_->icons.emplace(id, file).second) return Fail("an icon id given twice");
        return true;
    }

    bool Cursor(UINT id, Line& line) {
        CursorTemplate cursor;
        long long x, y;
        // Both hot spot coordinates are required and limited to 0-255.
        if (!line.Text(&cursor.file) || !line.Comma() || !line.Number(0, 255, &x) || !line.Comma() ||
            !line.Number(0, 255, &y) || !line.Done())
            return Fail("CURSOR \"file\", hotX, hotY expected");
        if (!SafeFileName(cursor.file)) return Fail("a cursor file must lie beside the script");
        cursor.hotX = LONG(x);
        cursor.hotY = LONG(y);
        if (!script_->cursors.emplace(id, cursor).second) return Fail("a cursor id given twice");
        return true;
    }

    bool Menu(UINT id, Line& line) {
        if (!line.Done()) return Fail("text after MENU");
        std::vector<MenuTemplateItem> items;
        // Begin has to run first, since MenuItems expects the cursor to be just behind the opening
        // line. The items gather in a local list and are stored once the outermost block has
        // closed.
        if (!Begin() || !MenuItems(&items, 1)) return false;
        if (!script_->menus.emplace(id, std::move(items)).second) return Fail("a menu id given twice");
        return true;
    }

    // The items of one block, up to its END.
    bool MenuItems(std::vector<MenuTemplateItem>* items, int depth) {
        if (depth > kMaxMenuDepth) return Fail("menus nested too deeply");
        while (Next()) {
            if (IsEnd()) return true;
            Line line;
            if (!Tokens(&line)) return false;
            MenuTemplateItem item;
            std::string text;
            if (line.IsName("MENUITEM")) {
                ++line.at;
                if (line.IsName("SEPARATOR")) {
                    ++line.at;
                    // A separator keeps its empty text and id 0.
                    item.separator = true;
                } else {
                    long long command;
                    if (!line.Text(&text) || !line.Comma() || !line.Number(0, 0xFFFF, &command))
                        return Fail("MENUITEM \"text\", id expected");
                    item.text = QvexUtf8ToUtf16(text);
                    item.id = UINT(command);
                }
                if (!line.Done()) return Fail("text after the menu item");
            } else if (line.IsName("POPUP")) {
                ++line.at;
                if (!line.Text(&text) || !line.Done()) return Fail("POPUP \"text\" expected");
                item.popup = true;
                item.text = QvexUtf8ToUtf16(text);
                // The nested call consumes lines up to the popup's own END, so this loop goes on
                // with the popup's next sibling. The children are filled in before the item is
                // moved into the list below.
                if (!Begin() || !MenuItems(&item.items, depth + 1)) return false;
            } else {
                return Fail("MENUITEM or POPUP expected");
            }
            // The limit is for one block; the items of a popup are counted in their own list.
            if (items->size() >= 256) return Fail("more than 256 items in a menu");
            items->push_back(std::move(item));
        }
        return Fail("END expected");
    }

    // The name is later appended to the script's folder, so separators, drive colons and the two
    // dot names are refused to keep it there. Dots inside a name are fine: a..b.bmp passes,
    // art/a.bmp does not.
    static bool SafeFileName(const std::string& file) {
        if (file == "." || file == "..") return false;
        for (char c : file)
            if (c == '/' || c == '\\' || c == ':') return false;
        return true;
    }

    // Not owned. Statements write to it as they are read, so a failed run leaves it partly filled
    // and QvexParseResourceScript empties it again.
    ResourceScript* script_;
    std::vector<std::string> lines_;
    // The next line to read, counted from zero, while number_ is the current line counted from
    // one.
    size_t index_ = 0;
    size_t number_ = 0;
    // The current line, trimmed. The block checks and Tokens read it, and it stays valid until
    // Next is called again.
    std::string raw_;
    std::string why_;
};

}  // namespace

bool QvexParseResourceScript(const std::string& bytes, ResourceScript* script, std::string* error) {
    const QvexPlatformScope platformScope;
    *script = ResourceScript{};
    // Takes the reason when the caller passes no error string, because Run writes through its
    // pointer unchecked. On success the caller's string is left untouched.
    std::string why;
    Parser parser(bytes, script);
    if (!parser.Run(error ? error : &why)) {
        *script = ResourceScript{};
        return false;
    }
    return true;
}
