// Program doubles and their runs. A start resolves the program's file under the
// machine root, records how it was started, and runs the registered double on a
// thread of its own; the process and thread handles are signalled when it returns.
// Threads are joined at reset, so no double outlives the test that started it.

#include "platform/processes.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/allocation_scope.h"
#include "platform/machine.h"
#include "platform/sync.h"
#include "platform/wide_text.h"

namespace {

// The end of one run, shared by its process handle, its thread handle and the thread.
struct Run {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

// A process or thread handle: both are signalled when the double returns.
struct RunObject : WaitableObject {
    std::shared_ptr<Run> run;
    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> guard(run->lock);
        if (milliseconds == INFINITE) {
            run->ended.wait(guard, [&] { return run->done; });
            return WAIT_OBJECT_0;
        }
        bool done = run->ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return run->done; });
        return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
};

struct Programs {
    std::mutex lock;
    std::map<std::u16string, QvexProgramDouble> doubles;  // by lower-case file name
    std::vector<QvexProgramStart> starts;
    std::vector<std::thread> threads;
    DWORD nextId = 0x1000;
};

Programs& State() {
    static auto* state = new Programs();
    return *state;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The program a start names: the application name, else the command line's first
// word (quoted or up to a blank, ".exe" added when it has no extension).
std::u16string ProgramOf(LPCWSTR applicationName, LPCWSTR commandLine) {
    if (applicationName != nullptr) return applicationName;
    if (commandLine == nullptr) return {};
    std::u16string line = commandLine;
    size_t start = line.find_first_not_of(u" \t");
    if (start == std::u16string::npos) return {};
    std::u16string word;
    if (line[start] == u'"') {
        size_t end = line.find(u'"', start + 1);
        word = line.substr(start + 1, end == std::u16string::npos ? std::u16string::npos : end - start - 1);
    } else {
        word = line.substr(start, line.find_first_of(u" \t", start) - start);
    }
    size_t slash = word.find_last_of(u"\\/");
    if (word.find(u'.', slash == std::u16string::npos ? 0 : slash) == std::u16string::npos) word += u".exe";
    return word;
}

std::u16string FileNameOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsFolderSeparated(const std::u16string& path) {
    return path.find_first_of(u"\\/") != std::u16string::npos;
}

bool HostIs(const std::u16string& windowsPath, mode_t kind) {
    std::string host;
    struct stat info;
    return QvexMapPath(windowsPath.c_str(), &host) && stat(host.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

}  // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES /*processAttributes*/,
                    LPSECURITY_ATTRIBUTES /*threadAttributes*/, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID /*environment*/, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
    const QvexPlatformScope platformScope;
    if (startupInfo == nullptr || processInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string program = ProgramOf(applicationName, commandLine);
    if (program.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    // A bare name would be looked for along a search path; the stand-in has none.
    if (!IsFolderSeparated(program) || !HostIs(program, S_IFREG)) return Fail(ERROR_FILE_NOT_FOUND);
    if (currentDirectory != nullptr && !HostIs(currentDirectory, S_IFDIR)) return Fail(ERROR_DIRECTORY);

    QvexProgramStart start;
    start.applicationName = applicationName ? applicationName : u"";
    start.commandLine = commandLine ? commandLine : u"";
    start.currentDirectory = currentDirectory ? currentDirectory : u"";
    start.showWindowGiven = (startupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0;
    start.showWindow = startupInfo->wShowWindow;
    start.inheritHandles = inheritHandles;
    start.creationFlags = creationFlags;

    Programs& state = State();
    auto run = std::make_shared<Run>();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.doubles.find(widetext::Lower(FileNameOf(program)));
    if (found == state.doubles.end()) return Fail(ERROR_FILE_NOT_FOUND);
    size_t index = state.starts.size();
    state.starts.push_back(start);
    state.threads.emplace_back([program = found->second, start, run, index] {
        DWORD exitCode = program(start);
        {
            Programs& programs = State();
            std::lock_guard<std::mutex> recordGuard(programs.lock);
            if (index < programs.starts.size()) {
                programs.starts[index].ended = true;
                programs.starts[index].exitCode = exitCode;
            }
        }
        std::lock_guard<std::mutex> runGuard(run->lock);
        run->done = true;
        run->ended.notify_all();
    });

    auto process = std::make_shared<RunObject>();
    process->run = run;
    auto thread = std::make_shared<RunObject>();
    thread->run = run;
    processInformation->hProcess = QvexNewHandle(process);
    processInformation->hThread = QvexNewHandle(thread);
    processInformation->dwProcessId = state.nextId;
    processInformation->dwThreadId = state.nextId + 4;
    state.nextId += 8;
    return TRUE;
}

void QvexRegisterProgram(const std::u16string& fileName, QvexProgramDouble program) {
    const QvexPlatformScope platformScope;
    Programs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.doubles[widetext::Lower(fileName)] = std::move(program);
}

std::vector<QvexProgramStart> QvexProgramStarts() {
    const QvexPlatformScope platformScope;
    Programs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.starts;
}

void QvexResetProcesses() {
    const QvexPlatformScope platformScope;
    Programs& state = State();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        threads.swap(state.threads);
    }
    // Outside the lock: a double that ends records itself under it.
    for (std::thread& thread : threads) thread.join();
    std::lock_guard<std::mutex> guard(state.lock);
    state.doubles.clear();
    state.starts.clear();
}
