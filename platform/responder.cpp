// The scripted responder: queued answers per kind of modal step and the record of
// every modal run. Kept under the user-interface lock; no answer runs under it.

#include "platform/responder.h"

#include <deque>
#include <map>

#include "platform/allocation_scope.h"
#include "platform/dialog_internal.h"
#include "platform/resources.h"
#include "platform/unicode.h"
#include "platform/window_table.h"

namespace {

// Answers wait in one first-in, first-out queue per kind, so a queued menu command is never handed
// to a message box. Both this map and `runs` are touched only under QvexUserLock.
std::map<QvexModalKind, std::deque<QvexAnswer>> answers;
// Records are only appended until QvexResetDialogArea clears them, so the index from
// QvexBeginModalRun keeps naming the same run while others start and end, nested ones included.
std::vector<QvexModalRun> runs;

// A class name longer than 15 characters is cut to fit, which cannot turn it into BUTTON.
bool IsButton(HWND window) {
    WCHAR name[16];
    return GetClassNameW(window, name, 16) > 0 && QvexNamesEqual(name, u"BUTTON");
}

}  // namespace

void QvexQueueAnswer(QvexModalKind kind, QvexAnswer answer) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    answers[kind].push_back(std::move(answer));
}

void QvexAnswerMessageBox(INT button) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::MessageBox, QvexAnswer{button, {}, 0, {}, {}});
}
void QvexAnswerDialog(INT buttonId) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::Dialog, QvexAnswer{buttonId, {}, 0, {}, {}});
}
void QvexAnswerSheet(INT buttonId) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::PropertySheet, QvexAnswer{buttonId, {}, 0, {}, {}});
}
void QvexAnswerMenu(UINT command) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::Menu, QvexAnswer{static_cast<INT>(command), {}, 0, {}, {}});
}
void QvexAnswerFile(const std::u16string& path) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::FileDialog, QvexAnswer{0, path, 0, {}, {}});
}
void QvexAnswerFiles(const std::u16string& folder, const std::vector<std::u16string>& names) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::FileDialog, QvexAnswer{0, folder, 0, {}, names});
}
// With neither path, error nor action set, the answer stands for a cancelled dialog.
void QvexAnswerFileCancel() {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::FileDialog, QvexAnswer{0, {}, 0, {}, {}});
}
void QvexAnswerFileError(DWORD error) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(QvexModalKind::FileDialog, QvexAnswer{0, {}, error, {}, {}});
}
void QvexAnswerWith(QvexModalKind kind, std::function<void(HWND)> action) {
    const QvexPlatformScope platformScope;
    QvexQueueAnswer(kind, QvexAnswer{0, {}, 0, std::move(action), {}});
}

size_t QvexPendingAnswers(QvexModalKind kind) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto it = answers.find(kind);
    // The lookup uses find, so asking about a kind that was never queued does not create an empty
    // queue for it.
    return it == answers.end() ? 0 : it->second.size();
}

bool QvexTakeAnswer(QvexModalKind kind, QvexAnswer* answer) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto it = answers.find(kind);
    // A queue stays in the map after its last answer is taken, so both a missing and an empty
    // queue mean that nothing is waiting. `answer` is then left untouched.
    if (it == answers.end() || it->second.empty()) return false;
    *answer = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

size_t QvexBeginModalRun(const QvexModalRun& run) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    runs.push_back(run);
    return runs.size() - 1;
}

void QvexEndModalRun(size_t index, INT_PTR answer, const std::u16string& path) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // A reset during a modal run empties the list; an index past its end is dropped here instead
    // of writing outside the vector.
    if (index >= runs.size()) return;
    runs[index].answer = answer;
    runs[index].path = path;
}

std::vector<QvexModalRun> QvexModalRuns() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Returns a copy, so the caller can walk it without the lock while further runs are recorded.
    return runs;
}

std::vector<QvexModalRun> QvexModalRunsOf(QvexModalKind kind) {
    const QvexPlatformScope platformScope;
    std::vector<QvexModalRun> found;
    for (const QvexModalRun& run : QvexModalRuns())
        if (run.kind == kind) found.push_back(run);
    return found;
}

void QvexPressControl(HWND window, INT id) {
    const QvexPlatformScope platformScope;
    HWND control = GetDlgItem(window, id);
    // Only an existing button gets BM_CLICK. A missing control falls through to WM_COMMAND, so a
    // command id with no control behind it still reaches the window, with a null control handle.
    if (control != nullptr && IsButton(control)) {
        // A greyed button cannot be clicked; the step then stays as it is.
        if (IsWindowEnabled(control)) SendMessageW(control, BM_CLICK, 0, 0);
        return;
    }
    // Only the low 16 bits of the id survive. BN_CLICKED is 0, so id 2 gives a wParam of 2.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void QvexResetDialogArea() {
    const QvexPlatformScope platformScope;
    {
        // The inner block releases this guard before the other areas are reset, so it is not held
        // across their calls.
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        answers.clear();
        runs.clear();
    }
    QvexResetDialogs();
    QvexResetMenus();
    QvexResetPropertySheets();
    QvexResetFileDialogs();
    QvexResetHelpAndShell();
    QvexResetResourceImages();
}
