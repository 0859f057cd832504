// The common file dialogs. The explorer style is a hidden dialog that carries the
// caller's hook: the responder's path is written into the request and offered to
// the hook as CDN_FILEOK, which may refuse it (then the next answer is taken). The
// old style runs the caller's template as a modal dialog whose standard controls
// (folder list, name edit, type list) move between folders and re-filter as the old
// dialog did; the responder types into it and presses its buttons.

#include <map>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/commdlg.h"
#include "platform/dialog_internal.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/unicode.h"
#include "platform/window_table.h"

namespace {

// Runs file dialogs against prepared answers and keeps their working state outside the windows, in
// two maps keyed by window handle and guarded by the user lock; the last error is per thread. Open
// and save both pass through RunFileDialog, which clears the error, checks the request, begins a
// run record and picks a style from the flags. From then on each exit of the chosen style ends
// that record once, with the chosen path or without one. The old style gets its result inside the
// dialog procedure, so its outcome is read back from the map after the modal loop, while the
// explorer style takes answers in a loop of its own.
thread_local DWORD lastError = 0;

// The state of one old-style dialog, by window.
struct OldStyle {
    // The caller's own structure, not a copy: WritePath puts the result straight into it.
    OPENFILENAMEW* request = nullptr;
    std::u16string folder;   // without a trailing separator, except a drive root
    std::u16string pattern;  // the file list's filter
    // Patterns in filter order, counted from 0, while the request's nFilterIndex counts from 1.
    std::vector<std::u16string> patterns;
    // Set when the dialog ends because of an error already stored in lastError; RunOldStyle then
    // reports no choice.
    bool failed = false;
    bool hookReady = false;  // the hook sees messages from its WM_INITDIALOG on
};
// An entry is made at WM_INITDIALOG and erased after the modal loop. A std::map keeps its elements
// in place while others come and go, so a pointer to an entry stays usable after the lock is
// released, until that entry itself is erased.
std::map<HWND, OldStyle> oldStyles;

// Null before WM_INITDIALOG has made the entry and after it was erased. Look the state up again
// after running code that may have erased it.
OldStyle* OldStyleOf(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto it = oldStyles.find(window);
    return it == oldStyles.end() ? nullptr : &it->second;
}

// The filter's pairs (description, pattern) from a double-NUL list.
std::vector<std::pair<std::u16string, std::u16string>> FilterPairs(LPCWSTR filter) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    // Each step skips one string and its terminator. The strings "Text", "*.txt" and then an empty
    // one give a single pair; a null or empty filter gives none.
    for (const WCHAR* p = filter; p != nullptr && *p != 0;) {
        std::u16string description = p;
        p += description.size() + 1;
        // A description with no pattern after it is dropped and ends the list.
        if (*p == 0) break;
        std::u16string pattern = p;
        p += pattern.size() + 1;
        pairs.emplace_back(description, pattern);
        if (pairs.size() >= 256) break;
    }
    return pairs;
}

bool HasWildcard(const std::u16string& text) {
    return text.find_first_of(u"*?") != std::u16string::npos;
}

bool IsAbsolute(const std::u16string& path) {
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

bool IsFolder(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so a failed query
    // must be ruled out before the bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `path` with "." and ".." resolved and single separators; a drive root keeps its "\".
std::u16string Normalize(const std::u16string& path) {
    std::vector<std::u16string> parts;
    std::u16string part;
    // The loop goes one step past the end so that the last part is closed like the others.
    // "C:\a\.\b\..\c" collects C:, a and b, drops b at "..", adds c and yields "C:\a\c".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            if (part == u"..") {
                // The first part is never removed, so "C:\.." stays at "C:\".
                if (parts.size() > 1) parts.pop_back();
            } else if (!part.empty() && part != u".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (parts.empty()) return path;
    std::u16string result = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) result += u"\\" + parts[i];
    if (parts.size() == 1) result += u"\\";
    return result;
}

// Writes `path` into the request, bounded by its buffer, with the name and
// extension offsets and the file title; false with FNERR_BUFFERTOOSMALL.
bool WritePath(OPENFILENAMEW* request, const std::u16string& path) {
    // nMaxFile counts the terminator: a path of 10 characters needs a buffer of 11.
    if (request->lpstrFile == nullptr || path.size() + 1 > request->nMaxFile) {
        // The size needed goes into the first character, as the system does.
        if (request->lpstrFile != nullptr && request->nMaxFile >= 1)
            request->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
        lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(path.begin(), path.end(), request->lpstrFile);
    request->lpstrFile[path.size()] = 0;
    size_t slash = path.find_last_of(u"\\/");
    size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of(u'.');
    request->nFileOffset = static_cast<WORD>(std::min<size_t>(name, 0xFFFF));
    // Both offsets count characters from the start of the path: "C:\a\b.txt" gives 5 for the name
    // and 7 for the extension. A dot before the name belongs to a folder, so "C:\a.b\c" has
    // extension offset 0.
    request->nFileExtension = dot == std::u16string::npos || dot < name ? 0 : static_cast<WORD>(std::min<size_t>(dot + 1, 0xFFFF));
    if (request->lpstrFileTitle != nullptr && request->nMaxFileTitle > 0) {
        std::u16string title = path.substr(name);
        // A title that is too long is cut to leave room for its terminator; unlike a path that
        // does not fit, this is no failure.
        size_t count = std::min<size_t>(title.size(), request->nMaxFileTitle - 1);
        std::copy(title.begin(), title.begin() + static_cast<std::ptrdiff_t>(count), request->lpstrFileTitle);
        request->lpstrFileTitle[count] = 0;
    }
    return true;
}

// `name` in `folder`, with one separator between them.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty() || folder.back() == u'\\' || folder.back() == u'/') return folder + name;
    return folder + u"\\" + name;
}

std::u16string StartFolder(const OPENFILENAMEW* request) {
    std::u16string folder;
    if (request->lpstrInitialDir != nullptr && request->lpstrInitialDir[0] != 0) folder = request->lpstrInitialDir;
    if (folder.empty() || !IsFolder(folder)) {
        WCHAR current[MAX_PATH];
        DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
        // GetCurrentDirectoryW answers 0 on failure and the size it needs when the buffer is too
        // small, so the buffer is read only when the length lies between the two.
        folder = length > 0 && length < MAX_PATH ? std::u16string(current) : std::u16string(u"C:\\");
    }
    return Normalize(folder);
}

// Refills the folder list (the drive's root, then one entry per folder down to the
// current one, which is selected), the folder text and the file list.
void FillLists(HWND dialog, OldStyle* state) {
    HWND folders = GetDlgItem(dialog, kOfnFolderList);
    if (folders != nullptr) {
        SendMessageW(folders, LB_RESETCONTENT, 0, 0);
        // The first three characters are the drive root and the names start at index 3. "C:\a\b"
        // gives the entries "C:\", "a" and "b", with index 2 selected; for "C:\" alone the loop
        // adds nothing.
        std::u16string root = state->folder.substr(0, 3);
        SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root.c_str()));
        size_t at = 3;
        while (at < state->folder.size()) {
            size_t end = state->folder.find(u'\\', at);
            if (end == std::u16string::npos) end = state->folder.size();
            std::u16string name = state->folder.substr(at, end - at);
            SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            at = end + 1;
        }
        LRESULT count = SendMessageW(folders, LB_GETCOUNT, 0, 0);
        SendMessageW(folders, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
    }
    SetDlgItemTextW(dialog, kOfnFolderText, state->folder.c_str());
    HWND files = GetDlgItem(dialog, kOfnFileList);
    if (files == nullptr) return;
    SendMessageW(files, LB_RESETCONTENT, 0, 0);
    // Only a drive root ends in a separator, so any other folder needs one before the pattern.
    std::u16string base = state->folder.back() == u'\\' ? state->folder : state->folder + u"\\";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((base + state->pattern).c_str(), &found);
    // With no match the list simply stays empty, as it was cleared above.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The folder the folder list names up to entry `index`.
std::u16string FolderAt(HWND dialog, INT index) {
    HWND folders = GetDlgItem(dialog, kOfnFolderList);
    std::u16string path;
    for (INT i = 0; i <= index; ++i) {
        WCHAR text[MAX_PATH];
        LRESULT length = SendMessageW(folders, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_ERR is negative, and a text of MAX_PATH characters would leave no room for its
        // terminator. Either one stops the walk with the path gathered so far.
        if (length < 0 || length >= MAX_PATH) return path;
        SendMessageW(folders, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        path += text;
        // Entry 0 already ends in a separator and the last entry needs none. With "C:\", "a" and
        // "b", index 2 gives "C:\a\b" and index 1 gives "C:\a".
        if (i > 0 && i < index) path += u"\\";
    }
    return Normalize(path);
}

// The filter survives the move, and the name edit shows it again in place of whatever was typed
// there.
void MoveTo(HWND dialog, OldStyle* state, const std::u16string& folder) {
    state->folder = Normalize(folder);
    FillLists(dialog, state);
    SetDlgItemTextW(dialog, kOfnNameEdit, state->pattern.c_str());
}

// IDOK of the old dialog: a folder name moves there, a wildcard re-filters, a file
// name ends the dialog.
void PressOk(HWND dialog, OldStyle* state) {
    WCHAR text[MAX_PATH + 1];
    GetDlgItemTextW(dialog, kOfnNameEdit, text, MAX_PATH + 1);
    std::u16string name = text;
    if (name.empty()) {
        MessageBeep(0);
        return;
    }
    // Wildcards are tested before any path is built, since such a text is a filter and not a name.
    // It stays in force until another one is typed or a type is chosen.
    if (HasWildcard(name)) {
        state->pattern = name;
        FillLists(dialog, state);
        return;
    }
    std::u16string base = state->folder.back() == u'\\' ? state->folder : state->folder + u"\\";
    // Normalizing lets ".." work as a folder name: typed in "C:\a\b" it becomes "C:\a", and the
    // dialog moves up.
    std::u16string path = Normalize(IsAbsolute(name) ? name : base + name);
    // Whatever is not an existing folder is taken as the file name, whether or not such a file
    // exists.
    if (IsFolder(path)) {
        MoveTo(dialog, state, path);
        return;
    }
    if (!WritePath(state->request, path)) {
        // The dialog closes as cancelled, with the error that WritePath stored; the flag carries
        // the failure past the modal loop.
        state->failed = true;
        EndDialog(dialog, IDCANCEL);
        return;
    }
    EndDialog(dialog, IDOK);
}

INT_PTR OldStyleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    OldStyle* state = OldStyleOf(dialog);
    if (message == WM_INITDIALOG) {
        // RunOldStyle passes the request as the creation parameter, which arrives here as lParam.
        auto* request = reinterpret_cast<OPENFILENAMEW*>(lParam);
        {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            state = &oldStyles[dialog];
        }
        state->request = request;
        state->folder = StartFolder(request);
        HWND types = GetDlgItem(dialog, kOfnTypeList);
        for (const auto& [description, pattern] : FilterPairs(request->lpstrFilter)) {
            state->patterns.push_back(pattern);
            if (types) SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        }
        // An nFilterIndex of 0 or beyond the list falls back to the first pair. With three
        // patterns, 2 picks patterns[1] and 5 picks patterns[0].
        DWORD index = request->nFilterIndex > 0 && request->nFilterIndex <= state->patterns.size() ? request->nFilterIndex : 1;
        state->pattern = state->patterns.empty() ? u"*.*" : state->patterns[index - 1];
        if (types) SendMessageW(types, CB_SETCURSEL, index - 1, 0);
        FillLists(dialog, state);
        std::u16string start = request->lpstrFile && request->lpstrFile[0] ? request->lpstrFile : state->pattern.c_str();
        SetDlgItemTextW(dialog, kOfnNameEdit, start.c_str());
        // Set only once the controls are filled, so messages caused by the filling do not reach
        // the hook, and before the call below, so those caused by the hook's own set-up do.
        state->hookReady = true;
        if ((request->Flags & OFN_ENABLEHOOK) && request->lpfnHook)
            return QvexCallOut(request->lpfnHook, dialog, message, wParam, lParam);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG have no state yet and get the default handling.
    if (state == nullptr) return FALSE;
    OPENFILENAMEW* request = state->request;
    // The hook sees every message first; a non-zero answer means it handled it.
    if (state->hookReady && (request->Flags & OFN_ENABLEHOOK) && request->lpfnHook &&
        QvexCallOut(request->lpfnHook, dialog, message, wParam, lParam))
        return TRUE;
    // The hook ran the caller's code, which may have removed the entry, so the earlier pointer is
    // not used again.
    state = OldStyleOf(dialog);
    if (state == nullptr || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: PressOk(dialog, state); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case kOfnFolderList:
        // Only a double click moves; other notifications of the list count as handled and change
        // nothing.
        if (HIWORD(wParam) == LBN_DBLCLK) {
            INT index = static_cast<INT>(SendDlgItemMessageW(dialog, kOfnFolderList, LB_GETCURSEL, 0, 0));
            if (index >= 0) MoveTo(dialog, state, FolderAt(dialog, index));
        }
        return TRUE;
    case kOfnTypeList:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            // CB_ERR, for no selection, turns into a huge unsigned value, which the bounds check
            // below rejects.
            size_t index = static_cast<size_t>(SendDlgItemMessageW(dialog, kOfnTypeList, CB_GETCURSEL, 0, 0));
            if (index < state->patterns.size()) {
                state->pattern = state->patterns[index];
                FillLists(dialog, state);
            }
        }
        return TRUE;
    default: return FALSE;
    }
}

// An answer to the old dialog: a path is typed into the name edit and OK pressed;
// an error ends it; an empty answer cancels.
bool ApplyOldStyleAnswer(HWND dialog, const QvexAnswer& answer) {
    const QvexPlatformScope platformScope;
    if (answer.error != 0) {
        lastError = answer.error;
        // The flag must be set before the dialog ends, because RunOldStyle reads it as soon as the
        // loop returns.
        if (OldStyle* state = OldStyleOf(dialog)) state->failed = true;
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    if (!answer.path.empty()) {
        SetDlgItemTextW(dialog, kOfnNameEdit, answer.path.c_str());
        QvexPressControl(dialog, IDOK);
        return true;
    }
    if (answer.value == 0) {
        QvexPressControl(dialog, IDCANCEL);
        return true;
    }
    // An answer with a value but neither an error nor a path does nothing here.
    return false;
}

// Expects a record already begun by RunFileDialog and must end it on each way out, also when no
// dialog could be made.
BOOL RunOldStyle(OPENFILENAMEW* request, size_t record) {
    DialogTemplate dialogTemplate;
    if (!QvexFindDialogTemplate(request->hInstance, request->lpTemplateName, &dialogTemplate)) {
        lastError = CDERR_FINDRESFAILURE;
        QvexEndModalRun(record, 0);
        return FALSE;
    }
    if (request->lpstrTitle != nullptr) dialogTemplate.caption = request->lpstrTitle;
    HWND owner = QvexTopLevelOf(request->hwndOwner);
    HWND dialog = QvexCreateDialogFromTemplate(request->hInstance, dialogTemplate, owner, OldStyleProc,
                                               reinterpret_cast<LPARAM>(request));
    if (dialog == nullptr) {
        lastError = CDERR_INITIALIZATION;
        QvexEndModalRun(record, 0);
        return FALSE;
    }
    bool failed = false;
    // The run's record takes the path after the loop; the loop ends it first.
    INT_PTR code;
    {
        code = QvexRunModalDialog(dialog, owner, QvexModalKind::FileDialog, record, ApplyOldStyleAnswer);
    }
    {
        // The entry outlives the dialog so that the failure can be read here. It must then go: a
        // later dialog with the same handle value would otherwise append its patterns to the old
        // ones.
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto it = oldStyles.find(dialog);
        if (it != oldStyles.end()) {
            failed = it->second.failed;
            oldStyles.erase(it);
        }
    }
    bool chosen = code == IDOK && !failed;
    QvexEndModalRun(record, chosen ? 1 : 0, chosen ? std::u16string(request->lpstrFile) : std::u16string());
    return chosen ? TRUE : FALSE;
}

// The explorer style's hook dialogs and their requests; the hook is called through
// this procedure, as its type differs from a dialog procedure's.
std::map<HWND, OPENFILENAMEW*> hookRequests;
// The request whose hook dialog this thread is creating, null at other times. Messages sent during
// creation arrive before the handle is known to the creator, so HookDialogProc finds the request
// here and records it under the window.
thread_local OPENFILENAMEW* creatingHook = nullptr;

// An entry in the map takes precedence; the first message during creation adds it from
// creatingHook. WM_NCDESTROY erases the entry, but the request is already held locally, so the
// hook still gets that message. The lock is released before the hook runs.
INT_PTR HookDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    OPENFILENAMEW* request = creatingHook;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto it = hookRequests.find(window);
        if (it != hookRequests.end()) request = it->second;
        else if (request != nullptr) hookRequests[window] = request;
        if (message == WM_NCDESTROY) hookRequests.erase(window);
    }
    if (request == nullptr || request->lpfnHook == nullptr) return FALSE;
    return static_cast<INT_PTR>(QvexCallOut(request->lpfnHook, window, message, wParam, lParam));
}

// The hook's dialog of the explorer style: an empty child template, or the caller's.
HWND MakeHookDialog(OPENFILENAMEW* request, HWND* host) {
    // The host frame is stored in the caller's variable even when the hook dialog then fails, so
    // RunExplorer has to destroy it on both outcomes.
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame.caption = request->lpstrTitle ? request->lpstrTitle : u"";
    frame.cx = 280;
    frame.cy = 160;
    *host = QvexCreateDialogFromTemplate(nullptr, frame, QvexTopLevelOf(request->hwndOwner), nullptr, 0);
    if (*host == nullptr) return nullptr;
    DialogTemplate child;
    if ((request->Flags & OFN_ENABLETEMPLATE) &&
        !QvexFindDialogTemplate(request->hInstance, request->lpTemplateName, &child)) {
        lastError = CDERR_FINDRESFAILURE;
        return nullptr;
    }
    // A template written as a popup is turned into a child of the host: WS_POPUP and WS_CHILD
    // exclude each other, and without WS_VISIBLE it stays hidden.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD | DS_CONTROL;
    creatingHook = request;
    HWND made = QvexCreateDialogFromTemplate(request->hInstance, child, *host, HookDialogProc,
                                             reinterpret_cast<LPARAM>(request));
    creatingHook = nullptr;
    return made;
}

// Without a hook no window is made, both handles stay null and a fitting path is accepted at once.
BOOL RunExplorer(OPENFILENAMEW* request, size_t record) {
    HWND host = nullptr, hook = nullptr;
    bool hooked = (request->Flags & OFN_ENABLEHOOK) && request->lpfnHook != nullptr;
    if (hooked && (hook = MakeHookDialog(request, &host)) == nullptr) {
        // A more exact error from MakeHookDialog, such as CDERR_FINDRESFAILURE, is kept.
        if (lastError == 0) lastError = CDERR_INITIALIZATION;
        if (host) DestroyWindow(host);
        QvexEndModalRun(record, 0);
        return FALSE;
    }
    bool chosen = false;
    for (;;) {
        QvexAnswer answer;
        // Running out of answers leaves lastError at 0, which tells a cancel from a failure.
        if (!QvexTakeAnswer(QvexModalKind::FileDialog, &answer)) break;  // cancel
        // An action is a step run against the hook dialog, not a choice, so the next answer is
        // taken after it.
        if (answer.action) {
            answer.action(hook);
            continue;
        }
        if (answer.error != 0) {
            lastError = answer.error;
            break;
        }
        if (answer.path.empty()) break;
        // Without OFN_ALLOWMULTISELECT only the first of several files is used. The path "C:\a"
        // with the file "b.txt" becomes "C:\a\b.txt"; with no files the path is itself the full
        // name.
        if (answer.files.size() > 1 && (request->Flags & OFN_ALLOWMULTISELECT)) {
            lastError = QvexWriteFileList(request, answer.path, answer.files);
            if (lastError != 0) break;
        } else if (!WritePath(request, answer.files.empty() ? answer.path : JoinPath(answer.path, answer.files[0]))) {
            break;
        }
        if (hook != nullptr) {
            // The path is already in the request when the hook is asked, so the hook can read it
            // there. After a refusal the next accepted path overwrites it.
            OFNOTIFYW notify{{host, 0, CDN_FILEOK}, request, request->lpstrFile};
            // A non-zero DWLP_MSGRESULT refuses the name; the user then answers again.
            if (SendMessageW(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)) != 0) continue;
        }
        chosen = true;
        break;
    }
    // The hook dialog is a child of the host and goes with it; its WM_NCDESTROY then clears the
    // entry in hookRequests.
    if (host != nullptr) DestroyWindow(host);
    QvexEndModalRun(record, chosen ? 1 : 0, chosen ? std::u16string(request->lpstrFile) : std::u16string());
    return chosen ? TRUE : FALSE;
}

BOOL RunFileDialog(OPENFILENAMEW* request) {
    // Cleared first, so that a cancelled or successful run does not show the error of an earlier
    // one.
    lastError = 0;
    if (request == nullptr || request->lStructSize != sizeof(OPENFILENAMEW)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Both checks come before the record is begun, so a refused request leaves no run behind.
    if ((request->Flags & OFN_ENABLEHOOK) && request->lpfnHook == nullptr) {
        lastError = CDERR_NOHOOK;
        return FALSE;
    }
    QvexModalRun run;
    run.kind = QvexModalKind::FileDialog;
    // Only a template given by number has an id to record; for one given by name the field keeps
    // its default.
    if ((request->Flags & OFN_ENABLETEMPLATE) && request->lpTemplateName != nullptr && IS_INTRESOURCE(request->lpTemplateName))
        run.templateId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(request->lpTemplateName));
    run.caption = request->lpstrTitle ? request->lpstrTitle : u"";
    run.owner = request->hwndOwner;
    run.style = request->Flags;
    size_t record = QvexBeginModalRun(run);
    // The old style needs a template as well as the absence of OFN_EXPLORER; a request with
    // neither flag takes the explorer path.
    if ((request->Flags & OFN_ENABLETEMPLATE) && !(request->Flags & OFN_EXPLORER)) return RunOldStyle(request, record);
    return RunExplorer(request, record);
}

}  // namespace

// Forgets the state of both styles without destroying windows. The error is cleared for the
// calling thread only.
void QvexResetFileDialogs() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    oldStyles.clear();
    hookRequests.clear();
    lastError = 0;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* request) {
    const QvexPlatformScope platformScope;
    return RunFileDialog(request);
}

// Nothing distinguishes saving from opening, and the run record does not tell which of the two was
// called.
BOOL GetSaveFileNameW(OPENFILENAMEW* request) {
    const QvexPlatformScope platformScope;
    return RunFileDialog(request);
}

// Must be asked on the thread that ran the dialog. Reading does not clear the value; the next
// dialog on that thread does.
DWORD CommDlgExtendedError() {
    const QvexPlatformScope platformScope;
    return lastError;
}
