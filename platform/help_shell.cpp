// The recorders of help, shell execution and themes.

#include "platform/help_shell.h"

#include "platform/dialog_internal.h"
#include "platform/window_table.h"

#include <sstream>

#include "platform/allocation_scope.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/unicode.h"

namespace {

// Records help, shell and theme requests instead of carrying them out, and answers each as a
// success. Each call copies its arguments into a record, which is appended to one of three lists
// in call order. Topic requests are also looked up in the help file, so the record tells whether
// the page exists and what its heading is. The lists share the user lock, and readers get copies
// of them.
std::vector<QvexHelpCall> helpCalls;
std::vector<QvexShellCall> shellCalls;
std::vector<QvexThemeCall> themeCalls;

// The help pairs stop at a 0 control id; a list without one is cut at this many pairs.
constexpr size_t kMaxHelpPairs = 1024;

// Copies the text, since the record outlives the call. A resource number passed in place of a
// pointer must not be read as text and gives an empty string.
std::u16string TextOf(LPCWSTR text) {
    return text != nullptr && !IS_INTRESOURCE(text) ? std::u16string(text) : std::u16string();
}

// The text of the first element after `from` that `open` starts, up to `close`, with
// the tags inside it left out; empty when there is none.
std::string ElementText(const std::string& page, size_t from, const std::string& close) {
    // Starting after the next '>' skips the rest of the opening tag, so `from` may lie inside it.
    // The content "Set <b>up</b>" comes out as "Set up".
    const size_t start = page.find('>', from);
    const size_t end = start == std::string::npos ? std::string::npos : page.find(close, start);
    if (end == std::string::npos) return {};
    std::string text;
    bool inTag = false;
    for (size_t i = start + 1; i < end; ++i) {
        if (page[i] == '<') inTag = true;
        else if (page[i] == '>') inTag = false;
        else if (!inTag) text += page[i];
    }
    return text;
}

// The viewer's look-up of a topic "folder/file.htm[#anchor]" in the help file.
void FindHelpTopic(QvexHelpCall* call) {
    std::string path;
    if (call->file.empty() || call->topic.empty() || !QvexMapPath(call->file.c_str(), &path)) return;
    std::string file;
    if (!QvexReadHostFile(path, &file)) return;
    std::string topic, anchor;
    if (!QvexUtf16ToUtf8(call->topic.c_str(), call->topic.size(), &topic)) return;
    const size_t hash = topic.find('#');
    if (hash != std::string::npos) {
        anchor = topic.substr(hash + 1);
        // The file holds pages by name alone, so the anchor is cut off before the search. A topic
        // ending in '#' has an empty anchor and is treated as one without.
        topic.resize(hash);
    }
    // The mark's closing part makes the name match whole: "a/b.htm" does not find "a/b.html". A
    // page runs to the next mark or the end of the file, which keeps an anchor from matching in
    // another page.
    const std::string mark = "<!-- topic: " + topic + " -->";
    const size_t begin = file.find(mark);
    if (begin == std::string::npos) return;
    const size_t next = file.find("<!-- topic: ", begin + mark.size());
    const std::string page = file.substr(begin, next == std::string::npos ? std::string::npos : next - begin);
    std::string heading;
    if (anchor.empty()) {
        const size_t title = page.find("<title");
        if (title == std::string::npos) return;
        heading = ElementText(page, title, "</title>");
    } else {
        const size_t at = page.find("id=\"" + anchor + "\"");
        if (at == std::string::npos) return;
        // Steps back from the id to the start of its tag to learn the element's name, so that for
        // "<h2 id=..." the text ends at "</h2>".
        const size_t tag = page.rfind('<', at);
        const size_t nameEnd = page.find_first_of(" >", tag);
        heading = ElementText(page, at, "</" + page.substr(tag + 1, nameEnd - tag - 1) + ">");
    }
    // Set only after the page and its title or anchor were found. The heading can still be empty,
    // when the element has no closing tag.
    call->topicFound = true;
    call->heading = QvexUtf8ToUtf16(heading);
}

}  // namespace

void QvexResetHelpAndShell() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    helpCalls.clear();
    shellCalls.clear();
    themeCalls.clear();
}

BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
    const QvexPlatformScope platformScope;
    QvexHelpCall call;
    call.window = window;
    call.file = TextOf(file);
    call.command = command;
    call.data = data;
    if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data != 0) {
        const DWORD* pairs = reinterpret_cast<const DWORD*>(data);
        // The pairs are copied now because the array belongs to the caller. {101, 5001, 102, 5002,
        // 0} stores four numbers, without the ending 0.
        for (size_t i = 0; i < kMaxHelpPairs && pairs[2 * i] != 0; ++i) {
            call.ids.push_back(pairs[2 * i]);
            call.ids.push_back(pairs[2 * i + 1]);
        }
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    helpCalls.push_back(call);
    return TRUE;
}

HWND HtmlHelpW(HWND window, LPCWSTR file, UINT command, DWORD_PTR data) {
    const QvexPlatformScope platformScope;
    QvexHelpCall call;
    call.html = true;
    call.window = window;
    call.file = TextOf(file);
    call.command = command;
    call.data = data;
    if (command == HH_DISPLAY_TOPIC) {
        call.topic = TextOf(reinterpret_cast<LPCWSTR>(data));
        // Runs before the lock is taken, so reading the file does not hold up other users of the
        // window table.
        FindHelpTopic(&call);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        helpCalls.push_back(call);
    }
    // The desktop stands for the viewer's window, whether or not the topic was found.
    return GetDesktopWindow();
}

HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
    const QvexPlatformScope platformScope;
    QvexShellCall call{window, TextOf(verb), TextOf(file), TextOf(parameters), TextOf(folder), show};
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    shellCalls.push_back(call);
    // ShellExecute reports success by a value above 32.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}

HRESULT QvexSetWindowTheme(HWND window, LPCWSTR subApp, LPCWSTR idList) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    themeCalls.push_back({window, TextOf(subApp), TextOf(idList)});
    return S_OK;
}

// Returns a copy, so the caller can go through it while further calls are recorded.
std::vector<QvexHelpCall> QvexHelpCalls() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return helpCalls;
}
std::vector<QvexShellCall> QvexShellCalls() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return shellCalls;
}
std::vector<QvexThemeCall> QvexThemeCalls() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return themeCalls;
}
