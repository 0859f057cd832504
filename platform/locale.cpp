// The user's locale as a test set it.

#include "platform/locale.h"
#include "platform/allocation_scope.h"

#include <cstring>
#include <mutex>

namespace {

// Guards both values below, so that a reader never sees a new locale paired with the old country
// code.
std::mutex localeLock;
LCID userLocale = 0x0409;
std::u16string userCountry = u"1";

}  // namespace

LCID GetUserDefaultLCID() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(localeLock);
    return userLocale;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(localeLock);
    // A null buffer is allowed when `size` is 0, as that call only asks for the length.
    if ((locale != userLocale && locale != LOCALE_USER_DEFAULT) || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (type != LOCALE_ICOUNTRY) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Counts the terminator: "49" needs 3, and a buffer of 2 fails with nothing written.
    int needed = static_cast<int>(userCountry.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, userCountry.c_str(), needed * sizeof(WCHAR));
    return needed;
}

void QvexSetUserLocale(LCID locale, const std::u16string& countryCode) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(localeLock);
    userLocale = locale;
    userCountry = countryCode;
}

void QvexResetLocale() {
    const QvexPlatformScope platformScope;
    // Called without holding localeLock: the callee takes it, and a std::mutex must not be locked
    // twice by one thread.
    QvexSetUserLocale(0x0409, u"1");
}
