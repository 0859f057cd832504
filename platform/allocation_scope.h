// Whose allocation is this: the stand-in plays the system's libraries, whose calls
// answer failure and never throw, so the test programs' failing operator new leaves
// the stand-in's own allocations alone and fails only the driver's.
#pragma once

#include <utility>

// How many platform entries the thread is inside, counted since the last call out
// to code the platform was handed (0: the driver's or a test's own code is running).
extern constinit thread_local unsigned qvexPlatformScopeDepth;

// Opened first in every platform function that can be called from outside it: while
// one is open, operator new is the platform's own.
class QvexPlatformScope {
public:
    QvexPlatformScope() noexcept { ++qvexPlatformScopeDepth; }
    ~QvexPlatformScope() { --qvexPlatformScopeDepth; }
    QvexPlatformScope(const QvexPlatformScope&) = delete;
    QvexPlatformScope& operator=(const QvexPlatformScope&) = delete;
};

// Open around every call the platform makes into code it was handed (a window or
// dialog procedure, an enumeration callback, a hook, a library's entry or static
// constructors): what that code allocates is its own, whatever platform call it
// runs under. The platform's depth comes back on the way out.
class QvexCallOutScope {
public:
    QvexCallOutScope() noexcept : saved_(qvexPlatformScopeDepth) { qvexPlatformScopeDepth = 0; }
    ~QvexCallOutScope() { qvexPlatformScopeDepth = saved_; }
    QvexCallOutScope(const QvexCallOutScope&) = delete;
    QvexCallOutScope& operator=(const QvexCallOutScope&) = delete;

private:
    unsigned saved_;
};

// Calls `code` (handed to the platform) with `args` under a QvexCallOutScope.
template <class Code, class... Args>
decltype(auto) QvexCallOut(Code&& code, Args&&... args) {
    const QvexCallOutScope out;
    return std::forward<Code>(code)(std::forward<Args>(args)...);
}

// Whether the running allocation is the platform's own.
inline bool QvexInPlatformScope() { return qvexPlatformScopeDepth != 0; }
