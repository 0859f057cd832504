// The spooler's own identity around a driver's work on a client's behalf: the
// driver steps out of the client's identity to set a printer up with the spooler's
// rights and steps back in afterwards. Every switch is recorded for the tests.

#include <mutex>

#include "platform/allocation_scope.h"
#include "platform/handles.h"
#include "platform/security.h"
#include "platform/spooler.h"

namespace {

const char16_t kSpoolerUserName[] = u"SYSTEM";

std::mutex switchesLock;
std::vector<QvexIdentitySwitch>& Switches() {
    static auto* switches = new std::vector<QvexIdentitySwitch>();
    return *switches;
}

void RecordSwitch(bool toSpooler, const std::u16string& userName) {
    std::lock_guard<std::mutex> guard(switchesLock);
    Switches().push_back(QvexIdentitySwitch{toSpooler, userName});
}

}  // namespace

HANDLE RevertToPrinterSelf() {
    const QvexPlatformScope platformScope;
    HANDLE client = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &client)) return nullptr;
    QvexSetIdentity(true, kSpoolerUserName);
    RecordSwitch(true, kSpoolerUserName);
    return client;
}

BOOL ImpersonatePrinterClient(HANDLE token) {
    const QvexPlatformScope platformScope;
    std::u16string userName;
    if (!QvexTokenUserName(token, &userName) || !QvexSetIdentityFromToken(token)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RecordSwitch(false, userName);
    CloseHandle(token);
    return TRUE;
}

std::vector<QvexIdentitySwitch> QvexIdentitySwitches() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(switchesLock);
    return Switches();
}

void QvexResetPrinterIdentity() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(switchesLock);
    Switches().clear();
}
