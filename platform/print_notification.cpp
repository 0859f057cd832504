// The print-notification library's stand-in: two exports answering what a test set.

#include "platform/print_notification.h"
#include "platform/allocation_scope.h"

#include <mutex>

namespace {

// One mutex guards a single record that links both sides: the setter stores results and flags, the
// two exports hand them back while noting how they were called, and the getters read those notes.
// Answers stay in force for later calls until they are set again or the reset restores the
// initialisers below, which are therefore the default answers.
struct Answers {
    DWORD capabilityResult = 0;
    DWORD capabilityFlags = 3;
    DWORD valueResult = 0;
    DWORD valueFlags = 0;
    std::string lastPrinter;
    int valueCalls = 0;
};

std::mutex answersLock;
Answers answers;

}  // namespace

DWORD QvexHXGetPrintNotificationCapability(LPCSTR printerName, DWORD* flags) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    // A null name is stored as an empty string, because a std::string cannot be assigned from
    // null.
    answers.lastPrinter = printerName != nullptr ? printerName : "";
    // With a non-zero result, say 5, *flags keeps whatever the caller had in it.
    if (flags != nullptr && answers.capabilityResult == 0) *flags = answers.capabilityFlags;
    return answers.capabilityResult;
}

DWORD QvexHXGetPrintNotificationValue(DWORD* flags) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    ++answers.valueCalls;
    if (flags != nullptr && answers.valueResult == 0) *flags = answers.valueFlags;
    return answers.valueResult;
}

void QvexSetPrintNotificationAnswers(DWORD capabilityResult, DWORD capabilityFlags, DWORD valueResult,
                                     DWORD valueFlags) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    // The recorded printer name and call count stay, so answers can change midway through a test.
    answers.capabilityResult = capabilityResult;
    answers.capabilityFlags = capabilityFlags;
    answers.valueResult = valueResult;
    answers.valueFlags = valueFlags;
}

std::string QvexLastPrintNotificationPrinter() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    return answers.lastPrinter;
}

int QvexPrintNotificationValueCalls() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    return answers.valueCalls;
}

void QvexResetPrintNotification() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(answersLock);
    answers = Answers{};
}
