// The scripted responder: what the user answers at every modal step. Tests queue
// answers per kind of step; each modal loop takes the next answer of its kind when
// it would otherwise wait, and every run is recorded so that a test can check that
// a question was asked, or was not. QvexResetPlatform empties both.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"

enum class QvexModalKind { MessageBox, FileDialog, Dialog, PropertySheet, Menu };

// One answer. `action`, when set, runs with the window of the step (the dialog, the
// sheet, the file dialog; null for a message box or a menu) when the loop is idle,
// and may set texts, click controls (QvexClick and the other scripted-input calls)
// and close the window; otherwise `value` decides: the button pressed in a message
// box, the control clicked in a dialog, sheet or old-style file dialog, the menu
// command (0: none). A file dialog takes `path` (empty: cancel) or `error`; with
// `files` the user picked those names in folder `path`.
struct QvexAnswer {
    INT value = 0;
    std::u16string path;
    DWORD error = 0;
    std::function<void(HWND)> action;
    std::vector<std::u16string> files;
};

void QvexQueueAnswer(QvexModalKind kind, QvexAnswer answer);
// Shorthands for the common answers.
void QvexAnswerMessageBox(INT button);
void QvexAnswerDialog(INT buttonId);
void QvexAnswerSheet(INT buttonId);
void QvexAnswerMenu(UINT command);
void QvexAnswerFile(const std::u16string& path);
// Several files picked in one folder (a dialog without OFN_ALLOWMULTISELECT takes the first).
void QvexAnswerFiles(const std::u16string& folder, const std::vector<std::u16string>& names);
void QvexAnswerFileCancel();
void QvexAnswerFileError(DWORD error);
void QvexAnswerWith(QvexModalKind kind, std::function<void(HWND)> action);
// Answers queued and not yet taken, of one kind.
size_t QvexPendingAnswers(QvexModalKind kind);

// One modal run: its kind, the template id (dialogs, pages' sheet: the first page's
// template; 0 when none), the caption or message text, the owner and the answer it
// ended with (the end code, the button, the command; a file dialog's path in `text2`).
struct QvexModalRun {
    QvexModalKind kind = QvexModalKind::Dialog;
    UINT templateId = 0;
    std::u16string caption;
    std::u16string text;
    UINT style = 0;
    HWND owner = nullptr;
    INT_PTR answer = 0;
    std::u16string path;
};
std::vector<QvexModalRun> QvexModalRuns();
// The runs of one kind.
std::vector<QvexModalRun> QvexModalRunsOf(QvexModalKind kind);

// For the areas that run modal steps: starts a run's record (answers its index),
// sets its answer, and takes the next queued answer of a kind (false when none).
size_t QvexBeginModalRun(const QvexModalRun& run);
void QvexEndModalRun(size_t index, INT_PTR answer, const std::u16string& path = {});
bool QvexTakeAnswer(QvexModalKind kind, QvexAnswer* answer);
// Clicks control `id` of `window` as the user would: a button by BM_CLICK, any
// other id as the WM_COMMAND its click gives.
void QvexPressControl(HWND window, INT id);
// Empties the responder, the records and every recorder of the dialog area.
void QvexResetDialogArea();
