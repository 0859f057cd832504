// Message boxes: never shown; recorded and answered by the responder, after the
// messages already waiting have been dispatched as the box's own loop would.

#include "platform/allocation_scope.h"
#include "platform/dialogs.h"
#include "platform/user_script.h"

namespace {

// The buttons of each MB_ type, left to right.
struct ButtonSet {
    INT buttons[3];
    int count;
};
constexpr ButtonSet kButtonSets[] = {
    {{IDOK}, 1},                             // MB_OK
    {{IDOK, IDCANCEL}, 2},                   // MB_OKCANCEL
    {{IDABORT, IDRETRY, IDIGNORE}, 3},       // MB_ABORTRETRYIGNORE
    {{IDYES, IDNO, IDCANCEL}, 3},            // MB_YESNOCANCEL
    {{IDYES, IDNO}, 2},                      // MB_YESNO
    {{IDRETRY, IDCANCEL}, 2},                // MB_RETRYCANCEL
    {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 3}, // MB_CANCELTRYCONTINUE
};

}  // namespace

INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
    const QvexPlatformScope platformScope;
    UINT type = style & MB_TYPEMASK;
    if (type >= sizeof(kButtonSets) / sizeof(kButtonSets[0])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (owner == nullptr) owner = GetActiveWindow();
    QvexModalRun run;
    run.kind = QvexModalKind::MessageBox;
    run.owner = owner;
    run.text = text ? text : u"";
    run.caption = caption ? caption : u"Error";  // the system's caption for a box without one
    run.style = style;
    size_t record = QvexBeginModalRun(run);
    QvexPumpMessages();
    const ButtonSet& set = kButtonSets[type];
    int defaultIndex = static_cast<int>((style & MB_DEFMASK) >> 8);
    INT answer = set.buttons[defaultIndex < set.count ? defaultIndex : 0];
    QvexAnswer scripted;
    if (QvexTakeAnswer(QvexModalKind::MessageBox, &scripted)) {
        if (scripted.action) scripted.action(nullptr);
        else answer = scripted.value;
    }
    QvexEndModalRun(record, answer);
    return answer;
}
